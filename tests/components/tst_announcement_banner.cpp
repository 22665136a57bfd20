// The strip at the top of rooms and lists: tips that rotate, a room's notice, taps, theme colours.
#include "components/AnnouncementBanner.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kDarkWindow(0x0D, 0x0D, 0x0D);
const QColor kLightWindow(0xFA, 0xF9, 0xF6);

// Builds a room with a fixed title; only the notice varies between rows, and std::nullopt and an
// empty QString are separate cases that the rows below tell apart.
MemoRoom roomWith(qint64 id, std::optional<QString> notice)
{
    MemoRoom room;
    room.id = id;
    room.title = QStringLiteral("여행 기록");
    room.notice = std::move(notice);
    return room;
}

// Sets only the Window role, so the banner has to derive its fill, line and icon colours from that
// colour alone.
void applyWindowColour(QWidget &widget, const QColor &window)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, window);
    widget.setPalette(palette);
}

// Pixel reads in these tests use scale 1, where image coordinates equal widget coordinates; scale
// 2 gives an image twice as large in each direction and is used only for the saved screenshots.
QImage render(QWidget &widget, qreal scale = 1.0)
{
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// Composites `above` at opacity `alpha` onto an opaque `below`, channel by channel, and returns an
// opaque colour. For example, amber over the dark window at 0.12 gives red 13 + 242·0.12 ≈ 42,
// green 13 + 180·0.12 ≈ 35 and blue 13 − 6·0.12 ≈ 12.
QColor over(const QColor &below, const QColor &above, double alpha)
{
    return QColor::fromRgbF(float(below.redF() + (above.redF() - below.redF()) * alpha),
                            float(below.greenF() + (above.greenF() - below.greenF()) * alpha),
                            float(below.blueF() + (above.blueF() - below.blueF()) * alpha));
}

// Compares channel by channel and ignores alpha, so rounding in the blends and antialiasing stay
// within the given tolerance.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The cubic timing curve through (0,0), (x1,y1), (x2,y2), (1,1), solved for y at a given x by
// bisection on the curve parameter: an independent reading of "cubic 0.68, -0.55, 0.265, 1.55".
double cubicTiming(double x)
{
    // The first and last control points are fixed at (0,0) and (1,1); these are the two inner
    // ones. y1 below 0 and y2 above 1 produce the dip and the overshoot.
    const double x1 = 0.68, y1 = -0.55, x2 = 0.265, y2 = 1.55;
    // Gives one coordinate of the cubic whose end values are 0 and 1: 3u²t·a + 3ut²·b + t³. It is
    // used for x with (x1, x2) and for y with (y1, y2).
    auto bezier = [](double t, double a, double b) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    // Bisection works here because both x control values lie in [0,1], so x(t) rises monotonically
    // from 0 to 1. Sixty halvings shrink the bracket to 2^-60, far finer than a double can resolve
    // on [0,1].
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(mid, x1, x2) < x ? lo : hi) = mid;
    }
    // Evaluates y at the middle of the final bracket. The result is negative near x 0.1 and above
    // 1 near x 0.9, which the slide test checks before it relies on the curve.
    return bezier((lo + hi) / 2, y1, y2);
}
} // namespace

