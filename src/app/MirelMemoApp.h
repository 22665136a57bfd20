#pragma once

#include "core/MirelTheme.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class AnimatedMirelBorder;
class Navigator;
class ProfileService;
class RoomProvider;
class ThemeProvider;

// The app root: the window titled "Mirel Memo", its navigator with the home page inside the
// animated border, and the shared state objects that live as long as it does. Follows
// ThemeProvider, cross-fading the palette over 200 ms when the mode changes; the border shows only
// in the dark look. The window opens to fit the screen and remembers its size, place and
// maximised state in the preferences, restoring them only onto a screen that still exists.
class MirelMemoApp : public QWidget
{
    Q_OBJECT
public:
    explicit MirelMemoApp(QWidget *parent = nullptr);
    ~MirelMemoApp() override;

    static constexpr int ThemeAnimationMs = 200;
    static constexpr const char *GeometryKey = "window_geometry";
    static constexpr QSize PreferredSize{430, 900};
    // Room left for the window's title bar and frame, which are not known before it is shown.
    static constexpr int FrameAllowance = 40;

    // Where a new window opens in a screen's available area: phone-like width, at most the
    // preferred height and never taller than the area.
    static QRect fittedGeometry(const QRect &available);

    Navigator *navigator() const { return m_navigator; }
    ThemeProvider *themeProvider() const { return m_theme; }
    AnimatedMirelBorder *border() const { return m_border; }
    ProfileService *profileService() const;
    // The shared room state, created on first lookup (the home page's first build).
    RoomProvider *roomProvider() const;
    bool showsDarkTheme() const { return m_shownDark; }

    static MirelMemoApp *current();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onThemeChanged();
    void applyPalette(const MirelTheme &from, const MirelTheme &to, qreal t);
    void restoreGeometryFromPreferences();
    void saveGeometryToPreferences();

    Navigator *m_navigator;
    AnimatedMirelBorder *m_border;
    ThemeProvider *m_theme;
    mutable ProfileService *m_profile = nullptr;
    mutable RoomProvider *m_rooms = nullptr;
    QVariantAnimation m_themeAnimation;
    bool m_shownDark = false;
};
