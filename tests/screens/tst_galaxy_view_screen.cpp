// The galaxy screen driven as a user would: nodes built from the rooms and their oldest items, the
// wheel, drags and pinches on the camera, taps on stars (a locked room asks first), and the read-out.
#include "database/MirelDatabase.h"
#include "models/GalaxyNodeBuilder.h"
#include "platform/Haptics.h"
#include "screens/ChatRoomScreen.h"
#include "screens/GalaxyViewScreen.h"
#include "services/RoomProvider.h"
#include "services/SecurityService.h"
#include "support/Await.h"
#include "support/MediaFixtures.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"
#include "ui/Navigator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtTest>
#include <cmath>

using StoreFixtures::db;

namespace {
// A fixed, well-spread sequence in [0, 1).
GalaxyNodeBuilder::Random sequence()
{
    // The counter lives in a shared int so that every copy of the returned function advances one
    // count. Worked values: the first call gives 0.618…, the second gives fmod(1.236…, 1) =
    // 0.236…, and the third gives 0.854…. Calling sequence() again starts a new count from the
    // same values.
    auto k = std::make_shared<int>(0);
    return [k]() {
        // The product is always positive, so fmod keeps the result in [0, 1).
        const double v = std::fmod(++*k * 0.6180339887498949, 1.0);
        return v;
    };
}

// Searches every widget in the application rather than the galaxy's children. This finds a dialog
// wherever it was parented. It returns the first visible widget with that object name, or nullptr
// when there is none.
QWidget *visibleWidget(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Item i is stamped base + i minutes. It is written in descending i, so the item with suffix 0 is
// the oldest but the last inserted. Example, count 3: prefix2 at +120 s goes in first, then
// prefix1 at +60 s, then prefix0 at +0 s.
void addItems(qint64 roomId, int count, const QString &prefix)
{
    const QDateTime base = QDateTime::currentDateTime().addDays(-10);
    // Written newest first, so that insertion order and age disagree.
    for (int i = count - 1; i >= 0; --i) {
        MemoItemsCompanion c = MemoItemsCompanion::insert(roomId, prefix + QString::number(i));
        c.type = ItemType::Text;
        c.createdAt = base.addSecs(i * 60);
        await(db().addItemCompanion(c));
    }
}
} // namespace

// Each test gets a fresh TestProfile in init(). The helpers below build the room provider and the
// navigator on demand, and cleanup() tears them down again.
class TestGalaxyViewScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<RoomProvider> m_rooms;
    std::unique_ptr<Navigator> m_nav;
    // A guarded pointer, because the navigator owns the screen. backButtonCloses relies on it
    // turning null once the popped screen is deleted.
    QPointer<GalaxyViewScreen> m_galaxy;
    // Filled by the Haptics observer installed in init(), in the order the impulses fire.
    QList<Haptics::Impulse> m_impulses;

