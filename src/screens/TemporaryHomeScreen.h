#pragma once

#include "database/StoreSubscription.h"

#include <QWidget>
#include <memory>

class QListWidget;
class QLabel;

// A plain list of the stored rooms that stands in as the home page until the real room list
// screen exists. It watches the rooms table, so rooms made by other parts appear at once.
class TemporaryHomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TemporaryHomeScreen(QWidget *parent = nullptr);
    ~TemporaryHomeScreen() override;

    QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list;
    QLabel *m_status;
    std::unique_ptr<StoreSubscription> m_watch;
};
