#include "ReportDesigner.h"

#include "DesignerItems.h"
#include "PropertyPanel.h"
#include "ReportPreview.h"
#include "common/Prompter.h"
#include "reportengine/ReportDatasets.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportExpression.h"
#include "reportengine/TemplateReader.h"
#include "reportengine/TemplateWriter.h"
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
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUndoCommand>

namespace {

const char* const kCaption = "Zelva: designer dei report";

// One edit of the template: the whole template before and after, which keeps undo and redo
// exact whatever the edit.
class TemplateChange : public QUndoCommand {
public:
    TemplateChange(ReportDesigner& designer, const QString& text, ReportTemplate before,
                   DesignerSelection selectedBefore, ReportTemplate after,
                   DesignerSelection selectedAfter, bool refreshPanel)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)),
          m_after(std::move(after)), m_selectedBefore(selectedBefore),
          m_selectedAfter(selectedAfter), m_refreshPanel(refreshPanel) {}

    void undo() override { m_designer.setModel(m_before, m_selectedBefore, true); }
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
    if (selection.object >= int(report.bands[size_t(selection.band)].objects.size()))
        selection.object = -1;
    return selection;
}

} // namespace

ReportDesigner::ReportDesigner(const QString& path, const ReportDatasets& datasets,
                               Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportDesigner>()), m_datasets(datasets),
      m_prompter(prompter), m_path(path) {
    QStringList warnings;
    m_report = path.isEmpty() ? ReportTemplate::blank() : TemplateReader::load(path, &warnings);
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    runModal = [](QDialog& dialog) { dialog.exec(); };
    m_scene = new DesignerScene(this);
    m_ui->viewDesigner->setScene(m_scene);
    m_ui->viewDesigner->setRenderHint(QPainter::Antialiasing);
    m_panel = new PropertyPanel(
        [this](const QString& what, auto apply) { change(what, std::move(apply), false); },
        ReportDatasets::names());
    m_ui->scrollProprieta->setWidget(m_panel);
    m_ui->scrollProprieta->setMinimumWidth(300);
    m_ui->splitterDesigner->setStretchFactor(1, 1);
    m_ui->splitterDesigner->setSizes({220, 700, 320});
    buildToolBar();
    setZoom(1.0);
    fillFieldTree();
    connectScene();
    m_ui->viewDesigner->installEventFilter(this);
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    setModel(m_report, {}, true);
    if (!warnings.isEmpty()) {
        m_ui->LabelStato->setText(QStringLiteral("Il modello contiene parti sconosciute, che "
                                                 "saranno tolte al salvataggio: ") +
                                  warnings.join(QStringLiteral("; ")));
    }
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::setRunner(
    std::function<RenderedReport(std::shared_ptr<const ReportTemplate>)> run) {
    m_run = std::move(run);
}

void ReportDesigner::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_ui->layoutDesigner->insertWidget(0, bar);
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
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Griglia: "), bar));
    m_gridChoice = new QComboBox(bar);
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
    zoom->setCurrentIndex(2);
    bar->addWidget(zoom);
    bar->addSeparator();
    add(QStringLiteral("Anteprima"), QKeySequence(Qt::Key_F9), [this] { preview(); });
    add(QStringLiteral("Chiudi"), QKeySequence(), [this] { reject(); });
}

void ReportDesigner::fillFieldTree() {
    FieldTree* tree = m_ui->treeCampi;
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    for (const QString& name : ReportDatasets::names()) {
        auto* dataset = new QTreeWidgetItem(tree, {name});
        QStringList fields;
        Guard::run([&] { fields = m_datasets.fieldsOf(name); });
        for (const QString& field : fields) {
            auto* item = new QTreeWidgetItem(dataset, {field});
            item->setData(0, FieldTree::kDatasetRole, name);
            item->setData(0, FieldTree::kFieldRole, field);
            item->setToolTip(0, fieldReference(name, field));
        }
    }
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString field = item->data(0, FieldTree::kFieldRole).toString();
        if (!field.isEmpty() && m_selection.band >= 0)
            dropField(m_selection.band, QPointF(0, 0),
                      item->data(0, FieldTree::kDatasetRole).toString(), field);
    });
}

