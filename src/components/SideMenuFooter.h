#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;
class ThemeProvider;

// The band at the bottom of the side menu: the app's name and full version on the left, the theme
// switch on the right (a sun in amber while the light look is on, a crescent moon in light indigo
// while the dark look is on). Follows the theme setting at once, not the palette's cross-fade.
class SideMenuFooter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PaddingH = 20;
    static constexpr int PaddingV = 16;
    static constexpr QRgb SunColor = 0xFFFFC107;
    static constexpr QRgb MoonColor = 0xFF9FA8DA;

    explicit SideMenuFooter(ThemeProvider *theme, QWidget *parent = nullptr);

    QToolButton *themeSwitch() const { return m_switch; }
    // "light_mode" or "dark_mode": what the switch shows now.
    QString switchIconName() const;
    QString versionText() const;
    bool showsDark() const;

    static QColor backgroundFor(bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<ThemeProvider> m_theme;
    QLabel *m_name;
    QLabel *m_version;
    QToolButton *m_switch;
};
