/*
 * Restricts typing through a key-press event filter owned by the field: keys that type nothing and
 * the clipboard shortcuts pass, while any typed character outside the allowed set stops the key
 * and shows a message.
 */
#include "NumericKeyFilter.h"

#include "common/Prompter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool isAllowed(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'\b' || c == QChar(0x03) ||
           c == QChar(0x16) || c == QChar(0x18);
}

class NumericFilter : public QObject {
public:
    NumericFilter(QObject* parent, Prompter& prompter) : QObject(parent), m_prompter(prompter) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys with no text, such as arrows or Delete, pass untouched.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Backspace || key->text().isEmpty())
            return false;
        // Checked before the characters, so these shortcuts pass whatever text they carry.
        if (key->modifiers() & Qt::ControlModifier &&
            (key->key() == Qt::Key_C || key->key() == Qt::Key_V || key->key() == Qt::Key_X))
            return false;
        for (const QChar c : key->text()) {
            if (!isAllowed(c)) {
                m_prompter.message(
                    QStringLiteral("Questo campo accetta solamente un carattere numerico"));
                // One disallowed character swallows the whole key press, so a multi-character text
                // is rejected as a unit.
                return true;
            }
        }
        return false;
    }

private:
    Prompter& m_prompter;
};

} // namespace

namespace OnlyNumKeyPress {

void install(QWidget* field, Prompter& prompter) {
    field->installEventFilter(new NumericFilter(field, prompter));
}

} // namespace OnlyNumKeyPress
