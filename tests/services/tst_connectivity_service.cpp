// The bridge service's life: the single start with its wait, the PIN, a taken port, the inactivity
// stop, network changes and the wake lock.
#include "core/Clock.h"
#include "core/ConsoleLog.h"
#include "platform/LanAddress.h"
#include "platform/WakeLock.h"
#include "support/BridgeFixture.h"
#include "support/HttpTestClient.h"
#include "support/TestProfile.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest/QTest>
#include <memory>

namespace {
// Builds the one header the bridge reads the pairing PIN from. Tests pass the current PIN to get a
// 200, and a wrong or outdated one to get a 403.
HttpTestClient::Headers pinHeader(const QByteArray &pin)
{
    return HttpTestClient::Headers{qMakePair(QByteArray("X-Pairing-PIN"), pin)};
}
} // namespace

class TestConnectivityService : public QObject
{
    Q_OBJECT

private:
    // Created fresh in init and destroyed last in cleanup, after the fixture has been reset and
    // the forced LAN address lifted.
    std::unique_ptr<TestProfile> m_profile;
    // Every test reaches the same service through the fixture, which is why cleanup has to reset
    // it between test functions.
    ConnectivityService &service() { return BridgeFixture::service(); }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        // Forces the LAN address so serverUrl has a known host. Network-change tests overwrite it,
        // and cleanup hands back to real detection with nullopt.
        LanAddress::setForTesting(std::optional<QString>(QStringLiteral("192.168.1.20")));
    }

    void cleanup()
    {
        BridgeFixture::reset();
        LanAddress::setForTesting(std::nullopt);
        m_profile.reset();
    }

    void startWaitsTwoSecondsAndIgnoresASecondStart()
    {
        // Port 0 lets the system pick a free port, which is why the test later only checks that
        // port() is non-zero.
        BuildSettings::setForTesting(BuildSettings::BridgePort, QStringLiteral("0"));
        QSignalSpy changed(&service(), &ConnectivityService::changed);
        QElapsedTimer clock;
        clock.start();
        service().startServer();
        QTest::qWait(1000);
        // At t = 1 s the first start's two-second wait is still running. This second call must
        // neither restart the wait nor emit changed.
        service().startServer(); // a second tap during the wait
        QVERIFY(!service().isRunning());
        QCOMPARE(changed.count(), 0); // no false "stopped" in between
        QTRY_VERIFY_WITH_TIMEOUT(service().isRunning(), 5000);
        QVERIFY(clock.elapsed() >= 2000);
        // A second start queued at t = 1 s would finish near t = 3 s. Waiting 1.5 s past the first
        // start's finish would reveal its extra changed signal.
        QTest::qWait(1500); // the second start would have finished by now
        QCOMPARE(changed.count(), 1);
        QVERIFY(service().port() != 0);

        const QString pin = service().pin();
        QCOMPARE(pin.size(), 6);
        bool ok = false;
        const int value = pin.toInt(&ok);
        // Six digits in 100000..999999 means the PIN never begins with a zero.
        QVERIFY(ok && value >= 100000 && value <= 999999);
        QCOMPARE(service().serverUrl(),
                 std::optional<QString>(QStringLiteral("http://192.168.1.20:%1").arg(service().port())));
        QVERIFY(WakeLock::isEnabled());
        QVERIFY(!service().stoppedByInactivity());
    }

    void eachStartDrawsANewPin()
    {
        QSet<QString> pins;
        for (int i = 0; i < 5; ++i) {
            QVERIFY(BridgeFixture::start() != 0);
            const QString pin = service().pin();
            pins.insert(pin);
            await(service().stopServer());
            QVERIFY(!service().isRunning());
            QVERIFY(!WakeLock::isEnabled());
            // Stopping leaves the old PIN readable. Only a new start draws another.
            QCOMPARE(service().pin(), pin); // kept after a stop
        }
        // Five draws from 900,000 values: the check allows one repeat, and two repeats are very
        // unlikely.
        QVERIFY(pins.size() >= 4); // five draws from 900,000 values
    }

    void takenPortLeavesTheServiceStopped()
    {
        QTcpServer occupant;
        QVERIFY(occupant.listen(QHostAddress::AnyIPv4, 0));
        BuildSettings::setForTesting(BuildSettings::BridgePort, QString::number(occupant.serverPort()));
        // No start delay, so awaiting startServer returns as soon as the bind fails.
        service().setStartDelayForTesting(std::chrono::milliseconds(0));
        QSignalSpy failed(&service(), &ConnectivityService::startFailed);
        QSignalSpy changed(&service(), &ConnectivityService::changed);
        await(service().startServer());
        QVERIFY(!service().isRunning());
        // changed still fires once, even though the service never reaches running.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(failed.count(), 1);
        // The startFailed signal carries the taken port as its first argument, and failedPort()
        // keeps the same value.
        QCOMPARE(failed.first().first().value<quint16>(), occupant.serverPort());
        QCOMPARE(service().failedPort(), occupant.serverPort());
        QVERIFY(!service().serverUrl().has_value());
        QVERIFY(!WakeLock::isEnabled());
    }

    void stopsAfterMoreThanTenIdleMinutes()
    {
        // The lambda captures now by reference, so each addSecs below moves the service's clock
        // without any real waiting.
        QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        Clock::setSourceForTesting([&now]() { return now; });
        const quint16 port = BridgeFixture::start();
        QVERIFY(port != 0);
        QVERIFY(service().inactivityTimer() && service().inactivityTimer()->isActive());
        // The timer only ticks once a minute. The test calls checkInactivity directly at chosen
        // times instead of waiting for ticks.
        QCOMPARE(service().inactivityTimer()->interval(), 60000);

        // A refused PIN still counts as activity.
        now = now.addSecs(300);
        HttpTestClient client(port);
        QCOMPARE(client.get(QStringLiteral("/api/status"), pinHeader(QByteArray("bad"))).status, 403);

        ConsoleLog::Capture capture;
        // The refused request came at +300 s. Now it is +900 s, exactly 600 s idle, which is not
        // more than ten minutes, so the server keeps running and logs nothing.
        now = now.addSecs(600);
        service().checkInactivity();
        QVERIFY(service().isRunning());
        QVERIFY(capture.lines().isEmpty());

        // At 601 s idle the limit is passed: the check stops the server, sets the flag, emits
        // changed once and writes the single log line.
        now = now.addSecs(1);
        QSignalSpy changed(&service(), &ConnectivityService::changed);
        service().checkInactivity();
        QVERIFY(!service().isRunning());
        QVERIFY(service().stoppedByInactivity());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(capture.lines(),
                 QStringList(
                     {"--- [BRIDGE] Inactivity timeout reached. Shutting down server to save battery. ---"}));
        QVERIFY(!service().inactivityTimer());
        // Status 0 means no HTTP answer came back at all.
        QCOMPARE(client.get(QStringLiteral("/api/status")).status, 0); // nobody listens

        // The next start clears the flag.
        QVERIFY(BridgeFixture::start() != 0);
        QVERIFY(!service().stoppedByInactivity());
    }

    void networkChangeRestartsWithANewPin()
    {
        const quint16 port = BridgeFixture::start();
        QVERIFY(port != 0);
        const QByteArray oldPin = service().pin().toLatin1();
        QCOMPARE(HttpTestClient(port).get(QStringLiteral("/api/status"), pinHeader(oldPin)).status, 200);

        LanAddress::setForTesting(std::optional<QString>(QStringLiteral("10.0.0.5")));
        QSignalSpy changed(&service(), &ConnectivityService::changed);
        // With true while running, the service restarts: it stops, draws a new PIN and serves on
        // the new address. The restart completes later, so the next line polls.
        service().handleNetworkChange(true);
        QTRY_VERIFY(changed.count() >= 2 && service().isRunning()); // stopped, then running again
        QVERIFY(service().pin().toLatin1() != oldPin);
        QCOMPARE(service().serverUrl(),
                 std::optional<QString>(QStringLiteral("http://10.0.0.5:%1").arg(service().port())));
        HttpTestClient client(service().port());
        // The PIN from before the change is refused on the restarted server.
        QCOMPARE(client.get(QStringLiteral("/api/status"), pinHeader(oldPin)).status, 403);
        QCOMPARE(client.get(QStringLiteral("/api/status"), pinHeader(service().pin().toLatin1())).status,
                 200);
    }

    void losingTheNetworkKeepsTheServerWithoutAddress()
    {
        QVERIFY(BridgeFixture::start() != 0);
        QSignalSpy changed(&service(), &ConnectivityService::changed);
        // With false, only changed is emitted. The server keeps listening, but serverUrl is empty
        // because there is no address.
        service().handleNetworkChange(false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(service().isRunning());
        QVERIFY(!service().serverUrl().has_value());
    }

    void networkChangeWhileStoppedDoesNotStart()
    {
        service().setStartDelayForTesting(std::chrono::milliseconds(0));
        // With no delay, 100 ms is enough for any wrongly triggered start to show up as running.
        service().handleNetworkChange(true);
        QTest::qWait(100);
        QVERIFY(!service().isRunning());
    }

    void stopDropsOpenConnections()
    {
        const quint16 port = BridgeFixture::start();
        QVERIFY(port != 0);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        // The client can report connected before the server has taken the socket. The pause makes
        // sure stopServer has a live connection to drop.
        QTest::qWait(50); // let the server accept it
        await(service().stopServer());
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        // A second stop on an already stopped service must return and leave it stopped.
        await(service().stopServer()); // stopping again is harmless
        QVERIFY(!service().isRunning());
    }

    void lanAddressSkipsLoopbackAndBridges()
    {
        // Names beginning docker, br- or veth count as virtual bridges; ordinary wireless and
        // wired names do not.
        QVERIFY(LanAddress::isVirtualBridge(QStringLiteral("docker0")));
        QVERIFY(LanAddress::isVirtualBridge(QStringLiteral("br-1a2b3c")));
        QVERIFY(LanAddress::isVirtualBridge(QStringLiteral("veth12ab")));
        QVERIFY(!LanAddress::isVirtualBridge(QStringLiteral("wlp2s0")));
        QVERIFY(!LanAddress::isVirtualBridge(QStringLiteral("enp3s0")));
        // On this machine, whatever it picks is an IPv4 address that is neither loopback nor link-local.
        LanAddress::setForTesting(std::nullopt);
        if (const auto ip = LanAddress::current()) {
            const QHostAddress address(*ip);
            QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
            QVERIFY(!address.isLoopback() && !address.isLinkLocal());
        }
    }
};

QTEST_MAIN(TestConnectivityService)
#include "tst_connectivity_service.moc"
