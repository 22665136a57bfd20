/*
 * Runs one process-wide ticker that repaints every attached visible widget every 16 ms while any
 * widget is attached. The angle comes from a single elapsed timer started on first use, so all
 * spinners share one phase.
 */
#include "components/media/SpinnerTicker.h"

#include <QElapsedTimer>

namespace {
QElapsedTimer &started()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}
} // namespace

SpinnerTicker::SpinnerTicker()
{
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &SpinnerTicker::tick);
}

SpinnerTicker &SpinnerTicker::instance()
{
    static SpinnerTicker *ticker = new SpinnerTicker(); // lives for the process
    return *ticker;
}

void SpinnerTicker::attach(QWidget *widget)
{
    SpinnerTicker &t = instance();
    // Attaching twice keeps a single entry.
    for (const QPointer<QWidget> &w : std::as_const(t.m_widgets)) {
        if (w == widget)
            return;
    }
    t.m_widgets.append(widget);
    if (!t.m_timer.isActive())
        t.m_timer.start();
}

void SpinnerTicker::detach(QWidget *widget)
{
    SpinnerTicker &t = instance();
    // Entries whose widget was already destroyed are dropped at the same time.
    t.m_widgets.removeIf([widget](const QPointer<QWidget> &w) { return !w || w == widget; });
    if (t.m_widgets.isEmpty())
        t.m_timer.stop();
}

int SpinnerTicker::angle()
{
    // Example: 2500 ms elapsed gives 2500 × 360 / 1000 = 900, and 900 % 360 = 180 degrees.
    return int((started().elapsed() * 360 / 1000) % 360);
}

void SpinnerTicker::tick()
{
    // Destroyed widgets are pruned here as well, so the timer stops once nothing is left.
    m_widgets.removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
    if (m_widgets.isEmpty()) {
        m_timer.stop();
        return;
    }
    for (const QPointer<QWidget> &w : std::as_const(m_widgets)) {
        if (w->isVisible())
            w->update();
    }
}
