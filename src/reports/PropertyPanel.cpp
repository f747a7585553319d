/*
 * Builds a form of editors for whatever the designer has selected (the report page, one band or
 * one object) and turns each finished edit into a change of the template, handed to the Change
 * callback given at construction. showSelection clears the form and picks showReport, showBand or
 * showObject by checking the selection's indices. Each add helper creates one editor, remembers
 * the value it showed, and commits only a different value. Typed editors register a take(now)
 * closure through whenDone, so commitPending can flush the focused one at once, while their own
 * signals commit later through a queued call. A refused value is written to the red label and not
 * committed, and the next commit clears that label.
 */
#include "PropertyPanel.h"

#include "reportengine/ReportError.h"
#include "reportengine/ReportExpression.h"
#include "reportengine/ValueFormat.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// No bounds check: b must name a band of t when the setter finally runs.
ReportBand& bandOf(ReportTemplate& t, int band) {
    return t.bands[size_t(band)];
}

// As bandOf, both indices must be in range for t.
ReportObject& objectOf(ReportTemplate& t, int band, int object) {
    return t.bands[size_t(band)].objects[size_t(object)];
}

// The text of an expression the engine would refuse; empty when it parses.
QString expressionRefusal(const QString& text) {
    // Only whether parsing throws matters: the parsed result is discarded, and exceptions other
    // than ReportError pass through to the caller.
    try {
        parseReportText(text);
        return QString();
    } catch (const ReportError& e) {
        return e.message();
    }
}

// A multi-line editor that hands its text over when it loses the focus.
class CommittingTextEdit : public QPlainTextEdit {
public:
    // Tab moves the focus instead of inserting a tab, so leaving the editor with Tab also reaches
    // focusOutEvent and commits; the height is capped at 80 pixels.
    explicit CommittingTextEdit(const QString& text) {
        setPlainText(text);
        setTabChangesFocus(true);
        setMaximumHeight(80);
    }
    std::function<void()> onFocusOut;

protected:
    // The base handler runs first so the widget finishes its own focus handling before the commit;
    // onFocusOut stays empty until addMultiLine sets it.
    void focusOutEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusOutEvent(event);
        if (onFocusOut)
            onFocusOut();
    }
};

// The refusal of an empty value the template cannot do without.
std::function<QString(const QString&)> required(const QString& why) {
    // Whitespace counts as empty: "  " gives back why, "ID" gives an empty string, meaning
    // accepted. The setter still receives the untrimmed text.
    return [why](const QString& v) { return v.trimmed().isEmpty() ? why : QString(); };
}

// Index i of this list is cast straight to HAlign(i) in showTextStyle, so the order must follow
// the enum's values; the same holds for kVAligns and VAlign.
const QStringList kHAligns = {QStringLiteral("A sinistra"), QStringLiteral("Al centro"),
                              QStringLiteral("A destra"), QStringLiteral("Giustificato")};
const QStringList kVAligns = {QStringLiteral("In alto"), QStringLiteral("Al centro"),
                              QStringLiteral("In basso")};

} // namespace

// Layout from top to bottom: the bold title, the form inside a margin-less container, the
// word-wrapped dark red refusal label, and a stretch that keeps everything at the top. Only the
// form's rows are replaced by clear().
PropertyPanel::PropertyPanel(Change change, QStringList datasets, QWidget* parent)
    : QWidget(parent), m_change(std::move(change)), m_datasets(std::move(datasets)) {
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    auto* editors = new QWidget(this);
    m_form = new QFormLayout(editors);
    m_form->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editors);
    m_refusal = new QLabel(this);
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout->addWidget(m_refusal);
    layout->addStretch();
}

// Clearing the refusal first means an accepted value wipes an earlier message. With now set,
// m_change runs before commit returns, so Save or Preview sees the value applied.
void PropertyPanel::commit(const QString& what, std::function<void(ReportTemplate&)> apply,
                           bool now) {
    m_refusal->clear();
    if (now) {
        m_change(what, apply);
        return;
    }
    // After the editor's own signal has returned: the change may rebuild what is shown.
    QMetaObject::invokeMethod(
        this, [this, what, apply = std::move(apply)] { m_change(what, apply); },
        Qt::QueuedConnection);
}

