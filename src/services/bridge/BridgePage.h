#pragma once

#include <QByteArray>

// The bridge's web page: one self-contained document compiled into the app (src/web/index.html).
// The settings it reads (display name, avatar initial, the addresses of the backend's browser
// library and of the web fonts) are filled in as the page is handed out; nothing of a request is.
class BridgePage
{
public:
    static QByteArray html();

    // Names of the settings the page reads (see BuildSettings for how settings are given).
    static constexpr const char *DisplayNameSetting = "BRIDGE_DISPLAY_NAME";
    static constexpr const char *AvatarInitialSetting = "BRIDGE_AVATAR_INITIAL";
    static constexpr const char *SupabaseJsUrlSetting = "SUPABASE_JS_URL";
    static constexpr const char *SupabaseJsIntegritySetting = "SUPABASE_JS_INTEGRITY";
    static constexpr const char *WebFontsUrlSetting = "WEB_FONTS_URL";
};
