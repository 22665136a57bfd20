#include "core/AppOptions.h"

#include "core/AppPaths.h"
#include "core/BuildSettings.h"

#include <QCommandLineParser>
#include <QFileInfo>

AppOptions AppOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Profile directory"),
                                     QStringLiteral("DIR"));
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Settings file (INI)"),
                                    QStringLiteral("FILE"));
    QCommandLineOption exitAfterFirstFrame(QStringLiteral("exit-after-first-frame"));
    exitAfterFirstFrame.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(exitAfterFirstFrame);
    const QCommandLineOption bridge(
        QStringLiteral("bridge"),
        QStringLiteral("Start the PC bridge at launch and print its address and PIN"));
    parser.addOption(bridge);
    const QCommandLineOption share(QStringLiteral("share"), QStringLiteral("Text shared into the app"),
                                   QStringLiteral("TEXT"));
    const QCommandLineOption shareFile(QStringLiteral("share-file"),
                                       QStringLiteral("File shared into the app"), QStringLiteral("PATH"));
    parser.addOption(dataDir);
    parser.addOption(config);
    parser.addOption(share);
    parser.addOption(shareFile);
    parser.addPositionalArgument(QStringLiteral("share"),
                                 QStringLiteral("An address or path shared into the app"),
                                 QStringLiteral("[ADDRESS|PATH]"));
    parser.addHelpOption();
    AppOptions out;
    if (!parser.parse(arguments)) {
        out.error = parser.errorText();
        return out;
    }
    out.dataDir = parser.isSet(dataDir) ? parser.value(dataDir) : qEnvironmentVariable("MIREL_DATA_DIR");
    out.configFile = parser.isSet(config) ? parser.value(config) : qEnvironmentVariable("MIREL_CONFIG");
    out.exitAfterFirstFrame = parser.isSet(exitAfterFirstFrame);
    out.startBridge = parser.isSet(bridge);
    if (parser.isSet(share))
        out.share = parser.value(share);
    else if (parser.isSet(shareFile))
        // Absolute, since the running app that takes it may work in another folder.
        out.share = QFileInfo(parser.value(shareFile)).absoluteFilePath();
    else if (!parser.positionalArguments().isEmpty() && !parser.positionalArguments().first().isEmpty())
        // A desktop launcher's %u: an address, or a file as a path or a file: address.
        out.share = parser.positionalArguments().first();
    return out;
}

bool AppOptions::apply()
{
    if (!dataDir.isEmpty())
        AppPaths::setDataDir(dataDir);
    if (!BuildSettings::loadFile(configFile)) {
        error = QStringLiteral("cannot read the settings file %1").arg(configFile);
        return false;
    }
    return true;
}
