/*
 * Draws the band at the foot of the menu: the name and version labels stacked on the left, the
 * theme switch on the right, on a theme-dependent fill with a one-pixel line along its top. A
 * click on the switch only asks the provider to toggle; the provider's changed signal runs
 * refresh, which swaps the icon, its colour and the name colour, so the switch always reflects the
 * provider's state rather than the click. Without a provider the switch does nothing and the light
 * look stays.
 */
#include "components/SideMenuFooter.h"

#include "core/GlobalConfig.h"
#include "services/ThemeProvider.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// One value sets both the button's icon size and the size the icon is rendered at, so the pixmap
// is shown without scaling.
constexpr int kSwitchIcon = 24;
}

SideMenuFooter::SideMenuFooter(ThemeProvider *theme, QWidget *parent)
    : QWidget(parent), m_theme(theme), m_name(new QLabel(QStringLiteral("미렐메모 (MIREL MEMO)"), this)),
      m_version(new QLabel(versionText(), this)), m_switch(new QToolButton(this))
{
    setObjectName(QStringLiteral("sideMenuFooter"));
    // A fixed vertical policy keeps the band at its natural height inside the menu's column.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_name->setObjectName(QStringLiteral("sideMenuAppName"));
    m_version->setObjectName(QStringLiteral("sideMenuVersion"));
    m_name->setFont(Fonts::outfit(13, QFont::Bold));
    m_version->setFont(Fonts::inter(11));
    m_switch->setObjectName(QStringLiteral("themeSwitch"));
    m_switch->setToolTip(QStringLiteral("테마 전환"));
    m_switch->setCursor(Qt::PointingHandCursor);
    m_switch->setAutoRaise(true);
    m_switch->setIconSize(QSize(kSwitchIcon, kSwitchIcon));
    m_switch->setFixedSize(40, 40);
    // Border and background are removed so only the icon sits on the footer's own fill.
    m_switch->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_version);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PaddingH, PaddingV, PaddingH, PaddingV);
    // The text column takes stretch 1, pushing the switch to the right edge.
    row->addLayout(texts, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);

    connect(m_switch, &QToolButton::clicked, this, [this]() {
        if (m_theme)
            m_theme->toggleTheme();
    });
    if (m_theme)
        connect(m_theme, &ThemeProvider::changed, this, &SideMenuFooter::refresh);
    // Sets the icon and colours once up front, before any change signal arrives.
    refresh();
}

QString SideMenuFooter::versionText() const
{
    return QStringLiteral("MIREL MEMO ") + GlobalConfig::fullVersionString();
}

bool SideMenuFooter::showsDark() const
{
    return m_theme && m_theme->isDarkMode();
}

QString SideMenuFooter::switchIconName() const
{
    return showsDark() ? QStringLiteral("dark_mode") : QStringLiteral("light_mode");
}

QColor SideMenuFooter::backgroundFor(bool dark)
{
    return dark ? QColor(0x21, 0x21, 0x21) : QColor(Qt::white);
}

void SideMenuFooter::refresh()
{
    const bool dark = showsDark();
    m_switch->setIcon(
        Icons::icon(switchIconName(), QColor::fromRgba(dark ? MoonColor : SunColor), kSwitchIcon));
    // Exposes the current icon name as a dynamic property, readable with property("iconName").
    m_switch->setProperty("iconName", switchIconName());
    const QString nameColor = dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1C1C1E");
    m_name->setStyleSheet(QStringLiteral("color: %1;").arg(nameColor));
    // The version colour is the same in both looks.
    m_version->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    update();
}

void SideMenuFooter::paintEvent(QPaintEvent *)
{
    const bool dark = showsDark();
    QPainter p(this);
    p.fillRect(rect(), backgroundFor(dark));
    // The hairline along the top edge.
    p.fillRect(QRect(0, 0, width(), 1), dark ? QColor(255, 255, 255, 26) : QColor(0xEE, 0xEE, 0xEE));
}
