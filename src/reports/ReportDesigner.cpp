/*
 * A dialog that edits one report template. It keeps the current template in m_report and the
 * selection in m_selection, draws them in DesignerScene and edits them in PropertyPanel. Each
 * command copies the template, changes the copy and pushes a TemplateChange holding the before and
 * after copies onto m_undo. The stack's redo and undo call setModel, which replaces m_report,
 * checks the selection, rebuilds the scene, recomputes the problems and updates the title. Toolbar
 * actions, scene signals and keys lead into these commands. File commands go through m_file and
 * the prompter, and each calls commitPending first so a half-typed value is not lost.
 */
#include "ReportDesigner.h"

#include "DesignerClipboard.h"
#include "DesignerItems.h"
#include "PropertyPanel.h"
#include "ReportPreview.h"
#include "common/Prompter.h"
#include "reportengine/ReportDatasets.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportExpression.h"
#include "ui_ReportDesigner.h"
#include "widgets/Guard.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUndoCommand>

namespace {

// Caption of the prompter's message boxes.
const char* const kCaption = "Zelva: designer dei report";

// One edit of the template: the whole template before and after, which keeps undo and redo
// exact whatever the edit.
class TemplateChange : public QUndoCommand {
public:
    // Both templates are held whole as values, so undo and redo restore them without replaying the
    // edit.
    TemplateChange(ReportDesigner& designer, const QString& text, ReportTemplate before,
                   DesignerSelection selectedBefore, ReportTemplate after,
                   DesignerSelection selectedAfter, bool refreshPanel)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)),
          m_after(std::move(after)), m_selectedBefore(selectedBefore),
          m_selectedAfter(selectedAfter), m_refreshPanel(refreshPanel) {}

    // Undo always rebuilds the panel, because the editors show the values being replaced.
    void undo() override { m_designer.setModel(m_before, m_selectedBefore, true); }
    // QUndoStack::push calls redo at once, and that first call takes refreshPanel from the
    // command: a panel edit passes false so the editor still in use is not torn down. Every later
    // redo, after an undo, rebuilds the panel.
    void redo() override {
        // The first time, a panel edit is already on screen.
        m_designer.setModel(m_after, m_selectedAfter, m_refreshPanel);
        m_refreshPanel = true;
    }

private:
    ReportDesigner& m_designer;
    ReportTemplate m_before;
    ReportTemplate m_after;
    DesignerSelection m_selectedBefore;
    DesignerSelection m_selectedAfter;
    bool m_refreshPanel;
};

// The selection if it still names something of the report, otherwise the nearest that does.
DesignerSelection valid(const ReportTemplate& report, DesignerSelection selection) {
    if (selection.band < 0 || selection.band >= int(report.bands.size()))
        return {};
    const auto exists = [&](const ObjectRef& ref) {
        return ref.band >= 0 && ref.band < int(report.bands.size()) && ref.object >= 0 &&
               ref.object < int(report.bands[size_t(ref.band)].objects.size());
    };
    if (!exists({selection.band, selection.object}))
        selection.object = -1;
    std::erase_if(selection.also, [&](const ObjectRef& ref) { return !exists(ref); });
    if (selection.object < 0)
        selection.also.clear();
    return selection;
}

// The objects selected, the first one shown.
DesignerSelection selectionOf(const std::vector<ObjectRef>& objects) {
    if (objects.empty())
        return {};
    return {objects.front().band, objects.front().object, {objects.begin() + 1, objects.end()}};
}

} // namespace

