#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

// The title bar of a page, 56 px high: an optional leading widget (a back button), the title (or a
// widget in its place, such as a search field) and icon action buttons on the right. Colours come
// from the theme the palette shows and follow palette changes, so the bar re-colours when the theme
// switches. Any QToolButton in the bar with an "iconName" property (a Material Icons name) has its
// icon redrawn in the bar's foreground colour.
class AppBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 56;
    static constexpr int IconSize = 24;

    explicit AppBar(QWidget *parent);

    // Outfit 20, weight 900, letter spacing -0.5; shown instead of any title widget.
    void setTitle(const QString &text);
    QString title() const { return m_titleText; }
    QLabel *titleLabel() const { return m_title; }
    // Puts a widget in the title's place (ownership taken). A previous title widget is hidden, not
    // deleted, so a page can switch between its title and, say, a search field; nullptr brings the
    // title back.
    void setTitleWidget(QWidget *widget);
    QWidget *titleWidget() const { return m_titleWidget; }
    // Centred (the default) or following the leading widget.
    void setCentered(bool centered);
    bool isCentered() const { return m_centered; }

    // An icon button added to the right of the ones already there.
    QToolButton *addActionButton(const QString &iconName, const QString &tooltip, const QString &objectName);
    QList<QToolButton *> actionButtons() const { return m_actions; }
    // An icon button styled like the actions but not placed, for setLeading().
    QToolButton *createIconButton(const QString &iconName, const QString &tooltip, const QString &objectName);
    // The widget before the title (ownership taken; a previous one is deleted).
    void setLeading(QWidget *widget);
    QWidget *leading() const { return m_leading; }

    // Fixed colours instead of the theme's (a room's coloured bar); invalid colours return to the theme.
    void setColors(const QColor &background, const QColor &foreground);
    QColor backgroundColor() const;
    QColor foregroundColor() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void recolor();
    void refreshIcon(QToolButton *button);

    QLabel *m_title;
    QString m_titleText;
    QPointer<QWidget> m_titleWidget;
    QPointer<QWidget> m_leading;
    QList<QToolButton *> m_actions;
    QColor m_fixedBackground;
    QColor m_fixedForeground;
    bool m_centered = true;
};
