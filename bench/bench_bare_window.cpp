// The floor of the start-up benchmark: a bare Qt window that paints one Hangul label and ends after
// its first frame, timed the same way as the app (stage lines on standard error, see FirstFrameProbe).
// Run through bench/startup_bench.py.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 g_baseNs = 0;

void mark(const char *stage)
{
    std::fprintf(stderr, "startup-stage %s %lld\n", stage,
                 static_cast<long long>((monotonicNs() - g_baseNs) / 1000000));
}

class Label : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, qApp, []() {
            mark("room-list-painted");
            QCoreApplication::exit(0);
        });
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char *argv[])
{
    const qint64 mainNs = monotonicNs();
    bool ok = false;
    const qint64 launchNs = qEnvironmentVariable("MIREL_STARTUP_T0_NS").toLongLong(&ok);
    g_baseNs = ok && launchNs > 0 && launchNs <= mainNs ? launchNs : mainNs;
    std::fprintf(stderr, "startup-stage main %lld\n", static_cast<long long>((mainNs - g_baseNs) / 1000000));
    QApplication app(argc, argv);
    mark("application");
    Label label(QStringLiteral("미렐메모 지식 보관소"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(420, 760);
    label.show();
    mark("window-shown");
    return app.exec();
}