ReportDesigner::ReportDesigner(const QString& path, const QString& folder,
                               const ReportDatasets& datasets, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportDesigner>()), m_datasets(datasets),
      m_prompter(prompter), m_folder(folder) {
    // An empty path starts from a blank template; otherwise the file's contents, problems and
    // warnings come from m_file.open.
    TemplateFile::Contents opened;
    if (path.isEmpty())
        opened.report = ReportTemplate::blank();
    else
        opened = m_file.open(path);
    m_report = opened.report;
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The default shows dialogs with exec(); being a member, it can be replaced to run them
    // another way.
    runModal = [](QDialog& dialog) { dialog.exec(); };
    m_scene = new DesignerScene(this);
    m_ui->viewDesigner->setScene(m_scene);
    m_ui->viewDesigner->setRenderHint(QPainter::Antialiasing);
    // Panel edits go through change() with refreshPanel false, so the panel is not rebuilt under
    // the editor in use.
    m_panel = new PropertyPanel(
        [this](const QString& what, auto apply) { change(what, std::move(apply), false); },
        ReportDatasets::names());
    m_ui->scrollProprieta->setWidget(m_panel);
    m_ui->scrollProprieta->setMinimumWidth(300);
    m_ui->splitterDesigner->setStretchFactor(1, 1);
    m_ui->splitterDesigner->setSizes({220, 700, 320});
    buildToolBar();
    buildProblemList();
    // The zoom is set before the model is shown, and its combo is later set to 100 % to match.
    setZoom(1.0);
    fillFieldTree();
    connectScene();
    m_ui->viewDesigner->installEventFilter(this);
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    // The scene and panel must exist before this call, which fills both and computes m_problems.
    setModel(m_report, {}, true);
    // The file's own account of its bad values, with its lines, until the first change.
    if (!opened.problems.isEmpty())
        showProblems(opened.problems);
    if (!opened.warnings.isEmpty()) {
        m_ui->LabelStato->setText(QStringLiteral("Il modello contiene parti sconosciute, che "
                                                 "saranno tolte al salvataggio: ") +
                                  opened.warnings.join(QStringLiteral("; ")));
    }
}

ReportDesigner::~ReportDesigner() = default;

// Preview does nothing until a runner is set.
void ReportDesigner::setRunner(
    std::function<RenderedReport(std::shared_ptr<const ReportTemplate>)> run) {
    m_run = std::move(run);
}

void ReportDesigner::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_ui->layoutDesigner->insertWidget(0, bar);
    // Each action gets its shortcut and runs its work through Guard::slot.
    const auto add = [this, bar](const QString& text, const QKeySequence& keys, auto work) {
        QAction* action = bar->addAction(text, this, Guard::slot(work));
        action->setShortcut(keys);
        return action;
    };
    add(QStringLiteral("Nuovo"), QKeySequence::New, [this] { newReport(); });
    add(QStringLiteral("Salva"), QKeySequence::Save, [this] { save(); });
    add(QStringLiteral("Salva con nome..."), QKeySequence::SaveAs, [this] { saveAs(); });
    bar->addSeparator();
    // Fixed captions keep the tool bar still; the hint names the step.
    QAction* undo = add(QStringLiteral("Annulla"), QKeySequence::Undo, [this] { m_undo.undo(); });
    QAction* redo = add(QStringLiteral("Ripeti"), QKeySequence::Redo, [this] { m_undo.redo(); });
    // Called on every index or clean change of the stack, so the buttons and their hints always
    // name the next step.
    const auto follow = [this, undo, redo] {
        undo->setEnabled(m_undo.canUndo());
        undo->setToolTip(QStringLiteral("Annulla: ") + m_undo.undoText());
        redo->setEnabled(m_undo.canRedo());
        redo->setToolTip(QStringLiteral("Ripeti: ") + m_undo.redoText());
    };
    connect(&m_undo, &QUndoStack::indexChanged, this, follow);
    connect(&m_undo, &QUndoStack::cleanChanged, this, follow);
    follow();
    bar->addSeparator();
    auto* bands = new QMenu(this);
    // One menu entry for each BandKind from the first value through ReportSummary.
    for (int k = 0; k <= int(BandKind::ReportSummary); ++k) {
        const auto kind = BandKind(k);
        bands->addAction(bandKindCaption(kind), this, Guard::slot([this, kind] { addBand(kind); }));
    }
    auto* bandButton = new QToolButton(bar);
    bandButton->setText(QStringLiteral("Aggiungi banda"));
    bandButton->setMenu(bands);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    add(QStringLiteral("Testo"), QKeySequence(), [this] { addObject(ReportObject::Kind::Text); });
    add(QStringLiteral("Linea"), QKeySequence(), [this] { addObject(ReportObject::Kind::Line); });
    add(QStringLiteral("Rettangolo"), QKeySequence(),
        [this] { addObject(ReportObject::Kind::Rectangle); });
    add(QStringLiteral("Immagine..."), QKeySequence(),
        [this] { addObject(ReportObject::Kind::Image); });
    add(QStringLiteral("Elimina"), QKeySequence(), [this] { removeSelected(); });
    add(QStringLiteral("Copia"), QKeySequence::Copy, [this] { copySelected(); });
    add(QStringLiteral("Incolla"), QKeySequence::Paste, [this] { paste(); });
    add(QStringLiteral("Duplica"), QKeySequence(Qt::CTRL | Qt::Key_D),
        [this] { duplicateSelected(); });
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Griglia: "), bar));
    m_gridChoice = new QComboBox(bar);
    // The item data holds the step in millimetres, and 0 for libera. Setting the index does not
    // emit activated, so setGrid runs only on a user's choice.
    for (double step : {0.5, 1.0, 2.5, 5.0})
        m_gridChoice->addItem(QStringLiteral("%1 mm").arg(QLocale().toString(step)), step);
    m_gridChoice->addItem(QStringLiteral("libera"), 0.0);
    m_gridChoice->setCurrentIndex(1);
    connect(m_gridChoice, &QComboBox::activated, this,
            [this](int i) { setGrid(m_gridChoice->itemData(i).toDouble()); });
    bar->addWidget(m_gridChoice);
    bar->addWidget(new QLabel(QStringLiteral(" Zoom: "), bar));
    auto* zoom = new QComboBox(bar);
    for (int percent : {50, 75, 100, 150, 200, 300})
        zoom->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    connect(zoom, &QComboBox::activated, this,
            [this, zoom](int i) { setZoom(zoom->itemData(i).toDouble()); });
    // Index 2 is 100 %, matching setZoom(1.0) in the constructor.
    zoom->setCurrentIndex(2);
    bar->addWidget(zoom);
    bar->addSeparator();
    add(QStringLiteral("Anteprima"), QKeySequence(Qt::Key_F9), [this] { preview(); });
    add(QStringLiteral("Chiudi"), QKeySequence(), [this] { reject(); });
}

