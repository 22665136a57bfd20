/*
 * Paints a section caption in bold grey upper case with 1 unit of extra letter spacing, elided to
 * the width between the side paddings.
 */
#include "components/MenuSectionLabelBrick.h"

#include "ui/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <utility>

namespace {
QFont captionFont()
{
    QFont f = Fonts::inter(MenuSectionLabelBrick::TextSize, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    return f;
}
} // namespace

MenuSectionLabelBrick::MenuSectionLabelBrick(QString label, QWidget *parent)
    : QWidget(parent), m_label(std::move(label))
{
    setObjectName(QStringLiteral("menuSectionLabelBrick"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed once, from the caption font: 12 + the rounded-up line height + 4.
    setFixedHeight(sizeHint().height());
    // The accessible name is the upper-cased text, the same as what is drawn.
    setAccessibleName(shownText());
}

QString MenuSectionLabelBrick::shownText() const
{
    return m_label.toUpper();
}

QSize MenuSectionLabelBrick::sizeHint() const
{
    const QFontMetricsF fm(captionFont());
    return QSize(2 * PaddingH + int(std::ceil(fm.horizontalAdvance(shownText()))),
                 PaddingTop + int(std::ceil(fm.height())) + PaddingBottom);
}

QSize MenuSectionLabelBrick::minimumSizeHint() const
{
    // The minimum width is the two paddings alone; text that does not fit is elided in paintEvent.
    return QSize(2 * PaddingH, sizeHint().height());
}

void MenuSectionLabelBrick::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = captionFont();
    const QFontMetricsF fm(font);
    const QRectF box(PaddingH, PaddingTop, qMax(0, width() - 2 * PaddingH), fm.height());
    p.setFont(font);
    p.setPen(QColor(0x9E, 0x9E, 0x9E));
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(shownText(), Qt::ElideRight, box.width()));
}
