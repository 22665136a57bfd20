#pragma once

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

// The picture of an image card flying into the full-screen viewer (and back): an overlay over the
// navigator that moves and scales the picture from one rectangle to another while the page behind
// it changes, then removes itself.
class HeroFlight : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DurationMs = 250;

    // Into the viewer: the page that is left (its snapshot) fades out over the viewer's black.
    static HeroFlight *forward(QWidget *host, const QImage &image, const QRectF &from, const QRectF &to,
                               const QPixmap &leftPage);
    // Back to the card: the viewer's black fades away over the page that returns.
    static HeroFlight *backward(QWidget *host, const QImage &image, const QRectF &from, const QRectF &to);

    QRectF currentRect() const;
    qreal progress() const { return m_progress; }

Q_SIGNALS:
    void landed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HeroFlight(QWidget *host, const QImage &image, const QRectF &from, const QRectF &to, bool intoViewer,
               const QPixmap &leftPage);

    QImage m_image;
    QRectF m_from;
    QRectF m_to;
    bool m_intoViewer;
    QPixmap m_leftPage;
    qreal m_progress = 0;
    QVariantAnimation m_animation;
};
