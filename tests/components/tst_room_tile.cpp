// Room tiles and room pictures: relative update times, picture designs and initials, how each
// design is painted, the grain texture of the "dots" design, and tap versus long press.
#include "components/RoomProfileWidget.h"
#include "components/RoomTileBrick.h"
#include "components/TextureCache.h"
#include "core/BuildSettings.h"
#include "core/Clock.h"
#include "platform/Haptics.h"
#include "support/LocalHttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using Impulses = QList<Haptics::Impulse>;
// Tests room tiles and room pictures as pure functions, rendered images and synthetic mouse input.
// Formatting and parsing are checked against fixed inputs; painting is checked by rendering a
// widget onto transparency with renderOf and sampling pixels at fractions of its size, usually
// within a per-channel tolerance. init routes haptic impulses into m_impulses, clears the texture
// address and resets TextureCache, and cleanup undoes every override, so a grain image appears
// only where a test serves one from LocalHttpServer. The gesture test sends press, move and
// release events directly and compares the tapped and longPressed signals and impulses, including
// their order. The metatype declarations let these types serve as data-driven columns.
Q_DECLARE_METATYPE(RoomProfileWidget::ProfileSpec)
Q_DECLARE_METATYPE(Haptics::Impulse)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Expected second line of a tile whose room has no notice or an empty one.
const QString kNoNotice = QStringLiteral("저장된 지식이 없습니다");

// Renders only what the widget itself paints, onto transparency, as straight (not premultiplied)
// ARGB so that pixels can be compared with the colours of a design.
QImage renderOf(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing only DrawChildren leaves out DrawWindowBackground, so the widget's own background
    // fill is not drawn.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

QColor at(const QImage &image, qreal fx, qreal fy)
{
    // Fractions map to pixels by truncation: 0.25 on a 120-pixel side samples pixel 30.
    return image.pixelColor(int(fx * image.width()), int(fy * image.height()));
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Compares every channel, alpha included, so a transparent pixel never matches an opaque
    // colour.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// Encodes an image as PNG bytes for the test server to serve.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A coarse black-and-white checker: its 15 % overlay moves pixels far enough to be measured.
QImage checkerGrain()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, ((x / 2 + y / 2) % 2) ? 0xFFFFFFFF : 0xFF000000);
    return image;
}

// Fine specks of light and shade, the look the grain is meant to have.
QImage speckleGrain()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    // A fixed seed, so every run writes the same speckle.
    QRandomGenerator random(7);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int roll = int(random.bounded(100));
            // Rolls 0–11 give white and 12–23 black, about 12 % each; the rest stay fully
            // transparent.
            image.setPixel(x, y, roll < 12 ? 0xFFFFFFFF : roll < 24 ? 0xFF000000 : 0x00000000);
        }
    return image;
}

MemoRoom makeRoom(qint64 id, const QString &title, const QString &profile = QString(),
                  std::optional<QString> notice = std::nullopt, bool favorite = false)
{
    MemoRoom room;
    room.id = id;
    room.title = title;
    // An empty profile leaves profileUrl unset, giving an undesigned room.
    if (!profile.isEmpty())
        room.profileUrl = profile;
    room.notice = std::move(notice);
    room.isFavorite = favorite;
    // Both times come from the app Clock, so a test that overrides the clock also moves these.
    room.createdAt = Clock::now().addDays(-30);
    room.updatedAt = Clock::now();
    return room;
}

QPalette themedPalette(bool dark)
{
    QPalette palette;
    // The light window colour equals the off-white that noDesignIsAmberInitialOnPaleDisc expects
    // at half opacity.
    palette.setColor(QPalette::Window, dark ? QColor(0x0D, 0x0D, 0x0D) : QColor(0xFA, 0xF9, 0xF6));
    return palette;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets each paint event reach the widget after it is counted.
        return false;
    }
};
} // namespace

class TestRoomTile : public QObject
{
    Q_OBJECT

private:
    // Impulses in the order the haptics observer reported them during the current test.
    Impulses m_impulses;

