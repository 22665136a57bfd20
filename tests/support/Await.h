#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QtTest/QTest>
#include <exception>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <utility>

// Test-side waiting on the store's futures and on coroutines, in a nested event loop (fine in
// tests). Failures are rethrown to the test.
template <typename T> T await(QFuture<T> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        loop.exec();
    }
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

namespace AwaitDetail {
template <typename T> struct Outcome
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
};

// The caller blocks until this finishes, so the references stay valid.
template <typename T> QCoro::Task<> drive(QCoro::Task<T> task, Outcome<T> *out, QEventLoop *loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out->value = true;
        } else {
            out->value = co_await task;
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    loop->quit();
}
} // namespace AwaitDetail

template <typename T> T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    AwaitDetail::Outcome<T> out;
    auto driver = AwaitDetail::drive<T>(std::move(task), &out, &loop);
    if (!out.done)
        loop.exec();
    if (out.error)
        std::rethrow_exception(out.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out.value);
}

// The text of the exception a future or task ends with, or an empty text when it succeeds.
template <typename Awaitable> QString failureOf(Awaitable &&awaitable)
{
    try {
        await(std::forward<Awaitable>(awaitable));
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? QStringLiteral("(error)") : text;
    }
    return QString();
}

// Checks inside coroutines: they co_return instead of return.
#define QCORO_VERIFY(statement)                                                                              \
    do {                                                                                                     \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__))               \
            co_return;                                                                                       \
    } while (false)

#define QCORO_COMPARE(actual, expected)                                                                      \
    do {                                                                                                     \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__))                      \
            co_return;                                                                                       \
    } while (false)
