/*
 * Watches a root widget and every widget beneath it through one event filter, adding new widgets
 * as ChildAdded arrives. A left press starts a single-shot timer of HoldMs. Moving more than Slop
 * pixels stops the timer. If the timer runs out while the press is held, longPressed() is emitted,
 * and the release that follows is swapped for one far away. Context-menu events and the Menu key
 * emit longPressed() at once and are consumed, subject to the root's hitTest.
 */
#include "components/chat/LongPressWatcher.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QWidget>

LongPressWatcher::LongPressWatcher(QWidget *root, std::function<bool(const QPoint &)> hitTest)
    : QObject(root), m_root(root), m_hitTest(std::move(hitTest))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(HoldMs);
    connect(&m_timer, &QTimer::timeout, this, &LongPressWatcher::fire);
    root->installEventFilter(this);
    watchTree(root);
}

void LongPressWatcher::watchTree(QObject *object)
{
    for (QObject *child : object->children()) {
        if (!child->isWidgetType())
            continue;
        child->installEventFilter(this);
        watchTree(child);
    }
}

bool LongPressWatcher::eventFilter(QObject *watched, QEvent *event)
{
    const bool onRoot = watched == m_root;
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Widgets added later, and their subtrees, get the filter as soon as they are added.
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType()) {
            child->installEventFilter(this);
            watchTree(child);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        pressStarted(watched, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        pressMoved(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        if (pressEnded()) {
            const auto *release = static_cast<QMouseEvent *>(event);
            // The release (-100000, -100000) lies outside any widget, so the widget ends its press
            // without counting a click. This synthetic release passes through this filter too, but
            // pressEnded has already cleared m_fired, so it goes through. Returning true drops the
            // real release.
            const QPointF away(-100000, -100000);
            QMouseEvent cancel(QEvent::MouseButtonRelease, away, away, release->button(), release->buttons(),
                               release->modifiers());
            QCoreApplication::sendEvent(watched, &cancel);
            return true;
        }
        break;
    case QEvent::ContextMenu: {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        // On the root, a mouse-triggered context menu outside hitTest passes on. A keyboard one,
        // or one on any descendant, emits longPressed() and is consumed.
        if (onRoot && menu->reason() != QContextMenuEvent::Keyboard && !m_hitTest(menu->pos()))
            break;
        Q_EMIT longPressed();
        return true;
    }
    case QEvent::KeyPress:
        // The Menu key counts only when the root itself receives it.
        if (onRoot && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Menu) {
            Q_EMIT longPressed();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void LongPressWatcher::pressStarted(QObject *watched, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Presses on the root's own area count only where hitTest accepts them.
    if (watched == m_root && !m_hitTest(event->position().toPoint()))
        return;
    // A press a child ignored comes by again on its way up; it is the same press.
    if (m_pressing && m_timer.isActive() && QLineF(event->globalPosition(), m_origin).length() < 0.5)
        return;
    m_pressing = true;
    m_fired = false;
    m_origin = event->globalPosition();
    m_timer.start();
}

void LongPressWatcher::pressMoved(QMouseEvent *event)
{
    // Once the long press has fired, movement no longer cancels it, so the release is still
    // swapped.
    if (m_pressing && !m_fired && QLineF(event->globalPosition(), m_origin).length() > Slop) {
        m_timer.stop();
        m_pressing = false;
    }
}

bool LongPressWatcher::pressEnded()
{
    m_timer.stop();
    const bool fired = m_fired;
    m_pressing = false;
    m_fired = false;
    return fired;
}

void LongPressWatcher::fire()
{
    // The timer counts only while a press is still held.
    if (!m_pressing)
        return;
    m_fired = true;
    Q_EMIT longPressed();
}