void ReportDesigner::connectScene() {
    // Queued: the scene's items must finish their mouse handling before the scene is rebuilt.
    connect(
        m_scene, &DesignerScene::objectChanged, this,
        [this](int band, int object, const QRectF& geometry) {
            change(QStringLiteral("Sposta"), [=](ReportTemplate& t) {
                t.bands[size_t(band)].objects[size_t(object)].geometry = geometry;
            });
        },
        Qt::QueuedConnection);
    connect(
        m_scene, &DesignerScene::bandHeightChanged, this,
        [this](int band, double height) {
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
    ReportTemplate after = m_report;
    apply(after);
    if (after == m_report)
        return;
    m_undo.push(new TemplateChange(*this, what, m_report, m_selection, after,
                                   valid(after, m_selection), refreshPanel));
}

void ReportDesigner::setModel(const ReportTemplate& report, const DesignerSelection& selection,
                              bool refreshPanel) {
    m_report = report;
    m_selection = valid(m_report, selection);
    m_scene->build(m_report, m_selection);
    if (refreshPanel)
        m_panel->showSelection(m_report, m_selection);
    updateTitle();
}

void ReportDesigner::select(const DesignerSelection& selection) {
    m_selection = valid(m_report, selection);
    m_scene->build(m_report, m_selection);
    m_panel->showSelection(m_report, m_selection);
}

void ReportDesigner::updateTitle() {
    const QString name =
        m_path.isEmpty() ? QStringLiteral("nuovo report") : QFileInfo(m_path).fileName();
    setWindowTitle(
        QStringLiteral("Designer dei report - %1%2").arg(name, isModified() ? " *" : ""));
}

void ReportDesigner::setZoom(double factor) {
    const double pixelsPerMm = logicalDpiX() / 25.4 * factor;
    m_ui->viewDesigner->setTransform(QTransform::fromScale(pixelsPerMm, pixelsPerMm));
}

void ReportDesigner::setGrid(double mm) {
    m_scene->setGrid(mm);
    const int index = m_gridChoice->findData(mm);
    if (index >= 0)
        m_gridChoice->setCurrentIndex(index);
}

// ---------------------------------------------------------------- commands

void ReportDesigner::addBand(BandKind kind) {
    if (isSingleBand(kind) && m_report.band(kind)) {
        m_ui->LabelStato->setText(
            QStringLiteral("Il report ha già la banda \"%1\".").arg(bandKindCaption(kind)));
        return;
    }
    ReportBand band;
    band.kind = kind;
    band.height = 10;
    const ReportBand* master = m_report.band(BandKind::MasterData);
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
    m_undo.push(new TemplateChange(*this, QStringLiteral("Aggiungi banda"), m_report, m_selection,
                                   after, {index, -1}, true));
}

void ReportDesigner::removeSelected() {
    const DesignerSelection s = m_selection;
    if (s.band < 0)
        return;
    ReportTemplate after = m_report;
    if (s.object >= 0)
        after.bands[size_t(s.band)].objects.erase(after.bands[size_t(s.band)].objects.begin() +
                                                  s.object);
    else
        after.bands.erase(after.bands.begin() + s.band);
    m_undo.push(new TemplateChange(
        *this, QStringLiteral("Elimina"), m_report, s, after,
        s.object >= 0 ? DesignerSelection{s.band, -1} : DesignerSelection{}, true));
}

void ReportDesigner::addObject(ReportObject::Kind kind) {
    if (m_report.bands.empty()) {
        m_ui->LabelStato->setText(QStringLiteral("Aggiungere prima una banda."));
        return;
    }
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
        QByteArray bytes =
            picture.open(QIODevice::ReadOnly) ? picture.read(8 * 1024 * 1024 + 1) : QByteArray();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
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
    const int index = int(m_report.bands[size_t(band)].objects.size());
    ReportTemplate after = m_report;
    after.bands[size_t(band)].objects.push_back(object);
    m_undo.push(new TemplateChange(*this, QStringLiteral("Aggiungi oggetto"), m_report, m_selection,
                                   after, {band, index}, true));
}

void ReportDesigner::dropField(int band, const QPointF& at, const QString& dataset,
                               const QString& field) {
    if (band < 0 || band >= int(m_report.bands.size()))
        return;
    ReportTemplate after = m_report;
    std::vector<ReportObject>& objects = after.bands[size_t(band)].objects;
    objects.push_back(ReportObject::makeText(
        QRectF(at, QSizeF(40, 5)), QStringLiteral("[%1]").arg(fieldReference(dataset, field))));
    m_undo.push(new TemplateChange(*this, QStringLiteral("Aggiungi campo"), m_report, m_selection,
                                   after, {band, int(objects.size()) - 1}, true));
}

void ReportDesigner::moveSelection(double dx, double dy) {
    const DesignerSelection s = m_selection;
    if (s.band < 0 || s.object < 0)
        return;
    change(QStringLiteral("Sposta"), [=](ReportTemplate& t) {
        t.bands[size_t(s.band)].objects[size_t(s.object)].geometry.translate(dx, dy);
    });
}

// ---------------------------------------------------------------- files

bool ReportDesigner::writeTo(const QString& path) {
    try {
        TemplateWriter::save(m_report, path);
    } catch (const AppError& e) {
        m_prompter.error(QLatin1String(kCaption), e.message());
        return false;
    }
    m_path = path;
    m_undo.setClean();
    updateTitle();
    m_ui->LabelStato->setText(
        QStringLiteral("Report salvato in %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

bool ReportDesigner::save() {
    return m_path.isEmpty() ? saveAs() : writeTo(m_path);
}

bool ReportDesigner::saveAs() {
    const QString proposed =
        m_path.isEmpty() ? QDir::home().filePath(QStringLiteral("nuovo.zrep")) : m_path;
    const auto path =
        m_prompter.saveFile(QStringLiteral("Salva il report"), proposed,
                            QStringLiteral("Report di Zelvano (*.zrep);;Tutti i file (*)"));
    if (!path)
        return false;
    return writeTo(QFileInfo(*path).suffix().isEmpty() ? *path + QStringLiteral(".zrep") : *path);
}

bool ReportDesigner::settleChanges() {
    if (!isModified() || !m_prompter.question(QLatin1String(kCaption),
                                              QStringLiteral("Salvare le modifiche al report?")))
        return true;
    return save();
}

void ReportDesigner::newReport() {
    if (!settleChanges())
        return;
    m_path.clear();
    m_undo.clear();
    setModel(ReportTemplate::blank(), {}, true);
}

void ReportDesigner::preview() {
    if (!m_run)
        return;
    const auto report = std::make_shared<const ReportTemplate>(m_report);
    ReportPreview dialog(m_run(report), m_run, m_prompter, this);
    runModal(dialog);
}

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
    if (key->key() == Qt::Key_Delete) {
        Guard::run([this] { removeSelected(); });
        return true;
    }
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
        return false;
    }
    if (m_selection.object < 0)
        return false;
    moveSelection(by.x(), by.y());
    return true;
}
