/*
 * Paints a pill-shaped button whose fill and text colour come from its Style, from its hover and
 * pressed state, and from the text colour and dark flag given to setColors. The constructor sets
 * the font, the cursor and hover tracking. focusInEvent records whether focus arrived by Tab, and
 * paintEvent reads all of this state on each repaint, so the focus ring shows only for keyboard
 * focus.
 */
#include "ui/DialogButton.h"

#include "ui/Fonts.h"

#include <QFocusEvent>
#include <QPainter>

DialogButton::DialogButton(const QString &text, Style style, QWidget *parent)
    : QPushButton(text, parent), m_style(style)
{
    setFont(Fonts::inter(14, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // With auto-default off, the button does not become the dialog's default button when it gains
    // focus, so Enter does not trigger it for that reason alone.
    setAutoDefault(false);
    setDefault(false);
    setProperty("primary", style == Style::Primary);
}

void DialogButton::setColors(const QColor &text, bool dark)
{
    m_text = text;
    m_dark = dark;
    update();
}

QSize DialogButton::sizeHint() const
{
    // The text's width plus 18 px of padding on each side, at least 64 px wide and always 40 px
    // tall. For example, 40 px of text gives 76×40.
    const int w = fontMetrics().horizontalAdvance(text()) + 2 * 18;
    return QSize(qMax(64, w), 40);
}

void DialogButton::focusInEvent(QFocusEvent *event)
{
    // A mouse click gives a different focus reason, so this becomes false and paintEvent skips the
    // focus ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QPushButton::focusInEvent(event);
}

void DialogButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Half the height as the corner radius rounds each end into a full semicircle.
    const qreal radius = r.height() / 2;
    const bool hover = underMouse() && isEnabled();
    const bool down = isDown();
    QColor fg;
    QColor bg = Qt::transparent;
    switch (m_style) {
    case Style::Primary:
        bg = down ? QColor(0xFF, 0xB3, 0x00) : hover ? QColor(0xFF, 0xCA, 0x28) : QColor(0xFF, 0xC1, 0x07);
        fg = Qt::black;
        break;
    case Style::Destructive:
        fg = m_dark ? QColor(0xEF, 0x53, 0x50) : QColor(0xD3, 0x2F, 0x2F);
        break;
    case Style::Accent:
        fg = QColor(0xFF, 0xB3, 0x00);
        break;
    case Style::Text:
        fg = m_text;
        break;
    }
    // Styles without a fill get a tint of their own text colour on hover (9 % alpha) or while
    // pressed (16 % alpha).
    if (m_style != Style::Primary && (hover || down)) {
        bg = fg;
        bg.setAlphaF(down ? 0.16f : 0.09f);
    }
    if (!isEnabled())
        p.setOpacity(0.38);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(r, radius, radius);
    if (hasFocus() && m_keyboardFocus) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xFF, 0xC1, 0x07), 2));
        // The ring is inset one more pixel so its 2 px pen stays inside the widget's bounds.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    p.setPen(fg);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}
