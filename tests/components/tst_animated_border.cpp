// The travelling light around the window: the painter's geometry and colours, and the widget that
// runs it over a page only while active.
#include "components/AnimatedMirelBorder.h"
#include "components/AnnouncementBanner.h"
#include "components/BorderPainter.h"

#include <QDir>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
const QSize kWindow(430, 900);
const QColor kDarkWindow(0x0D, 0x0D, 0x0D);

// Painted on a canvas of the window's size; `scale` device pixels per unit, as on high-density screens.
QImage paintBorder(double progress, bool dark, int scale = 1, QSize size = kWindow)
{
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BorderPainter(progress, dark).paint(painter, size);
    return image;
}

double normalCdf(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

// A page as the app shows it: opaque dark background with content at the top and in the middle.
QWidget *darkPage()
{
    auto *page = new QWidget;
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, kDarkWindow);
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 230));
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AnnouncementBanner(std::nullopt, page));
    auto *label = new QLabel(QStringLiteral("지식 보관소"), page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    return page;
}

// Records the areas a widget is asked to repaint.
class PaintRecorder : public QObject
{
public:
    QList<QRegion> regions;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};
} // namespace

class TestAnimatedBorder : public QObject
{
    Q_OBJECT

private:
    static void showAndWait(QWidget &widget)
    {
        widget.resize(kWindow);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }

private Q_SLOTS:
    void onlyAMovedLightNeedsANewFrame_data()
    {
        QTest::addColumn<double>("oldProgress");
        QTest::addColumn<bool>("oldDark");
        QTest::addColumn<double>("newProgress");
        QTest::addColumn<bool>("newDark");
        QTest::addColumn<bool>("repaint");
        QTest::newRow("same progress") << 0.3 << true << 0.3 << true << false;
        QTest::newRow("tiny step") << 0.3 << true << 0.3000001 << true << true;
        QTest::newRow("cycle wraps") << 1.0 << true << 0.0 << true << true;
        QTest::newRow("theme alone") << 0.3 << true << 0.3 << false << false;
    }
    void onlyAMovedLightNeedsANewFrame()
    {
        QFETCH(double, oldProgress);
        QFETCH(bool, oldDark);
        QFETCH(double, newProgress);
        QFETCH(bool, newDark);
        QFETCH(bool, repaint);
        QCOMPARE(BorderPainter(newProgress, newDark).shouldRepaint(BorderPainter(oldProgress, oldDark)),
                 repaint);
    }

