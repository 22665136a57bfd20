#pragma once

#include "database/MemoRoom.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AnnouncementBanner;
class AppBar;
class ChatInputBrick;
class ChatProvider;
class EndDrawer;
class MediaInput;
class MessageActions;
class QLabel;
class QStackedWidget;
class QToolButton;
class RoomProvider;
class TimelineView;

// One room as a chat timeline: newest item at the bottom, the day separators, and the input bar.
// The screen owns the room's ChatProvider for as long as it is shown and disposes it when it closes;
// items are read and changed only through it, the room itself through RoomProvider so that a new
// title or colour shows at once.
class ChatRoomScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb DefaultBarColor = 0xFFFFC107;
    // How far (pixels) from the newest item the scroll-to-newest button appears.
    static constexpr int ScrollButtonThreshold = 300;

    ChatRoomScreen(const MemoRoom &room, RoomProvider *rooms, QWidget *parent = nullptr);
    ~ChatRoomScreen() override;

    ChatProvider *chat() const { return m_chat; }
    // The room as last seen in the room list (or as opened, when it left the list).
    const MemoRoom &room() const { return m_room; }
    TimelineView *timeline() const { return m_timeline; }
    ChatInputBrick *inputBar() const { return m_input; }
    AppBar *appBar() const { return m_bar; }
    bool isScrollButtonShown() const { return m_showScrollToBottom; }
    QToolButton *scrollButton() const { return m_scrollButton; }
    MessageActions *actions() const { return m_actions; }
    MediaInput *media() const { return m_media; }
    // The room drawer (end drawer) and opening it with the room as it is now.
    EndDrawer *drawer() const { return m_drawer; }
    void openDrawer();

    // The app-bar colour a room's design string gives: its second ":"-separated field as hexadecimal
    // ARGB, amber when there is none or it is not a number.
    static QColor barColorOf(const QString &profileUrl);

    QCoro::Task<> sendMessage();
    void toggleChecklist();
    // Puts text into the input (replacing what was typed), focused, caret at the end.
    void replaceInputText(const QString &text);
    // The attachment sheet: gallery, camera, file.
    void showMediaMenu();
    QCoro::Task<> sendVoiceMessage(QString path);

Q_SIGNALS:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void refreshRoom();
    void refreshTimeline();
    void onInputChanged();
    void onDistanceChanged(qreal distance);
    void placeScrollButton();
    void openSearch();
    void showLongPressMenu(qint64 itemId);
    QWidget *buildEmptyState();

    MemoRoom m_room;
    QPointer<RoomProvider> m_rooms;
    ChatProvider *m_chat;
    AppBar *m_bar;
    QLabel *m_title;
    QLabel *m_subtitle;
    AnnouncementBanner *m_banner;
    QStackedWidget *m_body;
    TimelineView *m_timeline;
    ChatInputBrick *m_input;
    QToolButton *m_scrollButton;
    MessageActions *m_actions = nullptr;
    MediaInput *m_media = nullptr;
    EndDrawer *m_drawer = nullptr;
    bool m_isInputEmpty = true;
    bool m_showScrollToBottom = false;
};
