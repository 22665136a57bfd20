#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

// The seal over a locked item's bubble: what lies beneath, blurred (Gaussian, sigma 10) under a veil
// (black 60 % in the dark look, white 70 % in the light one), clipped to rounded corners of 20, with
// a padlock and "봉인된 지식" in the middle. It covers the content completely, so nothing of it can
// be read or tapped while sealed. A tap (press and release on it) emits tapped().
class SealOverlay : public QWidget
{
    Q_OBJECT
public:
    static const QString Text;
    static constexpr qreal BlurSigma = 10.0;
    static constexpr int Radius = 20;
    static constexpr int IconSize = 28;
    static constexpr int TextGap = 8;

    // Renders what the seal covers, at the seal's size and the given device pixel ratio.
    using Backdrop = std::function<QImage(QSize size, qreal devicePixelRatio)>;

    SealOverlay(Backdrop backdrop, QWidget *parent = nullptr);

    // The content beneath changed (or was laid out anew): blur it again at the next paint.
    void invalidate();
    // The blurred picture the seal shows (made now if needed).
    QImage blurredBackdrop() const;
    // The least size at which the padlock and its text fit with some room around them.
    QSize minimumContentSize() const;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Backdrop m_backdrop;
    mutable QImage m_blurred;
    bool m_pressed = false;
};