class TestAnnouncementBanner : public QObject
{
    Q_OBJECT

private:
    // A helper that returns a value cannot use QVERIFY, because QVERIFY returns from the enclosing
    // function, so a window that never gets exposed only logs a warning here. Width 430 matches
    // the other tests.
    static std::unique_ptr<AnnouncementBanner> shownBanner(std::optional<MemoRoom> room = std::nullopt)
    {
        auto banner = std::make_unique<AnnouncementBanner>(std::move(room));
        banner->resize(430, AnnouncementBanner::BannerHeight);
        banner->show();
        if (!QTest::qWaitForWindowExposed(banner.get()))
            qWarning("banner window not exposed");
        return banner;
    }

private Q_SLOTS:
    void tipsAreTheTwentyInOrder()
    {
        // Checks the fixed list at three positions: first, index 9 and last.
        const QStringList &tips = AnnouncementBanner::tips();
        QCOMPARE(tips.size(), 20);
        QCOMPARE(tips.first(), QStringLiteral("💡 메모는 기억하는 것이 아니라, 잊기 위해 하는 것입니다."));
        QCOMPARE(tips.at(9), QStringLiteral("🔒 중요한 지식은 생체 보안으로 안전하게 봉인하세요."));
        QCOMPARE(tips.last(), QStringLiteral("🌊 흐르는 생각의 강에서 금조각 같은 영감을 건져 올리세요."));
        // Building a set drops duplicates, so a size of 20 means no tip appears twice.
        QCOMPARE(QSet<QString>(tips.begin(), tips.end()).size(), 20);

        // A new banner starts at index 0 with the first tip and has its height set without any
        // resize.
        AnnouncementBanner banner;
        QCOMPARE(banner.objectName(), QStringLiteral("announcementBanner"));
        QCOMPARE(banner.height(), 58);
        QCOMPARE(banner.tipIndex(), 0);
        QCOMPARE(banner.currentText(), tips.first());
    }

    // Twenty minutes on one screen: every tip once, then the first again.
    void twentyAdvancesComeBackToTheFirstTip()
    {
        AnnouncementBanner banner;
        for (int step = 1; step <= 20; ++step) {
            banner.advanceTip();
            // step % 20 makes the twentieth advance expect index 0: the rotation wraps around
            // instead of stopping at the last tip.
            QCOMPARE(banner.tipIndex(), step % 20);
            QCOMPARE(banner.currentText(), AnnouncementBanner::tips().at(step % 20));
        }
        // Compared exactly: after the wrap the banner rests on page 0, not on a page 20.
        QCOMPARE(banner.pagePosition(), 0.0);
    }

    void theTimerAdvancesEveryMinute()
    {
        AnnouncementBanner banner;
        // The default interval is one minute in milliseconds. At 10 ms, QTRY_VERIFY (5 s default
        // timeout) must see at least two advances, which shows that the timer repeats instead of
        // firing once.
        QCOMPARE(banner.tipIntervalMs(), 60 * 1000);
        banner.setTipIntervalMs(10);
        QTRY_VERIFY(banner.tipIndex() >= 2);
    }

    // The slide eases in and out with a slight overshoot at both ends; from the last tip it runs back
    // over the pages to the first.
    void slideFollowsTheEaseInOutBackCurve_data()
    {
        QTest::addColumn<int>("startTip");
        QTest::addColumn<double>("timeFraction");
        QTest::addColumn<double>("expected");
        // The expected positions come from the independent cubicTiming, not from the banner. The
        // 0.1 and 0.9 rows fall in the dip below 0 and the overshoot past 1.
        QTest::newRow("first to second: dips back first") << 0 << 0.1 << cubicTiming(0.1);
        QTest::newRow("first to second: halfway") << 0 << 0.5 << cubicTiming(0.5);
        QTest::newRow("first to second: overshoots") << 0 << 0.9 << cubicTiming(0.9);
        QTest::newRow("first to second: settles") << 0 << 1.0 << 1.0;
        // From tip 19 the pages run back over all 19 to page 0, so position = 19 − 19·ease(t). At
        // t 0.1, ease(t) is negative, which puts the position just past 19.
        QTest::newRow("last to first: starts past the last") << 19 << 0.1 << 19 - 19 * cubicTiming(0.1);
        QTest::newRow("last to first: crosses the middle pages") << 19 << 0.5 << 19 - 19 * cubicTiming(0.5);
        QTest::newRow("last to first: overshoots the first") << 19 << 0.9 << 19 - 19 * cubicTiming(0.9);
        QTest::newRow("last to first: settles") << 19 << 1.0 << 0.0;
    }
    void slideFollowsTheEaseInOutBackCurve()
    {
        QFETCH(int, startTip);
        QFETCH(double, timeFraction);
        QFETCH(double, expected);
        // Checks the reference curve itself: without a real dip and overshoot, the 0.1 and 0.9
        // rows would not exercise the back-easing part.
        QVERIFY(cubicTiming(0.1) < 0 && cubicTiming(0.9) > 1); // the curve really overshoots

        auto banner = shownBanner();
        // With a duration of 0, the setup advances jump straight to startTip, and the next
        // comparison checks that exactly.
        banner->setSlideDurationMs(0);
        for (int i = 0; i < startTip; ++i)
            banner->advanceTip();
        QCOMPARE(banner->pagePosition(), double(startTip));

        // With 1000 ms, timeFraction × 1000 is the animation time in milliseconds.
        banner->setSlideDurationMs(1000);
        banner->advanceTip();
        // The animation is found by its object name, so renaming "tipSlide" in the banner breaks
        // this lookup.
        auto *slide = banner->findChild<QVariantAnimation *>(QStringLiteral("tipSlide"));
        QVERIFY(slide);
        QCOMPARE(slide->state(), QAbstractAnimation::Running);
        QCOMPARE(slide->duration(), 1000);
        // Setting the time by hand instead of waiting reads the position at exactly this fraction;
        // the 0.01 tolerance covers the rounding to whole milliseconds.
        slide->setCurrentTime(qRound(timeFraction * 1000));
        QVERIFY2(
            std::abs(banner->pagePosition() - expected) < 0.01,
            qPrintable(QStringLiteral("position %1, expected %2").arg(banner->pagePosition()).arg(expected)));
        // The index moves at once; only the pages travel.
        QCOMPARE(banner->tipIndex(), (startTip + 1) % 20);
    }

