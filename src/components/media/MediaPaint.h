#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// Drawing shared by the media cards and the image loader.
namespace MediaPaint {
inline const QColor Amber{0xFF, 0xC1, 0x07};
inline const QColor YoutubeRed{0xFF, 0x00, 0x00};
inline const QColor LinkBlue{0x19, 0x76, 0xD2};
inline const QColor CardText{0x1C, 0x1C, 0x1E};
inline const QColor MutedText{0x75, 0x75, 0x75};
inline const QColor Grey{0x9E, 0x9E, 0x9E};
inline const QColor LightGrey{0xF5, 0xF5, 0xF5};
inline const QColor BorderGrey{0xE0, 0xE0, 0xE0};

// Where a picture of `imageSize` lands in `box`: cover fills the box (the overflow is cut), contain
// shows all of it centred.
QRectF fittedRect(const QSizeF &imageSize, const QRectF &box, bool cover);

// Draws `image` fitted into `box`, clipped to `box` with rounded corners (antialiased edges).
void drawImage(QPainter &painter, const QImage &image, const QRectF &box, bool cover, qreal radius);

// Like drawImage, but the picture fills `clip` (any shape) instead of a rounded box.
void drawImageInPath(QPainter &painter, const QImage &image, const QRectF &box, bool cover,
                     const QPainterPath &clip);

// A rectangle with only its top corners rounded.
QPainterPath topRoundedRect(const QRectF &rect, qreal radius);

// Text wrapped into `width` on at most maxLines lines (0: no limit), the last one cut with an
// ellipsis when the text goes on. Returns the height the lines take; draws them when a painter is
// given.
int layoutText(QPainter *painter, const QPointF &topLeft, qreal width, const QString &text, const QFont &font,
               const QColor &color, int maxLines);

// The arc of a turning spinner at the current angle (see SpinnerTicker).
void drawSpinner(QPainter &painter, const QRectF &rect, const QColor &color, qreal strokeWidth);

// The video site's logo: a red rounded box holding a white play triangle, `width` wide.
void drawYoutubeLogo(QPainter &painter, const QPointF &center, qreal width);
} // namespace MediaPaint