// m_pending is keyed by the editor widget. Only line edits and spin boxes get an editingFinished
// connection, which fires on Return or on losing focus; other editors, such as CommittingTextEdit,
// must call take(false) themselves.
void PropertyPanel::whenDone(QWidget* editor, std::function<void(bool now)> take) {
    m_pending.insert(editor, [take] { take(true); }); // the editors go, and this, in clear()
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        connect(line, &QLineEdit::editingFinished, this, [take] { take(false); });
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        connect(spin, &QAbstractSpinBox::editingFinished, this, [take] { take(false); });
}

// The focus may sit on an inner child of a registered editor, so the walk climbs the parents and
// stops at the panel. Focus outside the panel climbs to the top without a match and commits
// nothing. At most one pending entry runs.
void PropertyPanel::commitPending() {
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        const auto pending = m_pending.constFind(w);
        if (pending != m_pending.constEnd()) {
            (*pending)();
            return;
        }
    }
}

QString PropertyPanel::refusal() const {
    return m_refusal->text();
}

// QFormLayout::removeRow deletes the row's widgets, so the keys of m_pending would dangle and are
// dropped right after. The editors' connections go away with the deleted editors.
void PropertyPanel::clear() {
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    m_pending.clear();
    m_refusal->clear();
}

// A band index out of range, -1 included, shows the report page, and an object index out of range
// shows the band. With several objects selected only the first is edited. For example, three
// selected objects leave two in also, and the title gains " (con altri 2 oggetti selezionati)".
void PropertyPanel::showSelection(const ReportTemplate& report,
                                  const DesignerSelection& selection) {
    clear();
    if (selection.band < 0 || selection.band >= int(report.bands.size())) {
        showReport(report);
        return;
    }
    const ReportBand& band = report.bands[size_t(selection.band)];
    if (selection.object < 0 || selection.object >= int(band.objects.size())) {
        showBand(band, selection.band);
        return;
    }
    showObject(band.objects[size_t(selection.object)], selection.band, selection.object);
    if (!selection.also.empty()) {
        m_title->setText(
            m_title->text() +
            QStringLiteral(" (con altri %1 oggetti selezionati)").arg(selection.also.size()));
    }
}

// ---------------------------------------------------------------- what is shown

void PropertyPanel::showReport(const ReportTemplate& report) {
    m_title->setText(QStringLiteral("Report e pagina"));
    addText(QStringLiteral("Titolo"), report.name,
            [](ReportTemplate& t, const QString& v) { t.name = v; });
    const ReportPage& page = report.page;
    // A paper missing from paperNames gives index -1: the combo shows no item, and any choice then
    // differs from -1 and commits.
    addChoice(QStringLiteral("Formato"), ReportPage::paperNames(),
              int(ReportPage::paperNames().indexOf(page.paper)),
              [](ReportTemplate& t, int i) { t.page.paper = ReportPage::paperNames()[i]; });
    // The size fields appear only when the template shown uses the Custom paper, with 10 to 2000
    // mm allowed.
    if (page.paper == QLatin1String("Custom")) {
        addNumber(QStringLiteral("Larghezza (mm)"), page.customSize.width(), 10, 2000,
                  [](ReportTemplate& t, double v) { t.page.customSize.setWidth(v); });
        addNumber(QStringLiteral("Altezza (mm)"), page.customSize.height(), 10, 2000,
                  [](ReportTemplate& t, double v) { t.page.customSize.setHeight(v); });
    }
    // The item index is cast to the Orientation enum, so Verticale is 0 and Orizzontale is 1.
    addChoice(QStringLiteral("Orientamento"),
              {QStringLiteral("Verticale"), QStringLiteral("Orizzontale")}, int(page.orientation),
              [](ReportTemplate& t, int i) { t.page.orientation = ReportPage::Orientation(i); });
    // Each margin may take up to half of the page in its direction, so a page 210 mm wide allows a
    // left margin of up to 105 mm.
    const QSizeF size = page.size();
    addNumber(QStringLiteral("Margine sinistro"), page.marginLeft, 0, size.width() / 2,
              [](ReportTemplate& t, double v) { t.page.marginLeft = v; });
    addNumber(QStringLiteral("Margine superiore"), page.marginTop, 0, size.height() / 2,
              [](ReportTemplate& t, double v) { t.page.marginTop = v; });
    addNumber(QStringLiteral("Margine destro"), page.marginRight, 0, size.width() / 2,
              [](ReportTemplate& t, double v) { t.page.marginRight = v; });
    addNumber(QStringLiteral("Margine inferiore"), page.marginBottom, 0, size.height() / 2,
              [](ReportTemplate& t, double v) { t.page.marginBottom = v; });
}

