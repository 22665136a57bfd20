/*
 * Paints a one-unit line at half the band's height, indented by Indent on both sides. Its colour
 * comes from the palette's theme, read on every paint.
 */
#include "components/MenuDividerBrick.h"

#include "ui/ThemeStyle.h"

#include <QPainter>

MenuDividerBrick::MenuDividerBrick(int height, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("menuDividerBrick"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
}

QColor MenuDividerBrick::lineColorFor(bool dark)
{
    return dark ? QColor(255, 255, 255, 26) : QColor(0xEE, 0xEE, 0xEE);
}

void MenuDividerBrick::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int y = height() / 2;
    // qMax keeps the line width at 0 when the band is narrower than both indents together.
    p.fillRect(QRect(Indent, y, qMax(0, width() - 2 * Indent), 1),
               lineColorFor(ThemeStyle::isDark(palette())));
}
