#pragma once

#include <QString>
#include <QWidget>

// The caption over a group of menu entries, shown in upper case (Hangul is unchanged by that).
class MenuSectionLabelBrick : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PaddingH = 24;
    static constexpr int PaddingTop = 12;
    static constexpr int PaddingBottom = 4;
    static constexpr int TextSize = 12;

    explicit MenuSectionLabelBrick(QString label, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    // What is drawn: the label upper-cased.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};
