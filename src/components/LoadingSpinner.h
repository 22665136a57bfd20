#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A circular progress indicator: an arc that turns while the widget is shown.
class LoadingSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingSpinner(const QColor &color, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }

private:
    QColor m_color;
    QTimer m_timer;
    int m_angle = 0;
};