    void sendMouse(QWidget &widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons)
    {
        // Carries both local and global positions and is sent synchronously, so the widget has
        // handled it before sendMouse returns.
        QMouseEvent event(type, QPointF(pos), QPointF(widget.mapToGlobal(pos)), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }

private Q_SLOTS:
    void init()
    {
        m_impulses.clear();
        // Every impulse is appended, which lets gesture compare both count and order.
        Haptics::setObserver([this](Haptics::Impulse impulse) { m_impulses << impulse; });
        // No test reaches out to the real texture address.
        BuildSettings::setForTesting(BuildSettings::TextureUrl, QString());
        // The cache is reset after the address is cleared, so no grain from an earlier test
        // carries over.
        TextureCache::resetForTesting();
    }

    void cleanup()
    {
        // Restores the observer, clock, texture cache and build settings, so no override leaks
        // into the next test.
        Haptics::setObserver({});
        Clock::resetForTesting();
        TextureCache::resetForTesting();
        BuildSettings::resetForTesting();
    }

    // --- Relative update time --------------------------------------------------------------

    void formatDate_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        constexpr qint64 m = 60;
        constexpr qint64 h = 60 * m;
        constexpr qint64 d = 24 * h;
        QTest::newRow("same instant") << qint64(0) << "방금 전";
        QTest::newRow("59 s") << qint64(59) << "방금 전";
        // 60 s is the first full minute; 59 s still reads as just now.
        QTest::newRow("60 s") << qint64(60) << "1분 전";
        QTest::newRow("59 min 59 s") << 59 * m + 59 << "59분 전";
        // Counts are floored: 61 minutes gives one hour, and 25 hours gives one day.
        QTest::newRow("61 min") << 61 * m << "1시간 전";
        QTest::newRow("23 h 59 min") << 23 * h + 59 * m << "23시간 전";
        QTest::newRow("24 h") << d << "1일 전";
        QTest::newRow("25 h") << 25 * h << "1일 전";
        QTest::newRow("6 days 23 h") << 6 * d + 23 * h << "6일 전";
        // From seven days on, the tile shows month and day of the update time: 14 April minus 7
        // days is 04. 07.
        QTest::newRow("7 days") << 7 * d << "04. 07";
        // 99 days before 14 April 2026 is 5 January, and both parts are zero-padded to 01. 05.
        QTest::newRow("single-digit month and day") << qint64(99 * d) << "01. 05";
        // A time 2 minutes in the future reads the same as a time just past.
        QTest::newRow("2 min in the future") << qint64(-2 * m) << "방금 전";
    }

