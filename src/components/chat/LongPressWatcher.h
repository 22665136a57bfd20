#pragma once

#include <QObject>
#include <QPointF>
#include <QTimer>
#include <functional>

class QMouseEvent;
class QWidget;

// Turns a press held still on a widget or any of its descendants (present and future ones) into
// longPressed(), as do a right click (the platform's context-menu event) and the context-menu key.
// The release that ends a long press never reaches the widget it lands on as a release there: it
// gets one far outside itself instead, which ends its press without a click, so a long press never
// also counts as a tap.
class LongPressWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int HoldMs = 500;
    static constexpr int Slop = 8;

    // hitTest says which points of the root itself (in its coordinates) belong to what is pressed;
    // presses elsewhere on the root are left to the widgets below it.
    LongPressWatcher(QWidget *root, std::function<bool(const QPoint &)> hitTest);

    // Whether a root event at this point is one the root should take (its own press handler
    // accepts those, so that the moves and the release come back to it).
    bool hits(const QPoint &pos) const { return m_hitTest(pos); }

Q_SIGNALS:
    void longPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchTree(QObject *object);
    void pressStarted(QObject *watched, QMouseEvent *event);
    void pressMoved(QMouseEvent *event);
    bool pressEnded();
    void fire();

    QWidget *m_root;
    std::function<bool(const QPoint &)> m_hitTest;
    QTimer m_timer;
    QPointF m_origin;
    bool m_pressing = false;
    bool m_fired = false;
};
