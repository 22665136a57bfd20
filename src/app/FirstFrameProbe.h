#pragma once

#include <QObject>

// Start-up timing for the start-up benchmark (--exit-after-first-frame): notes when each stage of
// start-up is reached, ends the process once the home page has painted its first room tile, and
// prints the stages to standard error, in milliseconds since the process was launched when the
// launcher handed its clock over (MIREL_STARTUP_T0_NS, CLOCK_MONOTONIC) and since main() otherwise.
class FirstFrameProbe : public QObject
{
    Q_OBJECT
public:
    // The CLOCK_MONOTONIC time in nanoseconds; main() takes it first thing.
    static qint64 monotonicNs();
    // Installs the probe on the application object (which owns it); mainNs is when main() began.
    static FirstFrameProbe *install(qint64 mainNs);
    // The probe when one is installed, else nullptr.
    static FirstFrameProbe *current();

    void mark(const char *stage);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FirstFrameProbe(QObject *parent, qint64 mainNs);
    qint64 msSinceBase(qint64 ns) const;

    qint64 m_baseNs = 0;
    bool m_windowPainted = false;
    bool m_done = false;
};
