#pragma once

#include <QString>
#include <QStringList>

// The command line of the app: --data-dir DIR (or MIREL_DATA_DIR) and --config FILE (or MIREL_CONFIG).
struct AppOptions
{
    QString dataDir;
    QString configFile;
    QString error; // non-empty when the arguments could not be understood

    static AppOptions parse(const QStringList &arguments);
    // Points the data directory and the settings of the build at what the options name.
    // Returns false (with error set) when a named settings file cannot be read.
    bool apply();
};
