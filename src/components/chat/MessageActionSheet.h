#pragma once

#include "database/MemoItem.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace ActionSheetPieces {
class ActionRow;
class Divider;
class EmojiButton;
class SheetCard;
} // namespace ActionSheetPieces
class MirelDialog;
class QAbstractButton;
class QScrollArea;
class QVariantAnimation;

// What the timeline does for each choice of the item action sheet.
struct MessageActionCallbacks
{
    std::function<void()> onCopy;
    std::function<void()> onReply;
    std::function<void()> onTransfer;
    std::function<void()> onDuplicate;
    std::function<void()> onTag;
    std::function<void()> onShare;
    std::function<void()> onCapture;
    std::function<void()> onDelete;
    std::function<void(QString)> onReaction;
};

// The sheet a long press on an item opens: a card, centred over a dimmed page, with a row of
// reaction emojis and ten actions. An emoji adds a reaction and leaves the sheet open, so several
// can be added in a row; an action row closes the sheet first and then runs. "선택 복사" and
// "ChatGPT 통찰" are carried out here; everything else is the caller's callback. A click on the
// dimmed page or Esc closes it without action.
class MessageActionSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxCardWidth = 320;
    static constexpr int CardRadius = 24;
    // Space kept between the card and the page's edges.
    static constexpr int PageInset = 24;
    static constexpr int FadeMs = 150;
    // Share of the page height the selection dialog's text may take before it scrolls.
    static constexpr qreal SelectionHeightShare = 0.6;

    // The reaction emojis in their order ("❤️" is U+2764 with the emoji variation selector).
    static QStringList reactions();
    // The object names of the ten action rows, top to bottom.
    static QStringList actionNames();

    // Opens the sheet over page (as an overlay child of it) for the item.
    static MessageActionSheet *show(QWidget *page, const MemoItem &item, MessageActionCallbacks callbacks);
    using QWidget::show;
    // The open sheet of a page, or nullptr.
    static MessageActionSheet *current(QWidget *page);

    // "선택 복사": the item's text, selectable, scrolling within 60 % of the page height.
    static MirelDialog *showSelectionDialog(QWidget *page, const QString &text);

    MessageActionSheet(QWidget *page, const MemoItem &item, MessageActionCallbacks callbacks);

    const MemoItem &item() const { return m_item; }
    QWidget *card() const;
    QAbstractButton *actionButton(const QString &objectName) const;
    QAbstractButton *reactionButton(int index) const;
    bool isClosing() const { return m_closing; }

    // Closes without running anything.
    void dismiss();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void build();
    void addAction(const QString &name, const QString &icon, const QString &label,
                   std::function<void()> action, const QColor &iconColor = {}, const QColor &textColor = {});
    void addDivider();
    // A row: close first, then act.
    void runAfterClose(std::function<void()> action);
    void openChat();
    void place();
    void applyColors();
    void open();

    QPointer<QWidget> m_page;
    MemoItem m_item;
    MessageActionCallbacks m_callbacks;
    ActionSheetPieces::SheetCard *m_card;
    QWidget *m_rows = nullptr;
    QScrollArea *m_scroll = nullptr;
    // The painted pieces, kept here because they are plain widgets without their own meta-object.
    QList<ActionSheetPieces::EmojiButton *> m_emojis;
    QList<ActionSheetPieces::ActionRow *> m_rowButtons;
    QList<ActionSheetPieces::Divider *> m_dividers;
    QVariantAnimation *m_fade;
    qreal m_progress = 0.0;
    bool m_closing = false;
    bool m_pressOnBarrier = false;
};
