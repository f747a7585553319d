#pragma once

#include "common/AppError.h"

#include <exception>
#include <functional>
#include <utility>

// Runs the program's handlers so that no exception ever crosses the event loop: an
// abandoned operation ends silently, any other failure goes to the application-wide
// handler (the main window shows it).
namespace Guard {

void setHandler(std::function<void(const std::exception&)> handler);
void report(const std::exception& error);

template <typename F>
void run(F&& work) {
    try {
        std::forward<F>(work)();
    } catch (const OperationAborted&) {
    } catch (const std::exception& e) {
        report(e);
    }
}

// A slot that runs work guarded: connect(button, &QPushButton::clicked, this, Guard::slot(...)).
template <typename F>
auto slot(F work) {
    return [work = std::move(work)](auto&&...) mutable { run(work); };
}

} // namespace Guard
