#pragma once

#include "core/MirelTheme.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class Navigator;
class ThemeProvider;
class ProfileService;
class RoomProvider;

// The app root: the window titled "Mirel Memo", its navigator with the home page, and the shared
// state objects that live as long as it does. Follows ThemeProvider, cross-fading the palette over
// 200 ms when the mode changes.
class MirelMemoApp : public QWidget
{
    Q_OBJECT
public:
    explicit MirelMemoApp(QWidget *parent = nullptr);
    ~MirelMemoApp() override;

    static constexpr int ThemeAnimationMs = 200;

    Navigator *navigator() const { return m_navigator; }
    ThemeProvider *themeProvider() const { return m_theme; }
    ProfileService *profileService() const;
    // The shared room state, created on first lookup (the home page's first build).
    RoomProvider *roomProvider() const;
    bool showsDarkTheme() const { return m_shownDark; }

    static MirelMemoApp *current();

private:
    void onThemeChanged();
    void applyPalette(const MirelTheme &from, const MirelTheme &to, qreal t);

    Navigator *m_navigator;
    ThemeProvider *m_theme;
    mutable ProfileService *m_profile = nullptr;
    mutable RoomProvider *m_rooms = nullptr;
    QVariantAnimation m_themeAnimation;
    bool m_shownDark = false;
};
