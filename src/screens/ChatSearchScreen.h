#pragma once

#include "database/MemoItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppBar;
class ChatProvider;
class QLabel;
class QLineEdit;
class QStackedWidget;
class TimelineView;

// Finds memo items of the open room by their text while the user types. It searches the items its
// ChatProvider holds at each keystroke (never the store) and shows the matches as ordinary bubbles
// with the query highlighted; items arriving while it is open show up at the next keystroke.
class ChatSearchScreen : public QWidget
{
    Q_OBJECT
public:
    static const QString Hint;
    static const QString PromptText;
    static const QString NoResultText;

    explicit ChatSearchScreen(QPointer<ChatProvider> chat, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_field; }
    const QList<MemoItem> &results() const { return m_searchResults; }
    bool hasSearched() const { return m_hasSearched; }
    // The text under the crossed-out magnifier (prompt or no result).
    QString emptyText() const;
    bool showsResults() const;
    // The result list: only rows near the visible range exist as bubbles.
    TimelineView *resultList() const { return m_results; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _performSearch(const QString &query, const QList<MemoItem> &items);
    void rebuild();
    QWidget *_buildEmptySearch();

    QPointer<ChatProvider> m_chat;
    AppBar *m_appBar;
    QLineEdit *m_field;
    QStackedWidget *m_body;
    TimelineView *m_results;
    QLabel *m_emptyText = nullptr;
    QList<MemoItem> m_searchResults;
    bool m_hasSearched = false;
    bool m_focusedOnce = false;
};
