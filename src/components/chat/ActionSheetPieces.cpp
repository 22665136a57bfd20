/*
 * Paints the pieces of the message action sheet by hand instead of through styles. TintButton
 * holds the shared hover, press and focus tint, which EmojiButton draws as a circle and ActionRow
 * as an inset rounded bar before each paints its own content. Divider and SheetCard only fill
 * shapes. Every colour is a public field set from outside, so each piece paints with whatever was
 * last assigned.
 */
#include "components/chat/ActionSheetPieces.h"

#include "components/chat/MessageActionSheet.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"

#include <QPainter>

namespace ActionSheetPieces {
namespace {
constexpr int kIconSize = 22;
constexpr int kIconLeft = 20;
constexpr int kLabelLeft = 58;

// Scales the colour's existing alpha rather than replacing it, so an opaque colour with 0.12 gives
// alpha 0.12 and a half-transparent one gives 0.06.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}
} // namespace

TintButton::TintButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
}

void TintButton::paintTint(QPainter &p, const QRectF &area, qreal radius)
{
    // The tint appears only while hovered, pressed or keyboard-focused; the WA_Hover attribute set
    // in the constructor makes entering and leaving repaint.
    if (!(underMouse() || isDown() || hasFocus()))
        return;
    p.setPen(Qt::NoPen);
    // A press shows twice the hover strength.
    p.setBrush(withAlpha(textColor, isDown() ? 0.12 : 0.06));
    p.drawRoundedRect(area, radius, radius);
}

EmojiButton::EmojiButton(const QString &emoji, QWidget *parent) : TintButton(parent)
{
    setText(emoji);
    setToolTip(emoji);
    setFont(Fonts::emoji(26));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(48);
}

void EmojiButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const qreal side = qMin(width(), height());
    // The largest centred square: an 80×48 button gives side 48 and a circle from x 16 to 64, so
    // the tint stays round instead of stretching across the width.
    const QRectF circle(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
    paintTint(p, circle, side / 2);
    p.setFont(font());
    p.setPen(textColor);
    p.drawText(rect(), Qt::AlignCenter, text());
}

ActionRow::ActionRow(const QString &icon, const QString &label, QWidget *parent)
    : TintButton(parent), m_icon(icon)
{
    setText(label);
    setFont(Fonts::inter(15, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(RowHeight);
}

QSize ActionRow::sizeHint() const
{
    return QSize(MessageActionSheet::MaxCardWidth, RowHeight);
}

void ActionRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The tint is inset 8 px at the sides and 2 px top and bottom, leaving a gap between
    // neighbouring rows.
    paintTint(p, QRectF(rect()).adjusted(8, 2, -8, -2), 12);
    // With the 48 px row height, the 22 px icon sits at y 13.
    const QRectF iconBox(kIconLeft, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    Icons::draw(p, iconBox, m_icon, iconColor);
    p.setFont(font());
    p.setPen(labelColor);
    // The label runs from x 58 to 16 px short of the right edge and is cut with an ellipsis when
    // longer.
    const QRectF labelBox(kLabelLeft, 0, width() - kLabelLeft - 16, height());
    p.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, int(labelBox.width())));
}

Divider::Divider(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("actionDivider"));
    setFixedHeight(DividerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A 1 px line centred vertically, 16 px clear of each side; at the 9 px height it covers y 4
    // to 5.
    p.fillRect(QRectF(16, height() / 2.0 - 0.5, width() - 32, 1), color);
}

SheetCard::SheetCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("messageActionCard"));
    // Mouse events the card leaves unaccepted stop here instead of reaching the widget behind it.
    setAttribute(Qt::WA_NoMousePropagation);
}

void SheetCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An invalid rim colour means no outline at all.
    p.setPen(rim.isValid() ? QPen(rim, 1.0) : Qt::NoPen);
    p.setBrush(fill);
    const qreal r = MessageActionSheet::CardRadius;
    // The half-pixel inset centres the 1 px rim on the outermost pixels instead of leaving half of
    // it outside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

} // namespace ActionSheetPieces
