#pragma once

#include <QAbstractButton>
#include <QColor>

// An on/off switch: a rounded track with a round thumb that slides to the right when on. The track
// takes the accent colour when on (amber unless set), a grey when off.
class MirelSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int TrackWidth = 46;
    static constexpr int TrackHeight = 26;
    static constexpr QRgb DefaultAccent = 0xFFFFC107;

    explicit MirelSwitch(QWidget *parent = nullptr);

    void setAccent(const QColor &color);
    QColor accent() const { return m_accent; }
    // Where the thumb is drawn, 0 (off) to 1 (on); slides after a change.
    qreal thumbPosition() const { return m_position; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void slideTo(bool on);

    QColor m_accent = QColor::fromRgba(DefaultAccent);
    qreal m_position = 0.0;
    class QVariantAnimation *m_motion;
};
