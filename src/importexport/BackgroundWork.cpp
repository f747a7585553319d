/*
 * Runs the work on a QThread and spins a local event loop until the thread's finished signal quits
 * it, then rethrows whatever the work threw.
 */
#include "BackgroundWork.h"

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

void runInBackground(const std::function<void()>& work) {
    std::exception_ptr failure;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Joins the thread before the unique_ptr deletes it.
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}
