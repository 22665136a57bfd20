#pragma once

#include <QFuture>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// Waits for a future and moves its result out of it. `co_await future` hands back a copy that
// shares the list with the future's own store, so a large result (a whole store's items) is freed
// wherever the last future copy dies, often on the UI thread at the end of the awaiting scope and
// long after the caller handed its own copy to a pool thread to drop. Taking the result leaves
// the future holding nothing. A failure is thrown as with `co_await`.
template <typename T> QCoro::Task<T> takeResult(QFuture<T> future)
{
    co_await QFuture<void>(future);
    co_return future.takeResult();
}