    void noticeReplacesTheTips_data()
    {
        QTest::addColumn<std::optional<MemoRoom>>("room");
        QTest::addColumn<bool>("showsNotice");
        QTest::addColumn<QString>("text");
        const QString firstTip = AnnouncementBanner::tips().first();
        // Rule traced by these rows: only a present, non-empty notice replaces the tip. An empty
        // QString counts as no notice, while two spaces are not trimmed and are shown as they are.
        QTest::newRow("no room") << std::optional<MemoRoom>() << false << firstTip;
        QTest::newRow("room without notice") << std::optional(roomWith(3, std::nullopt)) << false << firstTip;
        QTest::newRow("room with empty notice") << std::optional(roomWith(3, QString())) << false << firstTip;
        QTest::newRow("room with notice") << std::optional(roomWith(3, QStringLiteral("월요일 10시 회의")))
                                          << true << QStringLiteral("월요일 10시 회의");
        QTest::newRow("notice of blanks is still a notice")
            << std::optional(roomWith(3, QStringLiteral("  "))) << true << QStringLiteral("  ");
    }
    void noticeReplacesTheTips()
    {
        QFETCH(std::optional<MemoRoom>, room);
        QFETCH(bool, showsNotice);
        QFETCH(QString, text);
        // Checked on a banner that is never shown, so the choice must already be made in the
        // constructor.
        AnnouncementBanner banner(room);
        QCOMPARE(banner.showsNotice(), showsNotice);
        QCOMPARE(banner.currentText(), text);
    }

    // With a notice on screen the timer fires without effect; the tip that was showing comes back
    // when the notice goes away.
    void noticeHoldsTheRotationAndKeepsTheTip()
    {
        auto banner = shownBanner();
        banner->setSlideDurationMs(0);
        // Three instant advances put the banner on tip 3 before the notice arrives.
        for (int i = 0; i < 3; ++i)
            banner->advanceTip();

        // The slide is turned back on so that any advance that got through during the notice would
        // leave the animation running, which the state check below would catch.
        banner->setSlideDurationMs(1000);
        banner->setRoom(roomWith(5, QStringLiteral("공지: 백업은 금요일")));
        // Five advances while the notice shows leave the index at 3 and the slide stopped: the
        // hold ignores advances completely instead of moving the index out of sight.
        for (int i = 0; i < 5; ++i)
            banner->advanceTip();
        QCOMPARE(banner->tipIndex(), 3);
        QCOMPARE(banner->currentText(), QStringLiteral("공지: 백업은 금요일"));
        QCOMPARE(banner->findChild<QVariantAnimation *>(QStringLiteral("tipSlide"))->state(),
                 QAbstractAnimation::Stopped);

        // Clearing the room brings back tip 3 at page position 3.0 with no slide, and the rotation
        // then goes on from there to index 4.
        banner->setRoom(std::nullopt);
        QCOMPARE(banner->currentText(), AnnouncementBanner::tips().at(3));
        QCOMPARE(banner->pagePosition(), 3.0);
        banner->advanceTip();
        QCOMPARE(banner->tipIndex(), 4);
    }

