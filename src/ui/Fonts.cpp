/*
 * Registers font files once into file-scope state, then builds QFonts from that state. Each getter
 * calls ensureLoaded first, so callers need no set-up order. ensureLoaded maps each Outfit weight
 * that has a file to its family and finds an icon family from a bundled file, a system file or an
 * installed font. withFallbacks appends the CJK and emoji families after the main family.
 */
#include "ui/Fonts.h"

#include "ui/Resources.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {
// Set before the loading work, so later calls return at once even when no file was found.
bool g_loaded = false;
// Each static Outfit file registers its own family; the weight picks the file.
QHash<int, QString> g_outfitFamilies;
QString g_iconFamily;

const QStringList kFallbacks = {QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Color Emoji")};

QFont withFallbacks(const QString &family, qreal pixelSize, int weight)
{
    QFont f;
    QStringList families{family};
    families << kFallbacks;
    f.setFamilies(families);
    // The pixel size is rounded and kept at least 1, so a size of 0.4 does not become 0.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(QFont::Weight(weight));
    return f;
}
} // namespace

void Fonts::ensureLoaded()
{
    if (g_loaded)
        return;
    g_loaded = true;
    ensureAppResources();
    // Missing weights are skipped, so the hash may hold any subset of 100..900.
    for (int weight = 100; weight <= 900; weight += 100) {
        const QString file = QStringLiteral(":/fonts/outfit-latin-%1-normal.woff").arg(weight);
        if (!QFile::exists(file))
            continue;
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            g_outfitFamilies.insert(weight, families.first());
    }
    for (const QString &path : {QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"),
                                QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/"
                                               "MaterialIcons-Regular.ttf")}) {
        // Only the first path that exists and yields a family fills g_iconFamily; the bundled file
        // is tried first.
        if (!g_iconFamily.isEmpty() || !QFile::exists(path))
            continue;
        const QStringList families =
            QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
        if (!families.isEmpty())
            g_iconFamily = families.first();
    }
    // As a last resort, a Material Icons family already installed on the system is used.
    if (g_iconFamily.isEmpty() && QFontDatabase::hasFamily(QStringLiteral("Material Icons")))
        g_iconFamily = QStringLiteral("Material Icons");
}

QFont Fonts::outfit(qreal pixelSize, int weight)
{
    ensureLoaded();
    if (g_outfitFamilies.isEmpty())
        return withFallbacks(QStringLiteral("Outfit"), pixelSize, weight);
    // Rounds to the nearest hundred within 100..900. For example, 550 gives 600, 649 gives 600 and
    // 1000 gives 900.
    const int rounded = qBound(100, ((weight + 50) / 100) * 100, 900);
    // Nearest registered weight.
    int best = g_outfitFamilies.constBegin().key();
    for (auto it = g_outfitFamilies.constBegin(); it != g_outfitFamilies.constEnd(); ++it) {
        // Strict less-than keeps the earlier key on a tie. QHash order is unspecified, so with
        // only 400 and 600 registered, a request for 500 may get either.
        if (qAbs(it.key() - rounded) < qAbs(best - rounded))
            best = it.key();
    }
    // The font gets the weight that is registered, not the one requested.
    return withFallbacks(g_outfitFamilies.value(best), pixelSize, best);
}

QFont Fonts::inter(qreal pixelSize, int weight)
{
    ensureLoaded();
    return withFallbacks(QStringLiteral("Inter"), pixelSize, weight);
}

QFont Fonts::icons(qreal pixelSize)
{
    ensureLoaded();
    // When no family was found, the font still names Material Icons.
    QFont f(g_iconFamily.isEmpty() ? QStringLiteral("Material Icons") : g_iconFamily);
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    return f;
}

bool Fonts::hasOutfit()
{
    ensureLoaded();
    return !g_outfitFamilies.isEmpty();
}

bool Fonts::hasIcons()
{
    ensureLoaded();
    return !g_iconFamily.isEmpty();
}

QFont Fonts::emoji(qreal pixelSize)
{
    QFont font = inter(pixelSize);
    QStringList families = font.families();
    // removeAll followed by prepend moves the emoji family to the front without duplicating it.
    families.removeAll(QStringLiteral("Noto Color Emoji"));
    families.prepend(QStringLiteral("Noto Color Emoji"));
    font.setFamilies(families);
    return font;
}
