/*
 * Times start-up through one process-wide probe. install() creates it once, makes the application
 * object its parent, and filters every event the application delivers. Times are CLOCK_MONOTONIC
 * nanoseconds, printed as whole milliseconds since a base: the launcher's handed-over time when it
 * is valid, otherwise the time main() passed in. The filter marks the first paint of any top-level
 * window. On the first RoomTileBrick paint it stops watching and quits the event loop with status
 * 0.
 */
#include "app/FirstFrameProbe.h"

#include "components/RoomTileBrick.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {
FirstFrameProbe *g_probe = nullptr;
} // namespace

qint64 FirstFrameProbe::monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

FirstFrameProbe::FirstFrameProbe(QObject *parent, qint64 mainNs) : QObject(parent), m_baseNs(mainNs)
{
    bool ok = false;
    const qint64 launchNs = qEnvironmentVariable("MIREL_STARTUP_T0_NS").toLongLong(&ok);
    // A value that does not parse, is not positive, or lies after main() is ignored, so a stage
    // time never goes negative from a bad launch time.
    if (ok && launchNs > 0 && launchNs <= mainNs)
        m_baseNs = launchNs;
}

FirstFrameProbe *FirstFrameProbe::install(qint64 mainNs)
{
    if (!g_probe) {
        g_probe = new FirstFrameProbe(QCoreApplication::instance(), mainNs);
        QCoreApplication::instance()->installEventFilter(g_probe);
        std::fprintf(stderr, "startup-stage main %lld\n",
                     static_cast<long long>(g_probe->msSinceBase(mainNs)));
        g_probe->mark("application");
    }
    return g_probe;
}

FirstFrameProbe *FirstFrameProbe::current()
{
    return g_probe;
}

qint64 FirstFrameProbe::msSinceBase(qint64 ns) const
{
    // Integer division truncates: 1,999,999 ns past the base prints as 1 ms.
    return (ns - m_baseNs) / 1000000;
}

void FirstFrameProbe::mark(const char *stage)
{
    std::fprintf(stderr, "startup-stage %s %lld\n", stage,
                 static_cast<long long>(msSinceBase(monotonicNs())));
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || m_done)
        return false;
    if (!m_windowPainted && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
        m_windowPainted = true;
        mark("first-frame");
    }
    if (qobject_cast<RoomTileBrick *>(watched)) {
        m_done = true;
        // Leave once this paint has reached the window's backing store.
        QTimer::singleShot(0, this, [this]() {
            mark("room-list-painted");
            QCoreApplication::exit(0);
        });
    }
    return false;
}
