#include "platform/WakeLock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>

namespace {
const char *const kService = "org.freedesktop.ScreenSaver";
const char *const kPath = "/org/freedesktop/ScreenSaver";

bool g_on = false;
quint32 g_cookie = 0;
bool g_pending = false;

// No session bus (a headless run, a CI machine): nothing to inhibit. A bus without a screen saver
// answers the call with an error, which leaves no cookie.
bool sessionBusAvailable()
{
    return QDBusConnection::sessionBus().isConnected();
}

void releaseCookie()
{
    if (g_cookie == 0)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kService), QStringLiteral("UnInhibit"));
    call << g_cookie;
    QDBusConnection::sessionBus().asyncCall(call);
    g_cookie = 0;
}

void requestInhibit()
{
    if (g_pending || g_cookie != 0 || !sessionBusAvailable())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kService), QStringLiteral("Inhibit"));
    call << QStringLiteral("Mirel Memo") << QStringLiteral("PC bridge in use");
    g_pending = true;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<quint32> reply = *w;
        g_pending = false;
        if (!reply.isError())
            g_cookie = reply.value();
        // Switched off while the answer was on its way: give the inhibition straight back.
        if (!g_on)
            releaseCookie();
        w->deleteLater();
    });
}
} // namespace

void WakeLock::enable()
{
    setEnabled(true);
}

void WakeLock::disable()
{
    setEnabled(false);
}

void WakeLock::setEnabled(bool on)
{
    g_on = on;
    if (on)
        requestInhibit();
    else
        releaseCookie();
}

bool WakeLock::isEnabled()
{
    return g_on;
}
