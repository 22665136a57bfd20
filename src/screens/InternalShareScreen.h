#pragma once

#include "database/MemoRoom.h"

#include <QPointer>
#include <QWidget>

class AppBar;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;
class RoomProvider;

// The in-app room picker ("지식 이식하기"): every room of RoomProvider, in its order, as a card. A tap
// on a card closes the page with that room's id (a qint64 in the navigator's result); the back
// button closes it with nothing.
class InternalShareScreen : public QWidget
{
    Q_OBJECT
public:
    static const QString Title;
    static const QString CardSubtitle;

    explicit InternalShareScreen(QPointer<RoomProvider> rooms, QWidget *parent = nullptr);

    // The card of a room, or nullptr.
    QAbstractButton *cardFor(qint64 roomId) const;
    int cardCount() const;
    AppBar *appBar() const { return m_appBar; }

    // What the gold circle shows: the title's first character (a whole emoji or syllable), or
    // nothing for an empty title.
    static QString initialOf(const QString &title);

private:
    void rebuild();
    void select(const MemoRoom &room);

    QPointer<RoomProvider> m_rooms;
    AppBar *m_appBar;
    QScrollArea *m_scroll;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
};
