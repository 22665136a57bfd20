#include "platform/Preferences.h"

#include "core/AppPaths.h"
#include "core/ConsoleLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
// QSettings treats "/" as a group separator and some characters specially; the store's keys are
// plain snake-case words, so they are kept in one group verbatim.
const QString kGroup = QStringLiteral("preferences");

// A file that is there but cannot be parsed is never written over: it goes aside under a dated
// name, where the user can still recover it, and the profile starts from defaults. A file the
// system refuses to read (permissions, a directory in its place) stays and raises as before.
void setAsideIfBroken(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    {
        // QSettings parses the sections lazily: a fault in them shows only once every key has been
        // read (otherwise only at the next sync, after the write has replaced the file).
        QSettings probe(path, QSettings::IniFormat);
        probe.allKeys();
        if (probe.status() != QSettings::FormatError)
            return;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".broken-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".broken-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside))
        throw PreferenceError("preference store unreadable and cannot be moved aside");
    ConsoleLog::line(QStringLiteral("PREFERENCES"),
                     QStringLiteral("Could not read %1; moved it aside as %2 and started from defaults")
                         .arg(QFileInfo(path).fileName(), QFileInfo(aside).fileName()));
}

void check(const QSettings &s)
{
    if (s.status() != QSettings::NoError)
        throw PreferenceError(s.status() == QSettings::AccessError ? "preference store not accessible"
                                                                   : "preference store unreadable");
}
} // namespace

std::optional<QVariant> Preferences::read(const QString &key)
{
    setAsideIfBroken(AppPaths::preferencesPath());
    QSettings s(AppPaths::preferencesPath(), QSettings::IniFormat);
    check(s);
    s.beginGroup(kGroup);
    if (!s.contains(key))
        return std::nullopt;
    return s.value(key);
}

void Preferences::write(const QString &key, const std::optional<QVariant> &value)
{
    setAsideIfBroken(AppPaths::preferencesPath());
    QSettings s(AppPaths::preferencesPath(), QSettings::IniFormat);
    check(s);
    s.beginGroup(kGroup);
    if (value)
        s.setValue(key, *value);
    else
        s.remove(key);
    s.endGroup();
    s.sync();
    check(s);
}

bool Preferences::contains(const QString &key)
{
    return read(key).has_value();
}

std::optional<bool> Preferences::getBool(const QString &key)
{
    const auto v = read(key);
    if (!v)
        return std::nullopt;
    const QString text = v->toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

std::optional<QString> Preferences::getString(const QString &key)
{
    const auto v = read(key);
    if (!v)
        return std::nullopt;
    return v->toString();
}

void Preferences::setBool(const QString &key, bool value)
{
    write(key, QVariant(value));
}

void Preferences::setString(const QString &key, const QString &value)
{
    write(key, QVariant(value));
}

void Preferences::remove(const QString &key)
{
    write(key, std::nullopt);
}