void PropertyPanel::showBand(const ReportBand& band, int b) {
    m_title->setText(QStringLiteral("Banda: ") + bandKindCaption(band.kind));
    addNumber(QStringLiteral("Altezza (mm)"), band.height, 0, 2000,
              [b](ReportTemplate& t, double v) { bandOf(t, b).height = v; });
    // Only data bands are bound to a dataset. The setter captures its own copy of the names, so
    // the index it gets is read from the same list the combo shows.
    const bool data = band.kind == BandKind::MasterData || band.kind == BandKind::DetailData;
    if (data) {
        addChoice(
            QStringLiteral("Dataset"), m_datasets, int(m_datasets.indexOf(band.dataset)),
            [b, names = m_datasets](ReportTemplate& t, int i) { bandOf(t, b).dataset = names[i]; });
    }
    // A detail band is joined to its master by these two fields, and neither may be left empty.
    if (band.kind == BandKind::DetailData) {
        addText(
            QStringLiteral("Campo del principale"), band.masterField,
            [b](ReportTemplate& t, const QString& v) { bandOf(t, b).masterField = v; },
            required(QStringLiteral("Indicare il campo della riga principale a cui si "
                                    "collegano i dettagli.")));
        addText(
            QStringLiteral("Campo del dettaglio"), band.detailField,
            [b](ReportTemplate& t, const QString& v) { bandOf(t, b).detailField = v; },
            required(QStringLiteral("Indicare il campo dei dettagli che li collega alla riga "
                                    "principale.")));
    }
    // The group condition must be non-empty and must parse as a report expression. Only then is it
    // committed.
    if (band.kind == BandKind::GroupHeader) {
        addText(
            QStringLiteral("Condizione"), band.condition,
            [b](ReportTemplate& t, const QString& v) { bandOf(t, b).condition = v; },
            [](const QString& v) {
                return v.trimmed().isEmpty()
                           ? QStringLiteral("La condizione del gruppo non può essere vuota: per "
                                            "esempio [SCU.\"COMUNE\"].")
                           : expressionRefusal(v);
            });
        addFlag(QStringLiteral("Ordina le righe per gruppo"), band.sortRows,
                [b](ReportTemplate& t, bool v) { bandOf(t, b).sortRows = v; });
        addFlag(QStringLiteral("Ripeti su ogni pagina"), band.repeatOnEveryPage,
                [b](ReportTemplate& t, bool v) { bandOf(t, b).repeatOnEveryPage = v; });
    }
    // GroupHeader and MasterData bands get keepTogether. Page headers and footers get only
    // printOnFirstPage, and every other kind gets the two page breaks instead.
    if (band.kind == BandKind::GroupHeader || band.kind == BandKind::MasterData) {
        addFlag(QStringLiteral("Tieni insieme"), band.keepTogether,
                [b](ReportTemplate& t, bool v) { bandOf(t, b).keepTogether = v; });
    }
    if (band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter) {
        addFlag(QStringLiteral("Anche sulla prima pagina"), band.printOnFirstPage,
                [b](ReportTemplate& t, bool v) { bandOf(t, b).printOnFirstPage = v; });
    } else {
        addFlag(QStringLiteral("Nuova pagina prima"), band.pageBreakBefore,
                [b](ReportTemplate& t, bool v) { bandOf(t, b).pageBreakBefore = v; });
        addFlag(QStringLiteral("Nuova pagina dopo"), band.pageBreakAfter,
                [b](ReportTemplate& t, bool v) { bandOf(t, b).pageBreakAfter = v; });
    }
    addFlag(QStringLiteral("Si riduce"), band.canShrink,
            [b](ReportTemplate& t, bool v) { bandOf(t, b).canShrink = v; });
    // Label-style columns apply to the master band only, from 1 to 20 columns.
    if (band.kind == BandKind::MasterData) {
        addInteger(QStringLiteral("Colonne (etichette)"), band.columns, 1, 20,
                   [b](ReportTemplate& t, int v) { bandOf(t, b).columns = v; });
        addNumber(QStringLiteral("Spazio fra colonne"), band.columnGap, 0, 2000,
                  [b](ReportTemplate& t, double v) { bandOf(t, b).columnGap = v; });
    }
}

