/*
 * A drawer on PageOverlay that slides in from the right. open and close only flip m_open and call
 * slideTo. The base drives progress, calls place on each step, and calls settled when the slide
 * ends, which hides a fully closed drawer. DrawerPanel paints the panel with its left corners
 * rounded. paintEvent adds the scrim and a shadow whose strength follows progress. open records
 * the focused widget, and close hands focus back to it.
 */
#include "ui/EndDrawer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPainterPath>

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
        // The path starts at the top-right, runs to the top-left arc, down the left edge, through
        // the bottom-left arc and back along the bottom. The right side stays square because it
        // meets the page edge.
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

EndDrawer::EndDrawer(QWidget *page) : PageOverlay(page, new DrawerPanel(nullptr))
{
    setObjectName(QStringLiteral("endDrawer"));
}

EndDrawer *EndDrawer::of(QWidget *inside)
{
    // Walks up the parent chain, so content nested at any depth finds its drawer.
    for (QWidget *w = inside; w; w = w->parentWidget()) {
        if (auto *drawer = qobject_cast<EndDrawer *>(w))
            return drawer;
    }
    return nullptr;
}

void EndDrawer::setContent(QWidget *content)
{
    setOverlayContent(content);
}

void EndDrawer::setPanelColor(const QColor &color)
{
    static_cast<DrawerPanel *>(panel())->color = color;
    panel()->update();
}

int EndDrawer::panelWidth() const
{
    const int pageWidth = page() ? page()->width() : width();
    // A 300 px page gives 255 px. A 500 px page gives 425 px, which is capped to 320.
    return qMin(qRound(pageWidth * WidthShare), MaxWidth);
}

void EndDrawer::open()
{
    // A repeated open returns here, so m_focusBefore is not overwritten with a widget inside the
    // drawer.
    if (m_open)
        return;
    m_open = true;
    m_focusBefore = QApplication::focusWidget();
    place();
    QWidget::show();
    raise();
    setFocus(Qt::PopupFocusReason);
    slideTo(1.0);
    Q_EMIT opened();
}

void EndDrawer::close()
{
    if (!m_open)
        return;
    m_open = false;
    slideTo(0.0);
    // Focus goes back when the slide starts, not when the drawer is finally hidden.
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::PopupFocusReason);
    Q_EMIT closed();
}

void EndDrawer::settled(qreal)
{
    // The drawer hides only when it is closed and fully out. An open() during the slide keeps it
    // visible.
    if (!m_open && progress() <= 0.0)
        hide();
}

void EndDrawer::dismiss()
{
    if (m_open)
        close();
}

void EndDrawer::place()
{
    if (!page())
        return;
    setGeometry(page()->rect());
    const int w = panelWidth();
    // Slid fully out (progress 0) the panel sits just beyond the right edge.
    const int x = width() - qRound(w * progress());
    panel()->setGeometry(x, 0, w, height());
}

void EndDrawer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintScrim(p);
    // The panel's shadow on the page: a gradient along its inner edge.
    const QRect box = panel()->geometry();
    QLinearGradient shade(box.left() - kShadow, 0, box.left() + EndDrawer::Radius, 0);
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    // The shadow reaches alpha 70 at full progress, so it fades along with the slide.
    shade.setColorAt(1.0, QColor(0, 0, 0, qRound(70 * progress())));
    p.fillRect(QRect(box.left() - kShadow, 0, kShadow + EndDrawer::Radius, height()), shade);
}

void EndDrawer::closeEvent(QCloseEvent *event)
{
    // QWidget::close() through a base pointer slides the drawer out like close() does.
    event->ignore();
    close();
}
