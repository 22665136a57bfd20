#pragma once

#include <QString>
#include <QStringList>

// The command line of the app: --data-dir DIR (or MIREL_DATA_DIR) and --config FILE (or MIREL_CONFIG).
struct AppOptions
{
    QString dataDir;
    QString configFile;
    // Hidden: ends the process once the room list has been painted (the start-up benchmark).
    bool exitAfterFirstFrame = false;
    QString error; // non-empty when the arguments could not be understood

    static AppOptions parse(const QStringList &arguments);
    // Points the data directory and the settings of the build at what the options name.
    // Returns false (with error set) when a named settings file cannot be read.
    bool apply();
};
