// The galaxy's point model and one painted frame: the depth formulas, the projection, which links,
// points and labels a frame draws and how, and a real blur on rooms out of focus.
#include "models/GalaxyLinkLayer.h"
#include "models/GalaxyNode.h"
#include "models/GalaxyPainter.h"
#include "models/GalaxySpriteCache.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>

namespace {
// Nodes are shared pointers so the painter and the test see the same object; drawnOf matches log
// entries by the raw pointer.
GalaxyNodePtr node(GalaxyNodeType type, double x, double y, double z, double size = 18,
                   const QString &label = {})
{
    auto n = std::make_shared<GalaxyNode>();
    n->type = type;
    n->x = x;
    n->y = y;
    n->z = z;
    n->size = size;
    n->label = label;
    return n;
}

// Paints one frame into a fresh transparent image and returns the painter's log of drawn nodes and
// links; the QPainter closes at the end of its block, so the image is finished before it is copied
// out.
GalaxyPainter::FrameLog paintFrame(const QList<GalaxyNodePtr> &nodes, QSize size = {400, 400},
                                   double zoom = 200, QImage *into = nullptr)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    GalaxyPainter painter;
    painter.nodes = nodes;
    painter.zoom = zoom;
    GalaxyPainter::FrameLog log;
    {
        QPainter p(&image);
        painter.paint(p, size, &log);
    }
    if (into)
        *into = image;
    return log;
}

// Returns null when the frame did not draw the node, for example when it lies beyond the margin.
const GalaxyPainter::DrawnNode *drawnOf(const GalaxyPainter::FrameLog &log, const GalaxyNodePtr &n)
{
    for (const GalaxyPainter::DrawnNode &d : log.nodes)
        if (d.node == n.get())
            return &d;
    return nullptr;
}
} // namespace

class TestGalaxyPainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The names carry the enum's type name as a prefix, e.g. "GalaxyNodeType.room".
    void typeText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("room") << int(GalaxyNodeType::room) << "GalaxyNodeType.room";
        QTest::newRow("memo") << int(GalaxyNodeType::memo) << "GalaxyNodeType.memo";
        QTest::newRow("particle") << int(GalaxyNodeType::particle) << "GalaxyNodeType.particle";
    }
    void typeText()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QCOMPARE(galaxyNodeTypeName(GalaxyNodeType(type)), text);
    }

    // The rows fit opacity 1 ÷ (z ÷ 500 + 1), held at no less than 0.1 (z 9000 gives 1 ÷ 19, shown
    // as 0.1), and blur (200 − z) ÷ 40 in front of depth 200, (z − 2000) ÷ 500 beyond 2000, and 0
    // between.
    void visibilityByDepth_data()
    {
        QTest::addColumn<double>("z");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("blur");
        QTest::newRow("0") << 0.0 << 1.0 << 5.0;
        QTest::newRow("100") << 100.0 << 1.0 / 1.2 << 2.5;
        QTest::newRow("200") << 200.0 << 1.0 / 1.4 << 0.0;
        QTest::newRow("500") << 500.0 << 0.5 << 0.0;
        QTest::newRow("2000") << 2000.0 << 0.2 << 0.0;
        QTest::newRow("2500") << 2500.0 << 1.0 / 6 << 1.0;
        QTest::newRow("4500") << 4500.0 << 0.1 << 5.0;
        QTest::newRow("5000") << 5000.0 << 0.1 << 6.0;
        QTest::newRow("9000 stays at 0.1") << 9000.0 << 0.1 << 14.0;
    }
    void visibilityByDepth()
    {
        QFETCH(double, z);
        QFETCH(double, opacity);
        QFETCH(double, blur);
        GalaxyNode n;
        n.z = z;
        n.updateVisibility();
        // The tolerance of 1e-12 allows only rounding noise, so a formula that merely comes close
        // still fails.
        QVERIFY2(qAbs(n.opacity - opacity) < 1e-12, qPrintable(QString::number(n.opacity)));
        QVERIFY2(qAbs(n.blur - blur) < 1e-12, qPrintable(QString::number(n.blur)));
    }

    // The canvas centre is (200, 150) and the scale is zoom ÷ (z + zoom); the offset is added
    // after scaling, as the pan row shows: at z 600 the scale is 0.25, the origin stays at the
    // centre and lands at (200 − 30, 150 + 12).
    void projection_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QPointF>("expected");
        // Canvas 400 × 300, zoom 200.
        QTest::newRow("near, no turn") << 100.0 << 50.0 << 0.0 << 0.0 << QPointF() << QPointF(300, 200);
        QTest::newRow("depth halves") << 100.0 << 50.0 << 200.0 << 0.0 << QPointF() << QPointF(250, 175);
        // The turn rotates in the x–y plane: (100, 0) by a quarter turn becomes (0, 100), drawn
        // 100 px below the centre.
        QTest::newRow("quarter turn") << 100.0 << 0.0 << 0.0 << M_PI / 2 << QPointF() << QPointF(200, 250);
        QTest::newRow("pan") << 0.0 << 0.0 << 600.0 << 1.0 << QPointF(-30, 12) << QPointF(170, 162);
    }
    void projection()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        QFETCH(double, angle);
        QFETCH(QPointF, offset);
        QFETCH(QPointF, expected);
        GalaxyNode n;
        n.x = x;
        n.y = y;
        n.z = z;
        const QPointF at = n.project(offset, 400, 300, 200, angle);
        QVERIFY2(qAbs(at.x() - expected.x()) < 1e-9 && qAbs(at.y() - expected.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1, %2").arg(at.x()).arg(at.y())));
    }

    void alphaRoundsHalfAwayFromZero()
    {
        // 127.5 and 178.5 sit exactly on the half; a round-half-to-even rule would give 128 and 178.
        QCOMPARE(GalaxyPainter::alphaOf(0.5), 128);
        // Guards the premise above: if 0.7 × 255 were not exactly 178.5 in doubles, the next check
        // would not exercise the half case.
        QCOMPARE(0.7 * 255, 178.5);
        QCOMPARE(GalaxyPainter::alphaOf(0.7), 179);
        QCOMPARE(GalaxyPainter::alphaOf(0.1), 26); // 25.5
        QCOMPARE(GalaxyPainter::alphaOf(0.0), 0);
        QCOMPARE(GalaxyPainter::alphaOf(1.0), 255);
    }

    // At depth 0 the memo's alpha is 179, alphaOf(0.7); the particle's is alphaOf(0.3); the room's
    // comes from its depth-500 opacity.
    void fillAlphaByKind()
    {
        const auto particle = node(GalaxyNodeType::particle, -50, 0, 0, 1.5);
        const auto memo = node(GalaxyNodeType::memo, 0, 0, 0, 5);
        const auto room = node(GalaxyNodeType::room, 50, 0, 500, 18);
        const auto log = paintFrame({particle, memo, room});
        QCOMPARE(drawnOf(log, particle)->alpha, GalaxyPainter::alphaOf(0.3));
        QCOMPARE(drawnOf(log, memo)->alpha, 179);
        QCOMPARE(drawnOf(log, room)->alpha, 128); // opacity 0.5 at z 500
        // Radius is size × zoom ÷ (z + zoom).
        QCOMPARE(drawnOf(log, room)->radius, 18 * 200.0 / 700.0);
        QCOMPARE(drawnOf(log, memo)->radius, 5.0);
    }

    // The log lists nodes in paint order, so it must run from depth 900 through 300 to 10 whatever
    // the input order.
    void farthestIsPaintedFirst()
    {
        const auto a = node(GalaxyNodeType::memo, 0, 0, 300, 5);
        const auto b = node(GalaxyNodeType::room, 0, 0, 900);
        const auto c = node(GalaxyNodeType::particle, 0, 0, 10, 1);
        const QList<GalaxyNodePtr> list{a, b, c};
        const auto log = paintFrame(list);
        QCOMPARE(log.nodes.size(), 3);
        QCOMPARE(log.nodes[0].node, b.get());
        QCOMPARE(log.nodes[1].node, a.get());
        QCOMPARE(log.nodes[2].node, c.get());
        // The screen's own list keeps its order; visibility was updated on the shared nodes.
        QCOMPARE(list[0].get(), a.get());
        // At z 900 the opacity is 1 ÷ (900 ÷ 500 + 1) = 1 ÷ 2.8.
        QCOMPARE(b->opacity, 500.0 / 1400.0);
    }

    // Rooms link only when strictly closer than 800 in space; exactly 800 gives no link.
    void linksBetweenNearRooms_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("links");
        QTest::newRow("799") << 799.0 << 1;
        QTest::newRow("800") << 800.0 << 0;
        QTest::newRow("1200") << 1200.0 << 0;
    }
    void linksBetweenNearRooms()
    {
        QFETCH(double, distance);
        QFETCH(int, links);
        // Apart in all three axes: (d ÷ √3) along each.
        const double step = distance / std::sqrt(3.0);
        const auto a = node(GalaxyNodeType::room, 0, 0, 500);
        const auto b = node(GalaxyNodeType::room, step, step, 500 + step);
        const auto log = paintFrame({a, b}, {400, 400}, 2000);
        QCOMPARE(log.links.size(), links);
        if (links) {
            // Alpha from the fainter of the two, × 0.3.
            QCOMPARE(log.links[0].alpha, GalaxyPainter::alphaOf(std::min(a->opacity, b->opacity) * 0.3));
        }
    }

    // The memo and particle sit only 10 apart from the room yet get no link; of the three rooms,
    // two pairs are about 141 apart and one about 245, so all three pairs link.
    void onlyRoomsAreLinked()
    {
        const auto room = node(GalaxyNodeType::room, 0, 0, 500);
        const auto memo = node(GalaxyNodeType::memo, 10, 0, 500, 5);
        const auto particle = node(GalaxyNodeType::particle, 0, 10, 500, 1);
        QCOMPARE(paintFrame({room, memo, particle}).links.size(), 0);
        // Three rooms near each other: every pair once.
        const auto r2 = node(GalaxyNodeType::room, 100, 0, 600);
        const auto r3 = node(GalaxyNodeType::room, 0, 100, 400);
        QCOMPARE(paintFrame({room, r2, r3, memo}).links.size(), 3);
    }

    // The outer room projects to x 900, beyond the 100 px margin of a 400 px canvas, so its point
    // is skipped while its link to the inner room is still drawn.
    void linksAreNotClippedToTheMargin()
    {
        const auto inside = node(GalaxyNodeType::room, 0, 0, 0);
        const auto outside = node(GalaxyNodeType::room, 700, 0, 0); // projected at x 900 on 400 px
        const auto log = paintFrame({inside, outside});
        QCOMPARE(log.links.size(), 1);
        QVERIFY(drawnOf(log, outside) == nullptr);
        QVERIFY(drawnOf(log, inside) != nullptr);
    }

    // A 0.5 px line centred in row 10 covers half of each pixel there, so full alpha 255 gives
    // about 128; premultiplied amber has red 255 scaled by the same coverage, so red equals alpha.
    void aLinkIsAHalfPixelLineAtItsAlpha()
    {
        GalaxyLinkLayer layer;
        layer.begin(QSize(100, 20), 1.0);
        // Along the middle of pixel row 10: that row carries it, a width of 0.5 covering half.
        layer.addLine(QPointF(10, 10.5), QPointF(90, 10.5), QColor(0xFF, 0xC1, 0x07), 255, 0.5);
        const QRgb on = layer.image().pixel(50, 10);
        QVERIFY2(std::abs(qAlpha(on) - 128) <= 2, qPrintable(QString::number(qAlpha(on))));
        QCOMPARE(qRed(on), qAlpha(on)); // amber, premultiplied
        QCOMPARE(qAlpha(layer.image().pixel(50, 12)), 0);
        QCOMPARE(qAlpha(layer.image().pixel(5, 10)), 0); // before its start

        // A lower alpha lays down proportionally less.
        layer.begin(QSize(100, 20), 1.0);
        QCOMPARE(qAlpha(layer.image().pixel(50, 10)), 0); // the last frame's line is gone
        layer.addLine(QPointF(10, 10.5), QPointF(90, 10.5), QColor(0xFF, 0xC1, 0x07), 51, 0.5);
        QVERIFY(std::abs(qAlpha(layer.image().pixel(50, 10)) - 26) <= 2);

        // Laid over a frame, it shows where it was drawn.
        QImage frame(100, 20, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::black);
        QPainter p(&frame);
        layer.paintOnto(p);
        p.end();
        QVERIFY(qRed(frame.pixel(50, 10)) > 10);
        QCOMPARE(qRed(frame.pixel(50, 15)), 0);
    }

    void aLinkFromFarAwayIsCutToTheLayer()
    {
        // A room just behind the camera projects to enormous coordinates; only the visible part
        // of its links may be walked.
        GalaxyLinkLayer layer;
        // At scale 2.0 the layer's image is in device pixels: the logical diagonal point (50, 50)
        // is read at (100, 100), and (10, 100) is logical (5, 50), off the diagonal and left of
        // where the second line ends.
        layer.begin(QSize(200, 100), 2.0);
        layer.addLine(QPointF(-1e9, -1e9), QPointF(1e9, 1e9), QColor(Qt::white), 255, 0.5);
        layer.addLine(QPointF(-1e9, 50), QPointF(-10, 50), QColor(Qt::white), 255, 0.5); // all outside
        // drawnRect staying inside the image shows that the line was cut to the layer before any
        // pixel was touched.
        QVERIFY(layer.image().rect().contains(layer.drawnRect()));
        QVERIFY(qAlpha(layer.image().pixel(100, 100)) > 0); // on the diagonal, in device pixels
        QCOMPARE(qAlpha(layer.image().pixel(10, 100)), 0);
    }

    // At depth 0 the scale is 1, so a node is drawn while its point stays within 100 px outside
    // any canvas edge: −300 lands at −100 and is drawn, −300.5 lands at −100.5 and is not.
    void skipsNodesBeyondTheMargin_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("drawn");
        // Canvas 400 × 400 at zoom 200 and depth 0: screen point = 200 + galaxy coordinate.
        QTest::newRow("left -100") << -300.0 << 0.0 << true;
        QTest::newRow("left -100.5") << -300.5 << 0.0 << false;
        QTest::newRow("right W+100") << 300.0 << 0.0 << true;
        QTest::newRow("right W+100.5") << 300.5 << 0.0 << false;
        QTest::newRow("top -100") << 0.0 << -300.0 << true;
        QTest::newRow("top -100.5") << 0.0 << -300.5 << false;
        QTest::newRow("bottom H+100.5") << 0.0 << 300.5 << false;
    }
    void skipsNodesBeyondTheMargin()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, drawn);
        const auto room = node(GalaxyNodeType::room, x, y, 0, 18, QStringLiteral("방"));
        const auto log = paintFrame({room});
        QCOMPARE(drawnOf(log, room) != nullptr, drawn);
    }

    // Room labels use weight 700 and font 10·s + 10, memo labels weight 400 and 6·s + 6, with s =
    // 200 ÷ (z + 200); the faint room's label alpha 102 is 0.4 × 255, and the near memo's 213 is
    // 0.833… × 255 rounded.
    void labelRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("z");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("labelled");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("fontSize");
        const int room = int(GalaxyNodeType::room), memo = int(GalaxyNodeType::memo);
        // Opacity 0.2 at depth 2000: a room's label stays at 0.4.
        QTest::newRow("faint room") << room << 2000.0 << "방" << true << 102 << 700
                                    << 10 * (200.0 / 2200) + 10;
        QTest::newRow("near room") << room << 0.0 << "방" << true << 255 << 700 << 20.0;
        QTest::newRow("room without label") << room << 0.0 << "" << false << 0 << 0 << 0.0;
        // 1 ÷ (100 ÷ 500 + 1) = 0.833...
        QTest::newRow("near memo") << memo << 100.0 << "메모" << true << 213 << 400 << 6 * (200.0 / 300) + 6;
        // Memo labels need opacity above 0.75: 0.75 and 0.6 give none, 0.833 gives one; a room is
        // labelled even at 0.2, a particle never.
        QTest::newRow("memo at 0.75") << memo << 500.0 / 3 << "메모" << false << 0 << 0 << 0.0;
        QTest::newRow("memo at 0.6") << memo << 1000.0 / 3 << "메모" << false << 0 << 0 << 0.0;
        QTest::newRow("particle") << int(GalaxyNodeType::particle) << 0.0 << "별" << false << 0 << 0 << 0.0;
    }
    void labelRules()
    {
        QFETCH(int, type);
        QFETCH(double, z);
        QFETCH(QString, label);
        QFETCH(bool, labelled);
        QFETCH(int, alpha);
        QFETCH(int, weight);
        QFETCH(double, fontSize);
        const auto n = node(GalaxyNodeType(type), 0, 0, z, 10, label);
        // Confirms that depth 500 ÷ 3 yields exactly 0.75, so the row really sits on the boundary.
        if (QByteArray(QTest::currentDataTag()) == "memo at 0.75") {
            n->updateVisibility();
            QCOMPARE(n->opacity, 0.75);
        }
        const auto log = paintFrame({n});
        const GalaxyPainter::DrawnNode *d = drawnOf(log, n);
        QVERIFY(d);
        QCOMPARE(d->labelled, labelled);
        if (!labelled)
            return;
        QCOMPARE(d->labelAlpha, alpha);
        QCOMPARE(d->labelWeight, weight);
        QVERIFY(qAbs(d->labelSize - fontSize) < 1e-9);
        // Centred under the point, 4 pixels below the circle.
        const double s = 200.0 / (z + 200);
        QCOMPARE(d->labelTopLeft.y(), 200 + 10 * s + 4);
        const GalaxySpriteCache::Label &sprite =
            GalaxySpriteCache::shared().label(label, fontSize, weight, 1.0);
        QVERIFY(qAbs(d->labelTopLeft.x() - (200 - sprite.width / 2)) < 1e-9);
    }

    // An empty list must leave every pixel fully transparent and log neither nodes nor links.
    void emptyListPaintsNothing()
    {
        QImage image;
        const auto log = paintFrame({}, {120, 120}, 200, &image);
        QVERIFY(log.nodes.isEmpty() && log.links.isEmpty());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    }

    void nearRoomIsTrulyBlurred()
    {
        // At depth 0 a room has blur 5: its edge fades over several pixels, beyond the disc itself.
        QImage blurred;
        const auto nearRoom = node(GalaxyNodeType::room, 0, 0, 0, 18);
        const auto log = paintFrame({nearRoom}, {200, 200}, 200, &blurred);
        QVERIFY(drawnOf(log, nearRoom)->blurred);
        // A sharp room of the same radius (depth 200, zoom doubled to keep the radius 18·s = 18·1).
        QImage sharp;
        // Size 36 at depth 200, where the scale is 200 ÷ 400 = 0.5, gives the same 18 px radius as
        // size 18 at depth 0, and blur is 0 at that depth.
        const auto sharpRoom = node(GalaxyNodeType::room, 0, 0, 200, 36);
        const auto sharpLog = paintFrame({sharpRoom}, {200, 200}, 200, &sharp);
        QVERIFY(!drawnOf(sharpLog, sharpRoom)->blurred);
        QCOMPARE(drawnOf(sharpLog, sharpRoom)->radius, 18.0);

        // 6 px outside the rim: the sharp disc leaves nothing, the blurred one a soft amber glow.
        const QPoint outside(100 + 18 + 6, 100);
        QCOMPARE(qAlpha(sharp.pixel(outside)), 0);
        const int glow = qAlpha(blurred.pixel(outside));
        QVERIFY2(glow > 10 && glow < 128, qPrintable(QString::number(glow)));
        // Smoothly falling off: nearer the rim is brighter, and the centre is still solid.
        QVERIFY(qAlpha(blurred.pixel(100 + 18 + 2, 100)) > glow);
        QVERIFY(qAlpha(blurred.pixel(100, 100)) > 240);
        // A plain circle drawn at a fifth of the alpha would show a hard rim instead.
        QVERIFY(qAlpha(blurred.pixel(100 + 18 - 3, 100)) < 250);
    }
};

// Creates the application object and runs every private slot of the class in order, each data row
// separately.
QTEST_MAIN(TestGalaxyPainter)
#include "tst_galaxy_painter.moc"
