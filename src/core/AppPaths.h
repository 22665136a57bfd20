#pragma once

#include <QString>

// Where one profile lives. The data directory is the "documents directory": the database file,
// the kept copies of picked files and, beside them, the preference store. Pointing it elsewhere
// (--data-dir, MIREL_DATA_DIR, or a test) moves the whole profile.
class AppPaths
{
public:
    static QString dataDir();
    static QString tempDir();
    static QString databasePath();
    static QString preferencesPath();
    // Thumbnails of the profile's pictures: inside the data directory, so they survive a cleared
    // temporary folder and never mix with another profile's.
    static QString thumbnailsDir();

    static void setDataDir(const QString &dir);
    static void setTempDir(const QString &dir);

    static constexpr const char *DatabaseFileName = "mirel_vault.sqlite";
    static constexpr const char *PreferencesFileName = "preferences.ini";
    static constexpr const char *ThumbnailsDirName = "thumbnails";
};
