#include "core/BuildSettings.h"

#include <QFileInfo>
#include <QMutex>
#include <QSettings>

namespace {
QMutex g_mutex;
QHash<QString, QString> g_file;
QHash<QString, QString> g_overrides;
} // namespace

QHash<QString, QString> BuildSettings::defaults()
{
    // The maker's own addresses (download page, update manifest, product page, texture) are empty
    // until a packager sets them: an empty address is never requested, logged or stored.
    return {
        {QString::fromLatin1(SupabaseUrl), QString()},
        {QString::fromLatin1(SupabaseKey), QString()},
        {QString::fromLatin1(PcDownloadUrl), QString()},
        {QString::fromLatin1(YoutubeSeedUrl), QStringLiteral("https://www.youtube.com/watch?v=jNQXAC9IVRw")},
        {QString::fromLatin1(UpdateManifestUrl), QString()},
        {QString::fromLatin1(ProductPageUrl), QString()},
        {QString::fromLatin1(ChatUrl), QStringLiteral("https://chatgpt.com/")},
        {QString::fromLatin1(TextureUrl), QString()},
        {QString::fromLatin1(BridgePort), QStringLiteral("8080")},
        // Read by the bridge page (BridgePage names them).
        {QStringLiteral("BRIDGE_DISPLAY_NAME"), QStringLiteral("Mirel Memo")},
        {QStringLiteral("BRIDGE_AVATAR_INITIAL"), QStringLiteral("M")},
        // The browser library of the backend, at one exact version, and the hash it must have: the
        // page runs it with the bridge's PIN and the backend key at hand, so a changed file on the
        // CDN is refused by the browser instead of run. A packager who moves the address to another
        // version sets both (an empty integrity loads whatever the address serves).
        {QStringLiteral("SUPABASE_JS_URL"),
         QStringLiteral("https://cdn.jsdelivr.net/npm/@supabase/supabase-js@2.58.0/dist/umd/supabase.js")},
        {QStringLiteral("SUPABASE_JS_INTEGRITY"),
         QStringLiteral("sha384-KX6Y/AMIv9qA8TLCDul2JatZWeyrJVgj3Xu/0r30Nr05xO8md1+wHAgtdsRV9LoE")},
        {QStringLiteral("WEB_FONTS_URL"),
         QStringLiteral("https://fonts.googleapis.com/css2?family=Inter:wght@400;600;800&family=Outfit:wght@"
                        "400;700;900&display=swap")},
        // The privacy policy's effective date, its officer and the operator named at its end.
        {QStringLiteral("PRIVACY_EFFECTIVE_DATE"), QStringLiteral("2026년 1월 1일")},
        {QStringLiteral("PRIVACY_OFFICER_NAME"), QStringLiteral("미렐메모 운영팀")},
        {QStringLiteral("PRIVACY_OFFICER_ROLE"), QStringLiteral("개인정보 보호책임자")},
        {QStringLiteral("PRIVACY_OFFICER_CONTACT"), QStringLiteral("privacy@mirel.example")},
        {QStringLiteral("PRIVACY_OPERATOR"), QStringLiteral("미렐메모 (MIREL MEMO)")},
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
