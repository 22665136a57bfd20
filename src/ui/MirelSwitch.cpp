/*
 * A hand-drawn on/off switch built on QAbstractButton, which keeps the checked state. m_position
 * runs from 0 (off) to 1 (on) and tells paintEvent where the thumb sits and how far the track
 * colour has blended from grey toward the accent. A toggle by the user slides m_position over 150
 * ms. A state set from code moves it at once.
 */
#include "ui/MirelSwitch.h"

#include "ui/ThemeStyle.h"

#include <QPainter>
#include <QVariantAnimation>

MirelSwitch::MirelSwitch(QWidget *parent) : QAbstractButton(parent), m_motion(new QVariantAnimation(this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_motion->setDuration(150);
    // Each animation step stores the new position and repaints, so painting always follows
    // m_position, not isChecked().
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toReal();
        update();
    });
}

void MirelSwitch::setAccent(const QColor &color)
{
    m_accent = color;
    update();
}

QSize MirelSwitch::sizeHint() const
{
    return QSize(TrackWidth + 4, TrackHeight + 4);
}

void MirelSwitch::checkStateSet()
{
    // Set from code: no slide, the thumb is where the state says.
    m_motion->stop();
    m_position = isChecked() ? 1.0 : 0.0;
    update();
}

void MirelSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    slideTo(isChecked());
}

void MirelSwitch::slideTo(bool on)
{
    // The slide starts from wherever the thumb is now, so toggling again mid-slide turns it back
    // smoothly instead of jumping to an end.
    m_motion->stop();
    m_motion->setStartValue(m_position);
    m_motion->setEndValue(on ? 1.0 : 0.0);
    m_motion->start();
}

void MirelSwitch::paintEvent(QPaintEvent *)
{
    const bool dark = ThemeStyle::isDark(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track is centred in whatever size the widget gets; at the 50×30 size hint it starts at
    // (2, 2).
    const QRectF track((width() - TrackWidth) / 2.0, (height() - TrackHeight) / 2.0, TrackWidth, TrackHeight);
    const QColor off = dark ? QColor(0x55, 0x55, 0x5A) : QColor(0xD6, 0xD6, 0xD6);
    p.setPen(Qt::NoPen);
    // The track colour blends by position: 0 gives the grey, 1 the accent, 0.5 halfway between.
    p.setBrush(ThemeStyle::mix(off, m_accent, m_position));
    // The opacity applies to everything drawn after it, including the thumb and the focus ring.
    if (!isEnabled())
        p.setOpacity(0.5);
    p.drawRoundedRect(track, TrackHeight / 2.0, TrackHeight / 2.0);
    // With the 26 px track the thumb is 20 px wide, inset 3 px.
    const qreal d = TrackHeight - 6;
    // The thumb's left edge runs from track.left() + 3 at position 0 to track.left() + 23 at 1,
    // leaving 3 px on the right of the 46 px track.
    const qreal x = track.left() + 3 + m_position * (TrackWidth - 6 - d);
    // A faint shadow drawn 1 px below the white thumb.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(x, track.top() + 4, d, d));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
    if (hasFocus()) {
        QColor ring = m_accent;
        ring.setAlpha(110);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), TrackHeight / 2.0 + 2, TrackHeight / 2.0 + 2);
    }
}
