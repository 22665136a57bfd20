#include "core/BuildSettings.h"

#include <QFileInfo>
#include <QMutex>
#include <QSettings>

namespace {
QMutex g_mutex;
QHash<QString, QString> g_file;
QHash<QString, QString> g_overrides;

// The maker's web server is a placeholder host; real deployments set these in the settings file.
const char *const kMakerSite = "https://www.mirel.example";
} // namespace

QHash<QString, QString> BuildSettings::defaults()
{
    const QString site = QString::fromLatin1(kMakerSite);
    return {
        {QString::fromLatin1(SupabaseUrl), QString()},
        {QString::fromLatin1(SupabaseKey), QString()},
        {QString::fromLatin1(PcDownloadUrl), site + QStringLiteral("/mirelmemo/pc")},
        {QString::fromLatin1(YoutubeSeedUrl), QStringLiteral("https://www.youtube.com/watch?v=jNQXAC9IVRw")},
        {QString::fromLatin1(UpdateManifestUrl), site + QStringLiteral("/mirelmemo/MM/version.json")},
        {QString::fromLatin1(ProductPageUrl), site + QStringLiteral("/mirelmemo")},
        {QString::fromLatin1(ChatUrl), QStringLiteral("https://chatgpt.com/")},
        {QString::fromLatin1(TextureUrl), site + QStringLiteral("/mirelmemo/assets/grain.png")},
        {QString::fromLatin1(BridgePort), QStringLiteral("8080")},
        // Read by the bridge page (BridgePage names them).
        {QStringLiteral("BRIDGE_DISPLAY_NAME"), QStringLiteral("Mirel Memo")},
        {QStringLiteral("BRIDGE_AVATAR_INITIAL"), QStringLiteral("M")},
        {QStringLiteral("SUPABASE_JS_URL"),
         QStringLiteral("https://cdn.jsdelivr.net/npm/@supabase/supabase-js@2")},
        {QStringLiteral("WEB_FONTS_URL"),
         QStringLiteral("https://fonts.googleapis.com/css2?family=Inter:wght@400;600;800&family=Outfit:wght@"
                        "400;700;900&display=swap")},
    };
}

QString BuildSettings::value(const char *name)
{
    const QString key = QString::fromLatin1(name);
    {
        QMutexLocker lock(&g_mutex);
        if (g_overrides.contains(key))
            return g_overrides.value(key);
    }
    const QByteArray envName = QByteArray("MIREL_") + name;
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData());
    {
        QMutexLocker lock(&g_mutex);
        if (g_file.contains(key))
            return g_file.value(key);
    }
    return defaults().value(key);
}

int BuildSettings::intValue(const char *name, int fallback)
{
    bool ok = false;
    const int v = value(name).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool BuildSettings::loadFile(const QString &path)
{
    QHash<QString, QString> loaded;
    bool ok = true;
    if (!path.isEmpty()) {
        if (!QFileInfo(path).isReadable()) {
            ok = false;
        } else {
            QSettings file(path, QSettings::IniFormat);
            const auto known = defaults().keys();
            for (const QString &k : known) {
                if (file.contains(k))
                    loaded.insert(k, file.value(k).toString());
            }
            ok = file.status() == QSettings::NoError;
        }
    }
    QMutexLocker lock(&g_mutex);
    g_file = loaded;
    return ok;
}

void BuildSettings::setForTesting(const char *name, const QString &value)
{
    QMutexLocker lock(&g_mutex);
    g_overrides.insert(QString::fromLatin1(name), value);
}

void BuildSettings::resetForTesting()
{
    QMutexLocker lock(&g_mutex);
    g_overrides.clear();
}
