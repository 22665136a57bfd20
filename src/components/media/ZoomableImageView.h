#pragma once

#include <QPointF>
#include <QWidget>

class SecureImageLoader;

// An area that shows a picture whole and lets the user look closer: the wheel (with or without Ctrl)
// and a pinch zoom around the pointer, a drag pans, a double click returns to the whole picture.
// The picture never leaves a gap at an edge it could cover, and stays centred along a side it
// does not fill.
class ZoomableImageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal MinScale = 1.0;
    static constexpr qreal MaxScale = 5.0;

    // Takes the loader and lays it out itself.
    explicit ZoomableImageView(SecureImageLoader *loader, QWidget *parent = nullptr);

    SecureImageLoader *loader() const { return m_loader; }
    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    // Zooms by `factor` keeping the point `anchor` (widget coordinates) where it is.
    void zoomBy(qreal factor, const QPointF &anchor);
    void panBy(const QPointF &delta);
    void reset();
    // The picture's rectangle in this widget's coordinates as drawn now.
    QRectF pictureRect() const;

Q_SIGNALS:
    void transformChanged();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRectF baseImageRect() const; // the picture's rectangle at scale 1
    void clampAndApply();

    SecureImageLoader *m_loader;
    qreal m_scale = 1.0;
    QPointF m_offset;
    bool m_dragging = false;
    QPointF m_lastPos;
};
