/*
 * Paints a menu row by hand: a wash for hover, focus or press, the icon at the left, and the label
 * elided to the room that is left. A left click released inside the row, or Return, Enter or
 * Space, goes through activate, which runs the stored action and then emits tapped().
 */
#include "components/MenuItemBrick.h"

#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ThemeStyle.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>
#include <utility>

namespace {
// Shared by sizeHint and paintEvent so the measured label width matches the drawn one.
QFont labelFont()
{
    return Fonts::inter(MenuItemBrick::LabelSize, QFont::Medium);
}
} // namespace

MenuItemBrick::MenuItemBrick(QString icon, QString label, std::function<void()> onTap, QColor color,
                             QWidget *parent)
    : QWidget(parent), m_icon(std::move(icon)), m_label(std::move(label)), m_onTap(std::move(onTap)),
      m_color(std::move(color))
{
    setObjectName(QStringLiteral("menuItemBrick"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(Height);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_label);
}

QColor MenuItemBrick::iconColor() const
{
    // An invalid colour, the default, means the row has no colour of its own; a valid one tints
    // both the icon and the label.
    return m_color.isValid() ? m_color : QColor::fromRgba(DefaultIconColor);
}

QColor MenuItemBrick::labelColor() const
{
    return m_color.isValid() ? m_color : ThemeStyle::themeOf(palette()).bodyLarge;
}

QSize MenuItemBrick::sizeHint() const
{
    const int text = int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(m_label)));
    // The width is 2·24 + 16 + 16 plus the label's advance, so 80 units more than the text.
    return QSize(2 * PaddingH + IconSize + LabelGap + text, Height);
}

QSize MenuItemBrick::minimumSizeHint() const
{
    // 104 units: room for the padding, the icon, the gap and 24 units of label before it is
    // elided.
    return QSize(2 * PaddingH + IconSize + LabelGap + 24, Height);
}

void MenuItemBrick::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (m_pressed || m_hovered || hasFocus()) {
        // The ink of a list row: a faint wash of the text colour.
        QColor wash = ThemeStyle::themeOf(palette()).bodyLarge;
        // A press shows a 12 % wash, and hover or focus alone a 5 % one.
        wash.setAlphaF(m_pressed ? 0.12f : 0.05f);
        p.fillRect(rect(), wash);
    }
    const QRectF iconRect(PaddingH, (height() - IconSize) / 2.0, IconSize, IconSize);
    Icons::draw(p, iconRect, m_icon, iconColor());
    const QFont font = labelFont();
    const qreal left = iconRect.right() + LabelGap;
    const qreal available = qMax<qreal>(0, width() - PaddingH - left);
    p.setFont(font);
    p.setPen(labelColor());
    p.drawText(QRectF(left, 0, available, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(m_label, Qt::ElideRight, available));
}

void MenuItemBrick::activate()
{
    // If the action deletes this row, the QPointer reads null and tapped() is not emitted.
    QPointer<MenuItemBrick> self(this);
    if (m_onTap)
        m_onTap();
    if (self)
        Q_EMIT tapped();
}

void MenuItemBrick::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    update();
}

void MenuItemBrick::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    update();
    // The row activates only when the release is inside it; a release outside just clears the
    // press.
    if (rect().contains(event->position().toPoint()))
        activate();
}

void MenuItemBrick::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MenuItemBrick::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void MenuItemBrick::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    // A leave event also drops the press, so a release after it does not activate the row.
    m_pressed = false;
    update();
}
