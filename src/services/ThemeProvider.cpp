/*
 * Holds the dark-mode flag in memory and mirrors it to the preference store under PreferenceKey,
 * emitting changed() after the load and after each toggle. Loading is put off to the event loop,
 * and a store failure in either direction is only logged.
 */
#include "services/ThemeProvider.h"

#include "core/ConsoleLog.h"
#include "platform/Preferences.h"

#include <QTimer>

ThemeProvider::ThemeProvider(QObject *parent) : QObject(parent)
{
    // Zero delay runs the load on the next turn of the event loop, once the constructor has
    // returned.
    QTimer::singleShot(0, this, &ThemeProvider::loadStored);
}

void ThemeProvider::loadStored()
{
    try {
        m_isDarkMode = Preferences::getBool(QString::fromLatin1(PreferenceKey)).value_or(false);
    } catch (const std::exception &e) {
        // An unreadable preference store leaves the light theme in place.
        ConsoleLog::debug(QStringLiteral("Theme load failed: ") + QString::fromUtf8(e.what()));
    }
    // Set even when the read failed, so hasLoaded() turns true and listeners get one changed() in
    // either case.
    m_loaded = true;
    Q_EMIT changed();
}

QCoro::Task<> ThemeProvider::toggleTheme()
{
    m_isDarkMode = !m_isDarkMode;
    Q_EMIT changed();
    const bool value = m_isDarkMode;
    try {
        // If this write fails, the flipped mode stays in memory, and the store keeps the old value
        // until a later save succeeds.
        Preferences::setBool(QString::fromLatin1(PreferenceKey), value);
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Theme save failed: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}
