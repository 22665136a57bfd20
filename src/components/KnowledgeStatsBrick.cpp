/*
 * Draws the growth card: a white rounded card with a soft shadow, a level badge on the left, a
 * caption with a right-aligned label over a progress bar in the middle, and the app icon in a
 * circle on the right. refresh reads the points from the room provider, once at construction and
 * again whenever the provider reports a change, and repaints only when they differ. The static
 * levelFor and progressFor turn those points into the badge text and the bar fill. The mouse
 * handlers keep a pressed flag that darkens the card and emit tapped() on a left-button release
 * inside the widget.
 */
#include "components/KnowledgeStatsBrick.h"
#include "ui/Resources.h"

#include "platform/Haptics.h"
#include "services/RoomProvider.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
constexpr int kPaddingH = 14;
constexpr int kBadgePadH = 8;
constexpr int kBadgeHeight = 24;
constexpr int kBoltSize = 14;
constexpr int kGap = 12;
constexpr int kBarGap = 6;
constexpr int kIconInCircle = 24;

const QColor kCard(Qt::white);
const QColor kBorder(0xEE, 0xEE, 0xEE);
const QColor kTrack(0xF1, 0xF1, 0xF1);
const QColor kCaption(0x42, 0x42, 0x42);
const QColor kLabel(0xBD, 0xBD, 0xBD);
const QColor kLevelText(0x1C, 0x1C, 0x1E);
const QColor kBolt(0xFF, 0xB3, 0x00);

// The pixmap is built on the first call only, after ensureAppResources has run. A failed load
// stays null for the rest of the run, and paintEvent checks for that before drawing.
const QPixmap &appIcon()
{
    ensureAppResources();
    static const QPixmap icon(QStringLiteral(":/assets/icon/app_icon.png"));
    return icon;
}

// A faint shadow: a few widening rounded outlines, each a little fainter.
void paintSoftShadow(QPainter &p, const QRectF &rect, qreal radius, int spread, int alpha, qreal dy)
{
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = spread; i >= 1; --i) {
        // The integer alpha grows from the outermost ring inwards and the rings overlap, so the
        // shadow darkens towards the card. With spread 3 and alpha 22 the rings get 2, 4 and 7.
        p.setBrush(QColor(0, 0, 0, alpha * (spread - i + 1) / (spread * spread)));
        // Every ring is pushed down by dy, so more shadow shows under the card than above it.
        p.drawRoundedRect(rect.adjusted(-i, -i + dy, i, i + dy), radius + i, radius + i);
    }
    p.restore();
}
} // namespace

