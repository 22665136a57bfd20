#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The command line of the app: --data-dir DIR (or MIREL_DATA_DIR), --config FILE (or MIREL_CONFIG),
// --bridge, and a share from another app: --share TEXT, or --share-file PATH (the file's absolute path
// as text), or a trailing address or path as desktop launchers pass it (taken as text).
struct AppOptions
{
    QString dataDir;
    QString configFile;
    // Hidden: ends the process once the room list has been painted (the start-up benchmark).
    bool exitAfterFirstFrame = false;
    bool startBridge = false; // --bridge: start the PC bridge at launch and print its address and PIN
    std::optional<QString> share;
    QString error; // non-empty when the arguments could not be understood

    static AppOptions parse(const QStringList &arguments);
    // Points the data directory and the settings of the build at what the options name.
    // Returns false (with error set) when a named settings file cannot be read.
    bool apply();
};
