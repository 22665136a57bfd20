#pragma once

#include <QColor>
#include <QPushButton>

// A pill-shaped dialog button painted by hand, so it looks the same whatever style sheet the app
// carries. The style picks its colours: a quiet text button, filled amber, red or amber text.
class DialogButton : public QPushButton
{
    Q_OBJECT
public:
    enum class Style
    {
        Text,
        Primary,
        Destructive,
        Accent
    };

    DialogButton(const QString &text, Style style, QWidget *parent);
    void setColors(const QColor &text, bool dark);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QColor m_text = Qt::black;
    bool m_dark = false;
    bool m_keyboardFocus = false;
};
