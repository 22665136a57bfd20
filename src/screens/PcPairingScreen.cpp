/*
 * Shows the PC pairing page on top of the shared ConnectivityService. It has an idle layout with a
 * start button, a running layout with the address, a keep-awake warning, the PIN and a stop
 * button, and a client download box that is always shown. The buttons only ask the service to
 * start or stop. The page then follows the service's changed signal through refresh, which shows
 * one of the two layouts and fills in the address and PIN. startFailed becomes an error snack bar
 * naming the port. A wake lock is held from construction until destruction.
 */
#include "screens/PcPairingScreen.h"

#include "core/BuildSettings.h"
#include "platform/Haptics.h"
#include "platform/WakeLock.h"
#include "services/ConnectivityService.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor kPage(0x0B, 0x0B, 0x0D);
const QColor kAmber(0xFF, 0xB3, 0x00);
const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kRed(0xEF, 0x53, 0x50);
const QColor kGold(0xD4, 0xAF, 0x37);
const QColor kGrey(0x75, 0x75, 0x75);
constexpr int kCardMaxWidth = 450;

QString rgba(const QColor &c, int alpha)
{
    // For example, kGreen at alpha 28 gives "rgba(76, 175, 80, 28)".
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// A rounded box tinted and bordered in an accent colour.
QFrame *accentBox(const QColor &accent, const QString &objectName)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    // The object-name selector keeps the tint and border on the frame itself instead of cascading
    // them to the labels inside it.
    box->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
            .arg(objectName, rgba(accent, 28), rgba(accent, 140)));
    return box;
}

QLabel *iconLabel(const QString &name, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(Icons::pixmap(name, color, size));
    // Fixing the label to the icon's size keeps rows aligned whatever the layout offers.
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    return label;
}

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName = {})
{
    auto *label = new QLabel(text);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    label->setFont(font);
    // Word wrap is always on, so long Korean lines break inside the card's maximum width instead
    // of widening it.
    label->setWordWrap(true);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(color.name()));
    return label;
}

// An icon followed by a line of text.
QWidget *iconRow(const QString &icon, const QColor &iconColor, QLabel *text)
{
    auto *row = new QWidget;
    row->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(iconLabel(icon, iconColor, 22), 0, Qt::AlignVCenter);
    layout->addWidget(text, 1, Qt::AlignVCenter);
    return row;
}
} // namespace

PcPairingScreen::PcPairingScreen(QWidget *parent) : QWidget(parent), m_appBar(new AppBar(this))
{
    setObjectName(QStringLiteral("pcPairingScreen"));
    // The background comes from paintEvent, not from the palette.
    setAutoFillBackground(false);

    m_appBar->setColors(QColor(Qt::transparent), QColor(Qt::white));
    m_appBar->setCentered(false);
    m_appBar->setTitle(QStringLiteral("Tessel Sync (PC 연결)"));
    QToolButton *back = m_appBar->createIconButton(QStringLiteral("arrow_back_ios_new"),
                                                   QStringLiteral("뒤로"), QStringLiteral("backButton"));
    m_appBar->setLeading(back);
    connect(back, &QToolButton::clicked, this, [this]() {
        Haptics::lightImpact();
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });

    // Only the layout of the current state is shown, so the card is as tall as that layout.
    m_running = buildRunning();
    // Both layouts are built before refresh runs, because refresh writes to m_address and m_pin,
    // which are created inside buildRunning.
    m_idle = buildIdle();

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("pairingCard"));
    card->setMaximumWidth(kCardMaxWidth);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 8, 0, 24);
    cardLayout->setSpacing(24);
    cardLayout->addWidget(m_idle);
    // Both layouts sit in the card; refresh hides whichever does not match the service state.
    cardLayout->addWidget(m_running);
    cardLayout->addWidget(buildClientBox());
    cardLayout->addStretch(1);

    auto *content = new QWidget;
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 8, 24, 8);
    centre->addStretch(1);
    // A stretch of 100 against 1 on each side gives the card almost all the width until it reaches
    // kCardMaxWidth. Past that, the two side stretches share the rest equally, which centres the
    // card on wide windows.
    centre->addWidget(card, 100);
    centre->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pairingScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(scroll, 1);

    ConnectivityService &bridge = ConnectivityService::instance();
    connect(&bridge, &ConnectivityService::changed, this, &PcPairingScreen::refresh);
    connect(&bridge, &ConnectivityService::startFailed, this,
            [this](quint16 port, const QString &) { onStartFailed(port); });
    // Enabled whatever the server state is, so the screen stays on while the page is open.
    WakeLock::enable();
    refresh();
}

