#pragma once

#include "database/MemoItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppBar;
class BackgroundSearch;
class ChatProvider;
class QLabel;
class QLineEdit;
class QStackedWidget;
class TimelineView;

// Finds memo items of the open room by their text while the user types. It searches the items its
// ChatProvider holds at each keystroke (never the store) and shows the matches as ordinary bubbles
// with the query highlighted; items arriving while it is open show up at the next keystroke.
// A large room is searched on a pool thread: typing never waits, a newer keystroke drops the search
// in flight, and the first matches show before the whole room has been looked through.
class ChatSearchScreen : public QWidget
{
    Q_OBJECT
public:
    static const QString Hint;
    static const QString PromptText;
    static const QString NoResultText;
    // Rooms up to this many items are searched at once, on the keystroke.
    static constexpr int InlineSearchLimit = 4000;
    // Tests move the limit to reach the background search with a small room (negative: default).
    static void setInlineSearchLimitForTesting(int limit);

    explicit ChatSearchScreen(QPointer<ChatProvider> chat, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_field; }
    const QList<MemoItem> &results() const { return m_searchResults; }
    bool hasSearched() const { return m_hasSearched; }
    // Whether a search of a large room is still running.
    bool isSearching() const { return m_searching; }
    // The text under the crossed-out magnifier (prompt or no result).
    QString emptyText() const;
    bool showsResults() const;
    // The result list: only rows near the visible range exist as bubbles.
    TimelineView *resultList() const { return m_results; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _performSearch(const QString &query, const QList<MemoItem> &items);
    void showResults(QList<MemoItem> found, bool fresh);
    void rebuild(bool fresh = true);
    QWidget *_buildEmptySearch();

    QPointer<ChatProvider> m_chat;
    AppBar *m_appBar;
    QLineEdit *m_field;
    QStackedWidget *m_body;
    TimelineView *m_results;
    QLabel *m_emptyText = nullptr;
    BackgroundSearch *m_search;
    QList<MemoItem> m_searchResults;
    bool m_hasSearched = false;
    bool m_focusedOnce = false;
    bool m_searching = false;
    quint64 m_firstShown = 0;
};