void PropertyPanel::showObject(const ReportObject& o, int b, int i) {
    // Indexed by int(o.kind), so the order must follow ReportObject::Kind.
    static const QString kinds[] = {QStringLiteral("Testo"), QStringLiteral("Linea"),
                                    QStringLiteral("Rettangolo"), QStringLiteral("Immagine")};
    m_title->setText(kinds[int(o.kind)]);
    if (o.kind == ReportObject::Kind::Text) {
        addMultiLine(QStringLiteral("Testo"), o.text,
                     [b, i](ReportTemplate& t, const QString& v) { objectOf(t, b, i).text = v; });
    }
    const bool line = o.kind == ReportObject::Kind::Line;
    // moveLeft and moveTop shift the rectangle and keep its size, while setWidth and setHeight
    // keep its top-left corner.
    addNumber(QStringLiteral("X (mm)"), o.geometry.x(), -2000, 2000,
              [b, i](ReportTemplate& t, double v) { objectOf(t, b, i).geometry.moveLeft(v); });
    addNumber(QStringLiteral("Y (mm)"), o.geometry.y(), -2000, 2000,
              [b, i](ReportTemplate& t, double v) { objectOf(t, b, i).geometry.moveTop(v); });
    // Line objects may have a negative width or height, down to -2000, while other kinds stop at
    // 0.
    addNumber(QStringLiteral("Larghezza"), o.geometry.width(), line ? -2000 : 0, 2000,
              [b, i](ReportTemplate& t, double v) { objectOf(t, b, i).geometry.setWidth(v); });
    addNumber(QStringLiteral("Altezza"), o.geometry.height(), line ? -2000 : 0, 2000,
              [b, i](ReportTemplate& t, double v) { objectOf(t, b, i).geometry.setHeight(v); });
    // Text objects get the text style and the frame, rectangles get only the frame, lines get
    // their stroke width and colour, and images get the aspect flag.
    switch (o.kind) {
    case ReportObject::Kind::Text:
        showTextStyle(o, b, i);
        showFrame(o, b, i);
        break;
    case ReportObject::Kind::Line:
        addNumber(QStringLiteral("Spessore"), o.frameWidth, 0, 10,
                  [b, i](ReportTemplate& t, double v) { objectOf(t, b, i).frameWidth = v; });
        addColor(QStringLiteral("Colore"), o.frameColor, false,
                 [b, i](ReportTemplate& t, const QColor& v) { objectOf(t, b, i).frameColor = v; });
        break;
    case ReportObject::Kind::Rectangle:
        showFrame(o, b, i);
        break;
    case ReportObject::Kind::Image:
        addFlag(QStringLiteral("Mantieni le proporzioni"), o.keepAspect,
                [b, i](ReportTemplate& t, bool v) { objectOf(t, b, i).keepAspect = v; });
        break;
    }
}

void PropertyPanel::showTextStyle(const ReportObject& o, int b, int i) {
    addFont(QStringLiteral("Carattere"), o.fontFamily,
            [b, i](ReportTemplate& t, const QString& v) { objectOf(t, b, i).fontFamily = v; });
    addNumber(QStringLiteral("Dimensione (pt)"), o.fontSize, 1, 200,
              [b, i](ReportTemplate& t, double v) { objectOf(t, b, i).fontSize = v; });
    addFlag(QStringLiteral("Grassetto"), o.bold,
            [b, i](ReportTemplate& t, bool v) { objectOf(t, b, i).bold = v; });
    addFlag(QStringLiteral("Corsivo"), o.italic,
            [b, i](ReportTemplate& t, bool v) { objectOf(t, b, i).italic = v; });
    addFlag(QStringLiteral("Sottolineato"), o.underline,
            [b, i](ReportTemplate& t, bool v) { objectOf(t, b, i).underline = v; });
    addColor(QStringLiteral("Colore"), o.color, false,
             [b, i](ReportTemplate& t, const QColor& v) { objectOf(t, b, i).color = v; });
    addChoice(QStringLiteral("Allineamento"), kHAligns, int(o.align),
              [b, i](ReportTemplate& t, int v) { objectOf(t, b, i).align = HAlign(v); });
    addChoice(QStringLiteral("Verticale"), kVAligns, int(o.valign),
              [b, i](ReportTemplate& t, int v) { objectOf(t, b, i).valign = VAlign(v); });
    addFlag(QStringLiteral("A capo automatico"), o.wordWrap,
            [b, i](ReportTemplate& t, bool v) { objectOf(t, b, i).wordWrap = v; });
    addFlag(QStringLiteral("Si allunga"), o.canGrow,
            [b, i](ReportTemplate& t, bool v) { objectOf(t, b, i).canGrow = v; });
    addFlag(QStringLiteral("Si riduce"), o.canShrink,
            [b, i](ReportTemplate& t, bool v) { objectOf(t, b, i).canShrink = v; });
    // The mask is checked by ValueFormat::isValidMask before it is committed. A refused mask stays
    // in the editor, and the message shows the accepted forms.
    addText(
        QStringLiteral("Formato"), o.format,
        [b, i](ReportTemplate& t, const QString& v) { objectOf(t, b, i).format = v; },
        [](const QString& v) {
            return ValueFormat::isValidMask(v)
                       ? QString()
                       : QStringLiteral("Formato non valido: usare date:gg/MM/aaaa o "
                                        "number:#.##0,00.");
        });
}