void ReportDesigner::buildProblemList() {
    m_problemList = new QListWidget(this);
    m_problemList->setObjectName(QStringLiteral("listErrori"));
    m_problemList->setMaximumHeight(110);
    m_problemList->setToolTip(QStringLiteral("Errori del modello: finché ci sono, il report non "
                                             "si può stampare"));
    m_problemList->hide();
    // Placed just before the last widget of the designer layout, and hidden until there are
    // problems.
    m_ui->layoutDesigner->insertWidget(m_ui->layoutDesigner->count() - 1, m_problemList);
}

void ReportDesigner::showProblems(const QStringList& problems) {
    m_problemList->clear();
    if (problems.isEmpty()) {
        m_problemList->hide();
        return;
    }
    // A header line comes first, then each problem on a line of its own.
    m_problemList->addItem(QStringLiteral("Errori del modello da correggere (un valore non "
                                          "valido è stato letto con il suo valore predefinito):"));
    m_problemList->addItems(problems);
    m_problemList->show();
}

void ReportDesigner::fillFieldTree() {
    FieldTree* tree = m_ui->treeCampi;
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    for (const QString& name : ReportDatasets::names()) {
        auto* dataset = new QTreeWidgetItem(tree, {name});
        // fields starts empty, so a dataset whose fields are not read is still listed, with no
        // children.
        QStringList fields;
        Guard::run([&] { fields = m_datasets.fieldsOf(name); });
        for (const QString& field : fields) {
            auto* item = new QTreeWidgetItem(dataset, {field});
            item->setData(0, FieldTree::kDatasetRole, name);
            item->setData(0, FieldTree::kFieldRole, field);
            item->setToolTip(0, fieldReference(name, field));
        }
    }
    // Double-clicking a field drops it at the band's origin, and only when a band is selected.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString field = item->data(0, FieldTree::kFieldRole).toString();
        if (!field.isEmpty() && m_selection.band >= 0)
            dropField(m_selection.band, QPointF(0, 0),
                      item->data(0, FieldTree::kDatasetRole).toString(), field);
    });
}

