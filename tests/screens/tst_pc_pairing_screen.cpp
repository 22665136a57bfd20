// The PC bridge from the user's side: the pairing page in both states, its wake lock and its
// failure snack, and the home page's laptop button and energy-saving notice.
// With MIREL_SHOT_DIR set, the pairing page is also rendered there in both states.
#include "components/EnergySavingDialog.h"
#include "components/PcSyncIndicator.h"
#include "core/BuildSettings.h"
#include "platform/LanAddress.h"
#include "platform/WakeLock.h"
#include "screens/ChatListScreen.h"
#include "screens/PcPairingScreen.h"
#include "services/RoomProvider.h"
#include "support/BridgeFixture.h"
#include "support/TestProfile.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QToolButton>
#include <QtTest>

namespace {
// Does nothing when MIREL_SHOT_DIR is unset; otherwise it creates the folder and saves a grab of
// the widget under the given file name, ignoring whether either step fails.
void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(QDir(dir).filePath(name));
}

// Scans every widget of the application for a visible EnergySavingDialog and returns the first one
// it finds, or nullptr, so that QTRY_VERIFY can poll for the notice.
EnergySavingDialog *shownNotice()
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *d = qobject_cast<EnergySavingDialog *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}
} // namespace

class TestPcPairingScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<Navigator> m_nav;
    std::unique_ptr<RoomProvider> m_rooms;
    // The bridge service comes from BridgeFixture and is shared by all tests; cleanup resets it
    // through BridgeFixture::reset.
    ConnectivityService &bridge() { return BridgeFixture::service(); }

    // Replaces any earlier navigator, which destroys its pages, then pushes a new pairing page
    // over a plain home widget; it returns null when the window is never exposed, so every caller
    // must QVERIFY the result.
    PcPairingScreen *showPairing()
    {
        m_nav = std::make_unique<Navigator>();
        auto *home = new QWidget;
        m_nav->setHome(home);
        auto *page = new PcPairingScreen;
        m_nav->push(page);
        m_nav->resize(430, 900);
        m_nav->show();
        if (!QTest::qWaitForWindowExposed(m_nav.get()))
            return nullptr;
        return page;
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        // Points the update manifest at a loopback address, so that nothing in these tests reaches
        // the network.
        BuildSettings::setForTesting(BuildSettings::UpdateManifestUrl, "http://127.0.0.1:9/none.json");
        // With the bridge port set to 0, the address check in startAndStopFromThePage reads the
        // port actually used from bridge().port() instead of a fixed number.
        BuildSettings::setForTesting(BuildSettings::BridgePort, QStringLiteral("0"));
        LanAddress::setForTesting(std::optional<QString>(QStringLiteral("192.168.0.42")));
        // The 300 ms start delay leaves room for a second tap to arrive before the server is up,
        // which startAndStopFromThePage uses.
        bridge().setStartDelayForTesting(std::chrono::milliseconds(300));
    }

    // The navigator goes first, so its pages are destroyed while the rooms, the bridge and the
    // profile still exist; the profile goes last.
    void cleanup()
    {
        m_nav.reset();
        m_rooms.reset();
        BridgeFixture::reset();
        LanAddress::setForTesting(std::nullopt);
        m_profile.reset();
    }

    void startAndStopFromThePage()
    {
        PcPairingScreen *page = showPairing();
        QVERIFY(page);
        // The wake lock is already on before any server is started; showing the page is enough.
        QVERIFY(WakeLock::isEnabled()); // the page keeps the screen on while shown
        QVERIFY(!page->showsRunningLayout());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("idleText"))->text(),
                 QStringLiteral("로컬 Wi-Fi로 임시 연결하려면\n서버를 활성화하세요."));
        auto *start = page->findChild<QPushButton *>(QStringLiteral("startServerButton"));
        QCOMPARE(start->text(), QStringLiteral("임시 연결 시작 (Wi-Fi)"));
        QCOMPARE(start->height(), 56);
        saveShot(m_nav.get(), QStringLiteral("pc_pairing_idle.png"));

        // Two taps during the wait: one server, one PIN.
        QSignalSpy changed(&bridge(), &ConnectivityService::changed);
        QTest::mouseClick(start, Qt::LeftButton);
        QTest::qWait(100);
        // The second tap comes 100 ms after the first, inside the 300 ms start delay set in init.
        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY(page->showsRunningLayout());
        // The extra 500 ms gives a second start time to report itself before `changed` is counted,
        // so a count of 1 shows that only one start happened.
        QTest::qWait(500);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(page->shownPin(), bridge().pin());
        QCOMPARE(page->shownAddress(), QStringLiteral("http://192.168.0.42:%1").arg(bridge().port()));
        saveShot(m_nav.get(), QStringLiteral("pc_pairing_running.png"));

        // Losing the network keeps the bridge and asks to check the Wi-Fi.
        bridge().handleNetworkChange(false);
        // The bridge keeps running, and the address label switches to a notice text.
        QCOMPARE(page->shownAddress(), QStringLiteral("와이파이 연결을 확인하세요"));

        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("stopServerButton")), Qt::LeftButton);
        QTRY_VERIFY(!page->showsRunningLayout());
        QVERIFY(!bridge().isRunning());
    }

    void inactivityStopFallsBackToTheStartLayout()
    {
        PcPairingScreen *page = showPairing();
        QVERIFY(page);
        // BridgeFixture::start starts the bridge directly, bypassing the page's button; a result
        // of 0 counts as failure here.
        QVERIFY(BridgeFixture::start() != 0);
        QTRY_VERIFY(page->showsRunningLayout());
        // Moving the clock 601 seconds ahead makes the bridge look idle to checkInactivity.
        QDateTime later = QDateTime::currentDateTime().addSecs(601);
        Clock::setSourceForTesting([later]() { return later; });
        bridge().checkInactivity();
        // The check is not wrapped in QTRY, so the page must change its layout during the
        // checkInactivity call itself.
        QVERIFY(!page->showsRunningLayout());
    }

    void leavingThePageKeepsTheBridgeRunning()
    {
        // A QPointer, so the test can see when the popped page has been deleted.
        QPointer<PcPairingScreen> page = showPairing();
        QVERIFY(page);
        QVERIFY(BridgeFixture::start() != 0);
        QVERIFY(m_nav->pop());
        // Deletion may be deferred to the event loop, hence the polling check.
        QTRY_VERIFY(!page); // the navigator deletes the page it popped
        QVERIFY(bridge().isRunning());
        // The wake lock is released even though the bridge is still running.
        QVERIFY(!WakeLock::isEnabled()); // leaving releases the shared switch
    }

    void takenPortIsNamedInARedSnack()
    {
        QTcpServer occupant;
        // Port 0 lets the system pick a free port; that port is then given to the bridge, so its
        // start fails because the port is taken.
        QVERIFY(occupant.listen(QHostAddress::AnyIPv4, 0));
        BuildSettings::setForTesting(BuildSettings::BridgePort, QString::number(occupant.serverPort()));
        PcPairingScreen *page = showPairing();
        QVERIFY(page);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("startServerButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(SnackBar::current(page));
        SnackBar *snack = SnackBar::current(page);
        QCOMPARE(snack->kind(), SnackBar::Kind::Error);
        // QVERIFY2 prints the snack text if the port number is missing from it.
        QVERIFY2(snack->text().contains(QString::number(occupant.serverPort())), qPrintable(snack->text()));
        QVERIFY(!page->showsRunningLayout());
    }

    void homeButtonFollowsTheBridgeAndOpensThePairingPage()
    {
        m_rooms = std::make_unique<RoomProvider>();
        // RoomProvider gets ready asynchronously; the test waits up to 10 seconds.
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
        m_nav = std::make_unique<Navigator>();
        auto *home = new ChatListScreen(m_rooms.get(), m_nav.get());
        m_nav->setHome(home);
        m_nav->resize(430, 900);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));

        auto *button = home->findChild<QToolButton *>(QStringLiteral("pcSyncButton"));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("TESSEL SYNC"));
        auto *dot = button->findChild<PcSyncIndicator *>();
        // While the bridge is stopped, the indicator dot is hidden.
        QVERIFY(dot && !dot->isVisible());
        QVERIFY(BridgeFixture::start() != 0);
        // Checked right after start, without polling, so the dot must follow the bridge at once.
        QVERIFY(dot->isVisible() && dot->showsRunning());
        const QImage icon = button->grab().toImage();
        // The dot's centre, in widget coordinates, is scaled by devicePixelRatio into image
        // pixels; at a ratio of 2, a centre of (10, 8) is read at (20, 16).
        const QColor centre = icon.pixelColor(dot->geometry().center() * icon.devicePixelRatio());
        // The colour must be clearly green: green above 150 and red below 120.
        QVERIFY2(centre.green() > 150 && centre.red() < 120, qPrintable(centre.name()));
        saveShot(home, QStringLiteral("home_bridge_running.png"));

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<PcPairingScreen *>(m_nav->currentPage()));

        // The notice after an inactivity stop, at this and every later notification.
        QVERIFY(m_nav->pop());
        QDateTime later = QDateTime::currentDateTime().addSecs(601);
        Clock::setSourceForTesting([later]() { return later; });
        bridge().checkInactivity();
        QTRY_VERIFY(shownNotice());
        EnergySavingDialog *notice = shownNotice();
        QCOMPARE(notice->title(), QStringLiteral("에너지 절약 모드"));
        QVERIFY(!dot->isVisible());
        // Restoring the real clock and removing the start delay lets the reconnect start at once
        // without being judged idle again.
        Clock::resetForTesting();
        bridge().setStartDelayForTesting(std::chrono::milliseconds(0));
        // The reconnect button is found by an object name built from its label.
        auto *reconnect = notice->findChild<QPushButton *>(QStringLiteral("dialogAction_다시_연결"));
        QVERIFY(reconnect);
        QTest::mouseClick(reconnect, Qt::LeftButton);
        QTRY_VERIFY(bridge().isRunning());
        QTRY_VERIFY(!shownNotice());
        // Once the bridge is running again, the notice closes and the dot reappears.
        QVERIFY(dot->isVisible());
    }
};

QTEST_MAIN(TestPcPairingScreen)
#include "tst_pc_pairing_screen.moc"
