#include "platform/Preferences.h"

#include "core/AppPaths.h"

#include <QSettings>

namespace {
// QSettings treats "/" as a group separator and some characters specially; the store's keys are
// plain snake-case words, so they are kept in one group verbatim.
const QString kGroup = QStringLiteral("preferences");

void check(const QSettings &s)
{
    if (s.status() != QSettings::NoError)
        throw PreferenceError(s.status() == QSettings::AccessError ? "preference store not accessible"
                                                                   : "preference store unreadable");
}
} // namespace

std::optional<QVariant> Preferences::read(const QString &key)
{
    QSettings s(AppPaths::preferencesPath(), QSettings::IniFormat);
    check(s);
    s.beginGroup(kGroup);
    if (!s.contains(key))
        return std::nullopt;
    return s.value(key);
}

void Preferences::write(const QString &key, const std::optional<QVariant> &value)
{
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
