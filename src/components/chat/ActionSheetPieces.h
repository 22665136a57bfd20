#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QPainter;

// The painted pieces of the item action sheet: the card, the reaction emojis, the action rows and
// the dividers between them. Their colours are set by the sheet from the page's theme.
namespace ActionSheetPieces {

constexpr int RowHeight = 48;
constexpr int ReactionRowHeight = 60;
constexpr int DividerHeight = 9;

// A pressable area that paints a soft tint under the mouse; subclasses paint their content.
class TintButton : public QAbstractButton
{
public:
    explicit TintButton(QWidget *parent = nullptr);
    QColor textColor = Qt::black;

protected:
    void paintTint(QPainter &p, const QRectF &area, qreal radius);
};

// One of the reaction emojis, drawn large.
class EmojiButton : public TintButton
{
public:
    EmojiButton(const QString &emoji, QWidget *parent);
    QSize sizeHint() const override { return QSize(44, 48); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// An action row: icon, then label, full width.
class ActionRow : public TintButton
{
public:
    ActionRow(const QString &icon, const QString &label, QWidget *parent);
    QString iconName() const { return m_icon; }
    QColor iconColor;
    QColor labelColor;
    // Colours of its own (invalid: the theme's); a row with its own text colour is the destructive one.
    QColor ownIconColor;
    QColor ownTextColor;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
};

class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent);
    QColor color;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The card the sheet draws for itself: rounded, in the theme's card colour, with a faint rim on the
// dark look where it would melt into the dimmed page.
class SheetCard : public QWidget
{
public:
    explicit SheetCard(QWidget *parent);
    QColor fill = Qt::white;
    QColor rim;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ActionSheetPieces