void ReportDesigner::connectScene() {
    // Queued: the scene's items must finish their mouse handling before the scene is rebuilt.
    connect(m_scene, &DesignerScene::objectsMoved, this,
            [this](const std::vector<ObjectMove>& moves) {
                // moves is captured by value, so the queued call does not depend on the signal's
                // argument outliving it.
                QMetaObject::invokeMethod(
                    this, [this, moves] { Guard::run([&] { moveObjects(moves); }); },
                    Qt::QueuedConnection);
            });
    connect(
        m_scene, &DesignerScene::bandHeightChanged, this,
        [this](int band, double height) {
            // The band index is captured when the signal comes; the height is set in a copy inside
            // change().
            change(QStringLiteral("Altezza della banda"),
                   [=](ReportTemplate& t) { t.bands[size_t(band)].height = height; });
        },
        Qt::QueuedConnection);
    connect(
        m_scene, &DesignerScene::fieldDropped, this,
        [this](int band, const QPointF& at, const QString& dataset, const QString& field) {
            dropField(band, at, dataset, field);
        },
        Qt::QueuedConnection);
    // The scene already shows the new selection, so only the panel is refreshed, and only when the
    // selection differs.
    connect(m_scene, &DesignerScene::selectionMoved, this,
            [this](const DesignerSelection& selection) {
                if (selection == m_selection)
                    return;
                m_selection = selection;
                m_panel->showSelection(m_report, m_selection);
            });
}

// ---------------------------------------------------------------- the model

void ReportDesigner::change(const QString& what, std::function<void(ReportTemplate&)> apply,
                            bool refreshPanel) {
    // The edit is tried on a copy. If nothing changed, no undo step is made, so a value committed
    // twice, once by commitPending and again on focus loss, counts once.
    ReportTemplate after = m_report;
    apply(after);
    if (after == m_report)
        return;
    // The selection after the edit is the current one, checked against the new template.
    m_undo.push(new TemplateChange(*this, what, m_report, m_selection, after,
                                   valid(after, m_selection), refreshPanel));
}

// For commands that build the new template themselves and choose the selection afterwards.
void ReportDesigner::push(const QString& what, ReportTemplate after,
                          const DesignerSelection& selected) {
    if (after == m_report)
        return;
    m_undo.push(new TemplateChange(*this, what, m_report, m_selection, after,
                                   valid(after, selected), true));
}

// The single place where m_report is replaced. The steps run in order: model, checked selection,
// scene, panel when asked, problems, title. Recomputing the problems here replaces the file's own
// list shown at opening.
void ReportDesigner::setModel(const ReportTemplate& report, const DesignerSelection& selection,
                              bool refreshPanel) {
    m_report = report;
    m_selection = valid(m_report, selection);
    m_scene->build(m_report, m_selection);
    if (refreshPanel)
        m_panel->showSelection(m_report, m_selection);
    m_problems = TemplateFile::problemsOf(m_report);
    showProblems(m_problems);
    updateTitle();
}

void ReportDesigner::select(const DesignerSelection& selection) {
    m_selection = valid(m_report, selection);
    m_scene->build(m_report, m_selection);
    m_panel->showSelection(m_report, m_selection);
}

void ReportDesigner::updateTitle() {
    const QString name =
        path().isEmpty() ? QStringLiteral("nuovo report") : QFileInfo(path()).fileName();
    setWindowTitle(
        QStringLiteral("Designer dei report - %1%2").arg(name, isModified() ? " *" : ""));
}

void ReportDesigner::setZoom(double factor) {
    // Scene units are millimetres: at 96 dpi and 100 % this gives 96 / 25.4, about 3.78 pixels per
    // millimetre.
    const double pixelsPerMm = logicalDpiX() / 25.4 * factor;
    m_ui->viewDesigner->setTransform(QTransform::fromScale(pixelsPerMm, pixelsPerMm));
}

void ReportDesigner::setGrid(double mm) {
    m_scene->setGrid(mm);
    // The combo follows grid steps set in code; a step not offered leaves it as it is.
    const int index = m_gridChoice->findData(mm);
    if (index >= 0)
        m_gridChoice->setCurrentIndex(index);
}

// ---------------------------------------------------------------- commands

