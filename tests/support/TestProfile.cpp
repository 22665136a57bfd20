/*
 * Creates data and tmp folders in a fresh temporary directory, resets the store service, and
 * points AppPaths there before an optional init(). The destructor resets the store, clock and
 * build settings before the member directory and its contents are removed.
 */
#include "support/TestProfile.h"

#include "core/AppPaths.h"
#include "core/BuildSettings.h"
#include "core/Clock.h"
#include "services/db/DatabaseService.h"

#include <QDir>

TestProfile::TestProfile(bool initStore) : m_dir(std::make_unique<QTemporaryDir>())
{
    QDir(m_dir->path()).mkpath(QStringLiteral("data"));
    QDir(m_dir->path()).mkpath(QStringLiteral("tmp"));
    DatabaseService::resetForTesting();
    AppPaths::setDataDir(dataDir());
    AppPaths::setTempDir(tempDir());
    if (initStore)
        DatabaseService::instance().init();
}

TestProfile::~TestProfile()
{
    DatabaseService::resetForTesting();
    Clock::resetForTesting();
    BuildSettings::resetForTesting();
}

QString TestProfile::dataDir() const
{
    return m_dir->path() + QStringLiteral("/data");
}

QString TestProfile::tempDir() const
{
    return m_dir->path() + QStringLiteral("/tmp");
}

QString TestProfile::path(const QString &name) const
{
    return QDir(dataDir()).filePath(name);
}
