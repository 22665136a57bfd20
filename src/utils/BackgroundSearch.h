#pragma once

#include "database/MemoItem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

// Runs MemoSearch::filter over a large list on a pool thread, so typing never waits for it. A new
// query supersedes the one in flight: the old one stops at its next check and whatever it found is
// dropped. The first matches (newest items first) arrive as soon as there are enough to fill a
// screen; the whole result follows.
class BackgroundSearch : public QObject
{
    Q_OBJECT
public:
    // Matches that make a first delivery worth showing.
    static constexpr int FirstBatch = 30;
    // Items between two looks at whether the query is still wanted.
    static constexpr int CheckEvery = 512;

    explicit BackgroundSearch(QObject *parent = nullptr);
    ~BackgroundSearch() override;

    // Starts a search; returns its number. The signals carry the number they belong to, and only
    // the latest search's ever arrive.
    quint64 start(QList<MemoItem> items, const QString &query);
    // Drops the search in flight, if any.
    void cancel();
    quint64 latest() const { return m_generation->load(); }

Q_SIGNALS:
    void firstResults(quint64 search, const QList<MemoItem> &found);
    void finished(quint64 search, const QList<MemoItem> &found);

private:
    std::shared_ptr<std::atomic<quint64>> m_generation;
};
