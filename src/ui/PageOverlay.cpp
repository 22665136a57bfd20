/*
 * The shared base of page overlays. m_progress drives both the panel placement (through the
 * subclass's place()) and the scrim's opacity. m_motion animates m_progress, and m_target is
 * remembered so the end of an animation can report it to settled(). The page's resizes are watched
 * so the overlay can follow the page. Mouse press and release are tracked together so only a click
 * that starts and ends on the backdrop dismisses.
 */
#include "ui/PageOverlay.h"

#include "ui/ThemeStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

// The layout is created on the panel before the panel is reparented, so it stays with the panel.
PageOverlay::PageOverlay(QWidget *page, QWidget *panel)
    : QWidget(page), m_page(page), m_panel(panel), m_panelLayout(new QVBoxLayout(panel)),
      m_motion(new QVariantAnimation(this))
{
    // As a child, the panel's geometry is in this overlay's coordinates, which the press and
    // release tests rely on.
    m_panel->setParent(this);
    setFocusPolicy(Qt::StrongFocus);
    // Starts hidden, so slideTo jumps instead of animating until a subclass shows the overlay.
    hide();
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setSpacing(0);
    // Clicks on the panel that no content widget takes stay on the panel instead of reaching the
    // backdrop behind it.
    m_panel->setAttribute(Qt::WA_NoMousePropagation);
    if (page)
        page->installEventFilter(this);

    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        place();
        update();
    });
    // m_target is set in slideTo before the animation starts, so the finished handler reports the
    // slide's own goal.
    connect(m_motion, &QVariantAnimation::finished, this, [this]() { settled(m_target); });
}

void PageOverlay::setOverlayContent(QWidget *content)
{
    // Setting the current content again must return early; otherwise the widget being installed
    // would be scheduled for deletion.
    if (m_content == content)
        return;
    if (m_content) {
        m_panelLayout->removeWidget(m_content);
        // The old content is deleted later from the event loop, not at once.
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        m_panelLayout->addWidget(content);
        content->show();
    }
}

void PageOverlay::slideTo(qreal target)
{
    m_motion->stop();
    m_target = target;
    const qreal distance = qAbs(target - m_progress);
    // Without distance, or while hidden, the slide completes synchronously and settled() is called
    // before slideTo returns.
    if (distance <= 0.0 || !isVisible()) {
        m_progress = target;
        place();
        settled(target);
        return;
    }
    // Duration scales with distance: a full slide takes 250 ms, half takes 125, and 0.2 would be
    // 50 but is raised to 80.
    m_motion->setDuration(qMax(80, qRound(AnimationMs * distance)));
    // Coming in (rising progress) decelerates; going out accelerates.
    m_motion->setEasingCurve(target > m_progress ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    m_motion->setStartValue(m_progress);
    m_motion->setEndValue(target);
    m_motion->start();
}

void PageOverlay::setProgress(qreal progress)
{
    m_progress = progress;
    place();
    update();
}

void PageOverlay::stopSliding()
{
    m_motion->stop();
}

void PageOverlay::paintScrim(QPainter &p)
{
    QColor scrim = ThemeStyle::scrim();
    // The scrim's alpha is scaled by progress: transparent at 0, the theme's full scrim at 1.
    scrim.setAlphaF(float(scrim.alphaF() * m_progress));
    p.fillRect(rect(), scrim);
}

bool PageOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A page resize re-places the overlay only when the subclass says it follows the page now.
    if (watched == m_page && event->type() == QEvent::Resize && followsPage())
        place();
    return QWidget::eventFilter(watched, event);
}

void PageOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintScrim(p);
}

void PageOverlay::keyPressEvent(QKeyEvent *event)
{
    // Esc dismisses and is accepted, so it does not reach the page or navigator behind.
    if (event->matches(QKeySequence::Cancel)) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PageOverlay::mousePressEvent(QMouseEvent *event)
{
    // A press that starts on the panel and is released on the backdrop (a drag out) does not
    // dismiss.
    m_pressOnBackdrop = !m_panel->geometry().contains(event->position().toPoint());
    // Accepted so the press does not fall through to the page beneath.
    event->accept();
}

void PageOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    const bool onBackdrop = !m_panel->geometry().contains(event->position().toPoint());
    if (onBackdrop && m_pressOnBackdrop)
        dismiss();
    m_pressOnBackdrop = false;
    event->accept();
}
