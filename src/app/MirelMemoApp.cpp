#include "app/MirelMemoApp.h"

#include "app/NoticePresenter.h"
#include "components/AnimatedMirelBorder.h"
#include "platform/Preferences.h"
#include "screens/ChatListScreen.h"
#include "services/CloudSyncService.h"
#include "services/ProfileService.h"
#include "services/RoomProvider.h"
#include "services/ThemeProvider.h"
#include "ui/Fonts.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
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
    restoreGeometryFromPreferences();
    NoticePresenter::install(this);
    // The mirror works in the background; when it cannot send, the user hears of it here.
    connect(&CloudSyncService::instance(), &CloudSyncService::failureNoticed, this,
            [this](const QString &error) {
                SnackBar::show(this, QStringLiteral("클라우드 동기화에 실패했습니다: ") + error,
                               SnackBar::Kind::Error);
            });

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

QRect MirelMemoApp::fittedGeometry(const QRect &available)
{
    // A phone-like column, never taller than the screen leaves room for (the title bar included),
    // centred in what remains below the title bar's allowance.
    const int allowance = available.height() > 2 * FrameAllowance ? FrameAllowance : 0;
    const int height = qMin(PreferredSize.height(), available.height() - allowance);
    const int width = qMin(PreferredSize.width(), available.width());
    const int left = available.left() + (available.width() - width) / 2;
    const int top = available.top() + allowance + (available.height() - allowance - height) / 2;
    return QRect(left, top, width, height);
}

void MirelMemoApp::restoreGeometryFromPreferences()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect available = primary ? primary->availableGeometry() : QRect(QPoint(0, 0), PreferredSize);
    bool restored = false;
    try {
        const auto stored = Preferences::getString(QString::fromLatin1(GeometryKey));
        if (stored)
            restored = restoreGeometry(QByteArray::fromBase64(stored->toLatin1()));
    } catch (const std::exception &) {
        // The default place stays.
    }
    // Only onto a screen that is still there: a window whose title bar would lie outside every
    // screen (a monitor since unplugged) opens at its default place instead.
    if (restored) {
        const QRect grip(geometry().topLeft(), QSize(qMax(1, qMin(width(), 120)), FrameAllowance));
        QScreen *home = nullptr;
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().intersects(grip)) {
                home = screen;
                break;
            }
        }
        if (!home) {
            restored = false;
            setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        } else if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            // A screen smaller than the one the window was last on: keep it within this one.
            const QRect screen = home->availableGeometry();
            QRect g = geometry();
            g.setHeight(qMin(g.height(), screen.height() - FrameAllowance));
            g.setWidth(qMin(g.width(), screen.width()));
            g.moveTop(qBound(screen.top(), g.top(), screen.bottom() - g.height() + 1));
            g.moveLeft(qBound(screen.left(), g.left(), screen.right() - g.width() + 1));
            setGeometry(g);
        }
    }
    if (!restored)
        setGeometry(fittedGeometry(available));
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

void MirelMemoApp::changeEvent(QEvent *event)
{
    // Maximising or restoring is kept at once, not only when the window closes.
    if (event->type() == QEvent::WindowStateChange && isVisible())
        saveGeometryToPreferences();
    QWidget::changeEvent(event);
}

void MirelMemoApp::closeEvent(QCloseEvent *event)
{
    saveGeometryToPreferences();
    QWidget::closeEvent(event);
}

void MirelMemoApp::keyPressEvent(QKeyEvent *event)
{
    // With no widget holding the keyboard (after a page changed), keys arrive at the window.
    if (event->matches(QKeySequence::Cancel) && m_navigator->handleEscape()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
