#pragma once

#include "database/ChangeNotifier.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

// A watched query: runs at once and again whenever one of its tables is marked changed, and hands
// each result to its listener on the UI thread. At most one run is in flight; changes that arrive
// meanwhile are folded into a single re-run after it, so a listener may see fewer results than there
// were changes, but the last result always reflects the latest state.
// An incremental subscription builds each result from the previous one and the rows the changes
// touched, and reads its query whole only when a change cannot be attributed to rows.
// Destroying (or cancelling) the subscription stops all further deliveries.
class StoreSubscription : public QObject
{
    Q_OBJECT
public:
    using ErrorListener = std::function<void(const QString &)>;

    // What a run has to bring up to date.
    struct Refresh
    {
        // Read the query whole (the first run, or a change not attributed to rows).
        bool full = true;
        // Otherwise: the items changed since the previous result (none: the previous result holds).
        QList<qint64> itemIds;
    };
    template <typename T>
    using IncrementalQuery = std::function<QFuture<T>(const T &previous, const Refresh &)>;

    template <typename T>
    static std::unique_ptr<StoreSubscription>
    create(ChangeNotifier *notifier, StoreTables tables, std::function<QFuture<T>()> query,
           std::function<void(const T &)> onData, ErrorListener onError = {});

    // fullQuery runs first and after unattributed changes; incremental(previous, refresh) otherwise.
    // With a room, changes scoped to other rooms leave the previous result as it is.
    template <typename T>
    static std::unique_ptr<StoreSubscription>
    createIncremental(ChangeNotifier *notifier, StoreTables tables, std::optional<qint64> room,
                      std::function<QFuture<T>()> fullQuery, IncrementalQuery<T> incremental,
                      std::function<void(const T &)> onData, ErrorListener onError = {});

    void cancel();
    bool isCancelled() const { return m_cancelled; }
    int deliveries() const { return m_deliveries; }
    int fullRuns() const { return m_fullRuns; }

private:
    StoreSubscription(ChangeNotifier *notifier, StoreTables tables, std::optional<qint64> room);
    void onChanged(const StoreChange &change);
    void startRun();
    // Called when a run's result arrived; returns whether the result may be delivered.
    bool finishRun();
    template <typename T>
    void watch(QFuture<T> future, std::function<void(const T &)> onData, ErrorListener onError,
               std::function<void(const T &)> keep);

    StoreTables m_tables;
    std::optional<qint64> m_room;
    std::function<void(StoreSubscription *, const Refresh &)> m_runner;
    bool m_incremental = false;
    bool m_running = false;
    bool m_dirty = false;
    bool m_cancelled = false;
    // Folded changes since the current run began.
    bool m_pendingFull = true;
    QSet<qint64> m_pendingIds;
    int m_deliveries = 0;
    int m_fullRuns = 0;
};

template <typename T>
void StoreSubscription::watch(QFuture<T> future, std::function<void(const T &)> onData, ErrorListener onError,
                              std::function<void(const T &)> keep)
{
    // A watcher owned by the subscription, not QFuture::then(context): Qt 6.4 asserts when a
    // continuation's context has gone by the time the worker finishes the query, and a watcher
    // simply goes with its subscription.
    auto *watcher = new QFutureWatcher<T>(this);
    QObject::connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, onData, onError, keep]() {
        const QFuture<T> done = watcher->future();
        // The listener may destroy the subscription: the watcher must not go with it mid-signal.
        watcher->setParent(nullptr);
        watcher->deleteLater();
        try {
            const T value = done.result();
            if (keep)
                keep(value);
            // The listener may destroy the subscription, so it is the last thing that runs here.
            if (!finishRun())
                return;
            ++m_deliveries;
            onData(value);
        } catch (const std::exception &e) {
            // A failed run leaves nothing to build on: the next one reads the query whole.
            m_pendingFull = true;
            if (!finishRun())
                return;
            if (onError)
                onError(QString::fromUtf8(e.what()));
        }
    });
    watcher->setFuture(future);
}

template <typename T>
std::unique_ptr<StoreSubscription>
StoreSubscription::create(ChangeNotifier *notifier, StoreTables tables, std::function<QFuture<T>()> query,
                          std::function<void(const T &)> onData, ErrorListener onError)
{
    std::unique_ptr<StoreSubscription> sub(new StoreSubscription(notifier, tables, std::nullopt));
    sub->m_runner = [query = std::move(query), onData = std::move(onData),
                     onError = std::move(onError)](StoreSubscription *self, const Refresh &) {
        self->watch<T>(query(), onData, onError, {});
    };
    // The first run starts from the event loop, never inside create(): a result that is ready at once
    // must not reach the listener before the caller holds the subscription.
    StoreSubscription *raw = sub.get();
    QMetaObject::invokeMethod(
        raw,
        [raw]() {
            if (!raw->m_running)
                raw->startRun();
        },
        Qt::QueuedConnection);
    return sub;
}

template <typename T>
std::unique_ptr<StoreSubscription>
StoreSubscription::createIncremental(ChangeNotifier *notifier, StoreTables tables, std::optional<qint64> room,
                                     std::function<QFuture<T>()> fullQuery, IncrementalQuery<T> incremental,
                                     std::function<void(const T &)> onData, ErrorListener onError)
{
    std::unique_ptr<StoreSubscription> sub(new StoreSubscription(notifier, tables, room));
    sub->m_incremental = true;
    auto previous = std::make_shared<std::optional<T>>();
    std::function<void(const T &)> keep = [previous](const T &value) { *previous = value; };
    sub->m_runner = [fullQuery = std::move(fullQuery), incremental = std::move(incremental),
                     onData = std::move(onData), onError = std::move(onError), previous,
                     keep](StoreSubscription *self, const Refresh &refresh) {
        if (refresh.full || !previous->has_value()) {
            ++self->m_fullRuns;
            self->watch<T>(fullQuery(), onData, onError, keep);
        } else {
            self->watch<T>(incremental(**previous, refresh), onData, onError, keep);
        }
    };
    StoreSubscription *raw = sub.get();
    QMetaObject::invokeMethod(
        raw,
        [raw]() {
            if (!raw->m_running)
                raw->startRun();
        },
        Qt::QueuedConnection);
    return sub;
}
