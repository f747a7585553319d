/*
 * Keeps one application-wide exception handler in a function-local static, so it exists at first
 * use, and falls back to a Qt warning when none is set.
 */
#include "Guard.h"

#include <QtGlobal>

namespace {

std::function<void(const std::exception&)>& handler() {
    static std::function<void(const std::exception&)> h;
    return h;
}

} // namespace

namespace Guard {

void setHandler(std::function<void(const std::exception&)> h) {
    handler() = std::move(h);
}

void report(const std::exception& error) {
    if (handler())
        handler()(error);
    else
        qWarning("Errore non gestito: %s", error.what());
}

} // namespace Guard
