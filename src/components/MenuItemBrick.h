#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

// One entry of a menu: a small icon and a label in a dense row; a click (or Enter/Space when it has
// the keyboard focus) runs its action. Without a colour of its own the icon is light grey and the
// label takes the theme's body text colour.
class MenuItemBrick : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 40;
    static constexpr int PaddingH = 24;
    static constexpr int IconSize = 16;
    static constexpr int LabelGap = 16;
    static constexpr int LabelSize = 15;
    static constexpr QRgb DefaultIconColor = 0xFFBDBDBD;

    // `icon` is a Material Icons name.
    MenuItemBrick(QString icon, QString label, std::function<void()> onTap, QColor color = {},
                  QWidget *parent = nullptr);

    QString iconName() const { return m_icon; }
    QString label() const { return m_label; }
    QColor color() const { return m_color; }
    QColor iconColor() const;
    QColor labelColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void activate();

    QString m_icon;
    QString m_label;
    std::function<void()> m_onTap;
    QColor m_color;
    bool m_pressed = false;
    bool m_hovered = false;
};
