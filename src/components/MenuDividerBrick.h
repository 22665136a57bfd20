#pragma once

#include <QWidget>

// A hairline between groups of menu entries, centred in a band of the given height and indented
// on both sides; white at 10 % in the dark theme, very light grey in the light one.
class MenuDividerBrick : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Indent = 20;

    explicit MenuDividerBrick(int height = 16, QWidget *parent = nullptr);

    static QColor lineColorFor(bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;
};
