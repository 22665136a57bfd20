#pragma once

#include <QString>
#include <QStringList>

// The command line of the app: --data-dir DIR (or MIREL_DATA_DIR), --config FILE (or MIREL_CONFIG)
// and --bridge.
struct AppOptions
{
    QString dataDir;
    QString configFile;
    bool startBridge = false; // --bridge: start the PC bridge at launch and print its address and PIN
    QString error;            // non-empty when the arguments could not be understood

    static AppOptions parse(const QStringList &arguments);
    // Points the data directory and the settings of the build at what the options name.
    // Returns false (with error set) when a named settings file cannot be read.
    bool apply();
};