PcPairingScreen::~PcPairingScreen()
{
    // Leaving the page releases the screen even while the bridge runs on (one shared switch).
    WakeLock::disable();
}

QWidget *PcPairingScreen::buildRunning()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("runningLayout"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    QFrame *addressBox = accentBox(kGreen, QStringLiteral("addressBox"));
    auto *addressLayout = new QVBoxLayout(addressBox);
    addressLayout->setContentsMargins(20, 18, 20, 18);
    addressLayout->setSpacing(12);
    addressLayout->addWidget(iconRow(QStringLiteral("computer"), kGreen,
                                     textLabel(QStringLiteral("PC 브라우저 주소창에 아래를 입력하세요"),
                                               Fonts::inter(14, QFont::DemiBold), Qt::white)));
    m_address =
        textLabel(QString(), Fonts::outfit(24, QFont::Bold), kGreen, QStringLiteral("serverUrlLabel"));
    // Selectable so that the address can be copied into a PC browser.
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_address->setCursor(Qt::IBeamCursor);
    addressLayout->addWidget(m_address);
    layout->addWidget(addressBox);

    QFrame *warning = accentBox(kRed, QStringLiteral("keepAwakeBox"));
    auto *warningLayout = new QVBoxLayout(warning);
    warningLayout->setContentsMargins(20, 14, 20, 14);
    warningLayout->addWidget(iconRow(
        QStringLiteral("warning_amber"), kRed,
        textLabel(QStringLiteral("PC 동기화 중 화면 유지 필수"), Fonts::inter(14, QFont::Bold), kRed)));
    layout->addWidget(warning);

    QLabel *next = textLabel(QStringLiteral("그 다음, PC 화면에 아래 PIN 코드를 입력하세요"),
                             Fonts::inter(14), QColor(0xBD, 0xBD, 0xBD));
    next->setAlignment(Qt::AlignCenter);
    layout->addSpacing(8);
    layout->addWidget(next);

    m_pin = new QLabel;
    m_pin->setObjectName(QStringLiteral("pinLabel"));
    QFont pinFont = Fonts::outfit(36, QFont::Bold);
    pinFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_pin->setFont(pinFont);
    m_pin->setAlignment(Qt::AlignCenter);
    m_pin->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pin->setStyleSheet(
        QStringLiteral("QLabel#pinLabel { color: %1; background: black; border: 2px solid %1; "
                       "border-radius: 16px; padding: 14px 24px; }")
            .arg(kAmber.name()));
    layout->addWidget(m_pin);

    auto *stop = new QPushButton(QStringLiteral("연결 서버 중단하기"));
    stop->setObjectName(QStringLiteral("stopServerButton"));
    stop->setFlat(true);
    stop->setCursor(Qt::PointingHandCursor);
    stop->setFont(Fonts::inter(15, QFont::DemiBold));
    stop->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 10px; }"
                       "QPushButton:hover { text-decoration: underline; }")
            .arg(kRed.name()));
    // The button only asks the service to stop. The layout switches back when the service emits
    // changed and refresh runs.
    connect(stop, &QPushButton::clicked, this, []() {
        Haptics::lightImpact();
        ConnectivityService::instance().stopServer();
    });
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    return page;
}

