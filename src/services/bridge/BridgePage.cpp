#include "services/bridge/BridgePage.h"

#include "core/BuildSettings.h"

#include <QFile>

// At global scope, as Q_INIT_RESOURCE needs: the resource lives in a static library that nothing
// refers to by symbol, so it is initialised by name.
static void initWebResource()
{
    Q_INIT_RESOURCE(web);
}

namespace {

// Settings go into the page as JSON string literals, so no value can break out of its script.
QByteArray jsString(const QString &value)
{
    QByteArray out = "\"";
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == '"' || u == '\\' || u == '<' || u == '>' || u == '&' || u == 0x2028 ||
            u == 0x2029 || u > 0x7e)
            out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        else
            out += char(u);
    }
    return out + "\"";
}
} // namespace

QByteArray BridgePage::html()
{
    static const QByteArray source = []() {
        initWebResource();
        QFile file(QStringLiteral(":/web/index.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QByteArray text = source;
    {
        const QString name = BuildSettings::value(DisplayNameSetting);
        QString initial = BuildSettings::value(AvatarInitialSetting);
        if (initial.isEmpty())
            initial = name.left(1);
        text.replace("\"__MIREL_DISPLAY_NAME__\"", jsString(name));
        text.replace("\"__MIREL_AVATAR_INITIAL__\"", jsString(initial));
        text.replace("\"__MIREL_SUPABASE_URL__\"",
                     jsString(BuildSettings::value(BuildSettings::SupabaseUrl)));
        text.replace("\"__MIREL_SUPABASE_KEY__\"",
                     jsString(BuildSettings::value(BuildSettings::SupabaseKey)));
        text.replace("\"__MIREL_SUPABASE_JS_URL__\"", jsString(BuildSettings::value(SupabaseJsUrlSetting)));
        text.replace("\"__MIREL_SUPABASE_JS_INTEGRITY__\"",
                     jsString(BuildSettings::value(SupabaseJsIntegritySetting)));
        text.replace("\"__MIREL_WEB_FONTS_URL__\"", jsString(BuildSettings::value(WebFontsUrlSetting)));
    }
    return text;
}
