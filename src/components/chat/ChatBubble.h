#pragma once

#include "components/chat/BubbleDecor.h"
#include "components/chat/LongPressWatcher.h"
#include "database/MemoItem.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

class BubbleTextContent;
class ChatProvider;
class ReactionsBox;
class ScaleAppearEffect;
class SealOverlay;

// One memo item as a whole timeline row: the bubble on the right (its content by item type), the
// time "HH:mm" to its left, the reactions under it, the amber look of an annotation (which grows
// into view with an elastic overshoot each time the row is created), and a blurred seal over a
// locked item until the device owner is confirmed for this very widget.
//
// Size: hasHeightForWidth() is true and heightForWidth(w) is the exact row height at width w,
// worked out from font metrics and text layouts without showing anything; when a part changes its
// size later (a card finished loading) the row lays itself out again and calls updateGeometry().
//
// Input: a press held for LongPressMs without moving more than LongPressSlop pixels anywhere on the
// row, child widgets included, a right click or the context-menu key emit longPressed(); the
// release that ends a long press reaches no child, so no tap action runs. The timeline gives the
// haptic impulse and opens the item's actions. Taps act on the bubble's parts: checklist entries,
// the "전체보기" link, cards, the seal.
class ChatBubble : public QWidget
{
    Q_OBJECT
public:
    // Builds the card of an "image", "file", "link" (or "audio") item; may return nullptr for no card.
    // Cards size themselves through the bubble's measuring rules (components/chat/BubblePiece.h).
    using CardFactory = std::function<QWidget *(const MemoItem &item, QWidget *parent)>;

    static constexpr int RowMargin = 4;
    static constexpr int EdgeGap = 4;
    static constexpr int TimeGap = 4;
    static constexpr int TimeLead = 8;
    static constexpr int Radius = 20;
    static constexpr int Padding = 12;
    static constexpr int ReactionsGap = 4;
    static constexpr qreal MaxWidthFactor = 0.72;
    static constexpr int AppearMs = 400;
    static constexpr int LongPressMs = LongPressWatcher::HoldMs;
    static constexpr int LongPressSlop = LongPressWatcher::Slop;
    static const QString AuthReason;

    ChatBubble(const MemoItem &item, const QString &highlightQuery, QPointer<ChatProvider> chat,
               QWidget *parent = nullptr);
    ~ChatBubble() override;

    static void setCardFactory(CardFactory factory);
    static bool hasCardFactory();

    const MemoItem &item() const { return m_item; }
    const QString &highlightQuery() const { return m_query; }
    // A newer version of the same item (the store delivered it): the content is rebuilt, a lifted
    // seal stays lifted and the appearance does not run again. A different item starts sealed.
    void setItem(const MemoItem &item);

    bool isSealed() const;
    QString timeText() const { return m_time; }
    // The reactions as shown, in order, or empty without a reactions box.
    QStringList reactionPieces() const;
    // The parts, or nullptr where the item has none.
    QWidget *card() const { return m_card; }
    BubbleTextContent *textContent() const { return m_text; }
    SealOverlay *sealOverlay() const { return m_seal; }
    ReactionsBox *reactionsBox() const { return m_reactions; }
    // Where the bubble sits at the current width.
    QRect bubbleRect() const;
    QRect timeRect() const;
    // The appearance's current scale (1 when it is not running).
    qreal appearScale() const;
    bool isAppearing() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void longPressed();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Block
    {
        QPointer<QWidget> widget;
        int margin = 0;
    };
    struct Geometry
    {
        QRect bubble;
        QList<QRect> blocks;
        QRect reactions;
        QRect time;
        int height = 0;
    };

    Geometry geometryFor(int width) const;
    void buildContent(bool keepCard);
    void applyLayout();
    QImage renderUnderSeal(QSize size, qreal devicePixelRatio) const;
    QColor bubbleFill() const;

    bool isOnPart(const QPoint &pos) const;

    void onSealTapped();
    QCoro::Task<> _revealLockedMessage();

    MemoItem m_item;
    QString m_query;
    QPointer<ChatProvider> m_chat;
    QString m_time;
    int m_padding = Padding;
    std::vector<Block> m_blocks;
    QWidget *m_card = nullptr;
    BubbleTextContent *m_text = nullptr;
    ReactionsBox *m_reactions = nullptr;
    SealOverlay *m_seal = nullptr;
    bool m_revealed = false;
    bool m_authPending = false;
    bool m_keyboardFocus = false;

    QPointer<ScaleAppearEffect> m_appearEffect;

    LongPressWatcher *m_longPress = nullptr;

    BubbleDecor::ShadowCache m_bubbleShadow;
    BubbleDecor::ShadowCache m_reactionsShadow;
};
