#include "ui/EndDrawer.h"

#include "ui/ThemeStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int kShadow = 16;

// The drawer's panel: rounded on its inner (left) edge, with a soft shadow falling onto the page.
class DrawerPanel : public QWidget
{
public:
    explicit DrawerPanel(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("endDrawerPanel"));
    }
    QColor color;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = EndDrawer::Radius;
        const QRectF box(rect());
        QPainterPath path;
        path.moveTo(box.right() + 1, box.top());
        path.lineTo(box.left() + r, box.top());
        path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 90, 90);
        path.lineTo(box.left(), box.bottom() + 1 - r);
        path.arcTo(QRectF(box.left(), box.bottom() + 1 - 2 * r, 2 * r, 2 * r), 180, 90);
        path.lineTo(box.right() + 1, box.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, color.isValid() ? color : palette().color(QPalette::Base));
    }
};
} // namespace

EndDrawer::EndDrawer(QWidget *page)
    : QWidget(page), m_page(page), m_panel(new DrawerPanel(this)), m_panelLayout(new QVBoxLayout(m_panel)),
      m_motion(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("endDrawer"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setSpacing(0);
    m_panel->setAttribute(Qt::WA_NoMousePropagation);
    if (page)
        page->installEventFilter(this);

    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        place();
        update();
    });
    connect(m_motion, &QVariantAnimation::finished, this, [this]() {
        if (!m_open && m_progress <= 0.0)
            hide();
    });
}

EndDrawer *EndDrawer::of(QWidget *inside)
{
    for (QWidget *w = inside; w; w = w->parentWidget()) {
        if (auto *drawer = qobject_cast<EndDrawer *>(w))
            return drawer;
    }
    return nullptr;
}

void EndDrawer::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    if (m_content) {
        m_panelLayout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        m_panelLayout->addWidget(content);
        content->show();
    }
}

void EndDrawer::setPanelColor(const QColor &color)
{
    static_cast<DrawerPanel *>(m_panel)->color = color;
    m_panel->update();
}

int EndDrawer::panelWidth() const
{
    const int pageWidth = m_page ? m_page->width() : width();
    return qMin(qRound(pageWidth * WidthShare), MaxWidth);
}

void EndDrawer::open()
{
    if (m_open)
        return;
    m_open = true;
    m_focusBefore = QApplication::focusWidget();
    place();
    QWidget::show();
    raise();
    setFocus(Qt::PopupFocusReason);
    animateTo(1.0);
    Q_EMIT opened();
}

void EndDrawer::close()
{
    if (!m_open)
        return;
    m_open = false;
    animateTo(0.0);
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::PopupFocusReason);
    Q_EMIT closed();
}

void EndDrawer::animateTo(qreal target)
{
    m_motion->stop();
    const qreal distance = qAbs(target - m_progress);
    if (distance <= 0.0 || !isVisible()) {
        m_progress = target;
        place();
        if (target <= 0.0)
            hide();
        return;
    }
    m_motion->setDuration(qMax(80, qRound(AnimationMs * distance)));
    m_motion->setEasingCurve(target > m_progress ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    m_motion->setStartValue(m_progress);
    m_motion->setEndValue(target);
    m_motion->start();
}

void EndDrawer::place()
{
    if (!m_page)
        return;
    setGeometry(m_page->rect());
    const int w = panelWidth();
    // Slid fully out (progress 0) the panel sits just beyond the right edge.
    const int x = width() - qRound(w * m_progress);
    m_panel->setGeometry(x, 0, w, height());
}

bool EndDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void EndDrawer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor scrim = ThemeStyle::scrim();
    scrim.setAlphaF(float(scrim.alphaF() * m_progress));
    p.fillRect(rect(), scrim);
    // The panel's shadow on the page: a gradient along its inner edge.
    const QRect panel = m_panel->geometry();
    QLinearGradient shade(panel.left() - kShadow, 0, panel.left() + EndDrawer::Radius, 0);
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, qRound(70 * m_progress)));
    p.fillRect(QRect(panel.left() - kShadow, 0, kShadow + EndDrawer::Radius, height()), shade);
}

void EndDrawer::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel) && m_open) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EndDrawer::mousePressEvent(QMouseEvent *event)
{
    m_pressOnBackdrop = !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void EndDrawer::mouseReleaseEvent(QMouseEvent *event)
{
    const bool onBackdrop = !m_panel->geometry().contains(event->position().toPoint());
    if (onBackdrop && m_pressOnBackdrop && m_open)
        close();
    m_pressOnBackdrop = false;
    event->accept();
}

void EndDrawer::closeEvent(QCloseEvent *event)
{
    // QWidget::close() through a base pointer slides the drawer out like close() does.
    event->ignore();
    close();
}
