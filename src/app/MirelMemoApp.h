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
// in the dark look. The window remembers its size and place.
class MirelMemoApp : public QWidget
{
    Q_OBJECT
public:
    explicit MirelMemoApp(QWidget *parent = nullptr);
    ~MirelMemoApp() override;

    static constexpr int ThemeAnimationMs = 200;
    static constexpr const char *GeometryKey = "window_geometry";

    Navigator *navigator() const { return m_navigator; }
    ThemeProvider *themeProvider() const { return m_theme; }
    AnimatedMirelBorder *border() const { return m_border; }
    ProfileService *profileService() const;
    // The shared room state, created on first lookup (the home page's first build).
    RoomProvider *roomProvider() const;
    bool showsDarkTheme() const { return m_shownDark; }

    static MirelMemoApp *current();

protected:
    void closeEvent(QCloseEvent *event) override;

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
