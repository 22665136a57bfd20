#pragma once

#include <QColor>
#include <QScrollArea>

class QLabel;

// A text the user can select (with the platform's own selection menu to copy a part), as tall as
// the text up to a limit, scrolling beyond it.
class SelectionTextArea : public QScrollArea
{
    Q_OBJECT
public:
    SelectionTextArea(const QString &text, int maxHeight, const QColor &color, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    int maxHeight() const { return m_maxHeight; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel *m_label;
    int m_maxHeight;
};
