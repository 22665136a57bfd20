#pragma once

#include "database/ChangeNotifier.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// A watched query: runs at once and again whenever one of its tables is marked changed, and hands
// each result to its listener on the UI thread. At most one run is in flight; changes that arrive
// meanwhile are folded into a single re-run after it, so a listener may see fewer results than there
// were changes, but the last result always reflects the latest state.
// Destroying (or cancelling) the subscription stops all further deliveries.
class StoreSubscription : public QObject
{
    Q_OBJECT
public:
    using ErrorListener = std::function<void(const QString &)>;

    template <typename T>
    static std::unique_ptr<StoreSubscription>
    create(ChangeNotifier *notifier, StoreTables tables, std::function<QFuture<T>()> query,
           std::function<void(const T &)> onData, ErrorListener onError = {});

    void cancel();
    bool isCancelled() const { return m_cancelled; }
    int deliveries() const { return m_deliveries; }

private:
    StoreSubscription(ChangeNotifier *notifier, StoreTables tables);
    void onTablesChanged(StoreTables tables);
    void startRun();
    // Called when a run's result arrived; returns whether the result may be delivered.
    bool finishRun();

    StoreTables m_tables;
    std::function<void(StoreSubscription *)> m_runner;
    bool m_running = false;
    bool m_dirty = false;
    bool m_cancelled = false;
    int m_deliveries = 0;
};

template <typename T>
std::unique_ptr<StoreSubscription>
StoreSubscription::create(ChangeNotifier *notifier, StoreTables tables, std::function<QFuture<T>()> query,
                          std::function<void(const T &)> onData, ErrorListener onError)
{
    std::unique_ptr<StoreSubscription> sub(new StoreSubscription(notifier, tables));
    sub->m_runner = [query = std::move(query), onData = std::move(onData),
                     onError = std::move(onError)](StoreSubscription *self) {
        // A watcher owned by the subscription, not QFuture::then(context): Qt 6.4 asserts when a
        // continuation's context has gone by the time the worker finishes the query, and a watcher
        // simply goes with its subscription.
        auto *watcher = new QFutureWatcher<T>(self);
        QObject::connect(watcher, &QFutureWatcherBase::finished, self, [self, watcher, onData, onError]() {
            const QFuture<T> done = watcher->future();
            // The listener may destroy the subscription: the watcher must not go with it mid-signal.
            watcher->setParent(nullptr);
            watcher->deleteLater();
            // The listener may destroy the subscription, so it is the last thing that runs here.
            if (!self->finishRun())
                return;
            try {
                const T value = done.result();
                ++self->m_deliveries;
                onData(value);
            } catch (const std::exception &e) {
                if (onError)
                    onError(QString::fromUtf8(e.what()));
            }
        });
        watcher->setFuture(query());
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
