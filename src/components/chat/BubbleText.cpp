#include "components/chat/BubbleText.h"

#include "ui/ThemeStyle.h"

#include <QPainter>

BubbleText::BubbleText(const QString &text, const QFont &font, const QColor &fixedColor,
                       const QList<QTextLayout::FormatRange> &formats, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(text, font, formats, maxLines), m_fixedColor(fixedColor)
{
    setObjectName(QStringLiteral("bubbleText"));
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QColor BubbleText::textColor() const
{
    return m_fixedColor.isValid() ? m_fixedColor : ThemeStyle::themeOf(palette()).bodyLarge;
}

int BubbleText::naturalWidth(int maxWidth) const
{
    return m_text.naturalWidth(maxWidth);
}

int BubbleText::heightForWidth(int width) const
{
    return m_text.height(width);
}

QSize BubbleText::sizeHint() const
{
    constexpr int kWide = 280;
    const int w = m_text.naturalWidth(kWide);
    return QSize(w, m_text.height(w));
}

QSize BubbleText::minimumSizeHint() const
{
    return QSize(0, 0);
}

void BubbleText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(textColor());
    m_text.draw(p, QPointF(0, 0), width());
}
