#pragma once

#include <QAbstractButton>
#include <QColor>

// A choice of a bottom sheet laid out in a row: a circle in the choice's colour at 10 % (15 % under
// the mouse or with focus, 20 % pressed) around its icon in that colour, and the caption below.
class CircleActionButton : public QAbstractButton
{
public:
    struct Geometry
    {
        int iconSize;
        int circle;
        int labelGap;
    };

    CircleActionButton(const QString &icon, const QString &label, QRgb color, const QFont &font,
                       Geometry geometry, QWidget *parent);
    QString iconName() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QColor m_color;
    Geometry m_geometry;
};
