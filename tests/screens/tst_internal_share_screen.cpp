// The in-app room picker: every room as a card, a tap closes it with that room's id and prints the
// selection line, the back button closes it with nothing.
#include "core/ConsoleLog.h"
#include "platform/Haptics.h"
#include "screens/InternalShareScreen.h"
#include "services/RoomProvider.h"
#include "support/Await.h"
#include "support/TestProfile.h"
#include "ui/AppBar.h"
#include "ui/Navigator.h"
#include "ui/ThemeStyle.h"

#include <QAbstractButton>
#include <QDir>
#include <QtTest>

class TestInternalShareScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<RoomProvider> m_rooms;
    std::unique_ptr<Navigator> m_nav;
    QList<Haptics::Impulse> m_impulses;

    // Optionally dark, for the shots. The theme is applied before the window is shown.
    void start(bool dark = false)
    {
        m_rooms = std::make_unique<RoomProvider>();
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
        m_nav = std::make_unique<Navigator>();
        ThemeStyle::apply(m_nav.get(), dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme());
        m_nav->setHome(new QWidget);
        m_nav->resize(430, 900);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    // Pushes the picker; the result arrives in *result once it is popped.
    InternalShareScreen *push(std::optional<QVariant> *result)
    {
        // The coroutine started by collect is not awaited here. It runs until the page's result is
        // pending and writes into *result when the picker is popped, so the optional must outlive
        // that moment.
        auto *screen = new InternalShareScreen(QPointer<RoomProvider>(m_rooms.get()));
        collect(m_nav->push(screen), result);
        return screen;
    }
    // The only step is copying the pushed page's result into *result once it arrives.
    static QCoro::Task<> collect(QCoro::Task<QVariant> pushed, std::optional<QVariant> *result)
    {
        *result = co_await pushed;
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        m_impulses.clear();
        Haptics::setObserver([this](Haptics::Impulse i) { m_impulses.append(i); });
    }
    void cleanup()
    {
        m_nav.reset();
        m_rooms.reset();
        Haptics::setObserver({});
        m_profile.reset();
    }

    void showsEveryRoomInTheProvidersOrder()
    {
        start();
        await(m_rooms->createRoom("새 성소"));
        // The order is changed before the picker opens, so the cards must follow the provider's
        // order rather than creation order.
        m_rooms->reorderRooms(0, 3);
        std::optional<QVariant> result;
        InternalShareScreen *screen = push(&result);
        QCOMPARE(screen->appBar()->title(), QString("지식 이식하기"));
        const QList<MemoRoom> rooms = m_rooms->rooms();
        QCOMPARE(screen->cardCount(), int(rooms.size()));
        int lastY = -1;
        for (const MemoRoom &room : rooms) {
            QAbstractButton *card = screen->cardFor(room.id);
            QVERIFY(card);
            QCOMPARE(card->text(), room.title);
            // Each card sits strictly lower than the one before, which checks the order on screen.
            const int y = card->mapTo(screen, QPoint()).y();
            QVERIFY(y > lastY);
            lastY = y;
        }
        // A room made while the picker is open shows up.
        const qint64 later = await(m_rooms->createRoom("나중 성소"));
        // Retried, because the new room reaches the open picker after the provider updates.
        QTRY_VERIFY(screen->cardFor(later));
        QCOMPARE(screen->cardCount(), int(m_rooms->rooms().size()));
    }

    void tappingACardReturnsItsIdAndPrintsTheLine()
    {
        start();
        const qint64 id = await(m_rooms->createRoom("여행 🌿"));
        std::optional<QVariant> result;
        InternalShareScreen *screen = push(&result);
        // Captures console output only from here on, so lines printed while opening are not
        // counted.
        ConsoleLog::Capture console;
        QTest::mouseClick(screen->cardFor(id), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        // The id comes back typed as qint64, not as another integer type.
        QCOMPARE(result->typeId(), QMetaType::fromType<qint64>().id());
        QCOMPARE(result->value<qint64>(), id);
        QCOMPARE(console.lines(),
                 QStringList{QString("--- [SHARE] Selected Room: 여행 🌿 (ID: %1) ---").arg(id)});
        // Exactly one Light impulse for the tap.
        QCOMPARE(m_impulses, QList<Haptics::Impulse>{Haptics::Impulse::Light});
        // The picker popped itself, leaving only the home page.
        QCOMPARE(m_nav->count(), 1);
    }

    void backReturnsNothing()
    {
        start();
        std::optional<QVariant> result;
        InternalShareScreen *screen = push(&result);
        ConsoleLog::Capture console;
        QTest::mouseClick(screen->findChild<QAbstractButton *>("backButton"), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        // Back gives an invalid QVariant, neither the room id nor any other value.
        QVERIFY(!result->isValid());
        QVERIFY(console.lines().isEmpty());
        QCOMPARE(m_nav->count(), 1);
    }

    void initialIsTheFirstWholeCharacter_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("initial");
        QTest::newRow("latin") << "Alpha"
                               << "A";
        QTest::newRow("hangul") << "구매 목록"
                                << "구";
        // An emoji is two code units but is kept whole.
        QTest::newRow("emoji first") << "🚀 로켓"
                                     << "🚀";
        QTest::newRow("emoji with selector") << QString::fromUtf8("\xE2\x9C\x88\xEF\xB8\x8F 여행")
                                             << QString::fromUtf8("\xE2\x9C\x88\xEF\xB8\x8F");
        // An empty title gives an empty initial rather than failing.
        QTest::newRow("empty") << ""
                               << "";
    }
    void initialIsTheFirstWholeCharacter()
    {
        QFETCH(QString, title);
        QFETCH(QString, initial);
        QCOMPARE(InternalShareScreen::initialOf(title), initial);
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        // One shot per theme. Each pass builds a fresh provider and navigator and drops them at
        // the end.
        for (const bool dark : {false, true}) {
            start(dark);
            std::optional<QVariant> result;
            push(&result);
            // A short wait lets the pushed picker lay out before the grab.
            QTest::qWait(50);
            QVERIFY(m_nav->grab().save(QDir(dir).filePath(dark ? "internal_share_screen_dark.png"
                                                               : "internal_share_screen_light.png")));
            m_nav.reset();
            m_rooms.reset();
        }
    }
};

QTEST_MAIN(TestInternalShareScreen)
#include "tst_internal_share_screen.moc"
