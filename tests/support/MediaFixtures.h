#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <QtMath>

// Small pictures and pixel checks for the media card tests.
namespace MediaFixtures {

inline QImage solid(const QColor &color, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

inline QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray png(const QColor &color, const QSize &size)
{
    return png(solid(color, size));
}

inline bool writePng(const QString &path, const QColor &color, const QSize &size)
{
    return solid(color, size).save(path, "PNG");
}

// What the widget and its children paint, over transparency.
inline QImage renderOf(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 8)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Saves what `widget` paints, at twice its size over `background`, into the screenshot folder
// (MIREL_SHOT_DIR) for a person to look at. False when it could not be written.
inline bool saveShot(QWidget &widget, const QString &name,
                     const QColor &background = QColor(0xEC, 0xEF, 0xF1))
{
    const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return false;
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.save(QDir(dir).filePath(name));
}

// A mono 16-bit PCM WAV file with a tone of the given length.
inline void writeTone(const QString &path, int ms)
{
    constexpr int rate = 8000;
    const int samples = rate * ms / 1000;
    QByteArray pcm;
    QDataStream pcmOut(&pcm, QIODevice::WriteOnly);
    pcmOut.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < samples; ++i)
        pcmOut << qint16(6000 * qSin(2 * M_PI * 440 * i / rate));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
}

} // namespace MediaFixtures
