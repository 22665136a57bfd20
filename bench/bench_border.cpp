// The cost of the travelling border light on a 430 x 900 window. Figures are printed, never asserted.
// Run: ./build/bench/bench_border   (QT_QPA_PLATFORM=offscreen is set when no platform is given)
//
// 1. One frame as the widget draws it: the areas around the old and the new position of the light
//    are repainted (the page below them, then the border), 60 frames per second of a 7-second turn.
//    "frame_cpu_us" is the process CPU time of one frame (Qt may hand large blends to its threads),
//    "core_pct_at_60fps" the share of one core that 60 such frames per second take.
// 2. The real widget over a page, shown offscreen for 5 seconds with the light on and 5 seconds
//    with it off: process CPU time over wall time.
#include "components/AnimatedMirelBorder.h"
#include "components/AnnouncementBanner.h"
#include "components/BorderPainter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace {
const QSize kWindow(430, 900);
const QColor kDarkWindow(0x0D, 0x0D, 0x0D);
constexpr int kCycleMs = 7000;
constexpr double kStep = 1000.0 / 60 / kCycleMs;

QWidget *darkPage()
{
    auto *page = new QWidget;
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, kDarkWindow);
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 230));
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AnnouncementBanner(std::nullopt, page));
    auto *label = new QLabel(QStringLiteral("지식 보관소"), page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    page->resize(kWindow);
    return page;
}

// The same areas the widget asks to repaint between two frames.
QRegion frameRegion(double from, double to)
{
    QRegion region;
    for (double p : {from, to})
        for (const QRectF &area : BorderPainter(p, true).litRects(kWindow))
            region += area.toAlignedRect().adjusted(-1, -1, 1, 1);
    return region;
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The share of one core that 60 frames per second of this cost take, in percent.
void setCoreShare(benchmark::State &state, double cpuSeconds)
{
    const double perFrame = cpuSeconds / double(state.iterations());
    state.counters["frame_cpu_us"] = perFrame * 1e6;
    state.counters["core_pct_at_60fps"] = perFrame * 60 * 100;
}

void BM_BorderOnlyFrame(benchmark::State &state)
{
    QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
    target.fill(kDarkWindow);
    double progress = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        const double next = progress + kStep >= 1.0 ? 0.0 : progress + kStep;
        QPainter painter(&target);
        painter.setClipRegion(frameRegion(progress, next));
        painter.fillRect(target.rect(), kDarkWindow);
        BorderPainter(next, true).paint(painter, kWindow);
        progress = next;
    }
    setCoreShare(state, processCpuSeconds() - cpuBefore);
}
BENCHMARK(BM_BorderOnlyFrame)->Unit(benchmark::kMicrosecond);

void BM_PageAndBorderFrame(benchmark::State &state)
{
    std::unique_ptr<QWidget> page(darkPage());
    QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    page->render(&target);
    double progress = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        const double next = progress + kStep >= 1.0 ? 0.0 : progress + kStep;
        const QRegion region = frameRegion(progress, next);
        page->render(&target, region.boundingRect().topLeft(), region);
        QPainter painter(&target);
        painter.setClipRegion(region);
        BorderPainter(next, true).paint(painter, kWindow);
        progress = next;
    }
    setCoreShare(state, processCpuSeconds() - cpuBefore);
}
BENCHMARK(BM_PageAndBorderFrame)->Unit(benchmark::kMicrosecond);

// For comparison: the whole window every frame, as a full-window overlay repaint would cost.
void BM_WholeWindowFrame(benchmark::State &state)
{
    std::unique_ptr<QWidget> page(darkPage());
    QImage target(kWindow, QImage::Format_ARGB32_Premultiplied);
    double progress = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        progress = progress + kStep >= 1.0 ? 0.0 : progress + kStep;
        page->render(&target);
        QPainter painter(&target);
        BorderPainter(progress, true).paint(painter, kWindow);
    }
    setCoreShare(state, processCpuSeconds() - cpuBefore);
}
BENCHMARK(BM_WholeWindowFrame)->Unit(benchmark::kMicrosecond);

// The first frame at a new window size also builds the blurred halo of that size.
void BM_FirstFrameAtNewSize(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        // More sizes than the painter keeps, so every frame meets a size it has not seen.
        const QSize size(kWindow.width(), kWindow.height() + (i++ % 8));
        QImage target(size, QImage::Format_ARGB32_Premultiplied);
        target.fill(kDarkWindow);
        QPainter painter(&target);
        BorderPainter(0.3, true).paint(painter, size);
    }
}
BENCHMARK(BM_FirstFrameAtNewSize)->Unit(benchmark::kMicrosecond);

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class FrameCounter : public QObject
{
public:
    int frames = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++frames;
        return false;
    }
};

void runWidget(bool active, int seconds)
{
    AnimatedMirelBorder border(darkPage(), active, true);
    border.resize(kWindow);
    border.show();
    FrameCounter counter;
    if (auto *overlay = border.findChild<QWidget *>(QStringLiteral("borderOverlay")))
        overlay->installEventFilter(&counter);
    // Let the first full paint and start-up work pass before measuring.
    {
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    counter.frames = 0;

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wallSeconds = wall.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf(
        "widget %-9s cpu %7.1f ms over %5.2f s wall = %5.2f %% of one core, %4d frames (%.1f per second)\n",
        active ? "light on" : "light off", cpu * 1000, wallSeconds, 100.0 * cpu / wallSeconds, counter.frames,
        counter.frames / wallSeconds);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nThe real widget over a page, %dx%d, offscreen:\n", kWindow.width(), kWindow.height());
    runWidget(true, 5);
    runWidget(false, 5);
    return 0;
}
