#pragma once

#include "ui/MirelDialog.h"

#include <QPointer>

class QLineEdit;
class RoomProvider;

// Asks for the name of a new room. An empty field makes "생성" do nothing; any other text is used
// exactly as typed (a name of blanks included). The field takes no more than the store's title
// limit; a name the store still refuses, or a failing store, is told in a red snack bar.
class CreateRoomDialog : public MirelDialog
{
    Q_OBJECT
public:
    CreateRoomDialog(RoomProvider *rooms, QWidget *parent);
    QLineEdit *field() const { return m_field; }

    static const QString TooLongMessage;
    static const QString FailedMessage;

private:
    void create();

    QPointer<RoomProvider> m_rooms;
    QLineEdit *m_field;
};
