#include "utils/GaussianBlur.h"

#include <QList>
#include <QtMath>

namespace {
// Kernel weights scaled so that they sum to 1 << 16.
QList<quint32> kernelFor(qreal sigma)
{
    const int radius = qMax(1, qCeil(3.0 * sigma));
    QList<double> raw(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        raw[i + radius] = std::exp(-(double(i) * i) / (2.0 * sigma * sigma));
        sum += raw[i + radius];
    }
    QList<quint32> weights(raw.size());
    quint32 total = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        weights[i] = quint32(std::lround(raw[i] / sum * 65536.0));
        total += weights[i];
    }
    // Rounding leftovers go to the centre so that a flat area stays exactly flat.
    weights[radius] += 65536u - total;
    return weights;
}

// One pass along a line of `count` pixels, `stride` pixels apart.
void blurLine(const QRgb *src, QRgb *dst, int count, int stride, const QList<quint32> &weights,
              GaussianBlur::Edge edge)
{
    const int radius = int(weights.size() / 2);
    for (int i = 0; i < count; ++i) {
        quint64 a = 0, r = 0, g = 0, b = 0;
        for (int k = -radius; k <= radius; ++k) {
            int j = i + k;
            if (j < 0 || j >= count) {
                if (edge == GaussianBlur::Edge::Transparent)
                    continue;
                j = qBound(0, j, count - 1);
            }
            const QRgb p = src[qsizetype(j) * stride];
            const quint32 w = weights[k + radius];
            a += quint64(qAlpha(p)) * w;
            r += quint64(qRed(p)) * w;
            g += quint64(qGreen(p)) * w;
            b += quint64(qBlue(p)) * w;
        }
        const auto channel = [](quint64 v) { return int(qMin<quint64>(255, (v + 32768) >> 16)); };
        const int alpha = channel(a);
        // Premultiplied colour never exceeds its alpha.
        dst[qsizetype(i) * stride] =
            qRgba(qMin(channel(r), alpha), qMin(channel(g), alpha), qMin(channel(b), alpha), alpha);
    }
}
} // namespace

QImage GaussianBlur::blurred(const QImage &image, qreal sigma, Edge edge)
{
    QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sigma < 0.1 || src.isNull())
        return src;
    const QList<quint32> weights = kernelFor(sigma);
    const int w = src.width();
    const int h = src.height();
    QImage tmp(src.size(), QImage::Format_ARGB32_Premultiplied);
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(src.devicePixelRatio());

    for (int y = 0; y < h; ++y)
        blurLine(reinterpret_cast<const QRgb *>(src.constScanLine(y)),
                 reinterpret_cast<QRgb *>(tmp.scanLine(y)), w, 1, weights, edge);

    // Columns of a QImage are strided by its bytes per line, which for 32-bit pixels is a whole
    // number of pixels.
    const int stride = int(tmp.bytesPerLine() / int(sizeof(QRgb)));
    const auto *tmpBits = reinterpret_cast<const QRgb *>(tmp.constBits());
    auto *outBits = reinterpret_cast<QRgb *>(out.bits());
    for (int x = 0; x < w; ++x)
        blurLine(tmpBits + x, outBits + x, h, stride, weights, edge);
    return out;
}