    void formatDate()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        // Noon, far from any midnight, so the date rows do not depend on the zone's offset.
        const QDateTime now(QDate(2026, 4, 14), QTime(12, 0, 0));
        // _formatDate takes now as an argument, so these rows do not depend on the app clock.
        QCOMPARE(RoomTileBrick::_formatDate(now.addSecs(-secondsAgo), now), expected);
    }

    void tileTimeFollowsTheAppClock()
    {
        const QDateTime now(QDate(2026, 4, 14), QTime(12, 0, 0));
        // The tile asks the clock on every timeText call; the second compare changes only the
        // clock, not the room.
        Clock::setSourceForTesting([now]() { return now; });
        MemoRoom room = makeRoom(3, QStringLiteral("독서노트"));
        // 3 h 5 s before now, so the hour form shows 3.
        room.updatedAt = Clock::fromUnixSeconds(Clock::toUnixSeconds(now) - 3 * 3600 - 5);
        RoomTileBrick tile(room);
        QCOMPARE(tile.timeText(), QStringLiteral("3시간 전"));
        // Two days on, the update is 51 h old, and flooring gives 2 days.
        Clock::setSourceForTesting([now]() { return now.addDays(2); });
        QCOMPARE(tile.timeText(), QStringLiteral("2일 전"));
    }

    // --- Picture design and initial --------------------------------------------------------

    void parseProfile_data()
    {
        using Design = RoomProfileWidget::ProfileSpec;
        QTest::addColumn<QString>("profile");
        QTest::addColumn<Design>("expected");
        // With an empty string or no colon the spec stays default: not designed.
        QTest::newRow("empty") << QString() << Design{};
        QTest::newRow("no colon") << "circle" << Design{};
        QTest::newRow("circle") << "circle:ff4285f4" << Design{true, "circle", 0xFF4285F4};
        QTest::newRow("dots, half alpha") << "dots:80112233" << Design{true, "dots", 0x80112233};
        QTest::newRow("stripes") << "stripes:ffabcdef" << Design{true, "stripes", 0xFFABCDEF};
        QTest::newRow("gradient, upper case") << "gradient:FF00C853" << Design{true, "gradient", 0xFF00C853};
        // The pattern is the text before the first colon and is kept even when it is unknown.
        QTest::newRow("unknown pattern kept") << "waves:ff000000" << Design{true, "waves", 0xFF000000};
        // A colour that is not hex, or is missing, falls back to 0xFF4285F4.
        QTest::newRow("colour not hex") << "dots:zz12" << Design{true, "dots", 0xFF4285F4};
        QTest::newRow("colour missing") << "stripes:" << Design{true, "stripes", 0xFF4285F4};
        // Six digits parse as a number with no alpha byte, so the colour is fully transparent.
        QTest::newRow("six digits: transparent") << "circle:4285f4" << Design{true, "circle", 0x004285F4};
        // Anything after a second colon is ignored.
        QTest::newRow("extra piece ignored") << "dots:ff112233:old" << Design{true, "dots", 0xFF112233};
    }

    void parseProfile()
    {
        QFETCH(QString, profile);
        QFETCH(RoomProfileWidget::ProfileSpec, expected);
        const RoomProfileWidget::ProfileSpec design = RoomProfileWidget::parseProfile(profile);
        QCOMPARE(design.designed, expected.designed);
        QCOMPARE(design.pattern, expected.pattern);
        // Compared as hex text, so a mismatch prints a readable colour.
        QCOMPARE(QString::number(design.argb, 16), QString::number(expected.argb, 16));
    }

    void initialOf_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << "?";
        QTest::newRow("hangul") << "독서노트"
                                << "독";
        QTest::newRow("latin") << "ideas"
                               << "i";
        // An emoji outside the basic plane: only the first half of its surrogate pair.
        QTest::newRow("emoji first") << "🛒 구매" << QString(QChar(0xD83D));
    }

    void initialOf()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(RoomProfileWidget::initialOf(title), expected);
    }

    // --- Painting the picture -------------------------------------------------------------

    void noDesignIsAmberInitialOnPaleDisc()
    {
        // An empty design with initial M; the widget is square at the given diameter.
        RoomProfileWidget picture(QString(), QStringLiteral("M"), 120);
        QCOMPARE(picture.size(), QSize(120, 120));
        const QImage image = renderOf(picture);
        // The corner lies outside the disc and must stay transparent.
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0); // outside the disc
        // Beside the letter: off-white at half opacity.
        QVERIFY2(near(at(image, 0.12, 0.5), QColor(0xFA, 0xF9, 0xF6, 128), 3),
                 qPrintable(at(image, 0.12, 0.5).name(QColor::HexArgb)));
        int amber = 0;
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The undesigned initial must be amber, and no pixel may be near-opaque white.
                amber += near(c, QColor(0xFF, 0xB3, 0x00), 4);
                white += c.alpha() > 200 && c.red() > 240 && c.green() > 240 && c.blue() > 240;
            }
        QVERIFY2(amber > 40, qPrintable(QString::number(amber)));
        QCOMPARE(white, 0);
    }

    void designFill_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QPointF>("pointA");
        QTest::addColumn<QColor>("expectedA");
        QTest::addColumn<QPointF>("pointB");
        QTest::addColumn<QColor>("expectedB");
        const QColor c(0x1E, 0x88, 0xE5);
        auto a = [&](int alpha) { return QColor(c.red(), c.green(), c.blue(), alpha); };
        // Diagonal gradients: a quarter and three quarters of the way from the top-left corner.
        const QPointF q1(0.25, 0.25);
        const QPointF q3(0.75, 0.75);
        // These alphas fit a fill from full alpha at the top-left corner to 60 % at the opposite
        // one: 255 × (1 − 0.4 × 0.25) ≈ 230 and 255 × (1 − 0.4 × 0.75) ≈ 179.
        QTest::newRow("gradient") << "gradient:ff1e88e5" << q1 << a(230) << q3 << a(179);
        // An unknown pattern is expected to paint exactly like gradient.
        QTest::newRow("unknown pattern as gradient") << "waves:ff1e88e5" << q1 << a(230) << q3 << a(179);
        // Six digits start at alpha 0 and rise to 60 %: 255 × 0.6 × 0.25 ≈ 38 and 255 × 0.6 × 0.75
        // ≈ 115.
        QTest::newRow("six digits start transparent") << "gradient:1e88e5" << q1 << a(38) << q3 << a(115);
        // Both points are fully opaque, which puts the design's plain colour under the stripes.
        QTest::newRow("stripes over the plain colour") << "stripes:ff1e88e5" << q1 << a(255) << q3 << a(255);
        // Radial: 50 % in the middle towards full colour 0.8 of the side away.
        QTest::newRow("circle") << "circle:ff1e88e5" << QPointF(0.5, 0.25) << a(167) << QPointF(0.5, 0.05)
                                << a(199);
        // Since init clears the texture address, dots paints the plain colour.
        QTest::newRow("dots without grain: plain") << "dots:ff1e88e5" << q1 << a(255) << q3 << a(255);
    }

    void designFill()
    {
        QFETCH(QString, profile);
        QFETCH(QPointF, pointA);
        QFETCH(QColor, expectedA);
        QFETCH(QPointF, pointB);
        QFETCH(QColor, expectedB);
        RoomProfileWidget picture(profile, QString(), 120);
        const QImage image = renderOf(picture);
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
        const QColor gotA = at(image, pointA.x(), pointA.y());
        const QColor gotB = at(image, pointB.x(), pointB.y());
        // Alpha must lie within 8 of the expected value; the hue is checked separately below.
        QVERIFY2(qAbs(gotA.alpha() - expectedA.alpha()) <= 8, qPrintable(gotA.name(QColor::HexArgb)));
        QVERIFY2(qAbs(gotB.alpha() - expectedB.alpha()) <= 8, qPrintable(gotB.name(QColor::HexArgb)));
        // The hue is the design's colour wherever there is enough of it to tell.
        for (const QColor &got : {gotA, gotB}) {
            // The hue is checked only above alpha 100, where the colour channels are reliable
            // enough to compare.
            if (got.alpha() > 100)
                QVERIFY2(near(QColor(got.red(), got.green(), got.blue()), QColor(0x1E, 0x88, 0xE5), 6),
                         qPrintable(got.name(QColor::HexArgb)));
        }
    }

    void designedInitialIsWhiteWithShadow()
    {
        const QColor base(0x1E, 0x88, 0xE5);
        // Dots with no grain, so the disc is the plain colour and any lighter or darker opaque
        // pixel comes from the letter or its shadow.
        RoomProfileWidget picture(QStringLiteral("dots:ff1e88e5"), QStringLiteral("M"), 120);
        const QImage image = renderOf(picture);
        int white = 0;
        int shaded = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Pixels at the anti-aliased rim are skipped.
                if (c.alpha() < 255)
                    continue;
                white += c.red() > 245 && c.green() > 245 && c.blue() > 245;
                // Darker than the plain colour: only the shadow does that (white edges are lighter).
                shaded += c.green() < base.green() - 8 && c.blue() < base.blue() - 8;
            }
        QVERIFY2(white > 40, qPrintable(QString::number(white)));
        QVERIFY2(shaded > 40, qPrintable(QString::number(shaded)));
    }

    // --- The grain texture of "dots" -------------------------------------------------------

    void grainTexture_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("grained");
        // Only a real PNG served with status 200 should leave the cache Loaded; an error status or
        // a non-image body should leave it Failed.
        QTest::newRow("image") << 200 << png(checkerGrain()) << true;
        QTest::newRow("not found") << 404 << QByteArray("missing") << false;
        QTest::newRow("not an image") << 200 << QByteArray("<html>nope</html>") << false;
    }

    void grainTexture()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, grained);
        LocalHttpServer server;
        QVERIFY(server.isListening());
        // Every row is served as image/png, so the failure rows are decided by status or content,
        // not by the declared type.
        server.serve(QStringLiteral("/grain.png"), status, body, QByteArrayLiteral("image/png"));
        BuildSettings::setForTesting(BuildSettings::TextureUrl,
                                     server.url(QStringLiteral("/grain.png")).toString());
        // Reset after setting the address, so the next use fetches from this server.
        TextureCache::resetForTesting();

        const QColor base(0x1E, 0x88, 0xE5);
        // On screen before it needs the grain, so the repaint on arrival can be observed.
        RoomProfileWidget first(QString(), QStringLiteral("A"), 120);
        PaintCounter counter;
        first.installEventFilter(&counter);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        int paintsAtArrival = -1;
        // Records the paint count when the grain arrives; a later, higher count shows a repaint
        // the test did not request.
        connect(&TextureCache::instance(), &TextureCache::grainLoaded, this,
                [&]() { paintsAtArrival = counter.paints; });

        first.setProfile(QStringLiteral("dots:ff1e88e5"));
        // Until the image is in, the plain colour shows.
        QVERIFY(near(at(renderOf(first), 0.25, 0.25), base, 1));

        // The fetch must reach a final state either way; a failed fetch must still leave the plain
        // colour.
        const TextureCache::State done = grained ? TextureCache::State::Loaded : TextureCache::State::Failed;
        QTRY_COMPARE(TextureCache::instance().state(), done);
        if (grained) {
            QVERIFY(paintsAtArrival >= 0);
            QTRY_VERIFY(counter.paints > paintsAtArrival); // repainted without being asked
        }

        // A block of the disc away from the letter: grain moves pixels 15 % towards black or white.
        const QImage image = renderOf(first);
        int moved = 0;
        // A 12 × 12 block (144 pixels) about 45 px from the centre: inside the 120-pixel disc and
        // clear of the letter.
        for (int y = 22; y < 34; ++y)
            for (int x = 22; x < 34; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Each pixel stays within 40 of the plain colour. A 15 % shift of the blue channel
                // towards black moves it by about 34.
                QVERIFY2(near(c, base, 40), qPrintable(c.name(QColor::HexArgb)));
                moved += !near(c, base, 10);
            }
        // More than 40 of the 144 pixels must differ by over 10 when grained; none may when the
        // fetch failed.
        QCOMPARE(moved > 40, grained);

        // More pictures, later paints: still the one fetch for the process.
        RoomProfileWidget second(QStringLiteral("dots:ff43a047"), QStringLiteral("B"), 40);
        (void)renderOf(second);
        (void)renderOf(first);
        QTest::qWait(50);
        // One server hit across all pictures and paints, whether the fetch succeeded or failed.
        QCOMPARE(server.hits(QStringLiteral("/grain.png")), 1);
    }

    // --- The tile --------------------------------------------------------------------------

    void secondLine_data()
    {
        QTest::addColumn<std::optional<QString>>("notice");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << std::optional<QString>() << kNoNotice;
        // An empty notice is treated like a missing one.
        QTest::newRow("empty") << std::optional<QString>(QString()) << kNoNotice;
        QTest::newRow("notice") << std::optional<QString>(QStringLiteral("금요일까지 정리"))
                                << "금요일까지 정리";
    }

    void secondLine()
    {
        QFETCH(std::optional<QString>, notice);
        QFETCH(QString, expected);
        RoomTileBrick tile(makeRoom(7, QStringLiteral("아이디어"), QString(), notice));
        QCOMPARE(tile.subtitleText(), expected);
    }

    void tileCarriesRoomAndPicture()
    {
        RoomTileBrick tile(makeRoom(42, QStringLiteral("여행 기록"), QStringLiteral("circle:ff43a047")));
        // The object name follows the room id and changes when setRoom gives a new room.
        QCOMPARE(tile.objectName(), QStringLiteral("roomTile_42"));
        QCOMPARE(tile.profileWidget()->profile(), QStringLiteral("circle:ff43a047"));
        // A tile's picture has diameter 40, whatever the room.
        QCOMPARE(tile.profileWidget()->diameter(), 40.0);
        tile.setRoom(makeRoom(43, QStringLiteral("구매 목록")));
        QCOMPARE(tile.objectName(), QStringLiteral("roomTile_43"));
        // setRoom replaces the picture too: the new room has no design, and its title feeds the
        // initial.
        QCOMPARE(tile.profileWidget()->profile(), QString());
        QCOMPARE(tile.profileWidget()->title(), QStringLiteral("구매 목록"));
    }

    void favouriteShowsAmberStar_data()
    {
        QTest::addColumn<bool>("favorite");
        QTest::newRow("favourite") << true;
        QTest::newRow("plain") << false;
    }

    void favouriteShowsAmberStar()
    {
        QFETCH(bool, favorite);
        RoomTileBrick tile(makeRoom(5, QStringLiteral("중요 메모"), QString(), std::nullopt, favorite));
        tile.resize(430, tile.sizeHint().height());
        const QImage image = renderOf(tile);
        // Right of the picture (whose initial is amber too), on the first line.
        const int textLeft = tile.profileWidget()->geometry().right() + 1;
        int amber = 0;
        for (int y = 0; y < image.height() / 2; ++y)
            for (int x = textLeft; x < image.width(); ++x)
                amber += near(image.pixelColor(x, y), QColor(0xFF, 0xC1, 0x07), 6);
        QCOMPARE(amber > 10, favorite);
    }

    void cardFollowsThePalette_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("card");
        QTest::newRow("light") << false << QColor(Qt::white);
        QTest::newRow("dark") << true << QColor(0x16, 0x16, 0x18);
    }

    void cardFollowsThePalette()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, card);
        RoomTileBrick tile(makeRoom(9, QStringLiteral("Q")));
        tile.resize(430, tile.sizeHint().height());
        tile.setPalette(themedPalette(dark));
        const QImage image = renderOf(tile);
        // An empty stretch between the notice and the time.
        QVERIFY(near(image.pixelColor(330, image.height() - 12), card, 1));
        // The border at the middle of the top edge.
        const QColor border = image.pixelColor(215, RoomTileBrick::VerticalMargin);
        if (dark)
            QVERIFY2(border.red() > border.blue() + 8, qPrintable(border.name(QColor::HexArgb)));
        else
            QVERIFY2(border.red() < 255 && qAbs(border.red() - border.blue()) <= 3,
                     qPrintable(border.name(QColor::HexArgb)));
        // Nothing painted in the side margins except the shadow's faint edge.
        QCOMPARE(image.pixelColor(RoomTileBrick::SideMargin - 3, image.height() / 2).alpha(), 0);
    }

    void gesture_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<QPoint>("moveBy");
        QTest::addColumn<bool>("releaseInside");
        QTest::addColumn<int>("taps");
        QTest::addColumn<int>("longPresses");
        QTest::addColumn<Impulses>("impulses");
        // A tap gives a Light impulse, and a hold gives Medium with no tap. A 40-pixel drag
        // cancels both, and so does a release below the tile.
        QTest::newRow("tap") << 0 << QPoint() << true << 1 << 0 << Impulses{Haptics::Impulse::Light};
        QTest::newRow("short hold is a tap")
            << 300 << QPoint() << true << 1 << 0 << Impulses{Haptics::Impulse::Light};
        QTest::newRow("small wobble is a tap")
            << 0 << QPoint(2, 1) << true << 1 << 0 << Impulses{Haptics::Impulse::Light};
        QTest::newRow("hold") << 700 << QPoint() << true << 0 << 1 << Impulses{Haptics::Impulse::Medium};
        QTest::newRow("drag away, then hold") << 700 << QPoint(40, 0) << true << 0 << 0 << Impulses{};
        QTest::newRow("release outside") << 0 << QPoint() << false << 0 << 0 << Impulses{};
    }

    void gesture()
    {
        QFETCH(int, holdMs);
        QFETCH(QPoint, moveBy);
        QFETCH(bool, releaseInside);
        QFETCH(int, taps);
        QFETCH(int, longPresses);
        QFETCH(Impulses, impulses);

        RoomTileBrick tile(makeRoom(11, QStringLiteral("탭 테스트")));
        tile.resize(430, tile.sizeHint().height());
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        QSignalSpy tapped(&tile, &RoomTileBrick::tapped);
        QSignalSpy held(&tile, &RoomTileBrick::longPressed);
        // The impulse must already have been given when the action runs.
        Impulses seenAtSignal;
        // Both handlers copy the impulses at emission, to check that the haptic came before the
        // signal.
        connect(&tile, &RoomTileBrick::tapped, this, [&]() { seenAtSignal = m_impulses; });
        connect(&tile, &RoomTileBrick::longPressed, this, [&]() { seenAtSignal = m_impulses; });

        // The press lands 200 px in, at mid-height.
        const QPoint start(200, tile.height() / 2);
        sendMouse(tile, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        if (!moveBy.isNull())
            sendMouse(tile, QEvent::MouseMove, start + moveBy, Qt::NoButton, Qt::LeftButton);
        if (holdMs > 0)
            QTest::qWait(holdMs);
        // Checked before release: a hold must fire while the button is still held.
        QCOMPARE(held.count(), longPresses); // a hold fires while the button is still down
        // Release outside is 30 px below the tile's bottom edge.
        const QPoint end = releaseInside ? start + moveBy : QPoint(200, tile.height() + 30);
        sendMouse(tile, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);

        QCOMPARE(tapped.count(), taps);
        QCOMPARE(held.count(), longPresses);
        QCOMPARE(m_impulses, impulses);
        if (taps + longPresses > 0)
            QCOMPARE(seenAtSignal, impulses);
    }

    // --- Renders for visual review (only when a directory is given) ------------------------

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));

        LocalHttpServer server;
        // Serves the speckle grain, so the dots pictures in the renders look as intended.
        server.serve(QStringLiteral("/grain.png"), 200, png(speckleGrain()), QByteArrayLiteral("image/png"));
        BuildSettings::setForTesting(BuildSettings::TextureUrl,
                                     server.url(QStringLiteral("/grain.png")).toString());
        TextureCache::resetForTesting();
        (void)TextureCache::instance().grain();
        QTRY_COMPARE(TextureCache::instance().state(), TextureCache::State::Loaded);

        const QDateTime now = Clock::now();
        QList<MemoRoom> rooms = {
            makeRoom(1, QStringLiteral("중요 메모 ⭐"), QStringLiteral("circle:ffffb300"),
                     QStringLiteral("절대 잊어서는 안 되는 한 줄의 진실"), true),
            makeRoom(2, QStringLiteral("PC 버전 다운로드 💻"), QStringLiteral("dots:ff1e88e5")),
            makeRoom(3, QStringLiteral("여행 기록 ✈"), QStringLiteral("stripes:ff43a047"),
                     QStringLiteral(
                         "2026.04.14 - 미렐밭 가든 정원 탐방기 🌿 그리고 아주 긴 공지가 이어져서 잘립니다")),
            makeRoom(4, QStringLiteral("구매 목록 🛒"), QStringLiteral("gradient:ffe53935")),
            makeRoom(5, QStringLiteral("유튜브 보관함 📺"), QString(),
                     QStringLiteral("나중에 다시 볼 영감의 원천")),
            makeRoom(6, QStringLiteral("아주아주 긴 제목을 가진 지식 보관소는 한 줄에서 잘려야 합니다"),
                     QStringLiteral("circle:4285f4"), std::nullopt, true),
            makeRoom(7, QString(), QStringLiteral("dots:ff8e24aa")),
        };
        // One age per room, in the same order and count as rooms. The ages cover just now,
        // minutes, hours, days and the date form.
        const qint64 agoSeconds[] = {20, 61 * 60, 5 * 3600, 25 * 3600, 3 * 86400, 9 * 86400, 40};
        for (int i = 0; i < rooms.size(); ++i)
            rooms[i].updatedAt = now.addSecs(-agoSeconds[i]);

        for (const bool dark : {false, true}) {
            QWidget list;
            list.setPalette(themedPalette(dark));
            list.setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(&list);
            layout->setContentsMargins(0, 8, 0, 8);
            layout->setSpacing(0);
            for (const MemoRoom &room : rooms)
                layout->addWidget(new RoomTileBrick(room, &list));
            // Each list is sized to its height hint at phone width before it is grabbed.
            list.resize(430, list.sizeHint().height());
            QVERIFY(
                list.grab().save(QDir(dir).filePath(dark ? "room_tiles_dark.png" : "room_tiles_light.png")));
        }

        QWidget pictures;
        pictures.setPalette(themedPalette(false));
        pictures.setAutoFillBackground(true);
        auto *row = new QHBoxLayout(&pictures);
        // An undesigned picture first, then each design in the same colour, for side-by-side
        // comparison.
        for (const QString &design :
             {QString(), QStringLiteral("circle:ff1e88e5"), QStringLiteral("dots:ff1e88e5"),
              QStringLiteral("stripes:ff1e88e5"), QStringLiteral("gradient:ff1e88e5")})
            row->addWidget(new RoomProfileWidget(design, QStringLiteral("미렐"), 120, &pictures));
        pictures.adjustSize();
        QVERIFY(pictures.grab().save(QDir(dir).filePath("room_pictures.png")));
    }
};

QTEST_MAIN(TestRoomTile)
#include "tst_room_tile.moc"
