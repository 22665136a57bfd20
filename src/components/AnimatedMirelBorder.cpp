/*
 * Draws a looping border light on an overlay widget kept above the wrapped child. A looping
 * QVariantAnimation moves progress from 0 to 1 each cycle. applyProgress() asks BorderPainter
 * whether the picture changed and, if so, repaints only the lit rectangles of the old and new
 * positions. The overlay is painted here, through the event filter. The animation runs only while
 * the border is both active and shown. Pausing keeps m_progress, so the light resumes where it
 * stopped.
 */
#include "components/AnimatedMirelBorder.h"

#include "components/BorderPainter.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

AnimatedMirelBorder::AnimatedMirelBorder(QWidget *child, bool isActive, bool isDark, int durationMs,
                                         QWidget *parent)
    : QWidget(parent), m_child(child), m_overlay(nullptr), m_cycle(new QVariantAnimation(this)),
      m_active(isActive), m_dark(isDark), m_durationMs(qMax(1, durationMs))
{
    setObjectName(QStringLiteral("animatedMirelBorder"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);

    auto *overlay = new QWidget(this);
    overlay->setObjectName(QStringLiteral("borderOverlay"));
    // The light is decoration: every click and scroll belongs to the content below it.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setFocusPolicy(Qt::NoFocus);
    overlay->installEventFilter(this);
    overlay->setVisible(m_active);
    m_overlay = overlay;
    m_overlay->raise();

    m_cycle->setObjectName(QStringLiteral("borderCycle"));
    m_cycle->setStartValue(0.0);
    m_cycle->setEndValue(1.0);
    m_cycle->setDuration(m_durationMs);
    m_cycle->setLoopCount(-1);
    connect(m_cycle, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyProgress(value.toDouble()); });
}

bool AnimatedMirelBorder::isAnimating() const
{
    return m_cycle->state() == QAbstractAnimation::Running;
}

void AnimatedMirelBorder::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    m_overlay->setVisible(active);
    updateAnimation();
}

void AnimatedMirelBorder::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_overlay->update();
}

void AnimatedMirelBorder::setProgress(double progress)
{
    const double p = qBound(0.0, progress, 1.0);
    if (isAnimating())
        m_cycle->setCurrentTime(qRound(p * m_durationMs) % m_durationMs);
    // The animation's own value is rounded to whole milliseconds; keep the exact one.
    applyProgress(p);
}

void AnimatedMirelBorder::applyProgress(double progress)
{
    const double previous = m_progress;
    m_progress = progress;
    // While inactive, nothing is repainted because the overlay is hidden. The progress is still
    // stored, so a later activation starts from it.
    if (m_active && BorderPainter(progress, m_dark).shouldRepaint(BorderPainter(previous, m_dark)))
        m_overlay->update(dirtyRegion(previous, progress));
}

QRegion AnimatedMirelBorder::dirtyRegion(double from, double to) const
{
    QRegion region;
    for (double p : {from, to}) {
        for (const QRectF &area : BorderPainter(p, m_dark).litRects(m_overlay->size()))
            region += area.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return region;
}

void AnimatedMirelBorder::updateAnimation()
{
    const bool run = m_active && m_shown;
    if (run && !isAnimating()) {
        // Starting rewinds the animation to 0; carry on from where the light was.
        const double resumeAt = m_progress;
        m_cycle->start();
        setProgress(resumeAt);
    } else if (!run && isAnimating()) {
        m_cycle->stop();
    }
}

bool AnimatedMirelBorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_overlay && event->type() == QEvent::Paint) {
        QPainter painter(m_overlay);
        BorderPainter(m_progress, m_dark).paint(painter, m_overlay->size());
        // Returning true consumes the paint, so the plain overlay widget draws nothing of its own.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AnimatedMirelBorder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is not in the layout, so it is sized by hand to cover the whole widget.
    m_overlay->setGeometry(rect());
}

void AnimatedMirelBorder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_shown = true;
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    updateAnimation();
}

// Also sent when the window is minimised: a light nobody can see needs no frames.
void AnimatedMirelBorder::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_shown = false;
    updateAnimation();
}

// Widgets added later would stack above the overlay and cover the light.
void AnimatedMirelBorder::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // The m_overlay check is needed because constructing the overlay and adding the child to the
    // layout both send child events while m_overlay is still null.
    if (m_overlay && event->added() && event->child() != m_overlay && event->child()->isWidgetType())
        m_overlay->raise();
}
