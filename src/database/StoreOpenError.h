#pragma once

#include <QString>
#include <stdexcept>

// Why the store's file could not be opened. The file itself is never changed on the way to one of
// these, so the user can move, restore or repair it; the home page shows the reason and the path.
class StoreOpenError : public std::runtime_error
{
public:
    enum class Kind
    {
        Damaged,      // not an SQLite file, or one that is truncated or corrupt
        ReadOnly,     // the file (or its folder) does not take writes
        CannotOpen,   // a folder in its place, no permission, or another failure of the file system
        NewerSchema,  // written by a newer app: fileVersion says which schema the file holds
        Unrecognised, // an SQLite file whose tables this app does not know
    };

    StoreOpenError(Kind kind, const QString &detail, int fileVersion = 0, const QString &path = {});

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    int fileVersion() const { return m_fileVersion; }
    QString path() const { return m_path; }
    StoreOpenError withPath(const QString &path) const;

private:
    Kind m_kind;
    QString m_detail;
    int m_fileVersion;
    QString m_path;
};
