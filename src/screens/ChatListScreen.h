#pragma once

#include "database/MemoRoom.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AppBar;
class AnnouncementBanner;
class KnowledgeStatsBrick;
class LoadingSpinner;
class Navigator;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class RoomListView;
class RoomProvider;

// The home page: the rooms as tiles under the tips banner and the knowledge stats, with a title
// filter, drag-to-reorder, a button to create a room, and the passcode prompt for locked rooms.
// Reads rooms from RoomProvider and changes them only through it.
class ChatListScreen : public QWidget
{
    Q_OBJECT
public:
    ChatListScreen(RoomProvider *rooms, Navigator *navigator, QWidget *parent = nullptr);

    bool isSearching() const { return m_isSearching; }
    QString searchText() const;
    // The rooms the list shows now: every room whose lower-cased title holds the lower-cased filter.
    QList<MemoRoom> shownRooms() const;
    RoomListView *listView() const { return m_list; }

    void setSearching(bool searching);
    QCoro::Task<> _onRoomTap(MemoRoom room);
    static QCoro::Task<bool> _requestPasscode(QWidget *context, QString message);
    void _showCreateRoomDialog();
    void _showShutdownAlert();
    // Maps a drag in the shown (possibly filtered) list onto the full list and reorders it.
    void onReordered(int oldIndex, int newIndex);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void afterFirstFrame();
    void placeFab();
    QWidget *_buildEmptyState();

    QPointer<RoomProvider> m_rooms;
    QPointer<Navigator> m_navigator;
    AppBar *m_appBar;
    QLineEdit *m_searchField;
    QToolButton *m_searchButton;
    AnnouncementBanner *m_banner;
    KnowledgeStatsBrick *m_stats;
    QStackedWidget *m_body;
    LoadingSpinner *m_spinner;
    QWidget *m_empty;
    RoomListView *m_list;
    QWidget *m_fab;
    bool m_isSearching = false;
    bool m_firstFrameDone = false;
};