    // Away from the light the edge carries only the base line: amber, 1.5 px wide, at the theme's
    // opacity, and nothing further in.
    void baseLineIsTranslucentAmber_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("scale");
        QTest::newRow("dark") << true << 0.35 << 1;
        QTest::newRow("light") << false << 0.40 << 1;
        QTest::newRow("dark, double density") << true << 0.35 << 2;
    }
    void baseLineIsTranslucentAmber()
    {
        QFETCH(bool, dark);
        QFETCH(double, opacity);
        QFETCH(int, scale);
        // At progress 0 the light is on the left edge; the right edge, the top and the bottom are unlit.
        const QImage image = paintBorder(0.0, dark, scale);
        struct Across
        {
            QPoint outer;
            QPoint inward;
        };
        const Across samples[] = {
            {{429, 450}, {-1, 0}}, {{215, 0}, {0, 1}}, {{215, 899}, {0, -1}}, {{300, 0}, {0, 1}}};
        for (Across s : samples) {
            // The outermost device pixel of the edge pixel.
            s.outer =
                s.outer * scale + (s.inward.x() + s.inward.y() < 0 ? QPoint(scale - 1, scale - 1) : QPoint());
            double ink = 0;
            for (int i = 0; i < 4 * scale; ++i)
                ink += qAlpha(image.pixel(s.outer + i * s.inward)) / 255.0 / scale;
            QVERIFY2(
                std::abs(ink - 1.5 * opacity) < 0.04,
                qPrintable(QStringLiteral("ink %1 at %2,%3").arg(ink).arg(s.outer.x()).arg(s.outer.y())));
            const QColor colour = image.pixelColor(s.outer + scale * s.inward);
            QVERIFY2(std::abs(colour.red() - 255) <= 3 && std::abs(colour.green() - 193) <= 4 &&
                         colour.blue() <= 12,
                     qPrintable(colour.name()));
            for (int i = 4 * scale; i < 40 * scale; ++i)
                QCOMPARE(qAlpha(image.pixel(s.outer + i * s.inward)), 0);
        }
    }

    // The brightest part of the light sits where the ray from the centre at (progress + ½) turns,
    // counted clockwise on screen from the +x axis, meets the edge: left middle at 0, top middle at
    // ¼, right middle at ½, bottom middle at ¾ - a clockwise journey.
    void brightestPointTravelsClockwise_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("0: left middle") << 0.0 << QPointF(1, 450);
        QTest::newRow("0.05: up the left edge") << 0.05 << QPointF(1, 380.5);
        QTest::newRow("0.25: top middle") << 0.25 << QPointF(215, 1);
        QTest::newRow("0.5: right middle") << 0.5 << QPointF(429, 450);
        QTest::newRow("0.75: bottom middle") << 0.75 << QPointF(215, 899);
        QTest::newRow("0.9: back up the left edge") << 0.9 << QPointF(1, 605.5);
    }
    void brightestPointTravelsClockwise()
    {
        QFETCH(double, progress);
        QFETCH(QPointF, expected);
        const QImage image = paintBorder(progress, true);
        // Walk the pixel rows and columns under the path.
        QList<QPoint> ring;
        for (int x = 1; x < kWindow.width() - 1; ++x)
            ring << QPoint(x, 1) << QPoint(x, kWindow.height() - 2);
        for (int y = 2; y < kWindow.height() - 2; ++y)
            ring << QPoint(1, y) << QPoint(kWindow.width() - 2, y);
        int peak = 0;
        for (const QPoint &p : ring)
            peak = qMax(peak, qAlpha(image.pixel(p)));
        QVERIFY(peak > 240);
        // The crest of the light (base line, light and halo together), centred on its brightest point.
        QPointF sum;
        int count = 0;
        for (const QPoint &p : ring) {
            if (qAlpha(image.pixel(p)) < peak - 6)
                continue;
            QVERIFY2(QLineF(p, expected).length() < 60,
                     qPrintable(QStringLiteral("bright pixel at %1,%2").arg(p.x()).arg(p.y())));
            sum += p;
            ++count;
        }
        const QPointF centre = sum / count;
        QVERIFY2(QLineF(centre, expected).length() < 6,
                 qPrintable(QStringLiteral("light centred at %1,%2").arg(centre.x()).arg(centre.y())));
    }

    // Inward from the light the halo falls off as a 3.5 px stroke blurred with sigma 8 would, at the
    // halo's opacity (0.8 at the light's centre), in the theme's glow colour.
    void haloIsTheBlurredStroke_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("glow");
        QTest::addColumn<int>("scale");
        QTest::newRow("dark: yellow") << true << QColor(0xFF, 0xFF, 0x00) << 1;
        QTest::newRow("light: amber") << false << QColor(0xFF, 0xC1, 0x07) << 1;
        QTest::newRow("dark, double density") << true << QColor(0xFF, 0xFF, 0x00) << 2;
    }
    void haloIsTheBlurredStroke()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, glow);
        QFETCH(int, scale);
        const QImage image = paintBorder(0.0, dark, scale);
        const int y = 450 * scale;
        // The stroke covers x from 1 - 1.75 to 1 + 1.75; sample beyond the base line and the light.
        for (int column : {4, 6, 9, 13, 18, 24, 35}) {
            const int x = column * scale;
            const double centre = (x + 0.5) / scale;
            const double blurred = normalCdf((2.75 - centre) / 8.0) - normalCdf((-0.75 - centre) / 8.0);
            const double expected = 0.8 * blurred * 255;
            const int alpha = qAlpha(image.pixel(x, y));
            QVERIFY2(
                std::abs(alpha - expected) <= 1.5,
                qPrintable(QStringLiteral("x %1: alpha %2, expected %3").arg(x).arg(alpha).arg(expected)));
        }
        const QColor halo = image.pixelColor(6 * scale, y);
        QVERIFY2(std::abs(halo.green() - glow.green()) <= 10 && halo.red() >= 245 && halo.blue() <= 16,
                 qPrintable(halo.name()));
        // Far from the light there is no halo at all.
        QCOMPARE(qAlpha(image.pixel(424 * scale, y)), 0);
    }

    // Inactive (the light theme in the app) the border is just its child, and no animation runs.
    void inactiveShowsOnlyTheChild_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light look") << false;
        QTest::newRow("dark look") << true;
    }
    void inactiveShowsOnlyTheChild()
    {
        QFETCH(bool, dark);
        QWidget *page = darkPage();
        AnimatedMirelBorder border(page, false, dark);
        showAndWait(border);
        QCOMPARE(border.child(), page);
        QVERIFY(!border.isAnimating());
        QCOMPARE(border.grab().toImage(), page->grab().toImage());
    }

    void switchingOnAndOffDrawsAndStopsTheLight()
    {
        QWidget *page = darkPage();
        AnimatedMirelBorder border(page, false, true);
        showAndWait(border);
        const QImage plain = page->grab().toImage();

        border.setActive(true);
        QVERIFY(border.isAnimating());
        border.setProgress(0.0);
        QTRY_VERIFY(border.grab().toImage() != plain);
        const QImage lit = border.grab().toImage();
        QVERIFY(lit.pixel(1, 450) != plain.pixel(1, 450));
        // The middle of the page is untouched.
        QCOMPARE(lit.copy(100, 200, 230, 500), plain.copy(100, 200, 230, 500));

        border.setActive(false);
        QVERIFY(!border.isAnimating());
        QCOMPARE(border.grab().toImage(), plain);
    }

    // One turn per cycle, repeating; a set position is where the running cycle goes on from.
    void lightRunsInCyclesFromTheSetPosition()
    {
        AnimatedMirelBorder border(darkPage(), true, true, 400);
        QCOMPARE(AnimatedMirelBorder::DefaultDurationMs, 7000);
        showAndWait(border);
        QVERIFY(border.isAnimating());
        border.setProgress(0.3);
        QCOMPARE(border.progress(), 0.3);
        QTRY_VERIFY(border.progress() > 0.6);
        QTRY_VERIFY(border.progress() < 0.3); // wrapped into the next turn

        border.hide();
        QVERIFY(!border.isAnimating());
        const double stoppedAt = border.progress();
        border.show();
        QVERIFY(border.isAnimating());
        QCOMPARE(border.progress(), stoppedAt);
    }

    // Each frame repaints only the edge band around the light, for the overlay and the page below it.
    void framesRepaintOnlyTheEdgeBand()
    {
        QWidget *page = darkPage();
        AnimatedMirelBorder border(page, true, true);
        showAndWait(border);
        QTest::qWait(50);
        auto *overlay = border.findChild<QWidget *>(QStringLiteral("borderOverlay"));
        QVERIFY(overlay);
        PaintRecorder overlayPaints, pagePaints;
        overlay->installEventFilter(&overlayPaints);
        page->installEventFilter(&pagePaints);

        QTRY_VERIFY(overlayPaints.regions.size() >= 3);
        border.setProgress(0.3);
        QTRY_VERIFY(overlayPaints.regions.size() >= 6);
        QVERIFY(!pagePaints.regions.isEmpty());
        const int band = BorderPainter::BandWidth + 2;
        for (const QList<QRegion> *regions : {&overlayPaints.regions, &pagePaints.regions}) {
            for (const QRegion &region : *regions) {
                for (const QRect &r : region) {
                    const bool inBand = r.right() < band || r.left() >= kWindow.width() - band ||
                                        r.bottom() < band || r.top() >= kWindow.height() - band;
                    QVERIFY2(inBand, qPrintable(QStringLiteral("repainted %1,%2 %3x%4")
                                                    .arg(r.x())
                                                    .arg(r.y())
                                                    .arg(r.width())
                                                    .arg(r.height())));
                }
            }
        }
    }

    // The light is decoration: clicks anywhere, the edge included, land on the page.
    void clicksReachTheContent()
    {
        QWidget *page = darkPage();
        AnimatedMirelBorder border(page, true, true);
        showAndWait(border);
        for (const QPoint &p : {QPoint(2, 450), QPoint(215, 450), QPoint(428, 898)}) {
            QWidget *hit = border.childAt(p);
            QVERIFY(hit == page || page->isAncestorOf(hit));
        }
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR not set");
        QVERIFY(QDir().mkpath(dir));
        AnimatedMirelBorder border(darkPage(), true, true);
        showAndWait(border);
        for (double progress : {0.0, 0.3}) {
            border.setProgress(progress);
            QImage image(kWindow * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            border.render(&image);
            const QString name = QStringLiteral("border_dark_%1.png").arg(qRound(progress * 10));
            QVERIFY(image.save(QDir(dir).filePath(name)));
        }
    }
};

QTEST_MAIN(TestAnimatedBorder)
#include "tst_animated_border.moc"
