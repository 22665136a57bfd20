#pragma once

#include <QPointer>
#include <QWidget>

class QListWidget;
class QLabel;
class RoomProvider;

// A plain list of the rooms that stands in as the home page until the real room list screen
// exists. It reads the shared room state and redraws whenever that notifies.
class TemporaryHomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TemporaryHomeScreen(RoomProvider *rooms, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }

private:
    void refresh();

    QPointer<RoomProvider> m_rooms;
    QListWidget *m_list;
    QLabel *m_status;
};
