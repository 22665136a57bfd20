// The Gaussian blur behind the seal and the soft shadows: a true Gaussian profile, kept energy,
// and the two edge rules.
#include "utils/GaussianBlur.h"

#include <QtMath>
#include <QtTest>

class TestGaussianBlur : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepFollowsTheGaussianIntegral_data()
    {
        QTest::addColumn<qreal>("sigma");
        QTest::newRow("sigma 3") << 3.0;
        QTest::newRow("sigma 10") << 10.0;
    }
    void stepFollowsTheGaussianIntegral()
    {
        QFETCH(qreal, sigma);
        // A black-to-white step blurred across the edge follows the Gaussian's integral:
        // 255 * Phi(d / sigma) at distance d from the edge (rows run along the step, so the
        // horizontal pass leaves them unchanged).
        const int size = 161;
        const int mid = size / 2; // first white row; the edge lies half a row above it
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        for (int y = mid; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
        const QImage out = GaussianBlur::blurred(image, sigma, GaussianBlur::Edge::Clamp);

        for (const qreal k : {-2.0, -1.0, -0.5, 0.5, 1.0, 2.0}) {
            const int row = mid + qRound(k * sigma);
            const qreal distance = row - (mid - 0.5);
            const qreal expected = 255.0 * 0.5 * (1.0 + std::erf(distance / (sigma * M_SQRT2)));
            const qreal got = qRed(out.pixel(mid, row));
            QVERIFY2(qAbs(got - expected) <= 2.0,
                     qPrintable(QStringLiteral("row %1: %2 vs %3").arg(row).arg(got).arg(expected)));
        }
        // Nothing is blurred along the step.
        QCOMPARE(out.pixel(10, mid + 3), out.pixel(150, mid + 3));
    }

    void flatAreaStaysFlatAndEdgesFollowTheirRule()
    {
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgba(200, 100, 50, 255));
        const QImage clamped = GaussianBlur::blurred(image, 10, GaussianBlur::Edge::Clamp);
        QCOMPARE(clamped.pixel(0, 0), image.pixel(0, 0));
        QCOMPARE(clamped.pixel(20, 15), image.pixel(20, 15));

        const QImage faded = GaussianBlur::blurred(image, 10, GaussianBlur::Edge::Transparent);
        QVERIFY(qAlpha(faded.pixel(0, 0)) < 128);
        QVERIFY(qAlpha(faded.pixel(0, 0)) > 0);
        QVERIFY(qAlpha(faded.pixel(20, 15)) > qAlpha(faded.pixel(0, 0)));
    }

    void keepsDevicePixelRatioAndSkipsTinySigma()
    {
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        image.setPixel(5, 5, qRgb(0, 0, 0));
        image.setDevicePixelRatio(2.0);
        QCOMPARE(GaussianBlur::blurred(image, 2.0).devicePixelRatio(), 2.0);
        QCOMPARE(GaussianBlur::blurred(image, 0.05).pixel(5, 5), image.pixel(5, 5));
    }
};

QTEST_APPLESS_MAIN(TestGaussianBlur)
#include "tst_gaussian_blur.moc"
