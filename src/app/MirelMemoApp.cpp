#include "app/MirelMemoApp.h"

#include "screens/TemporaryHomeScreen.h"
#include "services/ProfileService.h"
#include "services/RoomProvider.h"
#include "services/ThemeProvider.h"
#include "ui/Navigator.h"

#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>

namespace {
QPointer<MirelMemoApp> g_current;

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
} // namespace

MirelMemoApp::MirelMemoApp(QWidget *parent)
    : QWidget(parent), m_navigator(new Navigator(this)), m_theme(new ThemeProvider(this))
{
    g_current = this;
    setObjectName(QStringLiteral("mirelMemoApp"));
    setWindowTitle(QStringLiteral("Mirel Memo"));
    resize(430, 900);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    m_navigator->setHome(new TemporaryHomeScreen(roomProvider()));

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
    m_themeAnimation.stop();
    disconnect(&m_themeAnimation, nullptr, this, nullptr);
    connect(&m_themeAnimation, &QVariantAnimation::valueChanged, this,
            [this, from, to](const QVariant &v) { applyPalette(from, to, v.toReal()); });
    m_themeAnimation.start();
}

void MirelMemoApp::applyPalette(const MirelTheme &from, const MirelTheme &to, qreal t)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, mix(from.scaffoldBackground, to.scaffoldBackground, t));
    p.setColor(QPalette::Base, mix(from.card, to.card, t));
    p.setColor(QPalette::AlternateBase, mix(from.surface, to.surface, t));
    p.setColor(QPalette::WindowText, mix(from.bodyLarge, to.bodyLarge, t));
    p.setColor(QPalette::Text, mix(from.bodyLarge, to.bodyLarge, t));
    p.setColor(QPalette::ButtonText, mix(from.bodyLarge, to.bodyLarge, t));
    p.setColor(QPalette::Button, mix(from.card, to.card, t));
    p.setColor(QPalette::Highlight, to.primary);
    p.setColor(QPalette::HighlightedText, to.onPrimary);
    setPalette(p);
    setAutoFillBackground(true);
}
