// One app per data directory, with real processes: a second `mirelmemo` on the same directory hands
// its share (or just its wish to be in front) to the first and exits 0, and the first opens the
// share chooser; a lock left by a killed app is taken over; other directories are independent.
#include "app/MirelMemoApp.h"
#include "app/ShareRouter.h"
#include "core/GlobalConfig.h"
#include "platform/SingleInstance.h"
#include "screens/ShareSelectionScreen.h"
#include "services/SharingService.h"
#include "support/TestProfile.h"
#include "ui/Navigator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

namespace {
const QString kApp = QStringLiteral(MIRELMEMO_BIN);

QProcessEnvironment appEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    env.remove(QStringLiteral("MIREL_DATA_DIR"));
    return env;
}

bool listening(const QString &dataDir)
{
    QLocalSocket probe;
    probe.connectToServer(SingleInstance::serverNameFor(dataDir));
    return probe.waitForConnected(200);
}
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;

    // Runs the app as a second process and waits for it to end; its exit code.
    int runSecond(const QStringList &arguments, qint64 *elapsedMs = nullptr)
    {
        QProcess second;
        second.setProcessEnvironment(appEnvironment());
        QElapsedTimer clock;
        clock.start();
        second.start(kApp, QStringList{QStringLiteral("--data-dir"), m_profile->dataDir()} + arguments);
        if (!second.waitForStarted(10000))
            return -1;
        // The first instance lives in this process: keep its event loop turning meanwhile.
        if (!QTest::qWaitFor([&second]() { return second.state() == QProcess::NotRunning; }, 60000))
            second.kill();
        if (elapsedMs)
            *elapsedMs = clock.elapsed();
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(QFileInfo(kApp).isExecutable(), qPrintable(kApp)); }
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup()
    {
        SharingService::instance().resetForTesting();
        m_profile.reset();
    }

    void oneHolderPerDirectory()
    {
        SingleInstance first(m_profile->dataDir());
        QVERIFY(first.acquire());
        SingleInstance second(m_profile->dataDir());
        QVERIFY(!second.acquire());
        // Another directory has its own lock and its own socket name.
        const QString other = m_profile->tempDir() + QStringLiteral("/other");
        SingleInstance elsewhere(other);
        QVERIFY(elsewhere.acquire());
        QVERIFY(SingleInstance::serverNameFor(other) != first.serverName());
        // The name does not depend on how the directory is spelled.
        QCOMPARE(SingleInstance::serverNameFor(m_profile->dataDir() + QStringLiteral("/./")),
                 first.serverName());
    }

    void secondProcessForwardsItsShare_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QStringList{QStringLiteral("--share"),
                                             QStringLiteral("오늘 본 글 https://example.test/a")}
                              << QStringLiteral("오늘 본 글 https://example.test/a");
        QTest::newRow("file") << QStringList{QStringLiteral("--share-file"),
                                             QStringLiteral("/srv/문서/보고서.pdf")}
                              << QStringLiteral("/srv/문서/보고서.pdf");
    }
    void secondProcessForwardsItsShare()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        GlobalConfig::setForTesting(QStringLiteral("1.2.6"), QStringLiteral("1"));
        SingleInstance first(m_profile->dataDir());
        QVERIFY(first.acquire());
        MirelMemoApp app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        ShareRouter::connectInstance(&first);
        ShareRouter::installNavigator();
        SharingService::instance().init();

        qint64 elapsed = 0;
        QCOMPARE(runSecond(arguments, &elapsed), 0);
        QTRY_VERIFY(qobject_cast<ShareSelectionScreen *>(app.navigator()->currentPage()));
        auto *page = qobject_cast<ShareSelectionScreen *>(app.navigator()->currentPage());
        QCOMPARE(page->sharedText(), expected);
        qInfo("hand-off took %lld ms", elapsed);
    }

    void secondProcessWithoutShareOnlyActivates()
    {
        SingleInstance first(m_profile->dataDir());
        QVERIFY(first.acquire());
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        QSignalSpy shared(&first, &SingleInstance::shareReceived);
        QCOMPARE(runSecond({}), 0);
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(shared.count(), 0);
    }

    void lockOfAKilledAppIsTakenOver()
    {
        QProcess running;
        running.setProcessEnvironment(appEnvironment());
        running.start(kApp, {QStringLiteral("--data-dir"), m_profile->dataDir()});
        QVERIFY(running.waitForStarted(10000));
        QVERIFY(QTest::qWaitFor([this]() { return listening(m_profile->dataDir()); }, 60000));
        SingleInstance meanwhile(m_profile->dataDir());
        QVERIFY(!meanwhile.acquire());
        running.kill();
        QVERIFY(running.waitForFinished(10000));

        SingleInstance heir(m_profile->dataDir());
        QVERIFY(heir.acquire());
        QSignalSpy shared(&heir, &SingleInstance::shareReceived);
        QCOMPARE(runSecond({QStringLiteral("--share"), QStringLiteral("이어받기")}), 0);
        QTRY_COMPARE(shared.count(), 1);
        QCOMPARE(shared.first().first().toString(), QStringLiteral("이어받기"));
    }

    void strangersAreNotHeard()
    {
        SingleInstance first(m_profile->dataDir());
        QVERIFY(first.acquire());
        QSignalSpy shared(&first, &SingleInstance::shareReceived);
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        QLocalSocket stranger;
        stranger.connectToServer(first.serverName());
        QVERIFY(stranger.waitForConnected(2000));
        stranger.write("GET / HTTP/1.1\r\n\r\n and more bytes that are not a message");
        stranger.flush();
        QTRY_VERIFY(stranger.state() == QLocalSocket::UnconnectedState);
        QCOMPARE(shared.count(), 0);
        QCOMPARE(activated.count(), 0);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
