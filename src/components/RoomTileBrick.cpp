/*
 * Paints one room as a rounded card inside a transparent tile and turns left-button gestures on it
 * into a tap or a long press. The constructor makes a RoomProfileWidget child from the room's
 * profileUrl and title, and placePicture keeps it at the card's left edge on every resize.
 * paintEvent draws the text directly: the time at the right of the first line, the elided title
 * and an optional star before it, and the notice on the second line. Press, move, release, hide
 * and the single-shot timer share m_pressed and m_longPressFired, and cancelPress is the one place
 * that resets both.
 */
#include "components/RoomTileBrick.h"

#include "components/RoomProfileWidget.h"
#include "core/Clock.h"
#include "core/MirelTheme.h"
#include "platform/Haptics.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <utility>

namespace {
const QString kNoNotice = QStringLiteral("저장된 지식이 없습니다");
constexpr QRgb kAmber = 0xFFFFC107;
constexpr int kPaddingLeft = 14;
constexpr int kPaddingRight = 16;
constexpr int kPictureGap = 14;
constexpr int kStarSize = 14;
constexpr int kLineGap = 4;
constexpr qreal kNoticeLineHeight = 1.1;

QColor alpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}
} // namespace

RoomTileBrick::RoomTileBrick(MemoRoom room, QWidget *parent)
    : QWidget(parent), m_room(std::move(room)),
      m_profile(new RoomProfileWidget(m_room.profileUrl.value_or(QString()), m_room.title, PictureSize, this))
{
    setObjectName(QStringLiteral("roomTile_%1").arg(m_room.id));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is the card plus a margin above and below: 60 + 2 × 1 = 62.
    setFixedHeight(CardHeight + 2 * VerticalMargin);
    setCursor(Qt::PointingHandCursor);
    // The tile answers the mouse itself; the picture is only drawn.
    m_profile->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_longPressTimer.setSingleShot(true);
    m_longPressTimer.setInterval(LongPressMs);
    connect(&m_longPressTimer, &QTimer::timeout, this, &RoomTileBrick::onLongPress);
    // The width may not be final yet; resizeEvent moves the picture again once it is.
    placePicture();
}

void RoomTileBrick::setRoom(MemoRoom room)
{
    m_room = std::move(room);
    // The name follows the current room id, the same way the constructor sets it.
    setObjectName(QStringLiteral("roomTile_%1").arg(m_room.id));
    // As in the constructor, a room without a profileUrl gets an empty design text.
    m_profile->setProfile(m_room.profileUrl.value_or(QString()));
    m_profile->setTitle(m_room.title);
    update();
}

QString RoomTileBrick::subtitleText() const
{
    const QString notice = m_room.notice.value_or(QString());
    return notice.isEmpty() ? kNoNotice : notice;
}

QString RoomTileBrick::_formatDate(const QDateTime &updatedAt, const QDateTime &now)
{
    constexpr qint64 minuteMs = 60 * 1000;
    constexpr qint64 hourMs = 60 * minuteMs;
    constexpr qint64 dayMs = 24 * hourMs;
    // A future updatedAt makes d negative, which goes through the d < minuteMs branch.
    const qint64 d = now.toMSecsSinceEpoch() - updatedAt.toMSecsSinceEpoch();
    if (d < dayMs) {
        if (d < minuteMs)
            return QStringLiteral("방금 전");
        // Example: 90 minutes gives d = 5,400,000 ms, which is at least hourMs, so the text is
        // "1시간 전".
        if (d >= hourMs)
            return QStringLiteral("%1시간 전").arg(d / hourMs);
        return QStringLiteral("%1분 전").arg(d / minuteMs);
    }
    const qint64 days = d / dayMs;
    // Example: 3 days and 5 hours gives days = 3 and "3일 전"; exactly 7 days falls through to the
    // date.
    if (days <= 6)
        return QStringLiteral("%1일 전").arg(days);
    return updatedAt.toLocalTime().toString(QStringLiteral("MM. dd"));
}

