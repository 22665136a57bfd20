// Share hand-off: from starting a second `mirelmemo --share TEXT` to the selection page shown in the
// running app (here this process holds the lock, the socket and a real app root). The floor is the
// same binary started and ended without doing anything (an unknown option, refused right after the toolkit
// starts). Prints figures; asserts nothing. Run: ./build/bench/bench_share_handoff [rounds]
#include "app/MirelMemoApp.h"
#include "app/ShareRouter.h"
#include "core/AppPaths.h"
#include "core/GlobalConfig.h"
#include "platform/SingleInstance.h"
#include "screens/ShareSelectionScreen.h"
#include "services/SharingService.h"
#include "services/db/DatabaseService.h"
#include "ui/Navigator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Processes events in slices of at most 5 ms until done holds or timeoutMs passes, then asks done
// once more, so a condition met right at the deadline still counts.
template <typename Pred> bool waitFor(Pred done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Sorts a copy; an even count yields the upper middle sample, an empty one 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Seven rounds unless a count is given.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    QTemporaryDir dir;
    AppPaths::setDataDir(dir.filePath(QStringLiteral("data")));
    AppPaths::setTempDir(dir.filePath(QStringLiteral("tmp")));
    QDir().mkpath(AppPaths::dataDir());
    QDir().mkpath(AppPaths::tempDir());
    DatabaseService::instance().init();
    GlobalConfig::setForTesting(QStringLiteral("1.2.6"), QStringLiteral("1"));

    // This process takes the single-instance lock on the data directory; without it the hand-off
    // cannot reach this process, so the run ends with 1.
    SingleInstance instance(AppPaths::dataDir());
    if (!instance.acquire())
        return 1;
    MirelMemoApp root;
    root.show();
    ShareRouter::connectInstance(&instance);
    ShareRouter::installNavigator();
    SharingService::instance().init();
    // A never-true predicate makes this a 500 ms run of the event loop, letting the app root and
    // services settle before the first round.
    waitFor([]() { return false; }, 500);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both child processes run on the offscreen platform.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::vector<double> handoff, floor;
    for (int i = 0; i < rounds; ++i) {
        QProcess bare;
        bare.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        // The floor round: the binary refuses the unknown option and exits; its time runs from
        // start to exit, waiting at most 30 s.
        bare.start(QStringLiteral(MIRELMEMO_BIN), {QStringLiteral("--not-an-option")});
        bare.waitForFinished(30000);
        floor.push_back(double(t.elapsed()));

        const QString text = QStringLiteral("공유 %1 https://example.test/%1").arg(i);
        QProcess second;
        second.setProcessEnvironment(env);
        t.restart();
        // The second process gets the same data directory as this process's SingleInstance.
        second.start(QStringLiteral(MIRELMEMO_BIN),
                     {QStringLiteral("--data-dir"), AppPaths::dataDir(), QStringLiteral("--share"), text});
        // Shown only when the top page is a visible ShareSelectionScreen holding this round's
        // text; the text differs per round, so a page left from an earlier round cannot match.
        const bool shown = waitFor(
            [&]() {
                auto *page = qobject_cast<ShareSelectionScreen *>(root.navigator()->currentPage());
                return page && page->sharedText() == text && page->isVisible();
            },
            30000);
        handoff.push_back(double(t.elapsed()));
        // The second process must have exited before its exit code is read.
        waitFor([&]() { return second.state() == QProcess::NotRunning; }, 30000);
        if (!shown || second.exitCode() != 0) {
            std::printf("round %d failed (shown %d, exit %d)\n", i, int(shown), second.exitCode());
            return 1;
        }
        // Popping the selection page lets the next round start from the page below.
        root.navigator()->pop();
    }
    std::printf(
        "share hand-off, second process start -> selection page visible: median %.0f ms over %d rounds "
        "(min %.0f, max %.0f)\n",
        median(handoff), rounds, *std::min_element(handoff.begin(), handoff.end()),
        *std::max_element(handoff.begin(), handoff.end()));
    // The extra cost is the difference of the two medians, not a median of per-round differences.
    std::printf("floor, the same binary started and ended (unknown option): median %.0f ms; hand-off beyond "
                "it: %.0f ms\n",
                median(floor), median(handoff) - median(floor));
    return 0;
}
