/*
 * Turns a MirelTheme into a QPalette and an application style sheet, and installs both. palette()
 * fills roles for the active, inactive and disabled groups, fading the text roles of the disabled
 * group. styleSheet() writes rules for text fields, scroll bars, push buttons, tool tips and
 * menus, with colours as rgba() text from css(). apply() sets the palette, then sets the sheet
 * only if it differs from the current one, then sets the palette again. isDark(), darkness() and
 * themeOf() read an existing palette's window colour back to a theme. The three-argument palette()
 * blends two themes role by role with mix().
 */
#include "ui/ThemeStyle.h"

#include <QApplication>
#include <QWidget>
#include <QtGlobal>

namespace {
// Colour as style sheet text; rgba() keeps the alpha that #RRGGBB would drop.
QString css(const QColor &c)
{
    // The alpha is written with three decimals. For example, alpha 0.38 becomes "0.380".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

QColor withAlpha(QColor c, qreal alpha)
{
    // Replaces the alpha rather than scaling it; the caller's colour is untouched because c is a
    // copy.
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace

QColor ThemeStyle::mix(const QColor &a, const QColor &b, qreal t)
{
    // t is clamped, so out-of-range values give a or b exactly.
    t = qBound(0.0, t, 1.0);
    // Converting to RGB first makes HSV or other specs comparable channel by channel. Black and
    // white at t 0.25 give 0.25 on each channel.
    const QColor ra = a.toRgb();
    const QColor rb = b.toRgb();
    return QColor::fromRgbF(float(ra.redF() + (rb.redF() - ra.redF()) * t),
                            float(ra.greenF() + (rb.greenF() - ra.greenF()) * t),
                            float(ra.blueF() + (rb.blueF() - ra.blueF()) * t),
                            float(ra.alphaF() + (rb.alphaF() - ra.alphaF()) * t));
}

QColor ThemeStyle::fieldFill(const MirelTheme &theme)
{
    // Also the unfocused fill of the text fields in styleSheet().
    return theme.dark ? QColor(0x23, 0x23, 0x26) : QColor(0xF0, 0xEF, 0xEC);
}

bool ThemeStyle::isDark(const QPalette &palette)
{
    // lightness() runs from 0 to 255, so a window of lightness 127 counts as dark and one of 128
    // as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

qreal ThemeStyle::darkness(const QPalette &palette)
{
    const int light = MirelTheme::lightTheme().scaffoldBackground.lightness();
    const int dark = MirelTheme::darkTheme().scaffoldBackground.lightness();
    const int now = palette.color(QPalette::Window).lightness();
    // The result is 0 at the light theme's background lightness and 1 at the dark one's, linear
    // between, clamped outside. If light were 240 and dark 20, a lightness of 130 would give 0.5.
    return qBound(0.0, qreal(light - now) / qreal(light - dark), 1.0);
}

MirelTheme ThemeStyle::themeOf(const QPalette &palette)
{
    // Only the two built-in themes come back, chosen by isDark(); an in-between palette snaps to
    // one of them.
    return isDark(palette) ? MirelTheme::darkTheme() : MirelTheme::lightTheme();
}

QPalette ThemeStyle::palette(const MirelTheme &t)
{
    QPalette p;
    const QColor text = t.bodyLarge;
    const QColor placeholder = t.dark ? QColor(0x75, 0x75, 0x78) : QColor(0x9E, 0x9E, 0x9E);
    const QColor tooltip = QColor(0x2C, 0x2C, 0x2E);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        // Only the disabled group fades, and only the roles passed through faded(). The existing
        // alpha is multiplied, so an opaque colour ends at 0.38.
        const auto faded = [off](const QColor &c) { return off ? withAlpha(c, c.alphaF() * 0.38) : c; };
        p.setColor(group, QPalette::Window, t.scaffoldBackground);
        p.setColor(group, QPalette::WindowText, faded(text));
        p.setColor(group, QPalette::Base, t.card);
        p.setColor(group, QPalette::AlternateBase, t.surface);
        p.setColor(group, QPalette::Text, faded(text));
        p.setColor(group, QPalette::Button, t.card);
        p.setColor(group, QPalette::ButtonText, faded(t.appBarForeground));
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::PlaceholderText, placeholder);
        p.setColor(group, QPalette::Highlight, t.primary);
        p.setColor(group, QPalette::HighlightedText, t.onPrimary);
        p.setColor(group, QPalette::Link, t.dark ? t.primary : QColor(0xB2, 0x7C, 0x00));
        p.setColor(group, QPalette::LinkVisited, t.dark ? t.secondary : QColor(0x8D, 0x62, 0x00));
        p.setColor(group, QPalette::ToolTipBase, tooltip);
        p.setColor(group, QPalette::ToolTipText, Qt::white);
        // Frame shades for the few styled parts that still draw bevels (menus, spin boxes).
        p.setColor(group, QPalette::Light, t.dark ? QColor(0x3A, 0x3A, 0x3E) : Qt::white);
        p.setColor(group, QPalette::Midlight, t.dark ? QColor(0x2A, 0x2A, 0x2E) : QColor(0xEE, 0xEE, 0xEE));
        p.setColor(group, QPalette::Mid, t.dark ? QColor(0x22, 0x22, 0x25) : QColor(0xCC, 0xCC, 0xCC));
        p.setColor(group, QPalette::Dark, t.dark ? QColor(0x10, 0x10, 0x12) : QColor(0xA0, 0xA0, 0xA0));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    return p;
}

QString ThemeStyle::styleSheet(const MirelTheme &t)
{
    const QColor text = t.bodyLarge;
    const QColor fill = fieldFill(t);
    const QColor fillFocus = t.dark ? QColor(0x2B, 0x2B, 0x2F) : QColor(0xEA, 0xE8, 0xE3);
    // The tints and handles are the surface text colour at low alpha, so they work on both light
    // and dark fills.
    const QColor tint = withAlpha(t.onSurface, 0.08);
    const QColor pressTint = withAlpha(t.onSurface, 0.14);
    const QColor handle = withAlpha(t.onSurface, t.dark ? 0.28 : 0.22);
    const QColor handleHover = withAlpha(t.onSurface, t.dark ? 0.45 : 0.38);
    const QColor disabledText = withAlpha(text, 0.38);
    const QColor amber = t.primary;
    const QColor amberHover = QColor(0xFF, 0xCA, 0x28);
    const QColor amberPressed = QColor(0xFF, 0xB3, 0x00);

    QString s;
    // Text fields: filled, rounded, no border line in any state.
    s += QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox {"
                        " background-color: %1; color: %2; border: none; border-radius: 12px;"
                        " selection-background-color: %3; selection-color: %4; }")
             .arg(css(fill), css(text), css(amber), css(t.onPrimary));
    s += QStringLiteral("QLineEdit { padding: 10px 14px; }");
    s += QStringLiteral("QTextEdit, QPlainTextEdit { padding: 6px 8px; }");
    s += QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus {"
                        " background-color: %1; }")
             .arg(css(fillFocus));
    s += QStringLiteral("QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { color: %1; }")
             .arg(css(disabledText));

    // Scroll bars: a thin rounded handle on a clear track, no arrow buttons.
    s += QStringLiteral(
             "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 2px 2px 0; }"
             "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0 2px 2px 2px; }"
             "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
             "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 32px; }"
             "QScrollBar::handle:hover { background: %2; }"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
             .arg(css(handle), css(handleHover));

    // Push buttons: flat, rounded; the one marked primary is filled amber.
    s += QStringLiteral("QPushButton { background-color: transparent; color: %1; border: none;"
                        " border-radius: 12px; padding: 9px 18px; }"
                        "QPushButton:hover { background-color: %2; }"
                        "QPushButton:pressed { background-color: %3; }"
                        "QPushButton:disabled { color: %4; }"
                        "QPushButton[primary=\"true\"] { background-color: %5; color: %6; }"
                        "QPushButton[primary=\"true\"]:hover { background-color: %7; }"
                        "QPushButton[primary=\"true\"]:pressed { background-color: %8; }"
                        "QPushButton[primary=\"true\"]:disabled { background-color: %9; color: %4; }")
             .arg(css(text), css(tint), css(pressTint), css(disabledText), css(amber), css(t.onPrimary),
                  css(amberHover), css(amberPressed), css(withAlpha(amber, 0.35)));

    s += QStringLiteral("QToolTip { background-color: %1; color: white; border: none; border-radius: 8px;"
                        " padding: 6px 10px; }")
             .arg(css(QColor(0x2C, 0x2C, 0x2E)));

    // On the dark look menus take a fixed near-black instead of the card colour.
    s += QStringLiteral(
             "QMenu { background-color: %1; color: %2; border: none; border-radius: 12px; padding: 6px; }"
             "QMenu::item { padding: 8px 18px; border-radius: 8px; }"
             "QMenu::item:selected { background-color: %3; }"
             "QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }")
             .arg(css(t.dark ? QColor(0x1E, 0x1E, 0x21) : t.card), css(text), css(tint));
    return s;
}

void ThemeStyle::apply(QWidget *root, const MirelTheme &theme)
{
    // The palette goes on both before the new style sheet (widgets re-polished by it must find the
    // new colours) and after it (a new application style sheet can put the style's own palette back
    // on the root window).
    const QPalette colors = palette(theme);
    applyPalette(root, colors);
    const QString sheet = styleSheet(theme);
    // Comparing with the current sheet avoids a global re-polish when the same theme is applied
    // again. The second palette pass is needed only when the sheet changed.
    if (qApp && qApp->styleSheet() != sheet) {
        qApp->setStyleSheet(sheet);
        applyPalette(root, colors);
    }
}

void ThemeStyle::applyPalette(QWidget *root, const QPalette &colors)
{
    // Under a style sheet, widgets take the application palette and ignore their parent's, so the
    // application palette is the one that counts; the root gets it too for its own background.
    QApplication::setPalette(colors);
    // A null root is allowed; only the application palette is set then.
    if (root)
        root->setPalette(colors);
}

QPalette ThemeStyle::palette(const MirelTheme &from, const MirelTheme &to, qreal t)
{
    const QPalette a = palette(from);
    const QPalette b = palette(to);
    // Starting from b and overwriting every role of every group means t = 0 yields from's colours
    // and t = 1 yields to's. Roles that palette(theme) never sets keep the QPalette defaults from
    // both sides and mix to those.
    QPalette out = b;
    for (int g = 0; g < int(QPalette::NColorGroups); ++g) {
        const auto group = QPalette::ColorGroup(g);
        for (int r = 0; r < int(QPalette::NColorRoles); ++r) {
            const auto role = QPalette::ColorRole(r);
            out.setColor(group, role, mix(a.color(group, role), b.color(group, role), t));
        }
    }
    return out;
}