void ReportDesigner::addBand(BandKind kind) {
    // A kind that may appear only once is refused when the report already has it, and the refusal
    // is shown in the status line.
    if (isSingleBand(kind) && m_report.band(kind)) {
        m_ui->LabelStato->setText(
            QStringLiteral("Il report ha già la banda \"%1\".").arg(bandKindCaption(kind)));
        return;
    }
    ReportBand band;
    band.kind = kind;
    band.height = 10;
    const ReportBand* master = m_report.band(BandKind::MasterData);
    // Group conditions refer to the master band's dataset, or to ISC when there is no master band.
    const QString masterName = master ? master->dataset : QStringLiteral("ISC");
    if (kind == BandKind::MasterData) {
        band.dataset = QStringLiteral("ISC");
        band.height = 6;
    } else if (kind == BandKind::DetailData) {
        band.dataset = QStringLiteral("POLLRIS");
        band.masterField = QStringLiteral("ID");
        band.detailField = QStringLiteral("ID_POLL");
        band.height = 6;
    } else if (kind == BandKind::GroupHeader) {
        // The condition uses the first field of that dataset, or ID when the field list comes back
        // empty, giving "[" + fieldReference(dataset, field) + "]".
        QStringList fields;
        Guard::run([&] { fields = m_datasets.fieldsOf(masterName); });
        band.condition = QStringLiteral("[%1]").arg(
            fieldReference(masterName, fields.isEmpty() ? QStringLiteral("ID") : fields.first()));
    }
    ReportTemplate after = m_report;
    after.bands.push_back(band);
    after.sortBands();
    // The new band is the last of its kind once the bands are in order.
    int index = -1;
    for (size_t b = 0; b < after.bands.size(); ++b) {
        if (after.bands[b].kind == kind)
            index = int(b);
    }
    // The new band is selected with no object.
    m_undo.push(new TemplateChange(*this, QStringLiteral("Aggiungi banda"), m_report, m_selection,
                                   after, {index, -1}, true));
}

void ReportDesigner::removeSelected() {
    const DesignerSelection s = m_selection;
    if (s.band < 0)
        return;
    ReportTemplate after = m_report;
    // With an object selected, every selected object is removed and the band stays selected;
    // otherwise the whole band goes and the selection is cleared.
    if (s.object >= 0) {
        DesignerEdits::removeObjects(after, s.objects());
        push(QStringLiteral("Elimina"), after, {s.band, -1, {}});
        return;
    }
    after.bands.erase(after.bands.begin() + s.band);
    push(QStringLiteral("Elimina"), after, {});
}

void ReportDesigner::addObject(ReportObject::Kind kind) {
    if (m_report.bands.empty()) {
        m_ui->LabelStato->setText(QStringLiteral("Aggiungere prima una banda."));
        return;
    }
    // Objects go into the selected band, or into band 0 when none is selected.
    const int band = std::max(0, m_selection.band);
    ReportObject object;
    object.kind = kind;
    switch (kind) {
    case ReportObject::Kind::Text:
        object.geometry = QRectF(0, 0, 40, 5);
        object.text = QStringLiteral("Testo");
        break;
    case ReportObject::Kind::Line:
        object.geometry = QRectF(0, 0, 40, 0);
        break;
    case ReportObject::Kind::Rectangle:
        object.geometry = QRectF(0, 0, 40, 10);
        object.frame = QStringLiteral("ltrb");
        break;
    case ReportObject::Kind::Image: {
        const auto file =
            m_prompter.openFile(QStringLiteral("Scegli un'immagine"), QDir::homePath(),
                                QStringLiteral("Immagini (*.png *.jpg *.jpeg)"));
        if (!file)
            return;
        QFile picture(*file);
        // One byte more than 8 MiB is read, so a larger file is recognised by its size without
        // reading it whole. A file that cannot be opened gives no bytes, hence no format, and the
        // error below.
        QByteArray bytes =
            picture.open(QIODevice::ReadOnly) ? picture.read(8 * 1024 * 1024 + 1) : QByteArray();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The format is taken from the content, not from the file name's extension.
        const QByteArray format = QImageReader::imageFormat(&buffer);
        if ((format != "png" && format != "jpeg") || bytes.size() > 8 * 1024 * 1024) {
            m_prompter.error(
                QLatin1String(kCaption),
                QStringLiteral("Il file \"%1\" non è un'immagine PNG o JPEG di al più 8 MB.")
                    .arg(*file));
            return;
        }
        object.imageData = bytes;
        object.geometry = QRectF(0, 0, 30, 20);
        break;
    }
    }
    // The size before the push is the index the new object takes.
    const int index = int(m_report.bands[size_t(band)].objects.size());
    ReportTemplate after = m_report;
    after.bands[size_t(band)].objects.push_back(object);
    m_undo.push(new TemplateChange(*this, QStringLiteral("Aggiungi oggetto"), m_report, m_selection,
                                   after, {band, index}, true));
}