    void startRooms()
    {
        m_rooms = std::make_unique<RoomProvider>();
        // Waits up to 10 s for the provider to finish loading before any test reads or changes
        // rooms.
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
    }
    void clearRooms()
    {
        // The list is copied first because each deleteRoom changes the provider's own list.
        const QList<MemoRoom> rooms = m_rooms->rooms();
        for (const MemoRoom &r : rooms)
            await(m_rooms->deleteRoom(r.id));
    }
    // Tests that check node positions pass sequence(), so every draw can be predicted. The others
    // pass an empty Random.
    void openGalaxy(GalaxyNodeBuilder::Random random = {})
    {
        m_nav = std::make_unique<Navigator>();
        // With a home page underneath, pushing the galaxy makes the stack count 2. The tap tests
        // compare against that count to see that nothing else was pushed.
        m_nav->setHome(new QWidget);
        m_nav->resize(430, 900);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        m_galaxy = new GalaxyViewScreen(m_rooms.get(), nullptr, std::move(random));
        m_nav->push(m_galaxy);
        // nodes() is only read after the screen reports it has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(m_galaxy->isLoaded(), 10000);
        // The turn stands still at 0 so that taps can be aimed.
        m_galaxy->ambientController()->pause();
        m_galaxy->ambientController()->setCurrentTime(0);
    }
    // Keeps the order of nodes(), which the node test shows to be the room list's order.
    QList<GalaxyNodePtr> roomNodes() const
    {
        QList<GalaxyNodePtr> out;
        for (const GalaxyNodePtr &n : m_galaxy->nodes())
            if (n->type == GalaxyNodeType::room)
                out << n;
        return out;
    }
    // Puts every room star far out of reach, then the given ones where wanted (galaxy units at depth 0
    // are screen pixels from the centre at the initial zoom).
    void placeRooms(const QList<QPointF> &screenOffsets)
    {
        const QList<GalaxyNodePtr> rooms = roomNodes();
        for (int i = 0; i < rooms.size(); ++i) {
            rooms[i]->z = 0;
            // Rooms beyond the given offsets go to (100000, 100000), far outside any 30-pixel tap
            // reach.
            const QPointF p = i < screenOffsets.size() ? screenOffsets[i] : QPointF(100000, 100000);
            rooms[i]->x = p.x();
            rooms[i]->y = p.y();
        }
    }
    // In the galaxy widget's own coordinates. It is the origin that screen offsets in placeRooms
    // are measured from.
    QPointF centre() const { return QPointF(m_galaxy->width() / 2.0, m_galaxy->height() / 2.0); }
    void wheel(QPointF at, int delta)
    {
        // The vertical angle delta is the wheel amount: 120 is one notch, positive zooms in and
        // negative zooms out.
        QWheelEvent event(at, m_galaxy->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_galaxy, &event);
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        // The changing button is always Left. The held-buttons argument tells a drag move
        // (LeftButton) from a hover move or a release (NoButton).
        QMouseEvent event(type, at, m_galaxy->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_galaxy, &event);
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        m_impulses.clear();
        // Installed before any screen exists, so every impulse a test causes is recorded.
        Haptics::setObserver([this](Haptics::Impulse i) { m_impulses.append(i); });
    }
    void cleanup()
    {
        // The navigator and the pages it owns, which were built on m_rooms, go before the
        // provider. The observer is cleared before the profile is dropped.
        m_nav.reset();
        m_rooms.reset();
        Haptics::setObserver({});
        m_profile.reset();
    }

