/*
 * Zooms by giving the reparented loader a geometry of size() × scale placed at m_offset, so the
 * loader draws the picture larger while this widget only clips it. All input ends in zoomBy or
 * panBy. Every change, including resizes and newly arrived pictures, passes through clampAndApply,
 * which bounds the offset and emits transformChanged.
 */
#include "components/media/ZoomableImageView.h"

#include "components/media/MediaPaint.h"
#include "components/media/SecureImageLoader.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QWheelEvent>
#include <QtMath>

ZoomableImageView::ZoomableImageView(SecureImageLoader *loader, QWidget *parent)
    : QWidget(parent), m_loader(loader)
{
    setObjectName(QStringLiteral("zoomableImageView"));
    m_loader->setParent(this);
    // Leaves drags, wheel turns and double clicks to this view instead of the loader.
    m_loader->setAttribute(Qt::WA_TransparentForMouseEvents);
    grabGesture(Qt::PinchGesture);
    // A picture arriving changes where it sits, and so the limits of panning.
    connect(m_loader, &SecureImageLoader::imageChanged, this, [this]() { clampAndApply(); });
}

QRectF ZoomableImageView::baseImageRect() const
{
    const QImage image = m_loader->currentImage();
    const QRectF view = rect();
    if (image.isNull())
        return view;
    // The contain fit inside the whole view, matching how the loader places the picture at scale
    // 1.
    return MediaPaint::fittedRect(image.size(), view, false);
}

QRectF ZoomableImageView::pictureRect() const
{
    const QRectF base = baseImageRect();
    return QRectF(m_offset + base.topLeft() * m_scale, base.size() * m_scale);
}

void ZoomableImageView::zoomBy(qreal factor, const QPointF &anchor)
{
    if (factor <= 0)
        return;
    // The scale stays between 1 and 5. When it is already at a bound, nothing moves.
    const qreal next = qBound(MinScale, m_scale * factor, MaxScale);
    if (qFuzzyCompare(next, m_scale))
        return;
    // The content point under the anchor stays under it.
    const QPointF content = (anchor - m_offset) / m_scale;
    m_scale = next;
    // Example: with anchor x 100, offset 0 and scale 1, content x is 100. At scale 2 the offset
    // becomes −100, so content 100 is still drawn at 100.
    m_offset = anchor - content * m_scale;
    clampAndApply();
}

void ZoomableImageView::panBy(const QPointF &delta)
{
    m_offset += delta;
    clampAndApply();
}

void ZoomableImageView::reset()
{
    m_scale = 1.0;
    m_offset = QPointF();
    clampAndApply();
}

void ZoomableImageView::clampAndApply()
{
    const QRectF base = baseImageRect();
    // If the scaled picture fits along an axis, it is centred there. Otherwise its edges are kept
    // at or beyond the view edges. Example: view 400, picture from 50 with length 300, scale 2:
    // the offset is bounded to [−300, −100]. At scale 1 it is centred, with offset 0.
    const auto clampAxis = [](qreal offset, qreal start, qreal length, qreal view, qreal scale) {
        const qreal shown = length * scale;
        if (shown <= view)
            return (view - shown) / 2 - start * scale;
        return qBound(view - (start + length) * scale, offset, -start * scale);
    };
    m_offset.setX(clampAxis(m_offset.x(), base.x(), base.width(), width(), m_scale));
    m_offset.setY(clampAxis(m_offset.y(), base.y(), base.height(), height(), m_scale));
    m_loader->setGeometry(QRectF(m_offset, QSizeF(size()) * m_scale).toRect());
    Q_EMIT transformChanged();
}

void ZoomableImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    clampAndApply();
}

void ZoomableImageView::wheelEvent(QWheelEvent *event)
{
    const QPoint steps = event->angleDelta();
    // A purely horizontal scroll is ignored, so it can reach the parent.
    if (steps.y() == 0) {
        event->ignore();
        return;
    }
    // One notch (120) zooms by about 20 %.
    zoomBy(qPow(1.0015, steps.y()), event->position());
    event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Only the left button drags. Each move pans by the distance since the previous move.
        m_dragging = true;
        m_lastPos = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        panBy(event->position() - m_lastPos);
        m_lastPos = event->position();
    }
    QWidget::mouseMoveEvent(event);
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        unsetCursor();
    }
    QWidget::mouseReleaseEvent(event);
}

void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    reset();
    event->accept();
}

bool ZoomableImageView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The native zoom value is a relative change, so 1 + value is the factor.
            zoomBy(1.0 + gesture->value(), gesture->position());
            return true;
        }
    } else if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}
