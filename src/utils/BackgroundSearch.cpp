/*
 * Runs a memo query on the global thread pool against one shared generation counter. start() bumps
 * the counter and keeps the new value as its search number, and cancel() and the destructor bump
 * it as well. Both the worker and each queued delivery compare the counter with that number, so
 * any later start or cancel silences an earlier search.
 */
#include "utils/BackgroundSearch.h"

#include "utils/MemoSearch.h"

#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

BackgroundSearch::BackgroundSearch(QObject *parent)
    : QObject(parent), m_generation(std::make_shared<std::atomic<quint64>>(0))
{}

BackgroundSearch::~BackgroundSearch()
{
    cancel();
}

void BackgroundSearch::cancel()
{
    m_generation->fetch_add(1);
}

quint64 BackgroundSearch::start(QList<MemoItem> items, const QString &query)
{
    // fetch_add returns the old value, so the first search from 0 gets number 1, which latest()
    // then reports.
    const quint64 search = m_generation->fetch_add(1) + 1;
    // The worker and the deliveries hold their own reference, so the counter outlives this object
    // if it is destroyed mid-search.
    const std::shared_ptr<std::atomic<quint64>> generation = m_generation;
    QPointer<BackgroundSearch> self(this);
    const QString needle = query.toLower();

    // Hands a list back to the UI thread; it is dropped there when a newer search has started.
    const auto deliver = [self, generation, search](bool first, QList<MemoItem> found) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, search, first, found = std::move(found)]() {
                // Checked on the UI thread: a destroyed object or a newer generation drops the
                // list.
                if (!self || generation->load() != search)
                    return;
                if (first)
                    Q_EMIT self->firstResults(search, found);
                else
                    Q_EMIT self->finished(search, found);
            },
            Qt::QueuedConnection);
    };

    QThreadPool::globalInstance()->start([items = std::move(items), needle, generation, search, deliver]() {
        QList<MemoItem> found;
        bool sentFirst = false;
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Only at items 0, 512, 1024, ..., so a superseded search may scan up to 511 more
            // items before it stops.
            if (i % CheckEvery == 0 && generation->load() != search)
                return;
            if (MemoSearch::matches(items.at(i).content, needle))
                found.append(items.at(i));
            // Sent once, when the 30th match lands and items remain; if the 30th match is the last
            // item, only the final delivery goes out.
            if (!sentFirst && found.size() == FirstBatch && i + 1 < items.size()) {
                sentFirst = true;
                deliver(true, found);
            }
        }
        if (generation->load() == search)
            deliver(false, std::move(found));
    });
    return search;
}
