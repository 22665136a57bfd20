#pragma once

#include <QFuture>
#include <QtTest/QTest>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// Test-side waiting on the store's futures and on coroutines. Nested event loops are fine in tests.
template <typename T>
T await(QFuture<T> future)
{
    return QCoro::waitFor(future);
}

inline void await(QFuture<void> future)
{
    QCoro::waitFor(future);
}

template <typename T>
T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

// Returns the text of the exception a future or task ends with, or an empty text when it succeeds.
template <typename Awaitable>
QString failureOf(Awaitable &&awaitable)
{
    try {
        QCoro::waitFor(std::forward<Awaitable>(awaitable));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what()).isEmpty() ? QStringLiteral("(error)") : QString::fromUtf8(e.what());
    }
    return QString();
}

// Checks inside coroutines: they co_return instead of return.
#define QCORO_VERIFY(statement)                                                                                  \
    do {                                                                                                         \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__))                 \
            co_return;                                                                                           \
    } while (false)

#define QCORO_COMPARE(actual, expected)                                                                          \
    do {                                                                                                         \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__))                          \
            co_return;                                                                                           \
    } while (false)
