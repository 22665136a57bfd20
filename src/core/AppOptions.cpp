/*
 * parse only reads the arguments and the environment and changes nothing. apply is the step that
 * points the paths and settings of the process at the result, and it must run before they are
 * first used.
 */
#include "core/AppOptions.h"

#include "core/AppPaths.h"
#include "core/BuildSettings.h"

#include <QCommandLineParser>

AppOptions AppOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Profile directory"),
                                     QStringLiteral("DIR"));
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Settings file (INI)"),
                                    QStringLiteral("FILE"));
    const QCommandLineOption bridge(
        QStringLiteral("bridge"),
        QStringLiteral("Start the PC bridge at launch and print its address and PIN"));
    parser.addOption(dataDir);
    parser.addOption(config);
    parser.addOption(bridge);
    parser.addHelpOption();
    AppOptions out;
    // On a parse error, only error is set, and every other field keeps its default.
    if (!parser.parse(arguments)) {
        out.error = parser.errorText();
        return out;
    }
    // A value on the command line wins over the environment variable.
    out.dataDir = parser.isSet(dataDir) ? parser.value(dataDir) : qEnvironmentVariable("MIREL_DATA_DIR");
    out.configFile = parser.isSet(config) ? parser.value(config) : qEnvironmentVariable("MIREL_CONFIG");
    out.startBridge = parser.isSet(bridge);
    return out;
}

bool AppOptions::apply()
{
    if (!dataDir.isEmpty())
        AppPaths::setDataDir(dataDir);
    // The data directory is already switched even if this fails. An empty file name clears any
    // earlier file settings and succeeds, so only a named file that cannot be read is an error.
    if (!BuildSettings::loadFile(configFile)) {
        error = QStringLiteral("cannot read the settings file %1").arg(configFile);
        return false;
    }
    return true;
}