void ReportDesigner::dropField(int band, const QPointF& at, const QString& dataset,
                               const QString& field) {
    // The signal is queued, so the band may be gone by the time it arrives.
    if (band < 0 || band >= int(m_report.bands.size()))
        return;
    ReportTemplate after = m_report;
    std::vector<ReportObject>& objects = after.bands[size_t(band)].objects;
    // A 40 by 5 mm text at the drop point, whose text is the bracketed field reference.
    objects.push_back(ReportObject::makeText(
        QRectF(at, QSizeF(40, 5)), QStringLiteral("[%1]").arg(fieldReference(dataset, field))));
    m_undo.push(new TemplateChange(*this, QStringLiteral("Aggiungi campo"), m_report, m_selection,
                                   after, {band, int(objects.size()) - 1}, true));
}

void ReportDesigner::moveSelection(double dx, double dy) {
    const std::vector<ObjectRef> objects = m_selection.objects();
    // Capturing by reference is enough: change() runs the lambda before returning. Every selected
    // object moves by the same amount.
    change(QStringLiteral("Sposta"), [&](ReportTemplate& t) {
        for (const ObjectRef& ref : objects)
            t.bands[size_t(ref.band)].objects[size_t(ref.object)].geometry.translate(dx, dy);
    });
}

void ReportDesigner::moveObjects(const std::vector<ObjectMove>& moves) {
    ReportTemplate after = m_report;
    // The references come back from DesignerEdits after the move, so the selection follows the
    // objects.
    const std::vector<ObjectRef> moved = DesignerEdits::moveObjects(after, moves);
    push(QStringLiteral("Sposta"), after, selectionOf(moved));
}

void ReportDesigner::copySelected() {
    const std::vector<ObjectRef> objects = m_selection.objects();
    if (objects.empty()) {
        m_ui->LabelStato->setText(QStringLiteral("Selezionare gli oggetti da copiare."));
        return;
    }
    DesignerClipboard::put(DesignerEdits::objectsOf(m_report, objects));
    m_ui->LabelStato->setText(QStringLiteral("Oggetti copiati: %1.").arg(objects.size()));
}

void ReportDesigner::paste() {
    // The clipboard is checked before the bands, so an empty clipboard gets its own message.
    const std::vector<ReportObject> objects = DesignerClipboard::take();
    if (objects.empty()) {
        m_ui->LabelStato->setText(
            QStringLiteral("Gli appunti non contengono oggetti di un report da incollare."));
        return;
    }
    if (m_report.bands.empty()) {
        m_ui->LabelStato->setText(QStringLiteral("Aggiungere prima una banda."));
        return;
    }
    ReportTemplate after = m_report;
    const int band = std::max(0, m_selection.band);
    // The copies land in the selected band, or in band 0, and become the selection.
    push(QStringLiteral("Incolla"), after,
         selectionOf(DesignerEdits::addCopies(after, band, objects)));
}

void ReportDesigner::duplicateSelected() {
    const std::vector<ObjectRef> objects = m_selection.objects();
    if (objects.empty()) {
        m_ui->LabelStato->setText(QStringLiteral("Selezionare gli oggetti da duplicare."));
        return;
    }
    ReportTemplate after = m_report;
    // The copies become the selection in place of the originals.
    const std::vector<ObjectRef> copies = DesignerEdits::duplicate(after, objects);
    push(QStringLiteral("Duplica"), after, selectionOf(copies));
}

// ---------------------------------------------------------------- files

bool ReportDesigner::writeTo(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // The disk check applies only when saving over the file that was opened; saying no leaves
    // nothing written and returns false.
    if (path == m_file.path() && m_file.changedOnDisk() &&
        !m_prompter.question(QLatin1String(kCaption),
                             QStringLiteral("Il report \"%1\" è stato modificato e salvato da "
                                            "qualcun altro dopo che è stato aperto qui: "
                                            "salvandolo ora, quelle modifiche andranno perse.\n\n"
                                            "Sovrascriverlo con le modifiche fatte qui?")
                                 .arg(name))) {
        m_ui->LabelStato->setText(QStringLiteral("Report non salvato: con \"Salva con nome\" le "
                                                 "modifiche fatte qui vanno in un altro file."));
        return false;
    }
    try {
        // A failed save shows the error and leaves the stack not clean, so the changes still count
        // as unsaved.
        m_file.save(m_report, path);
    } catch (const AppError& e) {
        m_prompter.error(QLatin1String(kCaption), e.message());
        return false;
    }
    // The clean index marks the saved state, so undoing back to it clears the title's asterisk.
    m_undo.setClean();
    updateTitle();
    QString saved = QStringLiteral("Report salvato in %1.").arg(QDir::toNativeSeparators(path));
    // Saving is allowed with problems, but the status line warns that the report cannot be printed
    // until they are fixed.
    if (!m_problems.isEmpty())
        saved += QStringLiteral(" Il modello ha ancora degli errori (elencati sopra): non si potrà "
                                "stampare finché non sono corretti.");
    m_ui->LabelStato->setText(saved);
    return true;
}

