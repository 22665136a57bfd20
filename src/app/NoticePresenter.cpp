/*
 * Routes desktop notices. install() hands DesktopNotifier a presenter closure that holds the
 * window only weakly. Each notice goes to a tray icon, created on first use as a child of the
 * window and found again by its object name, so only one is ever made; clicking its message
 * restores and activates the window. When no tray is available or the window is gone, the notice
 * goes asynchronously to the session bus notification service. It is dropped if no session bus is
 * connected.
 */
#include "app/NoticePresenter.h"

#include "platform/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QVariantMap>
#include <QWidget>

namespace {
void notifySession(const DesktopNotifier::Notice &notice)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app name, replaces id, icon, summary, body, actions, hints, timeout (-1: the server's default)
    call << QStringLiteral("Mirel Memo") << uint(notice.id) << QStringLiteral("mirelmemo") << notice.title
         << notice.body << QStringList() << QVariantMap() << int(-1);
    // The reply is not awaited, so a missing or slow notification server never blocks the caller.
    QDBusConnection::sessionBus().asyncCall(call);
}
} // namespace

void NoticePresenter::install(QWidget *window)
{
    QPointer<QWidget> owner(window);
    DesktopNotifier::setPresenter([owner](const DesktopNotifier::Notice &notice) {
        if (owner && QSystemTrayIcon::isSystemTrayAvailable()) {
            auto *tray = owner->findChild<QSystemTrayIcon *>(QStringLiteral("noticeTray"));
            if (!tray) {
                tray = new QSystemTrayIcon(owner->windowIcon(), owner);
                tray->setObjectName(QStringLiteral("noticeTray"));
                tray->setToolTip(QStringLiteral("Mirel Memo"));
                QObject::connect(tray, &QSystemTrayIcon::messageClicked, owner, [owner]() {
                    if (owner) {
                        owner->showNormal();
                        owner->raise();
                        owner->activateWindow();
                    }
                });
            }
            tray->show();
            tray->showMessage(notice.title, notice.body, QSystemTrayIcon::Information);
            return;
        }
        if (QDBusConnection::sessionBus().isConnected())
            notifySession(notice);
    });
}
