#pragma once

#include <QApplication>
#include <QCursor>

// A pointer shape for the whole application for the lifetime of the object.
class OverrideCursor {
public:
    explicit OverrideCursor(Qt::CursorShape shape) {
        QApplication::setOverrideCursor(QCursor(shape));
    }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;
};

// The hourglass for the lifetime of the object.
class WaitCursor : public OverrideCursor {
public:
    WaitCursor() : OverrideCursor(Qt::WaitCursor) {}
};
