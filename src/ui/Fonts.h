#pragma once

#include <QFont>
#include <QString>

// The app's typefaces: Outfit for headings (bundled), Inter for body text, Noto Sans CJK KR as the
// Hangul fallback and colour emoji after that, and the Material Icons font whose ligatures draw icons
// by name ("home" drawn in it is the home icon).
class Fonts
{
public:
    // Registers the bundled and system font files once; safe to call again.
    static void ensureLoaded();

    static QFont outfit(qreal pixelSize, int weight = QFont::Normal);
    static QFont inter(qreal pixelSize, int weight = QFont::Normal);
    static QFont icons(qreal pixelSize);
    // For emoji shown on their own (reactions): the colour emoji font first, since text fonts also
    // carry plain glyphs (a black heart) that would win over the emoji variation selector.
    static QFont emoji(qreal pixelSize);

    // Whether the bundled Outfit files were found (they come from the npm package at build time).
    static bool hasOutfit();
    static bool hasIcons();
};
