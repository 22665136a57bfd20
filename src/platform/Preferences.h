#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

class PreferenceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The key-value preference store of one profile: an INI file in the data directory.
// Every call opens the file afresh, so re-pointing the data directory (tests, --data-dir) takes
// effect at once. Reads and writes that the file system refuses raise PreferenceError. A file that
// cannot be parsed is moved aside as "preferences.ini.broken-<time>" (said once on the console) and
// the store starts from defaults, so a setting change never writes over it.
class Preferences
{
public:
    static bool contains(const QString &key);
    static std::optional<bool> getBool(const QString &key);
    static std::optional<QString> getString(const QString &key);
    static void setBool(const QString &key, bool value);
    static void setString(const QString &key, const QString &value);
    static void remove(const QString &key);

private:
    static std::optional<QVariant> read(const QString &key);
    static void write(const QString &key, const std::optional<QVariant> &value);
};
