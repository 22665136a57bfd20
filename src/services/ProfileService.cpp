/*
 * Reads the user name and picture path once, on the first event-loop pass after construction, and
 * emits changed() only if the read succeeded. On an exception, both values stay unset.
 */
#include "services/ProfileService.h"

#include "platform/Preferences.h"

#include <QTimer>

ProfileService::ProfileService(QObject *parent) : QObject(parent)
{
    QTimer::singleShot(0, this, &ProfileService::load);
}

void ProfileService::load()
{
    try {
        m_userName = Preferences::getString(QStringLiteral("user_name"));
        m_profileImage = Preferences::getString(QStringLiteral("profile_image"));
    } catch (const std::exception &) {
        // No profile when the store cannot be read.
        return;
    }
    Q_EMIT changed();
}
