#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as fits and ends it with "…" when it is cut,
// instead of clipping a letter in half. text() stays the whole text; shownText() is what is drawn.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