QString RoomTileBrick::_formatDate(const QDateTime &updatedAt)
{
    return _formatDate(updatedAt, Clock::now());
}

QSize RoomTileBrick::sizeHint() const
{
    return QSize(430, CardHeight + 2 * VerticalMargin);
}

QSize RoomTileBrick::minimumSizeHint() const
{
    // The minimum width is 32 + 14 + 40 + 14 + 16 + 40 = 156, which leaves 40 px for the text.
    return QSize(2 * SideMargin + kPaddingLeft + PictureSize + kPictureGap + kPaddingRight + 40,
                 CardHeight + 2 * VerticalMargin);
}

bool RoomTileBrick::isDark() const
{
    // Lightness runs from 0 to 255, so a window colour below the middle counts as a dark theme.
    return palette().color(QPalette::Window).lightness() < 128;
}

QRectF RoomTileBrick::cardRect() const
{
    // The card's width is clamped at 0 when the tile is narrower than the two side margins (32
    // px).
    return QRectF(SideMargin, VerticalMargin, qMax(0, width() - 2 * SideMargin), CardHeight);
}

void RoomTileBrick::placePicture()
{
    const QRectF card = cardRect();
    // The picture is centred on the card: with top 1 and height 60 it lands at y = 1 + (60 − 40) /
    // 2 = 11.
    m_profile->move(int(card.left()) + kPaddingLeft, int(card.top() + (card.height() - PictureSize) / 2));
}

void RoomTileBrick::paintEvent(QPaintEvent *)
{
    const bool dark = isDark();
    const MirelTheme theme = dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme();
    // The half-pixel inset puts the 1-pixel border pen on pixel centres, so it draws sharp.
    const QRectF card = cardRect().adjusted(0.5, 0.5, -0.5, -0.5);

    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    // A soft shadow that shows just below the card, inside the tile's own margin.
    p.setPen(Qt::NoPen);
    // Two translucent copies of the card, shifted down and widened slightly, build the shadow
    // before the card covers most of them.
    p.setBrush(dark ? QColor(0, 0, 0, 90) : QColor(0, 0, 0, 14));
    p.drawRoundedRect(card.translated(0, 1.0), CardRadius, CardRadius);
    p.setBrush(dark ? QColor(0, 0, 0, 45) : QColor(0, 0, 0, 7));
    p.drawRoundedRect(card.adjusted(-0.5, 0, 0.5, 1.5), CardRadius, CardRadius);

    p.setBrush(theme.card);
    p.setPen(QPen(dark ? alpha(QColor::fromRgba(kAmber), 0.2) : QColor(0, 0, 0, 13), 1.0));
    p.drawRoundedRect(card, CardRadius, CardRadius);
    // The pressed tint shows only until a long press fires; after that the card looks released
    // even while the button is still held.
    if (m_pressed && !m_longPressFired) {
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(theme.bodyLarge, 0.06));
        p.drawRoundedRect(card, CardRadius, CardRadius);
    }

    const QColor titleColor = theme.bodyLarge;
    const QColor faint = alpha(theme.bodyLarge, dark ? 0.45 : 0.5);
    const QColor fainter = alpha(theme.bodyLarge, dark ? 0.38 : 0.42);

    const qreal textLeft = card.left() + kPaddingLeft + PictureSize + kPictureGap;
    const qreal textRight = card.right() - kPaddingRight;
    const qreal textWidth = qMax<qreal>(0, textRight - textLeft);

    const QFont titleFont = Fonts::inter(15, QFont::Bold);
    const QFont timeFont = Fonts::inter(9);
    const QFont noticeFont = Fonts::inter(12);
    const QFontMetricsF titleFm(titleFont);
    const QFontMetricsF timeFm(timeFont);
    const QFontMetricsF noticeFm(noticeFont);

    const qreal titleHeight = titleFm.height();
    const qreal noticeHeight = noticeFm.height() * kNoticeLineHeight;
    // The title line, the gap and the notice line form one block that is centred vertically in the
    // card.
    const qreal blockTop = card.top() + (card.height() - (titleHeight + kLineGap + noticeHeight)) / 2;
    const QRectF titleLine(textLeft, blockTop, textWidth, titleHeight);
    const QRectF noticeLine(textLeft, titleLine.bottom() + kLineGap, textWidth, noticeHeight);

    // First line: the time keeps its place at the right end; the title gives way to it.
    const QString time = timeText();
    const qreal timeWidth = timeFm.horizontalAdvance(time);
    p.setFont(timeFont);
    p.setPen(fainter);
    p.drawText(QRectF(textRight - timeWidth, titleLine.top(), timeWidth, titleHeight),
               Qt::AlignRight | Qt::AlignVCenter, time);

    // A favourite reserves 14 + 4 = 18 px for the star and its gap.
    const qreal starRoom = m_room.isFavorite ? kStarSize + 4 : 0;
    // The title width leaves room for the time, an 8 px gap and the star, and is clamped at 0.
    const qreal titleRoom = qMax<qreal>(0, textWidth - timeWidth - 8 - starRoom);
    const QString title = titleFm.elidedText(m_room.title, Qt::ElideRight, titleRoom);
    p.setFont(titleFont);
    p.setPen(titleColor);
    p.drawText(QRectF(textLeft, titleLine.top(), titleRoom, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
               title);
    if (m_room.isFavorite) {
        // The star follows the elided title's real width, so it sits just after the text rather
        // than at the end of titleRoom.
        const qreal starLeft = textLeft + titleFm.horizontalAdvance(title) + 4;
        const QRectF star(starLeft, titleLine.center().y() - kStarSize / 2.0, kStarSize, kStarSize);
        Icons::draw(p, star, QStringLiteral("star"), QColor::fromRgba(kAmber));
    }

    p.setFont(noticeFont);
    p.setPen(faint);
    p.drawText(noticeLine, Qt::AlignLeft | Qt::AlignVCenter,
               noticeFm.elidedText(subtitleText().simplified(), Qt::ElideRight, textWidth));
}

