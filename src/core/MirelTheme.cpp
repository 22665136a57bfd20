/*
 * Builds each palette from a default-constructed struct on every call. Every colour role is set in
 * both; weights, card radius and font families keep the header's defaults unless a theme sets
 * them, which only the dark theme does, for two weights.
 */
#include "core/MirelTheme.h"

MirelTheme MirelTheme::lightTheme()
{
    MirelTheme t;
    t.dark = false;
    t.primary = QColor(0xFF, 0xC1, 0x07);
    t.onPrimary = QColor(Qt::black);
    t.secondary = QColor(0xFF, 0xD5, 0x4F);
    t.error = QColor(0xBA, 0x1A, 0x1A);
    t.surface = QColor(Qt::white);
    t.onSurface = QColor(0x1C, 0x1C, 0x1E);
    t.scaffoldBackground = QColor(0xFA, 0xF9, 0xF6);
    t.appBarBackground = QColor(0xFA, 0xF9, 0xF6);
    t.appBarForeground = QColor(0x1C, 0x1C, 0x1E);
    t.card = QColor(Qt::white);
    t.bodyLarge = QColor(0x1C, 0x1C, 0x1E);
    t.bodyMedium = QColor(0x1C, 0x1C, 0x1E);
    t.bodySmall = QColor(0x61, 0x61, 0x61);
    t.labelSmall = QColor(0x75, 0x75, 0x75);
    return t;
}

// primary, onPrimary and secondary match the light theme; error and the surface and text colours
// differ.
MirelTheme MirelTheme::darkTheme()
{
    MirelTheme t;
    t.dark = true;
    t.primary = QColor(0xFF, 0xC1, 0x07);
    t.onPrimary = QColor(Qt::black);
    t.secondary = QColor(0xFF, 0xD5, 0x4F);
    t.error = QColor(0xCF, 0x66, 0x79);
    t.surface = QColor(0x16, 0x16, 0x18);
    t.onSurface = QColor(0xE5, 0xE5, 0xE7);
    t.scaffoldBackground = QColor(0x0D, 0x0D, 0x0D);
    t.appBarBackground = QColor(0x0D, 0x0D, 0x0D);
    t.appBarForeground = QColor(Qt::white);
    t.card = QColor(0x16, 0x16, 0x18);
    // Alpha is int(0.9 * 255) = int(229.5) = 229: white at about 90% opacity.
    t.bodyLarge = QColor(255, 255, 255, int(0.9 * 255));
    t.bodyMedium = QColor(0x9E, 0x9E, 0x9E);
    t.bodySmall = QColor(0x9E, 0x9E, 0x9E);
    t.labelSmall = QColor(0xBD, 0xBD, 0xBD);
    // The light theme keeps the default 400 for these two.
    t.bodyLargeWeight = 500;
    t.bodyMediumWeight = 500;
    return t;
}
