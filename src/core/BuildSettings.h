#pragma once

#include <QHash>
#include <QString>

// Settings of the build: compiled-in defaults, overridden by a settings file (--config FILE or
// MIREL_CONFIG, INI with NAME=value lines) and, above that, by environment variables MIREL_<NAME>.
class BuildSettings
{
public:
    // Names of the settings, as used in the settings file and after the MIREL_ prefix.
    static constexpr const char *SupabaseUrl = "SUPABASE_URL";
    static constexpr const char *SupabaseKey = "SUPABASE_KEY";
    static constexpr const char *PcDownloadUrl = "PC_DOWNLOAD_URL";
    static constexpr const char *YoutubeSeedUrl = "YOUTUBE_SEED_URL";
    static constexpr const char *UpdateManifestUrl = "UPDATE_MANIFEST_URL";
    static constexpr const char *ProductPageUrl = "PRODUCT_PAGE_URL";
    static constexpr const char *ChatUrl = "CHAT_URL";
    static constexpr const char *TextureUrl = "TEXTURE_URL";
    static constexpr const char *BridgePort = "BRIDGE_PORT";

    static QString value(const char *name);
    static int intValue(const char *name, int fallback);

    // Reads a settings file; an empty path clears what an earlier file gave.
    // Returns false when the file is named but cannot be read.
    static bool loadFile(const QString &path);
    // Overrides for tests; cleared by resetForTesting.
    static void setForTesting(const char *name, const QString &value);
    static void resetForTesting();

    static QHash<QString, QString> defaults();
};