QWidget *PcPairingScreen::buildIdle()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("idleLayout"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(iconLabel(QStringLiteral("laptop"), kGrey, 96), 0, Qt::AlignHCenter);
    QLabel *lead = textLabel(QStringLiteral("로컬 Wi-Fi로 임시 연결하려면\n서버를 활성화하세요."),
                             Fonts::inter(16), QColor(0xBD, 0xBD, 0xBD), QStringLiteral("idleText"));
    lead->setAlignment(Qt::AlignCenter);
    layout->addWidget(lead);
    auto *start = new QPushButton(QStringLiteral("임시 연결 시작 (Wi-Fi)"));
    start->setObjectName(QStringLiteral("startServerButton"));
    start->setFixedHeight(56);
    start->setCursor(Qt::PointingHandCursor);
    start->setFont(Fonts::inter(16, QFont::Bold));
    start->setStyleSheet(
        QStringLiteral("QPushButton { color: black; background: %1; border: none; border-radius: 16px; }"
                       "QPushButton:pressed { background: #E6A100; }")
            .arg(kAmber.name()));
    // Starting is asynchronous from the page's point of view: success arrives through changed and
    // refresh, and failure through startFailed.
    connect(start, &QPushButton::clicked, this, []() {
        Haptics::lightImpact();
        ConnectivityService::instance().startServer();
    });
    layout->addWidget(start);
    return page;
}

QWidget *PcPairingScreen::buildClientBox()
{
    QFrame *box = accentBox(kGold, QStringLiteral("pcClientBox"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);
    layout->addWidget(iconRow(
        QStringLiteral("star"), kGold,
        textLabel(QStringLiteral("강력한 독립형 PC 클라이언트"), Fonts::inter(15, QFont::Bold), kGold)));
    layout->addWidget(textLabel(
        QStringLiteral(
            "Wi-Fi 제약 없이, 모바일 화면이 꺼져있어도 동기화가 가능한 정식 PC 버전(.exe)을 사용해 보세요."),
        Fonts::inter(13), QColor(0xBD, 0xBD, 0xBD)));

    auto *addressBox = new QFrame;
    addressBox->setObjectName(QStringLiteral("pcClientAddress"));
    addressBox->setStyleSheet(QStringLiteral("QFrame#pcClientAddress { background: rgba(0, 0, 0, 120); "
                                             "border-radius: 10px; border: none; }"));
    auto *addressLayout = new QHBoxLayout(addressBox);
    addressLayout->setContentsMargins(12, 10, 12, 10);
    // The download address comes from the build settings rather than from the service, so this box
    // shows the same text whether or not the server runs.
    QLabel *address = textLabel(BuildSettings::value(BuildSettings::PcDownloadUrl), Fonts::inter(13),
                                Qt::white, QStringLiteral("pcClientUrl"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addressLayout->addWidget(address, 1);
    // The copy icon is a plain label with no click handling; copying is done by selecting the
    // text.
    addressLayout->addWidget(iconLabel(QStringLiteral("content_copy"), kGrey, 18));
    layout->addWidget(addressBox);
    return box;
}

void PcPairingScreen::refresh()
{
    const ConnectivityService &bridge = ConnectivityService::instance();
    m_running->setVisible(bridge.isRunning());
    m_idle->setVisible(!bridge.isRunning());
    // When the service has no URL, a hint to check the Wi-Fi connection is shown in the address's
    // place.
    m_address->setText(bridge.serverUrl().value_or(QStringLiteral("와이파이 연결을 확인하세요")));
    m_pin->setText(bridge.pin());
}

void PcPairingScreen::onStartFailed(quint16 port)
{
    SnackBar::show(
        this,
        QStringLiteral("포트 %1에서 연결 서버를 시작하지 못했습니다. 다른 프로그램이 이 포트를 쓰고 "
                       "있는지 확인하세요.")
            .arg(port),
        SnackBar::Kind::Error);
}

bool PcPairingScreen::showsRunningLayout() const
{
    // isHidden reflects the setVisible calls in refresh even before the window is shown, while
    // isVisible would stay false until then.
    return !m_running->isHidden();
}

QString PcPairingScreen::shownAddress() const
{
    return m_address->text();
}

QString PcPairingScreen::shownPin() const
{
    return m_pin->text();
}

void PcPairingScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills the whole page with the near-black colour, which the transparent app bar and scroll
    // area let through.
    p.fillRect(rect(), kPage);
}
