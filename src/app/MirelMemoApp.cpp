#include "app/MirelMemoApp.h"

#include "components/AnimatedMirelBorder.h"
#include "platform/Preferences.h"
#include "screens/ChatListScreen.h"
#include "services/ProfileService.h"
#include "services/RoomProvider.h"
#include "services/ThemeProvider.h"
#include "ui/Fonts.h"
#include "ui/Navigator.h"
#include "ui/ThemeStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QVBoxLayout>

namespace {
QPointer<MirelMemoApp> g_current;

} // namespace

MirelMemoApp::MirelMemoApp(QWidget *parent)
    : QWidget(parent), m_navigator(new Navigator),
      m_border(new AnimatedMirelBorder(m_navigator, false, false)), m_theme(new ThemeProvider(this))
{
    g_current = this;
    Fonts::ensureLoaded();
    setObjectName(QStringLiteral("mirelMemoApp"));
    setWindowTitle(QStringLiteral("Mirel Memo"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/icon/app_icon.png")));
    resize(430, 900);
    restoreGeometryFromPreferences();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_border);
    auto *home = new ChatListScreen(roomProvider(), m_navigator);
    home->setThemeProvider(m_theme);
    m_navigator->setHome(home);

    m_themeAnimation.setDuration(ThemeAnimationMs);
    m_themeAnimation.setStartValue(0.0);
    m_themeAnimation.setEndValue(1.0);
    connect(m_theme, &ThemeProvider::changed, this, &MirelMemoApp::onThemeChanged);
    applyPalette(MirelTheme::lightTheme(), MirelTheme::lightTheme(), 1.0);
}

MirelMemoApp::~MirelMemoApp() = default;

MirelMemoApp *MirelMemoApp::current()
{
    return g_current.data();
}

ProfileService *MirelMemoApp::profileService() const
{
    // Created on first lookup, like the other shared objects of the root.
    if (!m_profile)
        m_profile = new ProfileService(const_cast<MirelMemoApp *>(this));
    return m_profile;
}

RoomProvider *MirelMemoApp::roomProvider() const
{
    if (!m_rooms)
        m_rooms = new RoomProvider(const_cast<MirelMemoApp *>(this));
    return m_rooms;
}

void MirelMemoApp::onThemeChanged()
{
    const bool dark = m_theme->isDarkMode();
    if (dark == m_shownDark)
        return;
    const MirelTheme from = m_shownDark ? MirelTheme::darkTheme() : MirelTheme::lightTheme();
    const MirelTheme to = dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme();
    m_shownDark = dark;
    // The border belongs to the dark look and appears with it.
    m_border->setDark(dark);
    m_border->setActive(dark);
    m_themeAnimation.stop();
    disconnect(&m_themeAnimation, nullptr, this, nullptr);
    connect(&m_themeAnimation, &QVariantAnimation::valueChanged, this,
            [this, from, to](const QVariant &v) { applyPalette(from, to, v.toReal()); });
    m_themeAnimation.start();
}

void MirelMemoApp::applyPalette(const MirelTheme &from, const MirelTheme &to, qreal t)
{
    // Application-wide, so dialogs and sheets (windows of their own) follow the theme too. The style
    // sheet cannot cross-fade; it switches once the palette has arrived.
    if (t >= 1.0 || qApp->styleSheet().isEmpty())
        ThemeStyle::apply(this, to);
    else
        ThemeStyle::applyPalette(this, ThemeStyle::palette(from, to, t));
    setAutoFillBackground(true);
}

void MirelMemoApp::restoreGeometryFromPreferences()
{
    try {
        const auto stored = Preferences::getString(QString::fromLatin1(GeometryKey));
        if (stored)
            restoreGeometry(QByteArray::fromBase64(stored->toLatin1()));
    } catch (const std::exception &) {
        // The default size stays.
    }
}

void MirelMemoApp::saveGeometryToPreferences()
{
    try {
        Preferences::setString(QString::fromLatin1(GeometryKey),
                               QString::fromLatin1(saveGeometry().toBase64()));
    } catch (const std::exception &) {
        // Losing the window's place is not worth a message.
    }
}

void MirelMemoApp::closeEvent(QCloseEvent *event)
{
    saveGeometryToPreferences();
    QWidget::closeEvent(event);
}
