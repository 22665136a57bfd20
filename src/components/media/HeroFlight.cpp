/*
 * Flies a picture from one rectangle to another in an overlay that covers the host widget, then
 * removes itself. The constructor sizes the overlay to the host, lets the mouse through and starts
 * a 250 ms eased animation from 0 to 1. Each step of the animation stores the progress and
 * repaints. When the animation finishes, landed is emitted and the widget deletes itself.
 * paintEvent first draws the backdrop for the direction of travel, then the picture cropped to
 * fill the interpolated rectangle.
 */
#include "components/media/HeroFlight.h"

#include <QPainter>

HeroFlight::HeroFlight(QWidget *host, const QImage &image, const QRectF &from, const QRectF &to,
                       bool intoViewer, const QPixmap &leftPage)
    : QWidget(host), m_image(image), m_from(from), m_to(to), m_intoViewer(intoViewer), m_leftPage(leftPage)
{
    setObjectName(QStringLiteral("heroFlight"));
    // Clicks pass through to the pages underneath while the flight runs.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The overlay takes the host's size once, at creation, and is not resized afterwards.
    setGeometry(host->rect());
    m_animation.setDuration(DurationMs);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this]() {
        Q_EMIT landed();
        // The flight owns itself, so callers never delete it. The pointer returned by forward or
        // backward is stale once landed has fired.
        deleteLater();
    });
    raise();
    show();
    m_animation.start();
}

HeroFlight *HeroFlight::forward(QWidget *host, const QImage &image, const QRectF &from, const QRectF &to,
                                const QPixmap &leftPage)
{
    return new HeroFlight(host, image, from, to, true, leftPage);
}

HeroFlight *HeroFlight::backward(QWidget *host, const QImage &image, const QRectF &from, const QRectF &to)
{
    return new HeroFlight(host, image, from, to, false, QPixmap());
}

QRectF HeroFlight::currentRect() const
{
    const qreal t = m_progress;
    // Each edge is interpolated linearly by progress; for example, x going from 10 to 110 is at 60
    // when t is 0.5.
    return QRectF(m_from.x() + (m_to.x() - m_from.x()) * t, m_from.y() + (m_to.y() - m_from.y()) * t,
                  m_from.width() + (m_to.width() - m_from.width()) * t,
                  m_from.height() + (m_to.height() - m_from.height()) * t);
}

void HeroFlight::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_intoViewer) {
        if (!m_leftPage.isNull()) {
            // Going forward, the snapshot of the page being left starts fully opaque and fades to
            // nothing. If there is no snapshot, the page behind shows through untouched.
            p.setOpacity(1.0 - m_progress);
            p.drawPixmap(rect(), m_leftPage);
            p.setOpacity(1.0);
        }
    } else {
        QColor black(Qt::black);
        // Going back, the viewer's black starts opaque and turns clear, uncovering the page that
        // returns.
        black.setAlphaF(float(1.0 - m_progress));
        p.fillRect(rect(), black);
    }
    if (m_image.isNull())
        return;
    // The picture keeps its own proportions inside the moving rectangle (the card crops it, the
    // viewer shows it whole; in between it is cropped less and less).
    const QRectF target = currentRect();
    const QSizeF size = m_image.size();
    // The larger ratio makes the picture cover the whole target with no bars, and the overflow is
    // cropped evenly from both sides. For example, a 400x300 image in a 200x200 target gives scale
    // 0.667, a 300x300 source and a crop starting at x 50.
    const qreal scale = qMax(target.width() / size.width(), target.height() / size.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    const QRectF source((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2,
                        shown.width(), shown.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image, source);
}
