// The knowledge stats strip: level and progress from points, the bar it draws, following the room
// state's points, and its tap.
#include "components/KnowledgeStatsBrick.h"
#include "platform/Haptics.h"
#include "services/RoomProvider.h"
#include "support/TestProfile.h"

#include <QDir>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using Impulses = QList<Haptics::Impulse>;
Q_DECLARE_METATYPE(Haptics::Impulse)

namespace {
QImage renderOf(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

struct BarMeasure
{
    int filled = 0;
    int track = 0;
};

// Finds the progress bar by its colours on the row where it is widest: amber fill, then the very
// light grey track. The app icon at the right (amber too) is left out.
BarMeasure measureBar(const QImage &image)
{
    const QColor amber(0xFF, 0xC1, 0x07);
    const QColor trackGrey(0xF1, 0xF1, 0xF1);
    const int right = image.width() - KnowledgeStatsBrick::SideMargin - KnowledgeStatsBrick::IconCircle - 16;
    BarMeasure best;
    for (int y = 0; y < image.height(); ++y) {
        BarMeasure row;
        for (int x = 0; x < right; ++x) {
            const QColor c = image.pixelColor(x, y);
            row.filled += near(c, amber, 6);
            row.track += near(c, trackGrey, 2);
        }
        if (row.filled + row.track > best.filled + best.track)
            best = row;
    }
    return best;
}
} // namespace

class TestKnowledgeStats : public QObject
{
    Q_OBJECT

private:
    Impulses m_impulses;

private Q_SLOTS:
    void init()
    {
        m_impulses.clear();
        Haptics::setObserver([this](Haptics::Impulse impulse) { m_impulses << impulse; });
    }

    void cleanup() { Haptics::setObserver({}); }

    void levelAndProgress_data()
    {
        QTest::addColumn<int>("xp");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << 1 << 0.0 << "LV.1";
        QTest::newRow("99") << 99 << 1 << 0.99 << "LV.1";
        QTest::newRow("100") << 100 << 2 << 0.0 << "LV.2";
        QTest::newRow("250") << 250 << 3 << 0.5 << "LV.3";
        // Rounding down, not towards zero, keeps the remainder non-negative.
        QTest::newRow("-1") << -1 << 0 << 0.99 << "LV.0";
    }

    void levelAndProgress()
    {
        QFETCH(int, xp);
        QFETCH(int, level);
        QFETCH(double, progress);
        QFETCH(QString, text);
        QCOMPARE(KnowledgeStatsBrick::levelFor(xp), level);
        QCOMPARE(KnowledgeStatsBrick::progressFor(xp), progress);
        QCOMPARE(KnowledgeStatsBrick::levelTextFor(xp), text);
    }

    void barFillsToProgress_data()
    {
        QTest::addColumn<int>("xp");
        QTest::addColumn<double>("fraction");
        QTest::newRow("empty at 0") << 0 << 0.0;
        QTest::newRow("empty again at 100") << 100 << 0.0;
        QTest::newRow("half at 250") << 250 << 0.5;
        QTest::newRow("almost full at 99") << 99 << 0.99;
    }

    void barFillsToProgress()
    {
        QFETCH(int, xp);
        QFETCH(double, fraction);
        TestProfile profile;
        RoomProvider rooms;
        QTRY_VERIFY(rooms.isReady());
        KnowledgeStatsBrick brick(&rooms);
        rooms.addXp(xp - rooms.xp());
        QCOMPARE(brick.xp(), xp);
        brick.resize(430, brick.sizeHint().height());
        const BarMeasure bar = measureBar(renderOf(brick));
        const int width = bar.filled + bar.track;
        QVERIFY2(width > 150, qPrintable(QString::number(width)));
        QVERIFY2(qAbs(bar.filled - fraction * width) <= 4,
                 qPrintable(QStringLiteral("%1 of %2").arg(bar.filled).arg(width)));
    }

    void followsRoomProviderPoints()
    {
        TestProfile profile;
        RoomProvider rooms;
        QTRY_VERIFY(rooms.isReady());
        KnowledgeStatsBrick brick(&rooms);
        QCOMPARE(brick.objectName(), QStringLiteral("knowledgeStatsBrick"));
        // The five seed messages count 5 points each.
        QCOMPARE(brick.xp(), rooms.xp());
        QCOMPARE(brick.xp(), 25);
        QCOMPARE(brick.levelText(), QStringLiteral("LV.1"));

        rooms.addXp(RoomProvider::XpPerMedia * 3);
        QCOMPARE(brick.xp(), 100);
        QCOMPARE(brick.level(), 2);
        QCOMPARE(brick.progress(), 0.0);
        rooms.addXp(RoomProvider::XpPerText);
        QCOMPARE(brick.levelText(), QStringLiteral("LV.2"));
        QCOMPARE(brick.progress(), 0.1);

        // A brick made after the points were counted starts from them.
        KnowledgeStatsBrick later(&rooms);
        QCOMPARE(later.xp(), 110);
    }

    void tap_data()
    {
        QTest::addColumn<bool>("releaseInside");
        QTest::addColumn<int>("taps");
        QTest::addColumn<Impulses>("impulses");
        QTest::newRow("tap") << true << 1 << Impulses{Haptics::Impulse::Light};
        QTest::newRow("released outside") << false << 0 << Impulses{};
    }

    void tap()
    {
        QFETCH(bool, releaseInside);
        QFETCH(int, taps);
        QFETCH(Impulses, impulses);
        KnowledgeStatsBrick brick(nullptr);
        brick.resize(430, brick.sizeHint().height());
        brick.show();
        QVERIFY(QTest::qWaitForWindowExposed(&brick));
        QSignalSpy tapped(&brick, &KnowledgeStatsBrick::tapped);
        Impulses seenAtSignal;
        connect(&brick, &KnowledgeStatsBrick::tapped, this, [&]() { seenAtSignal = m_impulses; });

        const QPoint start(200, brick.height() / 2);
        QTest::mousePress(&brick, Qt::LeftButton, {}, start);
        const QPoint end = releaseInside ? start : QPoint(200, brick.height() + 40);
        QTest::mouseRelease(&brick, Qt::LeftButton, {}, end);
        QCOMPARE(tapped.count(), taps);
        QCOMPARE(m_impulses, impulses);
        if (taps)
            QCOMPARE(seenAtSignal, impulses);
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        TestProfile profile;
        RoomProvider rooms;
        QTRY_VERIFY(rooms.isReady());
        rooms.addXp(250 - rooms.xp());
        for (const bool dark : {false, true}) {
            QWidget screen;
            QPalette palette;
            palette.setColor(QPalette::Window, dark ? QColor(0x0D, 0x0D, 0x0D) : QColor(0xFA, 0xF9, 0xF6));
            screen.setPalette(palette);
            screen.setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(&screen);
            layout->setContentsMargins(0, 12, 0, 12);
            layout->addWidget(new KnowledgeStatsBrick(&rooms, &screen));
            screen.resize(430, screen.sizeHint().height());
            QVERIFY(screen.grab().save(
                QDir(dir).filePath(dark ? "knowledge_stats_dark.png" : "knowledge_stats_light.png")));
        }
    }
};

QTEST_MAIN(TestKnowledgeStats)
#include "tst_knowledge_stats.moc"
