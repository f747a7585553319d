/*
 * Keeps one editor widget and one field of a dataset's current row in step, in both directions.
 * Each bind overload creates a link parented to the editor, sets m_show to put a value into that
 * kind of widget, wires the widget's edit signal to write(), and then calls watchDataset(). The
 * flags m_showing and m_writing break the loop: a value being shown is never written back, and a
 * write in progress is not echoed onto the editor. Clicks on any bound editor go to one handler
 * shared by every link.
 */
#include "FieldLink.h"

#include "widgets/DateField.h"
#include "FieldFormat.h"
#include "widgets/FocusColors.h"
#include "widgets/Guard.h"
#include "data/Dataset.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// An emptied editor stores a missing value, not an empty text: a second member whose
// portal credentials are cleared by hand must not collide with the first.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

std::function<void(const QString&, const QString&)>& clickHandler() {
    // A function-local static shared by every link. setClickHandler replaces it rather than adding
    // to it.
    static std::function<void(const QString&, const QString&)> handler;
    return handler;
}

} // namespace

void FieldLink::setClickHandler(std::function<void(const QString&, const QString&)> handler) {
    clickHandler() = std::move(handler);
}

// The link is the editor's child, so it is deleted with the editor.
FieldLink::FieldLink(QWidget* editor, Dataset& dataset, QString field, int options)
    : QObject(editor), m_editor(editor), m_dataset(&dataset), m_field(std::move(field)),
      m_options(options) {
    editor->installEventFilter(this);
    // Clicks land on the inner widgets of a date picker and a memo.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->viewport()->installEventFilter(this);
    else if (qobject_cast<DateField*>(editor))
        editor->findChild<QLineEdit*>()->installEventFilter(this);
    FocusColors::bind(editor);
}

void FieldLink::watchDataset() {
    connect(m_dataset, &Dataset::currentChanged, this, &FieldLink::refresh);
    connect(m_dataset, &Dataset::rowsReset, this, &FieldLink::refresh);
    connect(m_dataset, &Dataset::rowChanged, this, [this](int position) {
        // Only a change to the shown row matters; changes to other rows leave the editor as it is.
        if (m_dataset && position == m_dataset->currentPosition())
            refresh();
    });
    // Removals and inserts refresh without checking the position.
    connect(m_dataset, &Dataset::rowRemoved, this, &FieldLink::refresh);
    connect(m_dataset, &Dataset::rowInserted, this, &FieldLink::refresh);
    // Shows the current value at once, before any signal arrives.
    refresh();
}

void FieldLink::refresh() {
    if (m_writing)
        return; // the editor already shows what is being typed
    // An inactive dataset, no current row or a field the dataset lacks all show as NULL, that is,
    // an empty editor.
    const bool hasRow = m_dataset && m_dataset->isActive() && m_dataset->currentPosition() >= 0 &&
                        m_dataset->hasField(m_field);
    // While m_show sets the widget, m_showing is true, so any edit signal the setter raises is
    // dropped by write().
    m_showing = true;
    m_show(hasRow ? m_dataset->value(m_field) : QVariant());
    m_showing = false;
}

void FieldLink::write(const QVariant& value) {
    // Writes are dropped while a value is being shown, for read-only links, and when the dataset
    // is gone or closed.
    if (m_showing || (m_options & ReadOnly) || !m_dataset || !m_dataset->isActive())
        return;
    m_writing = true;
    // written becomes true only after setValue has run.
    bool written = false;
    Guard::run([&] {
        if (!m_dataset->isEditing()) {
            // With CreatesFirstRow, an empty dataset first gets a row appended so that edit() has
            // a row to work on.
            if ((m_options & CreatesFirstRow) && m_dataset->isEmpty())
                m_dataset->append(); // its insert rule may post it at once
            m_dataset->edit();
        }
        // Without a shown row (and no row to create) typing changes nothing.
        if (m_dataset->isEditing()) {
            m_dataset->setValue(m_field, value);
            written = true;
        }
    });
    m_writing = false;
    // Without a write, the editor would show text the dataset lacks, so the stored value is shown
    // again. For example, typing into an empty dataset without CreatesFirstRow empties the editor
    // back.
    if (!written)
        refresh();
}

bool FieldLink::eventFilter(QObject*, QEvent* event) {
    // Every press on a watched widget is reported. Returning false lets the widget still handle
    // the click.
    if (event->type() == QEvent::MouseButtonPress && clickHandler())
        clickHandler()(m_dataset ? m_dataset->name() : QString(), m_field);
    return false;
}

FieldLink* FieldLink::bind(QLineEdit* editor, Dataset& dataset, const QString& field, int options) {
    auto* link = new FieldLink(editor, dataset, field, options);
    editor->setReadOnly(options & ReadOnly);
    if (options & Masked)
        editor->setEchoMode(QLineEdit::Password);
    link->m_show = [editor](const QVariant& v) {
        const QString text = displayText(v);
        // Comparing first leaves an editor whose text is unchanged untouched, cursor included.
        if (editor->text() != text) {
            editor->setText(text);
            if (!editor->hasFocus())
                editor->setCursorPosition(0); // long values show from their start
        }
    };
    connect(editor, &QLineEdit::textEdited, link, [link, editor](const QString& text) {
        // UpperCase rewrites the text and puts the cursor back, so typing mid-word continues in
        // place. setText does not raise textEdited again.
        if (link->m_options & UpperCase && text != text.toUpper()) {
            const int cursor = editor->cursorPosition();
            editor->setText(text.toUpper());
            editor->setCursorPosition(cursor);
        }
        // Reads the text again, so the uppercased form is what is written.
        link->write(textOrNull(editor->text()));
    });
    link->watchDataset();
    return link;
}

FieldLink* FieldLink::bind(QPlainTextEdit* editor, Dataset& dataset, const QString& field,
                           int options) {
    auto* link = new FieldLink(editor, dataset, field, options);
    editor->setReadOnly(options & ReadOnly);
    link->m_show = [editor](const QVariant& v) {
        const QString text = displayText(v);
        if (editor->toPlainText() != text)
            editor->setPlainText(text);
    };
    // textChanged also fires for the setPlainText done by m_show; write() drops those calls
    // through m_showing.
    connect(editor, &QPlainTextEdit::textChanged, link,
            [link, editor] { link->write(textOrNull(editor->toPlainText())); });
    link->watchDataset();
    return link;
}

FieldLink* FieldLink::bind(DateField* editor, Dataset& dataset, const QString& field, int options) {
    auto* link = new FieldLink(editor, dataset, field, options);
    editor->setReadOnly(options & ReadOnly);
    // NULL or a non-date value converts to an invalid QDate.
    link->m_show = [editor](const QVariant& v) { editor->setNullableDate(v.toDate()); };
    connect(editor, &DateField::dateEdited, link, [link](const QDate& date) {
        // A cleared, invalid date is stored as NULL.
        link->write(date.isValid() ? QVariant(date) : QVariant());
    });
    link->watchDataset();
    return link;
}
