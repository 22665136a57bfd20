#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <functional>

// Waiting in a benchmark's main thread with the event loop turning, as the app's would.
namespace BenchWait {

// The future's result, the loop running until it is there.
template <typename T> T wait(QFuture<T> f)
{
    if (!f.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> w;
        QObject::connect(&w, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        w.setFuture(f);
        loop.exec();
    }
    return f.result();
}

// Turns the loop in slices of sliceMs until done() or the time-out.
inline void spinUntil(const std::function<bool()> &done, int timeoutMs = 120000, int sliceMs = 5)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
}

} // namespace BenchWait