    void tapBelongsToTheRoom_data()
    {
        QTest::addColumn<std::optional<MemoRoom>>("room");
        QTest::addColumn<bool>("releaseInside");
        QTest::addColumn<QList<qint64>>("emitted");
        // A tap emits noticeTapped with the room's id whenever there is a room, with or without a
        // notice. With no room, or when the release lands outside, nothing is emitted.
        QTest::newRow("no room: nothing happens") << std::optional<MemoRoom>() << true << QList<qint64>{};
        QTest::newRow("room with empty notice")
            << std::optional(roomWith(7, QString())) << true << QList<qint64>{7};
        QTest::newRow("room without notice")
            << std::optional(roomWith(8, std::nullopt)) << true << QList<qint64>{8};
        QTest::newRow("room with notice")
            << std::optional(roomWith(9, QStringLiteral("공지"))) << true << QList<qint64>{9};
        QTest::newRow("released outside the strip")
            << std::optional(roomWith(9, QStringLiteral("공지"))) << false << QList<qint64>{};
    }
    void tapBelongsToTheRoom()
    {
        QFETCH(std::optional<MemoRoom>, room);
        QFETCH(bool, releaseInside);
        QFETCH(QList<qint64>, emitted);
        auto banner = shownBanner(room);
        QSignalSpy taps(banner.get(), &AnnouncementBanner::noticeTapped);
        // The press at (200,30) and the release at (210,28) are both inside the 430×58 strip. A
        // release at y 90 lies below the strip's 58 rows, so that press and release do not count
        // as a tap.
        QTest::mousePress(banner.get(), Qt::LeftButton, {}, QPoint(200, 30));
        QTest::mouseRelease(banner.get(), Qt::LeftButton, {},
                            releaseInside ? QPoint(210, 28) : QPoint(210, 90));
        QList<qint64> got;
        // Collects the first argument of each emission as a qint64, to compare with the expected
        // ids in order.
        for (const QList<QVariant> &args : taps)
            got << args.at(0).toLongLong();
        QCOMPARE(got, emitted);
        // A tap must not advance the tips.
        QCOMPARE(banner->tipIndex(), 0);
    }

