#pragma once

#include <QGraphicsEffect>
#include <QPointF>

class QWidget;

// Draws a widget (with its children) scaled around a fixed point, for a bubble growing into view.
// At a scale above 1 the drawing reaches past the widget's own rectangle.
class ScaleAppearEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit ScaleAppearEffect(QObject *parent = nullptr);

    // Makes the widget grow from nothing to full size around origin over durationMs with an
    // elastic overshoot, then takes the effect off again (the returned effect is gone by then).
    static ScaleAppearEffect *grow(QWidget *widget, int durationMs, const QPointF &origin);

    void setScale(qreal scale);
    qreal scale() const { return m_scale; }
    // The fixed point, in the widget's coordinates.
    void setOrigin(const QPointF &origin);
    QPointF origin() const { return m_origin; }

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QTransform transform() const;

    qreal m_scale = 1.0;
    QPointF m_origin;
};