bool ReportDesigner::save() {
    m_panel->commitPending();
    // A template never saved goes to Save As.
    return path().isEmpty() ? saveAs() : writeTo(path());
}

bool ReportDesigner::saveAs() {
    m_panel->commitPending();
    const QString folder = m_folder.isEmpty() ? QDir::homePath() : m_folder;
    // A new template is proposed as nuovo.zrep in the given folder, or in the home folder.
    const QString proposed =
        path().isEmpty() ? QDir(folder).filePath(QStringLiteral("nuovo.zrep")) : path();
    const auto chosen =
        m_prompter.saveFile(QStringLiteral("Salva il report"), proposed,
                            QStringLiteral("Report di Zelvano (*.zrep);;Tutti i file (*)"));
    if (!chosen)
        return false;
    // A name without a suffix gets .zrep: "conti" becomes "conti.zrep", while "conti.txt" stays as
    // it is.
    return writeTo(QFileInfo(*chosen).suffix().isEmpty() ? *chosen + QStringLiteral(".zrep")
                                                         : *chosen);
}

// Returns whether the caller may go on: Cancel gives false, No gives true without saving, and Yes
// gives the result of save().
bool ReportDesigner::settleChanges() {
    m_panel->commitPending();
    if (!isModified())
        return true;
    const std::optional<bool> answer = m_prompter.questionOrCancel(
        QLatin1String(kCaption), QStringLiteral("Salvare le modifiche al report?"));
    if (!answer)
        return false;
    return !*answer || save();
}

void ReportDesigner::newReport() {
    if (!settleChanges())
        return;
    // The file is forgotten and the history cleared before the blank template is shown, so nothing
    // can be undone back into the old report.
    m_file.forget();
    m_undo.clear();
    setModel(ReportTemplate::blank(), {}, true);
}

void ReportDesigner::preview() {
    m_panel->commitPending();
    if (!m_run)
        return;
    // The runner gets its own copy of the template, and the same runner goes to the preview for
    // later runs.
    const auto report = std::make_shared<const ReportTemplate>(m_report);
    ReportPreview dialog(m_run(report), m_run, m_prompter, this);
    runModal(dialog);
}

// QDialog also calls reject() for Escape, so closing that way asks about unsaved changes too.
void ReportDesigner::reject() {
    if (settleChanges())
        QDialog::reject();
}

bool ReportDesigner::eventFilter(QObject* watched, QEvent* event) {
    // Keys on the drawing: Delete removes, the arrows move the object by a grid step (before
    // the view scrolls with them).
    if (watched != m_ui->viewDesigner || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Delete removes the band when only a band is selected.
    if (key->key() == Qt::Key_Delete) {
        Guard::run([this] { removeSelected(); });
        return true;
    }
    // At least half a millimetre, so the free grid, whose step is 0, still moves by 0.5 mm; a 2.5
    // mm grid moves by 2.5 mm.
    const double step = std::max(0.5, m_gridChoice->currentData().toDouble());
    QPointF by;
    switch (key->key()) {
    case Qt::Key_Left:
        by = {-step, 0};
        break;
    case Qt::Key_Right:
        by = {step, 0};
        break;
    case Qt::Key_Up:
        by = {0, -step};
        break;
    case Qt::Key_Down:
        by = {0, step};
        break;
    default:
        // Any other key goes to the view.
        return false;
    }
    // With no object selected, the arrows are left to the view, which scrolls.
    if (m_selection.object < 0)
        return false;
    Guard::run([&] { moveSelection(by.x(), by.y()); });
    return true;
}
