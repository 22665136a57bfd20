/*
 * Draws a 270° arc in the given colour that turns while the widget is shown. A 16 ms timer adds 8°
 * per tick, so a full turn takes 45 ticks.
 */
#include "components/LoadingSpinner.h"

#include <QPainter>

LoadingSpinner::LoadingSpinner(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setObjectName(QStringLiteral("loadingSpinner"));
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this]() {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void LoadingSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height()) - 8;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(QPen(m_color, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree and run counter-clockwise, so the negated angle
    // makes the arc turn clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}