KnowledgeStatsBrick::KnowledgeStatsBrick(RoomProvider *rooms, QWidget *parent)
    : QWidget(parent), m_rooms(rooms)
{
    setObjectName(QStringLiteral("knowledgeStatsBrick"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The widget is the card plus a margin above and below it: 62 + 2 × 4 = 70.
    setFixedHeight(CardHeight + 2 * VerticalMargin);
    setCursor(Qt::PointingHandCursor);
    // Without a provider the card stays at 0 points, which is level 1.
    if (rooms)
        connect(rooms, &RoomProvider::changed, this, &KnowledgeStatsBrick::refresh);
    refresh();
}

int KnowledgeStatsBrick::levelFor(int xp)
{
    // Negative points round down rather than towards zero. Both -1 and -100 give -1, so level 0,
    // and -101 gives level -1. The 64-bit cast stops the negation of the smallest int from
    // overflowing. 250 points give 2 + 1 = 3.
    const int whole =
        xp >= 0 ? xp / PointsPerLevel : -((-(qint64(xp)) + PointsPerLevel - 1) / PointsPerLevel);
    return whole + 1;
}

double KnowledgeStatsBrick::progressFor(int xp)
{
    // Adding PointsPerLevel before the second modulo lifts a negative C++ remainder into 0–99. For
    // example, -30 % 100 is -30, and (-30 + 100) % 100 is 70, so -30 points show 0.70 of the way
    // through level 0.
    const int remainder = ((xp % PointsPerLevel) + PointsPerLevel) % PointsPerLevel;
    return remainder / double(PointsPerLevel);
}

QString KnowledgeStatsBrick::levelTextFor(int xp)
{
    return QStringLiteral("LV.%1").arg(levelFor(xp));
}

QString KnowledgeStatsBrick::caption()
{
    return QStringLiteral("지식 보관소 성장도");
}

QString KnowledgeStatsBrick::versionLabel()
{
    return QStringLiteral("v1.2.6 Official");
}

QSize KnowledgeStatsBrick::sizeHint() const
{
    return QSize(430, CardHeight + 2 * VerticalMargin);
}

QSize KnowledgeStatsBrick::minimumSizeHint() const
{
    // The minimum width is 2·16 + 2·14 + 64 + 36 + 2·12 + 60 = 244, at the fixed height.
    return QSize(2 * SideMargin + 2 * kPaddingH + 64 + IconCircle + 2 * kGap + 60,
                 CardHeight + 2 * VerticalMargin);
}

void KnowledgeStatsBrick::refresh()
{
    // The QPointer reads null once the provider is gone, and the card then falls back to 0 points.
    const int xp = m_rooms ? m_rooms->xp() : 0;
    // The card repaints only on a real change, so a notification that leaves the points alone
    // costs nothing.
    if (xp == m_xp)
        return;
    m_xp = xp;
    update();
}

QRectF KnowledgeStatsBrick::cardRect() const
{
    return QRectF(SideMargin, VerticalMargin, qMax(0, width() - 2 * SideMargin), CardHeight);
}

void KnowledgeStatsBrick::paintEvent(QPaintEvent *)
{
    // The card is white in both themes, so its contents use fixed colours that read on white.
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The rectangle is inset by half a unit so the 1-unit border falls on pixel centres.
    const QRectF card = cardRect().adjusted(0.5, 0.5, -0.5, -0.5);

    paintSoftShadow(p, card, CardRadius, 3, 22, 1.0);
    p.setBrush(kCard);
    p.setPen(QPen(kBorder, 1.0));
    p.drawRoundedRect(card, CardRadius, CardRadius);
    if (m_pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 12));
        p.drawRoundedRect(card, PressRadius, PressRadius);
    }

    const qreal centreY = card.center().y();

    // Level badge.
    const QFont levelFont = Fonts::outfit(12, QFont::Black);
    const QString level = levelText();
    const qreal levelWidth = QFontMetricsF(levelFont).horizontalAdvance(level);
    // The badge width is padding, bolt, a 3-unit gap, the measured level text and padding again,
    // so the badge grows with the number of digits.
    const QRectF badge(card.left() + kPaddingH, centreY - kBadgeHeight / 2.0,
                       kBadgePadH + kBoltSize + 3 + levelWidth + kBadgePadH, kBadgeHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xC1, 0x07, 38));
    p.drawRoundedRect(badge, 8, 8);
    Icons::draw(p, QRectF(badge.left() + kBadgePadH, centreY - kBoltSize / 2.0, kBoltSize, kBoltSize),
                QStringLiteral("bolt"), kBolt);
    p.setFont(levelFont);
    p.setPen(kLevelText);
    p.drawText(QRectF(badge.left() + kBadgePadH + kBoltSize + 3, badge.top(), levelWidth + 1, badge.height()),
               Qt::AlignLeft | Qt::AlignVCenter, level);

    // App icon in its white circle.
    const QRectF circle(card.right() - kPaddingH - IconCircle, centreY - IconCircle / 2.0, IconCircle,
                        IconCircle);
    paintSoftShadow(p, circle, IconCircle / 2.0, 2, 30, 1.0);
    p.setPen(QPen(QColor(0xF2, 0xF2, 0xF2), 1.0));
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    const QRectF iconRect(circle.center() - QPointF(kIconInCircle / 2.0, kIconInCircle / 2.0),
                          QSizeF(kIconInCircle, kIconInCircle));
    if (!appIcon().isNull())
        p.drawPixmap(iconRect, appIcon(), QRectF(appIcon().rect()));

    // Caption, label and progress bar in the free width between them.
    const qreal midLeft = badge.right() + kGap;
    const qreal midRight = circle.left() - kGap;
    const qreal midWidth = qMax<qreal>(0, midRight - midLeft);
    const QFont captionFont = Fonts::inter(11, QFont::Bold);
    const QFont labelFont = Fonts::inter(9, QFont::DemiBold);
    const qreal lineHeight = QFontMetricsF(captionFont).height();
    // blockTop centres the caption line, the gap and the bar together on the card's middle.
    const qreal blockTop = centreY - (lineHeight + kBarGap + BarHeight) / 2.0;

    const qreal labelWidth = QFontMetricsF(labelFont).horizontalAdvance(versionLabel());
    p.setFont(labelFont);
    p.setPen(kLabel);
    p.drawText(QRectF(midRight - labelWidth, blockTop, labelWidth, lineHeight),
               Qt::AlignRight | Qt::AlignVCenter, versionLabel());
    p.setFont(captionFont);
    p.setPen(kCaption);
    // The caption gets the middle width minus the label and a 6-unit gap, and is elided when it
    // does not fit. On a narrow card this room clamps at 0.
    const qreal captionRoom = qMax<qreal>(0, midWidth - labelWidth - 6);
    p.drawText(QRectF(midLeft, blockTop, captionRoom, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(captionFont).elidedText(caption(), Qt::ElideRight, captionRoom));

    const QRectF track(midLeft, blockTop + lineHeight + kBarGap, midWidth, BarHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(kTrack);
    p.drawRoundedRect(track, BarHeight / 2.0, BarHeight / 2.0);
    const qreal filled = midWidth * progress();
    if (filled > 0) {
        p.setBrush(QColor::fromRgba(BarFill));
        // The fill is at least BarHeight wide so a small fill still shows as a round dot. For
        // example, 1 % of a 200-unit track is 2 units and is drawn 4 wide, while 0 progress draws
        // no fill at all.
        p.drawRoundedRect(QRectF(track.left(), track.top(), qMax<qreal>(filled, BarHeight), BarHeight),
                          BarHeight / 2.0, BarHeight / 2.0);
    }
}

void KnowledgeStatsBrick::mousePressEvent(QMouseEvent *event)
{
    // Only the left button arms the press; other buttons go to QWidget.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
    update();
}

void KnowledgeStatsBrick::mouseMoveEvent(QMouseEvent *event)
{
    // Moving outside the widget during a press cancels it, so a later release, even back inside,
    // does not count as a tap.
    if (m_pressed && !rect().contains(event->position().toPoint())) {
        m_pressed = false;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void KnowledgeStatsBrick::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a live press, such as after a cancelled one, only passes on to QWidget.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    event->accept();
    // The press is cleared wherever the release lands, but only a release inside gives the haptic
    // tick and tapped().
    if (rect().contains(event->position().toPoint())) {
        Haptics::lightImpact();
        Q_EMIT tapped();
    }
}

void KnowledgeStatsBrick::hideEvent(QHideEvent *event)
{
    // Clears a press the widget was hidden during, so the card does not come back darkened.
    m_pressed = false;
    QWidget::hideEvent(event);
}
