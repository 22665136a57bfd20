#pragma once

#include "ui/SnackBar.h"

#include <QChildEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// Records the text of every snack bar shown in a window. A bar takes itself away after a few
// seconds, so a test that polls for the current bar can miss it on a slow or loaded machine; this
// sees each bar as it is first shown.
class SnackLog : public QObject
{
public:
    explicit SnackLog(QWidget *window) : m_window(window)
    {
        if (m_window)
            m_window->installEventFilter(this);
    }
    ~SnackLog() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    const QStringList &texts() const { return m_texts; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::ChildPolished) {
            auto *bar = qobject_cast<SnackBar *>(static_cast<QChildEvent *>(event)->child());
            if (bar)
                m_texts << bar->text();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QStringList m_texts;
};
