#pragma once

#include "core/MirelTheme.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

// Turns one of the two looks into what Qt widgets understand: a palette for colours that widgets
// inherit, and a style sheet for the pieces a palette cannot express (filled text fields without
// border lines, thin scroll bars, flat buttons with the amber primary, tooltips). The app root
// applies both again whenever the theme switches. The toolkit's own widgets read only the palette,
// so they follow a cross-fading palette frame by frame.
class ThemeStyle
{
public:
    static QPalette palette(const MirelTheme &theme);
    static QString styleSheet(const MirelTheme &theme);

    // A palette part way (t from 0 to 1) from one look to the other, for a cross-fade.
    static QPalette palette(const MirelTheme &from, const MirelTheme &to, qreal t);

    // Applies a look to the whole app: its palette and the style sheet. Under an application style
    // sheet Qt stops handing a parent's palette to its children (existing ones and ones created
    // later), so the palette goes on the application, where every widget and dialog takes it from,
    // and on the root for its own background.
    static void apply(QWidget *root, const MirelTheme &theme);
    // Only the palette part of apply(), for the frames of a cross-fade (the style sheet is set once
    // per switch).
    static void applyPalette(QWidget *root, const QPalette &colors);

    // Whether a palette shows the dark look: its window colour is dark.
    static bool isDark(const QPalette &palette);
    // How far a palette is between the light (0) and the dark (1) look, judged by its window colour;
    // in between while the app root cross-fades from one look to the other.
    static qreal darkness(const QPalette &palette);
    // The look a palette shows, for colours the palette has no role for.
    static MirelTheme themeOf(const QPalette &palette);

    // Straight blend of two colours, alpha included (t = 0 gives a, t = 1 gives b).
    static QColor mix(const QColor &a, const QColor &b, qreal t);
    // The background of filled text fields.
    static QColor fieldFill(const MirelTheme &theme);
    // The dim layer behind dialogs, sheets and drawers.
    static QColor scrim() { return QColor(0, 0, 0, 128); }
};