void PropertyPanel::showFrame(const ReportObject& o, int b, int i) {
    addText(
        QStringLiteral("Bordo (l t r b)"), o.frame,
        [b, i](ReportTemplate& t, const QString& v) {
            // The stored frame keeps each letter once, in the fixed order l t r b, so "b l  l" is
            // stored as "lb".
            QString sides;
            for (QChar side : {u'l', u't', u'r', u'b'}) {
                if (v.contains(side))
                    sides += side;
            }
            objectOf(t, b, i).frame = sides;
        },
        [](const QString& v) {
            // The check is case-sensitive: "L" is refused, and an empty or all-space value passes
            // and means no border.
            static const QRegularExpression sides(QStringLiteral("^[ltrb ]*$"));
            return sides.match(v).hasMatch()
                       ? QString()
                       : QStringLiteral("Il bordo elenca i lati con le lettere l, t, r, b.");
        });
    addNumber(QStringLiteral("Spessore bordo"), o.frameWidth, 0, 10,
              [b, i](ReportTemplate& t, double v) { objectOf(t, b, i).frameWidth = v; });
    addColor(QStringLiteral("Colore bordo"), o.frameColor, false,
             [b, i](ReportTemplate& t, const QColor& v) { objectOf(t, b, i).frameColor = v; });
    // The fill is optional: an empty field stores an invalid QColor, shown as "nessuno".
    addColor(QStringLiteral("Riempimento"), o.fill, true,
             [b, i](ReportTemplate& t, const QColor& v) { objectOf(t, b, i).fill = v; });
}

// ---------------------------------------------------------------- editors

template <typename Spin, typename Value>
void PropertyPanel::addSpin(const QString& label, Value value, Value min, Value max,
                            std::function<void(ReportTemplate&, Value)> set) {
    auto* edit = new Spin;
    // Only double spins get a half-millimetre step; QDoubleSpinBox shows two decimals by default.
    if constexpr (std::is_same_v<Spin, QDoubleSpinBox>)
        edit->setSingleStep(0.5); // millimetres
    // The range is set before the value, otherwise the default range could clamp the value first
    // (0..99 for QSpinBox would turn 150 into 99). A value outside min..max is clamped here, so it
    // differs from value and is committed the next time editing finishes, for example a margin of
    // 120 on a page allowing 105.
    edit->setRange(min, max);
    edit->setValue(value);
    // The value is compared with the one captured when the editor was built, not with the last one
    // committed.
    whenDone(edit, [this, edit, label, value, set](bool now) {
        const Value v = edit->value();
        if (v != value)
            commit(
                label, [set, v](ReportTemplate& t) { set(t, v); }, now);
    });
    m_form->addRow(label, edit);
}

void PropertyPanel::addNumber(const QString& label, double value, double min, double max,
                              std::function<void(ReportTemplate&, double)> set) {
    addSpin<QDoubleSpinBox>(label, value, min, max, std::move(set));
}

void PropertyPanel::addInteger(const QString& label, int value, int min, int max,
                               std::function<void(ReportTemplate&, int)> set) {
    addSpin<QSpinBox>(label, value, min, max, std::move(set));
}

void PropertyPanel::addFlag(const QString& label, bool value,
                            std::function<void(ReportTemplate&, bool)> set) {
    // A checkbox has no half-typed state, so it needs no pending entry: each toggle commits
    // through the queue.
    auto* box = new QCheckBox;
    box->setChecked(value);
    connect(box, &QCheckBox::toggled, this, [this, label, set](bool v) {
        commit(
            label, [set, v](ReportTemplate& t) { set(t, v); }, false);
    });
    m_form->addRow(label, box);
}

