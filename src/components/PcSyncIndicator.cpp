/*
 * Overlays a small status dot on a tool button, as a child of that button. refresh reads
 * ConnectivityService's running state into m_running, recolours the button's icon and shows or
 * hides the dot; it runs at construction and on every changed signal. place pins the dot near the
 * button's top-right corner and is re-run from an event filter whenever the button resizes or is
 * shown.
 */
#include "components/PcSyncIndicator.h"

#include "services/ConnectivityService.h"
#include "ui/AppBar.h"
#include "ui/Icons.h"

#include <QEvent>
#include <QPainter>
#include <QToolButton>

namespace {
const QString kIcon = QStringLiteral("laptop");
constexpr int kDot = 7;
constexpr int kInset = 10;
} // namespace

PcSyncIndicator::PcSyncIndicator(QToolButton *button, AppBar *bar)
    : QWidget(button), m_button(button), m_bar(bar)
{
    setObjectName(QStringLiteral("pcSyncDot"));
    // Clicks on the dot pass through to the button underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Two pixels larger than the dot, leaving room for the 1-pixel ring on every side.
    setFixedSize(kDot + 2, kDot + 2);
    button->setToolTip(QStringLiteral("TESSEL SYNC"));
    button->installEventFilter(this);
    connect(&ConnectivityService::instance(), &ConnectivityService::changed, this, &PcSyncIndicator::refresh);
    refresh();
    place();
}

void PcSyncIndicator::refresh()
{
    m_running = ConnectivityService::instance().isRunning();
    // The bar tints buttons that carry an icon name in its own colour; a running bridge keeps green.
    m_button->setProperty("iconName", m_running ? QString() : kIcon);
    // When the bridge is stopped the icon takes the bar's foreground colour, or black once the bar
    // has been destroyed.
    const QColor color = m_running ? runningColor() : (m_bar ? m_bar->foregroundColor() : QColor(Qt::black));
    m_button->setIcon(Icons::icon(kIcon, color, AppBar::IconSize));
    setVisible(m_running);
    update();
}

void PcSyncIndicator::place()
{
    // The ring is drawn around the 7 × 7 dot, one pixel outside it.
    move(m_button->width() - kInset - kDot - 1, kInset - 1);
    // Keeps the dot above the button's other children.
    raise();
}

bool PcSyncIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QWidget::eventFilter(watched, event);
}

void PcSyncIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ring = m_bar ? m_bar->backgroundColor() : QColor();
    // An invalid or fully transparent bar background would make the ring invisible, so black is
    // used instead.
    if (!ring.isValid() || ring.alpha() == 0)
        ring = Qt::black;
    p.setPen(QPen(ring, 1));
    p.setBrush(runningColor());
    p.drawEllipse(QRectF(1, 1, kDot, kDot));
}