void RoomTileBrick::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePicture();
}

void RoomTileBrick::changeEvent(QEvent *event)
{
    // isDark reads the palette, so a palette change must repaint the tile.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void RoomTileBrick::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to the base class and never start a gesture.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_longPressFired = false;
    m_pressPos = event->position();
    // Each press restarts the hold countdown from zero.
    m_longPressTimer.start();
    event->accept();
    update();
}

void RoomTileBrick::mouseMoveEvent(QMouseEvent *event)
{
    // Moving away turns the gesture into a drag or a scroll, which is neither a tap nor a hold.
    if (m_pressed && !m_longPressFired &&
        (event->position() - m_pressPos).manhattanLength() > QApplication::startDragDistance())
        cancelPress();
    QWidget::mouseMoveEvent(event);
}

void RoomTileBrick::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a live press, for example after a move cancelled it, is handed to the base
    // class.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The flag is read before cancelPress clears it.
    const bool wasLongPress = m_longPressFired;
    const bool inside = rect().contains(event->position().toPoint());
    cancelPress();
    event->accept();
    // A tap needs both a press with no long press and a release point inside the tile.
    if (!wasLongPress && inside) {
        Haptics::lightImpact();
        Q_EMIT tapped();
    }
}

void RoomTileBrick::hideEvent(QHideEvent *event)
{
    // Hiding the tile mid-press stops the timer, so a hidden tile cannot fire a long press.
    cancelPress();
    QWidget::hideEvent(event);
}

void RoomTileBrick::onLongPress()
{
    // A timeout that arrives when no press is live is ignored.
    if (!m_pressed)
        return;
    m_longPressFired = true;
    update();
    Haptics::mediumImpact();
    Q_EMIT longPressed();
}

void RoomTileBrick::cancelPress()
{
    m_longPressTimer.stop();
    m_pressed = false;
    m_longPressFired = false;
    // The repaint clears the pressed tint.
    update();
}
