/*
 * Colours a field's background by focus: bind installs an event filter that, on each focus change,
 * calls the matching FocusColors function, and all three go through setBackground.
 */
#include "FocusColors.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

void setBackground(QWidget* field, const QColor& color) {
    QPalette p = field->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    field->setPalette(p);
    // Makes the widget fill its background with the palette's Window colour set above.
    field->setAutoFillBackground(true);
}

bool isReadOnly(QWidget* field) {
    if (auto* e = qobject_cast<QLineEdit*>(field))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(field))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(field))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QAbstractSpinBox*>(field))
        return e->isReadOnly();
    // Combo boxes and any other widget count as editable.
    return false;
}

class FocusColorFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* field = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusIn) {
            isReadOnly(field) ? FocusColors::ColorEnterGrey(field)
                              : FocusColors::ColorEnter(field);
        } else if (event->type() == QEvent::FocusOut) {
            FocusColors::ColorExit(field);
        }
        // Returning false lets the field still receive its focus event.
        return false;
    }
};

} // namespace

namespace FocusColors {

void ColorEnter(QWidget* field) {
    setBackground(field, kEnterColor);
}

void ColorEnterGrey(QWidget* field) {
    setBackground(field, field->palette().color(QPalette::Midlight));
}

void ColorExit(QWidget* field) {
    // The Base colour of a default-constructed palette, that is the application's, not the field's
    // own.
    setBackground(field, QPalette().color(QPalette::Base));
}

void bind(QWidget* field) {
    // The filter is a child of the field and is destroyed with it.
    field->installEventFilter(new FocusColorFilter(field));
}

} // namespace FocusColors
