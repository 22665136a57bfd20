/*
 * A button that paints itself: a tinted circle with the icon centred in it and the caption below,
 * all sized by the Geometry given at construction. The label serves as both the button's text and
 * its accessible name. WA_Hover makes Qt repaint the button when the mouse enters or leaves, so
 * the tint can follow underMouse.
 */
#include "components/CircleActionButton.h"

#include "ui/Icons.h"

#include <QPainter>

namespace {
const QColor kLabelColor(0x42, 0x42, 0x42);
} // namespace

CircleActionButton::CircleActionButton(const QString &icon, const QString &label, QRgb color,
                                       const QFont &font, Geometry geometry, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_color(QColor::fromRgba(color)), m_geometry(geometry)
{
    setText(label);
    setAccessibleName(label);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
}

QSize CircleActionButton::sizeHint() const
{
    // The width is the wider of the circle and the caption, plus 8. For example, a 56 px circle
    // with a 40 px caption gives 64. The height is the circle, the gap and one line of text.
    return QSize(qMax(m_geometry.circle, fontMetrics().horizontalAdvance(text())) + 8,
                 m_geometry.circle + m_geometry.labelGap + fontMetrics().height());
}

void CircleActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const qreal size = m_geometry.circle;
    // The circle is centred horizontally and sits at the top of the button.
    const QRectF circle((width() - size) / 2.0, 0, size, size);
    QColor fill = m_color;
    // A pressed button takes the strongest tint even while it is hovered or focused.
    fill.setAlphaF(isDown() ? 0.2f : (underMouse() || hasFocus()) ? 0.15f : 0.1f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    const qreal icon = m_geometry.iconSize;
    Icons::draw(p, QRectF(circle.center() - QPointF(icon / 2.0, icon / 2.0), QSizeF(icon, icon)), m_icon,
                m_color);
    p.setFont(font());
    p.setPen(kLabelColor);
    p.drawText(QRectF(0, size + m_geometry.labelGap, width(), fontMetrics().height()), Qt::AlignCenter,
               text());
}