    void coloursFollowTheTheme_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<double>("fill");
        QTest::addColumn<double>("line");
        QTest::addColumn<bool>("tintedIcon");
        // fill and line are amber opacities over the window colour: 0.12 and 0.20 in the dark
        // look, 0.08 and 0.15 in the light look.
        QTest::newRow("dark") << kDarkWindow << 0.12 << 0.20 << true;
        QTest::newRow("light") << kLightWindow << 0.08 << 0.15 << false;
    }
    void coloursFollowTheTheme()
    {
        QFETCH(QColor, window);
        QFETCH(double, fill);
        QFETCH(double, line);
        QFETCH(bool, tintedIcon);
        AnnouncementBanner banner;
        banner.resize(430, 58);
        // Starts light, then follows a palette change the way the app's theme switch delivers it.
        applyWindowColour(banner, kLightWindow);
        applyWindowColour(banner, window);
        const QImage image = render(banner);

        // Point (425,4), near the top right, shows the plain fill. In the dark row that is about
        // (42,35,12), as traced in `over`.
        QVERIFY(near(image.pixelColor(425, 4), over(window, kAmber, fill), 2));
        // The bottom row, 57, carries the line: amber at the line opacity composited on top of the
        // fill, so amber is applied twice.
        QVERIFY(near(image.pixelColor(425, 57), over(over(window, kAmber, fill), kAmber, line), 2));
        // A point inside the icon's white speech bubble: amber once tinted, white as drawn otherwise.
        const QColor icon = image.pixelColor(14 + 7, 18 + 6);
        const QColor expected = tintedIcon ? kAmber : QColor(Qt::white);
        QVERIFY2(near(icon, expected, 12), qPrintable(icon.name()));
        // The icon's amber tile, left of the speech bubble: drawn as is in the light look, and in the
        // dark look the banner shows through it (a tinted tile would be a plain amber square).
        const QColor tile = image.pixelColor(14 + 2, 19 + 10);
        if (tintedIcon)
            QVERIFY2(near(tile, over(window, kAmber, fill), 24), qPrintable(tile.name()));
        else
            QVERIFY2(tile.red() > 200 && tile.blue() < 120, qPrintable(tile.name()));
    }

    // A long notice is cut after two lines: all ink stays inside two 1.3-high lines around the middle.
    void longNoticeIsCutAfterTwoLines()
    {
        // Twelve repeats plus a final sentence make a notice much longer than two lines at width
        // 430.
        const QString longNotice = QStringLiteral("이번 주의 공지입니다. ").repeated(12) +
                                   QStringLiteral("마지막 문장은 보이지 않아야 합니다.");
        AnnouncementBanner banner(roomWith(1, longNotice));
        banner.resize(430, 58);
        applyWindowColour(banner, kLightWindow);
        const QImage image = render(banner);
        // The background is sampled at the top right, the same spot the colour test reads as plain
        // fill.
        const QColor background = image.pixelColor(425, 4);

        int firstInk = -1, lastInk = -1, rightmostInk = -1;
        // Scans rows 0–56, leaving out the bottom line at row 57, and columns 48 to 413, leaving
        // out the icon on the left and 16 at the right. A pixel more than 40 from the background
        // in any channel counts as ink.
        for (int y = 0; y < 57; ++y) {
            for (int x = 48; x < 430 - 16; ++x) {
                if (!near(image.pixelColor(x, y), background, 40)) {
                    firstInk = firstInk < 0 ? y : firstInk;
                    lastInk = y;
                    rightmostInk = qMax(rightmostInk, x);
                }
            }
        }
        // The middle is 28.5 and one line box is 1.3 × 14 = 18.2, so ink must stay within rows 9.3
        // to 47.7, allowing one row either side of two line boxes.
        const double middle = 57 / 2.0;
        const double lineBox = 1.3 * 14;
        QVERIFY2(firstInk >= middle - lineBox - 1 && lastInk <= middle + lineBox + 1,
                 qPrintable(QStringLiteral("ink rows %1..%2").arg(firstInk).arg(lastInk)));
        // Two full lines, not one short one.
        QVERIFY(lastInk - firstInk > lineBox);
        QVERIFY(rightmostInk > 430 - 16 - 40);
    }

    // Pictures for visual review, written only when a directory is given.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        // Without the variable the test is skipped, so normal runs write no files.
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR not set");
        QVERIFY(QDir().mkpath(dir));
        struct Shot
        {
            const char *name;
            QColor window;
            std::optional<MemoRoom> room;
        };
        const MemoRoom noticeRoom = roomWith(
            2, QStringLiteral(
                   "📌 이번 주 공지: 금요일까지 여행 사진 정리하고, 숙소 예약 링크는 "
                   "이 보관소에 모아 두세요. 출발 전날에는 체크리스트를 다시 확인합니다. 길어지면 두 줄에서 "
                   "잘립니다."));
        // Each look is shown with the first tip and with a notice long enough to be cut after two
        // lines.
        const Shot shots[] = {
            {"banner_light_tip.png", kLightWindow, std::nullopt},
            {"banner_dark_tip.png", kDarkWindow, std::nullopt},
            {"banner_light_notice.png", kLightWindow, noticeRoom},
            {"banner_dark_notice.png", kDarkWindow, noticeRoom},
        };
        for (const Shot &shot : shots) {
            AnnouncementBanner banner(shot.room);
            banner.resize(430, 58);
            applyWindowColour(banner, shot.window);
            // Rendered at scale 2 to give sharper pictures; the image is saved directly, and no
            // pixels are checked.
            QVERIFY(render(banner, 2.0).save(QDir(dir).filePath(QString::fromLatin1(shot.name))));
        }
    }
};

QTEST_MAIN(TestAnnouncementBanner)
#include "tst_announcement_banner.moc"
