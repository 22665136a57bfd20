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

    // Applies a look to the whole app: the palette on the application and on the root, and the style
    // sheet on the application (dialogs, windows of their own, get both). Under a style sheet Qt
    // neither propagates a parent's palette change nor hands it to widgets created later unless
    // Qt::AA_UseStyleSheetPropagationInWidgetStyles is set and the application palette matches, so
    // this does both; otherwise widgets below the root would keep the default colours. A root that
    // cross-fades its own palette afterwards still reaches every existing widget.
    static void apply(QWidget *root, const MirelTheme &theme);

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
