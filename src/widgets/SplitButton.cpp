/*
 * Makes a tool button's arrow act as a plain click: an empty menu makes the style draw the arrow,
 * and an event filter owned by the button intercepts left presses on the arrow area.
 */
#include "SplitButton.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

namespace {

class ArrowAsClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* button = static_cast<QToolButton*>(watched);
        // Disabled buttons and other events pass through unchanged.
        if (event->type() != QEvent::MouseButtonPress || !button->isEnabled())
            return false;
        const auto* press = static_cast<QMouseEvent*>(event);
        const int arrow =
            button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
        // With a width of 60 and a 14-pixel indicator, presses at x 46 or more count as the arrow.
        if (press->button() != Qt::LeftButton || press->position().x() < button->width() - arrow)
            return false;
        button->click();
        // Consuming the press keeps the button from opening its empty menu.
        return true;
    }
};

} // namespace

void makeSplitButton(QToolButton* button) {
    // The empty menu only makes the style draw the arrow; presses on it never reach it.
    button->setMenu(new QMenu(button));
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->installEventFilter(new ArrowAsClick(button));
}