    void labelsAreCutAfterTenCodeUnits_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("label");
        QTest::newRow("10 kept") << "0123456789"
                                 << "0123456789";
        QTest::newRow("11 cut") << "0123456789A"
                                << "0123456789...";
        // Each Hangul syllable is one code unit, so eleven syllables are cut after the tenth.
        QTest::newRow("hangul 11") << "가나다라마바사아자차카"
                                   << "가나다라마바사아자차...";
        QTest::newRow("empty") << ""
                               << "";
        // An emoji is two code units: nine letters and one emoji make 11.
        QTest::newRow("code units, not letters")
            << QString("abcdefghi") + QString::fromUtf8("😀")
            << QString("abcdefghi") + QString::fromUtf8("😀").left(1) + "...";
    }
    void labelsAreCutAfterTenCodeUnits()
    {
        QFETCH(QString, content);
        QFETCH(QString, label);
        // memoLabel keeps at most ten code units and appends "..." only when something was cut.
        QCOMPARE(GalaxyNodeBuilder::memoLabel(content), label);
    }

    void nodesComeFromRoomsAndTheirOldestItems()
    {
        startRooms();
        clearRooms();
        // Three rooms holding 0, 8 and 25 items after clearRooms, so no other room takes part.
        const qint64 empty = await(m_rooms->createRoom(QStringLiteral("빈 방")));
        const qint64 eight = await(m_rooms->createRoom(QStringLiteral("여덟 개")));
        const qint64 many = await(m_rooms->createRoom(QStringLiteral("스물다섯 개")));
        addItems(eight, 8, QStringLiteral("e"));
        addItems(many, 25, QStringLiteral("m"));
        // Reloads so the provider's list holds the new rooms before the galaxy reads them.
        await(m_rooms->loadRooms());
        openGalaxy(sequence());

        const QList<GalaxyNodePtr> &nodes = m_galaxy->nodes();
        // 150 particles, then one star per room plus its memo points. The empty room gets 2 filler
        // points, the 8-item room 8 + 2 fillers, and the 25-item room is capped at 10. That gives
        // 150 + 3 + 11 + 11 = 175.
        QCOMPARE(nodes.size(), 150 + (1 + 2) + (1 + 10) + (1 + 10));
        for (int i = 0; i < 150; ++i) {
            QCOMPARE(nodes[i]->type, GalaxyNodeType::particle);
            QVERIFY(nodes[i]->label.isEmpty() && !nodes[i]->id);
        }
        // The draws of a fixed source, in order: x, y, z, size of each particle, then the rooms.
        auto expected = sequence();
        // Particle 0 takes the first four draws: x, y, z and size.
        const double r1 = expected(), r2 = expected(), r3 = expected(), r4 = expected();
        // x and y span ±2500 around the origin. z spans 0 to 5000, and size spans 0 to 1.5.
        QCOMPARE(nodes[0]->x, (r1 - 0.5) * 5000);
        QCOMPARE(nodes[0]->y, (r2 - 0.5) * 5000);
        QCOMPARE(nodes[0]->z, r3 * 5000);
        QCOMPARE(nodes[0]->size, r4 * 1.5);
        // 150 particles × 4 draws = 600, so the remaining 596 particle draws are skipped to line
        // up with the first room.
        for (int i = 4; i < 600; ++i)
            expected();

        // Each room in the list's order, followed by its points.
        int at = 150;
        for (const MemoRoom &room : m_rooms->rooms()) {
            const GalaxyNodePtr star = nodes[at++];
            QCOMPARE(star->type, GalaxyNodeType::room);
            QCOMPARE(*star->id, room.id);
            QCOMPARE(star->label, room.title);
            QCOMPARE(star->size, 18.0);
            // Each star takes three draws. x spans ±400, y spans ±600, and z spans 400 to 1600.
            const double x = expected(), y = expected(), z = expected();
            QCOMPARE(star->x, (x - 0.5) * 800);
            QCOMPARE(star->y, (y - 0.5) * 1200);
            QCOMPARE(star->z, z * 1200 + 400);
            QStringList labels;
            // A star's memo points follow it directly. The run ends at the next room star or at
            // the end of the list.
            while (at < nodes.size() && nodes[at]->type == GalaxyNodeType::memo) {
                const GalaxyNodePtr memo = nodes[at++];
                labels << memo->label;
                // Three draws per point in this order. The radius lies in [70, 200), the angle is
                // a full turn, and the depth is ±60 about the star's z.
                const double radius = expected() * 130 + 70, angle = expected() * 2 * M_PI;
                const double depth = (expected() - 0.5) * 120;
                // A tolerance is used because cos and sin are recomputed here rather than read
                // back.
                QVERIFY(qAbs(memo->x - (star->x + std::cos(angle) * radius)) < 1e-9);
                QVERIFY(qAbs(memo->y - (star->y + std::sin(angle) * radius)) < 1e-9);
                QVERIFY(qAbs(memo->z - (star->z + depth)) < 1e-9);
                QCOMPARE(memo->size, 5.0);
                // Only room stars carry an id, so a memo point cannot be matched to an item.
                QVERIFY(!memo->id);
            }
            const QString filler = GalaxyNodeBuilder::FillerLabel;
            if (room.id == empty) {
                QCOMPARE(labels, QStringList({filler, filler}));
            } else if (room.id == eight) {
                QCOMPARE(labels,
                         QStringList({"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", filler, filler}));
            } else {
                QCOMPARE(room.id, many);
                // The ten oldest, oldest first.
                QCOMPARE(labels, QStringList({"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"}));
            }
        }
        // Every node was accounted for, with nothing left after the last room's points.
        QCOMPARE(at, nodes.size());
    }

    void noRoomsLeavesOnlyParticles()
    {
        startRooms();
        clearRooms();
        openGalaxy();
        // With no rooms there are no stars or memo points, only the 150 particles.
        QCOMPARE(m_galaxy->nodes().size(), 150);
        // The tap hits nothing and reports false, and the stack stays at home + galaxy.
        QVERIFY(!m_galaxy->_handleTap(centre()));
        QCOMPARE(m_nav->count(), 2);
    }

    void wheelZoomStopsAtTheLimits()
    {
        startRooms();
        openGalaxy();
        QCOMPARE(m_galaxy->readOutText(), QString("ZOOM 100%"));
        QCOMPARE(m_galaxy->findChild<QLabel *>("galaxyZoomText")->text(), QString("ZOOM 100%"));
        // Zooming out from the start goes nowhere.
        wheel(centre(), -120);
        QCOMPARE(m_galaxy->zoom(), 200.0);
        // One notch in: the damped pinch formula with the notch's scale.
        wheel(centre(), 120);
        // The wheel notch is treated as a pinch of scale WheelStep, damped to 70% of its change.
        QVERIFY(qAbs(m_galaxy->zoom() - 200 * ((GalaxyViewScreen::WheelStep - 1) * 0.7 + 1)) < 1e-9);
        // 200 notches is more than enough to reach the upper limit of 5000, which reads as 0%.
        for (int i = 0; i < 200; ++i)
            wheel(centre(), 120);
        QCOMPARE(m_galaxy->zoom(), 5000.0);
        QCOMPARE(m_galaxy->findChild<QLabel *>("galaxyZoomText")->text(), QString("ZOOM 0%"));
        // And as many back down are clamped at 200 again.
        for (int i = 0; i < 200; ++i)
            wheel(centre(), -120);
        QCOMPARE(m_galaxy->zoom(), 200.0);
        QCOMPARE(m_galaxy->readOutText(), QString("ZOOM 100%"));
    }

    void readOutCutsTowardsZero()
    {
        startRooms();
        openGalaxy();
        // 200 × ((s − 1) × 0.7 + 1) = 2600 → (1 − 2400 ÷ 4800) × 100 = 50.
        m_galaxy->gestureStart(centre());
        // The scale s = 1 + 12 ÷ 0.7 gives 200 × (12 + 1) = 2600.
        m_galaxy->gestureUpdate(centre(), 1 + 12.0 / 0.7);
        QVERIFY(qAbs(m_galaxy->zoom() - 2600) < 1e-6);
        QCOMPARE(m_galaxy->_calculateZoomPercent(), QString("50"));
        // 2601 gives 49.98: shown as 49.
        m_galaxy->gestureStart(centre());
        m_galaxy->gestureUpdate(centre(), 1 + (2601.0 / 2600 - 1) / 0.7);
        QCOMPARE(m_galaxy->_calculateZoomPercent(), QString("49"));
    }

    void dragPansWithoutChangingTheReadOut()
    {
        startRooms();
        openGalaxy();
        // All stars are sent out of reach, because a press on a star would open its room instead
        // of starting a drag.
        placeRooms({});
        const QPointF start = centre() + QPointF(40, 40);
        mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
        mouse(QEvent::MouseMove, start + QPointF(30, -10), Qt::LeftButton);
        mouse(QEvent::MouseMove, start + QPointF(-25, 60), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, start + QPointF(-25, 60), Qt::NoButton);
        // The offset is the pointer's total travel from the press to the last move. The
        // intermediate move at (30, −10) adds nothing extra.
        QCOMPARE(m_galaxy->offset(), QPointF(-25, 60));
        QCOMPARE(m_galaxy->zoom(), 200.0);
        QCOMPARE(m_galaxy->readOutText(), QString("ZOOM 100%"));
        // A move without the button held does nothing.
        mouse(QEvent::MouseMove, start + QPointF(100, 100), Qt::NoButton);
        QCOMPARE(m_galaxy->offset(), QPointF(-25, 60));
    }

    void zoomKeepsThePointUnderThePointer()
    {
        startRooms();
        openGalaxy();
        // Stars out of reach, so the wheel only changes the camera.
        placeRooms({});
        const QPointF c = centre();
        const QPointF pointer = c + QPointF(-120, 90);
        const QPointF before = m_galaxy->offset();
        // A zoom at (−120, 90) from the centre. The offset shifts so that the pointer's distance
        // from the picture's centre scales by the same ratio as the zoom. Starting from offset (0,
        // 0), the new offset is (−120, 90) × (1 − ratio).
        wheel(pointer, 120);
        const double ratio = m_galaxy->zoom() / 200.0;
        const QPointF after = m_galaxy->offset();
        // The picture's centre moves so that the pointer keeps its place in the scaled picture.
        QVERIFY(qAbs((pointer - c - after).x() - (pointer - c - before).x() * ratio) < 1e-9);
        QVERIFY(qAbs((pointer - c - after).y() - (pointer - c - before).y() * ratio) < 1e-9);
        QVERIFY(after != before);
        // Zooming at the centre leaves the pan alone.
        const QPointF atCentre = m_galaxy->offset();
        // The focal point sits exactly on the picture's centre, so its distance is 0. Zero times
        // any ratio leaves the offset unchanged.
        m_galaxy->gestureStart(c + atCentre);
        m_galaxy->gestureUpdate(c + atCentre, 1.5);
        QVERIFY(qAbs(m_galaxy->offset().x() - atCentre.x()) < 1e-9);
    }

    void pinchAndPanWithTouch()
    {
        startRooms();
        openGalaxy();
        // Stars out of reach so that touches only pan and zoom.
        placeRooms({});
        QPointingDevice *device = QTest::createTouchDevice();
        const QPoint c = centre().toPoint();
        // One finger: a pan.
        QTest::touchEvent(m_galaxy, device).press(0, c + QPoint(50, 0));
        QTest::touchEvent(m_galaxy, device).move(0, c + QPoint(80, 20));
        QTest::touchEvent(m_galaxy, device).release(0, c + QPoint(80, 20));
        // One finger moved by (30, 20) pans by the same amount. The check retries because touch
        // handling may land after the event is sent.
        QTRY_COMPARE(m_galaxy->offset(), QPointF(30, 20));
        QCOMPARE(m_galaxy->readOutText(), QString("ZOOM 100%"));
        // Two fingers spreading far apart: zoom in up to the limit.
        QTest::touchEvent(m_galaxy, device).press(0, c + QPoint(-10, 0)).press(1, c + QPoint(10, 0));
        // The fingers go from 20 to 120 pixels apart.
        QTest::touchEvent(m_galaxy, device).move(0, c + QPoint(-60, 0)).move(1, c + QPoint(60, 0));
        // Fingers 6 times as far apart: 200 × ((6 − 1) × 0.7 + 1).
        QTRY_VERIFY(qAbs(m_galaxy->zoom() - 900) < 1e-9);
        // The fingers end 800 apart, 40 times the start, which is well past the 5000 cap.
        QTest::touchEvent(m_galaxy, device).move(0, c + QPoint(-400, 0)).move(1, c + QPoint(400, 0));
        QTRY_COMPARE(m_galaxy->zoom(), 5000.0);
        QTest::touchEvent(m_galaxy, device).release(0, c + QPoint(-400, 0)).release(1, c + QPoint(400, 0));
        QCOMPARE(m_galaxy->readOutText(), QString("ZOOM 0%"));
        // One pinch in shrinks by at most 70 %: 5000 × ((1 ÷ 200 − 1) × 0.7 + 1).
        const auto pinchIn = [&]() {
            QTest::touchEvent(m_galaxy, device).press(0, c + QPoint(-200, 0)).press(1, c + QPoint(200, 0));
            QTest::touchEvent(m_galaxy, device).move(0, c + QPoint(-1, 0)).move(1, c + QPoint(1, 0));
            QTest::touchEvent(m_galaxy, device).release(0, c + QPoint(-1, 0)).release(1, c + QPoint(1, 0));
        };
        pinchIn();
        QTRY_VERIFY(qAbs(m_galaxy->zoom() - 5000 * ((1.0 / 200 - 1) * 0.7 + 1)) < 1e-6);
        // Pinching on stops at the other end.
        for (int i = 0; i < 3; ++i)
            pinchIn();
        QTRY_COMPARE(m_galaxy->zoom(), 200.0);
        QCOMPARE(m_galaxy->readOutText(), QString("ZOOM 100%"));
    }

    void tapOpensTheFirstRoomInListOrderWithin30Pixels_data()
    {
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        QTest::addColumn<int>("opened"); // index in the room list, or -1
        // Both stars are in reach; the room that comes first in the list is opened although the
        // second is closer (5 vs 20).
        QTest::newRow("first wins though farther") << QPointF(20, 0) << QPointF(5, 0) << 0;
        // The reach is strictly under 30: 29.9 counts, while exactly 30 in the first row of this
        // case and the next does not.
        QTest::newRow("only second in reach") << QPointF(30, 0) << QPointF(0, 29.9) << 1;
        QTest::newRow("30 pixels is too far") << QPointF(30, 0) << QPointF(0, -30) << -1;
        // √(21² + 21²) ≈ 29.70, just inside the reach.
        QTest::newRow("diagonal 29.7") << QPointF(21, 21) << QPointF(400, 0) << 0;
    }
    void tapOpensTheFirstRoomInListOrderWithin30Pixels()
    {
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        QFETCH(int, opened);
        startRooms();
        openGalaxy();
        const QList<GalaxyNodePtr> rooms = roomNodes();
        // The data rows place two stars, so at least two rooms are needed.
        QVERIFY(rooms.size() >= 2);
        placeRooms({first, second});
        // Memo points and particles right under the finger cannot be tapped.
        for (const GalaxyNodePtr &n : m_galaxy->nodes()) {
            if (n->type != GalaxyNodeType::room) {
                n->x = 0;
                n->y = 0;
                n->z = 0;
            }
        }
        QSignalSpy spy(m_galaxy.data(), &GalaxyViewScreen::roomOpened);
        mouse(QEvent::MouseButtonPress, centre(), Qt::LeftButton);
        // For the miss case, a short wait gives a late open the chance to show before asserting
        // that nothing happened.
        if (opened < 0) {
            QTest::qWait(50);
            QCOMPARE(spy.count(), 0);
            QCOMPARE(m_nav->count(), 2);
            return;
        }
        // It opens on the way down, before the button is let go.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toLongLong(), *rooms[opened]->id);
        auto *page = qobject_cast<ChatRoomScreen *>(m_nav->currentPage());
        QVERIFY(page);
        QCOMPARE(page->room().id, *rooms[opened]->id);
        mouse(QEvent::MouseButtonRelease, centre(), Qt::NoButton);
        // Back from the room: the galaxy is there as it was.
        const qsizetype before = m_galaxy->nodes().size();
        m_nav->pop();
        QTRY_COMPARE(m_nav->currentPage(), m_galaxy.data());
        QCOMPARE(m_galaxy->nodes().size(), before);
    }

    void lockedRoomAsksForThePasscodeFirst()
    {
        // A passcode must exist before a room can be locked behind it.
        await(SecurityService::instance().setPasscode(QString("1234")));
        startRooms();
        const MemoRoom room = m_rooms->rooms().first();
        await(m_rooms->toggleLock(room.id));
        openGalaxy();
        placeRooms({QPointF(0, 0)});
        // The star placed under the centre is the locked room's.
        QCOMPARE(*roomNodes().first()->id, room.id);

        m_impulses.clear();
        // The tap reports a hit even though the room is not opened yet: the dialog comes first.
        QVERIFY(m_galaxy->_handleTap(centre()));
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleWidget("passcodeDialog")) != nullptr);
        QVERIFY(m_impulses.contains(Haptics::Impulse::Heavy));
        QCOMPARE(dialog->findChild<QLabel *>("passcodeMessage")->text(),
                 room.title + " 성소에 입장하기 위해 인증이 필요합니다.");
        // Nothing is pushed while the dialog is up.
        QCOMPARE(m_nav->count(), 2);
        // Cancelled: still in the galaxy.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!visibleWidget("passcodeDialog"));
        // A short wait lets any late push show before checking that the galaxy is still on top.
        QTest::qWait(50);
        QCOMPARE(m_nav->currentPage(), m_galaxy.data());

        // The right passcode opens it.
        QVERIFY(m_galaxy->_handleTap(centre()));
        QTRY_VERIFY((dialog = visibleWidget("passcodeDialog")) != nullptr);
        QTest::keyClicks(dialog->findChild<QLineEdit *>("passcodeField"), "1234");
        QTest::mouseClick(dialog->findChild<QPushButton *>("passcodeEnter"), Qt::LeftButton);
        // Entering the passcode pushes the room on top of home + galaxy.
        QTRY_COMPARE(m_nav->count(), 3);
        QCOMPARE(qobject_cast<ChatRoomScreen *>(m_nav->currentPage())->room().id, room.id);
    }

    void backButtonCloses()
    {
        startRooms();
        openGalaxy();
        QTest::mouseClick(m_galaxy->findChild<QToolButton *>("galaxyBackButton"), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 1);
        // Once popped, the screen is deleted, which the guarded pointer shows.
        QTRY_VERIFY(m_galaxy.isNull());
    }

    void screenshots()
    {
        // Only runs when a directory for shots is given.
        if (qEnvironmentVariableIsEmpty("MIREL_SHOT_DIR"))
            QSKIP("MIREL_SHOT_DIR is not set");
        startRooms();
        // Six extra rooms with six items each make the picture fuller than the default rooms
        // alone.
        const QStringList extra = {"독서 노트", "여행 계획", "코딩 메모", "레시피", "운동 기록", "영화 감상"};
        for (const QString &t : extra) {
            const qint64 id = await(m_rooms->createRoom(t));
            addItems(id, 6, t.left(2) + QStringLiteral(" 메모 "));
        }
        await(m_rooms->loadRooms());
        openGalaxy(sequence());
        // Moves the paused turn away from its start so the shot shows a turned frame.
        m_galaxy->ambientController()->setCurrentTime(5000);
        QVERIFY(MediaFixtures::saveShot(*m_nav, "galaxy_initial.png", Qt::black));
        for (int i = 0; i < 14; ++i)
            wheel(centre() + QPointF(30, -60), 120);
        QVERIFY(MediaFixtures::saveShot(*m_nav, "galaxy_zoomed.png", Qt::black));
    }
};

QTEST_MAIN(TestGalaxyViewScreen)
#include "tst_galaxy_view_screen.moc"