void PropertyPanel::addText(const QString& label, const QString& value,
                            std::function<void(ReportTemplate&, const QString&)> set,
                            std::function<QString(const QString&)> refusal) {
    // A refused text stays in the editor while the template keeps its old value, and the label
    // says why.
    auto* edit = new QLineEdit(value);
    whenDone(edit, [this, edit, label, value, set, refusal](bool now) {
        const QString v = edit->text();
        if (v == value)
            return;
        if (refusal) {
            if (const QString why = refusal(v); !why.isEmpty()) {
                m_refusal->setText(why);
                return;
            }
        }
        commit(
            label, [set, v](ReportTemplate& t) { set(t, v); }, now);
    });
    m_form->addRow(label, edit);
}

void PropertyPanel::addMultiLine(const QString& label, const QString& value,
                                 std::function<void(ReportTemplate&, const QString&)> set) {
    auto* edit = new CommittingTextEdit(value);
    // Every text is checked as an expression before it is committed. The same closure serves
    // commitPending and focus loss.
    const auto take = [this, edit, label, value, set](bool now) {
        const QString v = edit->toPlainText();
        if (v == value)
            return;
        if (const QString why = expressionRefusal(v); !why.isEmpty()) {
            m_refusal->setText(why);
            return;
        }
        commit(
            label, [set, v](ReportTemplate& t) { set(t, v); }, now);
    };
    whenDone(edit, take);
    edit->onFocusOut = [take] { take(false); };
    edit->setObjectName(QStringLiteral("eTestoOggetto"));
    m_form->addRow(label, edit);
}

void PropertyPanel::addChoice(const QString& label, const QStringList& choices, int current,
                              std::function<void(ReportTemplate&, int)> set) {
    auto* combo = new QComboBox;
    combo->addItems(choices);
    // setCurrentIndex does not emit activated, so building the combo commits nothing; only a
    // user's choice reaches the lambda.
    combo->setCurrentIndex(current);
    connect(combo, &QComboBox::activated, this, [this, label, current, set](int index) {
        if (index != current)
            commit(
                label, [set, index](ReportTemplate& t) { set(t, index); }, false);
    });
    m_form->addRow(label, combo);
}

void PropertyPanel::addFont(const QString& label, const QString& family,
                            std::function<void(ReportTemplate&, const QString&)> set) {
    // The combo is not editable, so only a listed family can be chosen. The family actually picked
    // is compared with the stored one.
    auto* combo = new QFontComboBox;
    combo->setCurrentFont(QFont(family));
    combo->setEditable(false);
    connect(combo, &QFontComboBox::activated, this, [this, combo, label, family, set] {
        const QString v = combo->currentFont().family();
        if (v != family)
            commit(
                label, [set, v](ReportTemplate& t) { set(t, v); }, false);
    });
    m_form->addRow(label, combo);
}

void PropertyPanel::addColor(const QString& label, const QColor& value, bool optional,
                             std::function<void(ReportTemplate&, const QColor&)> set) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(value.isValid() ? value.name() : QString());
    edit->setPlaceholderText(optional ? QStringLiteral("nessuno") : QString());
    auto* pick = new QToolButton;
    pick->setText(QStringLiteral("..."));
    layout->addWidget(edit);
    layout->addWidget(pick);
    // Accepts exactly # followed by six hex digits, and an empty text only when optional is set:
    // "#1f4e79" passes, while "#fff" and "red" are refused.
    const auto apply = [this, label, value, optional, set](const QString& text, bool now) {
        static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (!(text.isEmpty() && optional) && !rgb.match(text).hasMatch()) {
            m_refusal->setText(QStringLiteral("Un colore si scrive #RRGGBB, per esempio #1F4E79."));
            return;
        }
        const QColor v = text.isEmpty() ? QColor() : QColor(text);
        if (v != value)
            commit(
                label, [set, v](ReportTemplate& t) { set(t, v); }, now);
    };
    whenDone(edit, [edit, apply](bool now) { apply(edit->text(), now); });
    // The dialog starts from the colour shown when the panel was built, or white when there was
    // none. Cancelling gives an invalid colour and changes nothing.
    connect(pick, &QToolButton::clicked, this, [this, edit, value, label, apply] {
        const QColor chosen =
            QColorDialog::getColor(value.isValid() ? value : Qt::white, this, label);
        if (chosen.isValid()) {
            // The field is updated so it matches what is committed. The commit always waits for
            // the queue, since the dialog runs in this slot.
            edit->setText(chosen.name());
            apply(chosen.name(), false);
        }
    });
    m_form->addRow(label, row);
}
