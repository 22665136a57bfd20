/*
 * A graphics effect that paints its widget, children included, scaled about an origin point.
 * grow() installs one at scale 0 and drives setScale() from 0 to 1 with an elastic animation. When
 * the animation finishes it uninstalls the effect, which deletes it. setScale() and setOrigin()
 * refresh the bounding rectangle and repaint. draw() passes the source through untouched at scale
 * 1, paints nothing near 0, and otherwise paints an off-screen pixmap of the source under the
 * scale transform.
 */
#include "components/chat/ScaleAppearEffect.h"

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

ScaleAppearEffect::ScaleAppearEffect(QObject *parent) : QGraphicsEffect(parent) {}

ScaleAppearEffect *ScaleAppearEffect::grow(QWidget *widget, int durationMs, const QPointF &origin)
{
    // Parented to the widget so it dies with it; setGraphicsEffect() hands ownership to the widget
    // and deletes any effect installed before.
    auto *effect = new ScaleAppearEffect(widget);
    // Starting at 0 means the frames before the first animation tick draw nothing, since draw()
    // skips scales up to 0.001.
    effect->setScale(0.0);
    effect->setOrigin(origin);
    widget->setGraphicsEffect(effect);
    auto *animation = new QVariantAnimation(widget);
    animation->setDuration(durationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The same curve as the usual "elastic out" of design tools: period 0.4, no extra amplitude.
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setAmplitude(1.0);
    elastic.setPeriod(0.4);
    animation->setEasingCurve(elastic);
    // The effect can be deleted before the animation ends, for example when another effect
    // replaces it on the widget; the QPointer then reads null and the callbacks do nothing.
    QPointer<ScaleAppearEffect> guard(effect);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect, [guard](const QVariant &value) {
        if (guard)
            guard->setScale(value.toReal());
    });
    // With the widget as context, the slot is dropped if the widget dies first. The effect is
    // removed only if it is still the installed one, so a newer effect is left alone.
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget, guard]() {
        // The effect renders the widget off-screen on every frame; at rest it is not needed.
        if (guard && widget->graphicsEffect() == guard)
            widget->setGraphicsEffect(nullptr);
        widget->update();
    });
    // DeleteWhenStopped frees the animation once it finishes.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return effect;
}

void ScaleAppearEffect::setScale(qreal scale)
{
    if (qFuzzyCompare(m_scale, scale))
        return;
    m_scale = scale;
    // boundingRectFor() depends on the scale and origin, so Qt has to be told the painted area
    // changed.
    updateBoundingRect();
    update();
}

void ScaleAppearEffect::setOrigin(const QPointF &origin)
{
    if (m_origin == origin)
        return;
    m_origin = origin;
    updateBoundingRect();
    update();
}

QTransform ScaleAppearEffect::transform() const
{
    // Maps p to origin + scale·(p − origin): with origin (100, 50) and scale 0.5, the point (0, 0)
    // lands on (50, 25) and the origin itself stays put.
    QTransform t;
    t.translate(m_origin.x(), m_origin.y());
    t.scale(m_scale, m_scale);
    t.translate(-m_origin.x(), -m_origin.y());
    return t;
}

QRectF ScaleAppearEffect::boundingRectFor(const QRectF &rect) const
{
    // The union covers both a shrunken drawing and an overshoot above 1. Example: a rect 0..200
    // wide, origin x 100, scale 1.2 maps to −20..220, so the result spans −20..220.
    return rect.united(transform().mapRect(rect));
}

void ScaleAppearEffect::draw(QPainter *painter)
{
    // At rest the source is drawn directly, with no off-screen pixmap.
    if (qFuzzyCompare(m_scale, 1.0)) {
        drawSource(painter);
        return;
    }
    if (m_scale <= 0.001)
        return;
    QPoint offset;
    // The offset places the pixmap in logical widget coordinates; the world transform is then
    // combined with the painter's current one, so the scale applies on top of the existing
    // mapping.
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setWorldTransform(transform(), true);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
