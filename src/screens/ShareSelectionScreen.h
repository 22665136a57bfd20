#pragma once

#include "database/MemoRoom.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AppBar;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class RoomProvider;
class RoomTileBrick;

// "지식 수확하기": the chooser for content shared from another app. Shows the shared text and the
// rooms as tiles; a tap on a tile stores the text in that room as a link (when it holds a web
// address) or a text item, adds 15 points and opens the room.
class ShareSelectionScreen : public QWidget
{
    Q_OBJECT
public:
    static const QString Title;
    static const QString EmptyText;
    static const QString SavedSuffix;
    static const QString ErrorText;
    static constexpr int SharePoints = 15;

    ShareSelectionScreen(QString sharedText, RoomProvider *rooms, QWidget *parent = nullptr);

    QString sharedText() const { return m_sharedText; }
    RoomTileBrick *tileFor(qint64 roomId) const;
    int tileCount() const;
    bool showsEmptyNotice() const;
    // The card's text as shown (at most three lines).
    QLabel *sharedTextLabel() const { return m_textLabel; }

    QCoro::Task<> _handleSelection(MemoRoom room);

Q_SIGNALS:
    // After a selection finished, saved or not.
    void selectionHandled(bool saved);

private:
    void rebuild();

    QString m_sharedText;
    QPointer<RoomProvider> m_rooms;
    AppBar *m_appBar;
    QLabel *m_textLabel;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    bool m_saving = false;
};
