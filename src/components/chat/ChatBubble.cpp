/*
 * Builds, measures and paints one timeline row for a MemoItem. buildContent deletes and recreates
 * the parts (a card from the process-wide factory, the text content, reactions and seal) and
 * records the card and text as ordered blocks. geometryFor computes every rectangle and the row
 * height from those parts at a given width; applyLayout, paintEvent, heightForWidth, the hit test
 * and the seal rendering all call it again rather than keeping a cached copy. The seal shows an
 * image from renderUnderSeal until _revealLockedMessage confirms the user, sets m_revealed and
 * removes it.
 */
#include "components/chat/ChatBubble.h"

#include "components/chat/BubbleDecor.h"
#include "components/chat/BubblePiece.h"
#include "components/chat/BubbleTextContent.h"
#include "components/chat/LongPressWatcher.h"
#include "components/chat/ReactionsBox.h"
#include "components/chat/ScaleAppearEffect.h"
#include "components/chat/SealOverlay.h"
#include "core/ConsoleLog.h"
#include "platform/DeviceAuth.h"
#include "platform/Haptics.h"
#include "services/ChatProvider.h"
#include "ui/Fonts.h"
#include "ui/ThemeStyle.h"
#include "utils/UrlUtil.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

const QString ChatBubble::AuthReason = QStringLiteral("봉인된 지식을 해제합니다.");

namespace {
const QColor kAnnotationFill(0xFF, 0xEC, 0xB3);
const QColor kAnnotationAmber(0xFF, 0xB3, 0x00);
constexpr qreal kAnnotationBorder = 0.5;
constexpr qreal kPlainShadowBlur = 4;
constexpr qreal kAnnotationShadowBlur = 10;
constexpr qreal kReactionsShadowBlur = 4;
constexpr QPoint kShadowOffset(0, 2);

// A function-local static gives all bubbles one shared factory. It is empty until setCardFactory
// is called, and until then media items get no card.
ChatBubble::CardFactory &cardFactory()
{
    static ChatBubble::CardFactory factory;
    return factory;
}

QColor withAlpha(QColor c, qreal alpha)
{
    // setAlphaF replaces the colour's alpha outright instead of scaling it.
    c.setAlphaF(float(alpha));
    return c;
}

QFont timeFont()
{
    return Fonts::inter(10);
}

// Audio is a media type, so it gets a card, but it is neither bare nor File, so it keeps padding
// and fill.
bool isMediaType(const QString &type)
{
    return type == ItemType::Image || type == ItemType::File || type == ItemType::Link ||
           type == ItemType::Audio;
}

// Pictures and links sit on the page without a bubble of their own.
bool isBare(const QString &type)
{
    // Bare types get zero padding, no fill and no bubble shadow.
    return type == ItemType::Image || type == ItemType::Link;
}

// A link item shows its words under the card unless the content is nothing but its address.
bool showsLinkRemark(const QString &content)
{
    // An exception from the extractor counts as no address, so the remark is shown. The remark is
    // hidden only when the trimmed content equals the extracted address exactly.
    std::optional<QString> address;
    try {
        address = UrlUtil::extractFirstUrl(content);
    } catch (const std::exception &) {
        address.reset();
    }
    return !address || content.trimmed() != *address;
}
} // namespace

ChatBubble::ChatBubble(const MemoItem &item, const QString &highlightQuery, QPointer<ChatProvider> chat,
                       QWidget *parent)
    : QWidget(parent), m_item(item), m_query(highlightQuery), m_chat(std::move(chat))
{
    setObjectName(QStringLiteral("chatBubble_%1").arg(item.id));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Reachable from the keyboard (for the context-menu key) without taking focus on a click.
    setFocusPolicy(Qt::TabFocus);

    // The watcher receives isOnPart, so it can tell the painted parts from the empty rest of the
    // row.
    m_longPress = new LongPressWatcher(this, [this](const QPoint &pos) { return isOnPart(pos); });
    connect(m_longPress, &LongPressWatcher::longPressed, this, &ChatBubble::longPressed);

    buildContent(false);

    // Only annotations get the grow effect, anchored at the bubble's bottom-right. applyLayout
    // moves the anchor when the width changes the bubble's position.
    if (m_item.isAnnotation)
        m_appearEffect = ScaleAppearEffect::grow(this, AppearMs, QRectF(bubbleRect()).bottomRight());
}

ChatBubble::~ChatBubble() = default;

bool ChatBubble::hasCardFactory()
{
    return static_cast<bool>(cardFactory());
}

void ChatBubble::setCardFactory(CardFactory factory)
{
    cardFactory() = std::move(factory);
}

void ChatBubble::setItem(const MemoItem &item)
{
    const bool sameItem = item.id == m_item.id;
    // The card is reused only for the same id with equal type, content and both thumbnail fields.
    // A new thumbnail path alone is enough to rebuild it.
    const bool keepCard = m_card && sameItem && item.type == m_item.type && item.content == m_item.content &&
                          item.thumbnailPath == m_item.thumbnailPath &&
                          item.cloudThumbnailUrl == m_item.cloudThumbnailUrl;
    if (!sameItem)
        m_revealed = false;
    m_item = item;
    setObjectName(QStringLiteral("chatBubble_%1").arg(item.id));
    buildContent(keepCard);
    updateGeometry();
}

bool ChatBubble::isSealed() const
{
    return m_seal != nullptr;
}

QStringList ChatBubble::reactionPieces() const
{
    return m_reactions ? m_reactions->pieces() : QStringList();
}

void ChatBubble::buildContent(bool keepCard)
{
    // Old parts are deleted before the blocks are cleared. Shadow caches are reset because the
    // bubble's shape and size may change.
    delete m_text;
    m_text = nullptr;
    delete m_reactions;
    m_reactions = nullptr;
    delete m_seal;
    m_seal = nullptr;
    if (!keepCard) {
        delete m_card;
        m_card = nullptr;
    }
    m_blocks.clear();
    m_bubbleShadow = {};
    m_reactionsShadow = {};

    const MemoItem &item = m_item;
    // An invalid creation time leaves m_time empty, and geometryFor then gives the time zero
    // width.
    m_time =
        item.createdAt.isValid() ? item.createdAt.toLocalTime().toString(QStringLiteral("HH:mm")) : QString();
    // Bare and file items have no padding; their cards fill the bubble edge to edge.
    m_padding = isBare(item.type) || item.type == ItemType::File ? 0 : Padding;

    QList<QWidget *> created;
    // A kept card is not rebuilt, and a null result from the factory leaves the item without a
    // card.
    if (!keepCard && isMediaType(item.type) && cardFactory()) {
        m_card = cardFactory()(item, this);
        if (m_card) {
            // setParent makes the bubble own the card whatever parent the factory used. Qt hides a
            // widget on reparenting, which is why every created part is shown below.
            m_card->setParent(this);
            created << m_card;
        }
    }
    if (m_card)
        m_blocks.push_back(Block{m_card, 0});

    if (item.type == ItemType::Text) {
        m_text = new BubbleTextContent(item.id, item.content, m_query, item.isAnnotation, m_chat, this);
        m_blocks.push_back(Block{m_text, 0});
    } else if (item.type == ItemType::Link && showsLinkRemark(item.content)) {
        m_text = new BubbleTextContent(item.id, item.content, m_query, item.isAnnotation, m_chat, this);
        m_blocks.push_back(Block{m_text, Padding});
    }
    if (m_text)
        created << m_text;

    if (item.reactions && !item.reactions->isEmpty()) {
        m_reactions = new ReactionsBox(*item.reactions, this);
        created << m_reactions;
    }

    // m_revealed stops a rebuild of the same item from putting the seal back after the user has
    // passed.
    if (item.isLocked && !m_revealed) {
        m_seal = new SealOverlay([this](QSize size, qreal dpr) { return renderUnderSeal(size, dpr); }, this);
        connect(m_seal, &SealOverlay::tapped, this, &ChatBubble::onSealTapped);
        created << m_seal;
    }

    // Only newly created widgets are shown; a kept card is already visible. The seal is raised so
    // it covers every block, including a kept card.
    for (QWidget *widget : std::as_const(created))
        widget->show();
    if (m_seal)
        m_seal->raise();
    applyLayout();
}

ChatBubble::Geometry ChatBubble::geometryFor(int width) const
{
    Geometry g;
    const QFontMetricsF fm(timeFont());
    const int timeWidth = m_time.isEmpty() ? 0 : qCeil(fm.horizontalAdvance(m_time));
    const int timeHeight = qCeil(fm.height());

    // At most 72 % of the row, and never so wide that the time is pushed out of it.
    const int maxBubble =
        qMax(0, qMin(int(width * MaxWidthFactor), width - EdgeGap - TimeGap - timeWidth - TimeLead));
    // For example, at width 360 with a 25-pixel time: maxBubble = min(int(259.2), 360-4-4-25-8) =
    // min(259, 319) = 259, and innerMax = 259 - 24 = 235.
    const int innerMax = qMax(0, maxBubble - 2 * m_padding);

    int inner = 0;
    for (const Block &block : m_blocks) {
        if (!block.widget)
            continue;
        // Each block is measured with the room left after its own margins. The widest block then
        // sets one inner width shared by all blocks.
        const int room = qMax(0, innerMax - 2 * block.margin);
        inner = qMax(inner, BubbleMeasure::naturalWidth(block.widget, room) + 2 * block.margin);
    }
    inner = qMin(inner, innerMax);

    int contentHeight = 0;
    // In the second pass every block is measured at that common width. A block whose widget is
    // gone keeps a zero-height span, so indexes stay aligned with m_blocks.
    QList<QPair<int, int>> spans; // top and height of each block, relative to the content
    for (const Block &block : m_blocks) {
        if (!block.widget) {
            spans.append({contentHeight, 0});
            continue;
        }
        const int w = qMax(0, inner - 2 * block.margin);
        const int h = BubbleMeasure::height(block.widget, w);
        spans.append({contentHeight + block.margin, h});
        contentHeight += h + 2 * block.margin;
    }

    int bubbleWidth = inner + 2 * m_padding;
    int bubbleHeight = contentHeight + 2 * m_padding;
    // The seal's minimum width is still capped at maxBubble; its minimum height is not capped.
    if (m_seal) {
        // A sealed bubble is large enough for its padlock and text.
        const QSize least = m_seal->minimumContentSize();
        bubbleWidth = qMax(bubbleWidth, qMin(maxBubble, least.width()));
        bubbleHeight = qMax(bubbleHeight, least.height());
    }

    int reactionsWidth = 0;
    int reactionsHeight = 0;
    if (m_reactions) {
        reactionsWidth = BubbleMeasure::naturalWidth(m_reactions, maxBubble);
        reactionsHeight = BubbleMeasure::height(m_reactions, reactionsWidth);
    }
    // Bubble and reactions form one right-aligned column, bottom-aligned with the time. For
    // example, a 40-pixel column next to a 13-pixel time gives rowContent 40 and columnTop 4.
    const int columnWidth = qMax(bubbleWidth, reactionsWidth);
    const int columnHeight = bubbleHeight + (m_reactions ? ReactionsGap + reactionsHeight : 0);
    const int rowContent = qMax(columnHeight, m_time.isEmpty() ? 0 : timeHeight);
    const int columnTop = RowMargin + rowContent - columnHeight;
    const int right = width - EdgeGap;

    g.bubble = QRect(right - bubbleWidth, columnTop, bubbleWidth, bubbleHeight);
    const QPoint content = g.bubble.topLeft() + QPoint(m_padding, m_padding);
    for (qsizetype i = 0; i < qsizetype(m_blocks.size()); ++i) {
        const int margin = m_blocks[size_t(i)].margin;
        g.blocks.append(QRect(content.x() + margin, content.y() + spans.at(i).first,
                              qMax(0, inner - 2 * margin), spans.at(i).second));
    }
    if (m_reactions)
        g.reactions = QRect(right - reactionsWidth, columnTop + bubbleHeight + ReactionsGap, reactionsWidth,
                            reactionsHeight);
    // The time sits TimeGap to the left of the wider of bubble and reactions, with its bottom
    // level with the column's.
    g.time = QRect(right - columnWidth - TimeGap - timeWidth, RowMargin + rowContent - timeHeight, timeWidth,
                   timeHeight);
    // The row height is rowContent plus RowMargin above and below.
    g.height = RowMargin + rowContent + RowMargin;
    return g;
}

QRect ChatBubble::bubbleRect() const
{
    return geometryFor(width()).bubble;
}

QRect ChatBubble::timeRect() const
{
    return geometryFor(width()).time;
}

int ChatBubble::heightForWidth(int width) const
{
    return geometryFor(width).height;
}

QSize ChatBubble::sizeHint() const
{
    constexpr int kWidth = 360;
    return QSize(kWidth, heightForWidth(kWidth));
}

QSize ChatBubble::minimumSizeHint() const
{
    return QSize(0, 0);
}

qreal ChatBubble::appearScale() const
{
    // The scale is read from the effect while the QPointer still holds it, and is 1.0 once it is
    // null.
    return m_appearEffect ? m_appearEffect->scale() : 1.0;
}

bool ChatBubble::isAppearing() const
{
    return !m_appearEffect.isNull();
}

// g.blocks is indexed like m_blocks, so each surviving widget gets its own rectangle. The seal
// covers the bubble rectangle and is invalidated so its picture is redrawn at the new size.
void ChatBubble::applyLayout()
{
    const Geometry g = geometryFor(width());
    for (qsizetype i = 0; i < qsizetype(m_blocks.size()); ++i) {
        if (QWidget *widget = m_blocks[size_t(i)].widget)
            widget->setGeometry(g.blocks.at(i));
    }
    if (m_reactions)
        m_reactions->setGeometry(g.reactions);
    if (m_seal) {
        m_seal->setGeometry(g.bubble);
        m_seal->invalidate();
    }
    if (m_appearEffect)
        m_appearEffect->setOrigin(QRectF(g.bubble).bottomRight());
    update();
}

QColor ChatBubble::bubbleFill() const
{
    if (m_item.isAnnotation)
        return kAnnotationFill;
    if (isBare(m_item.type))
        return QColor();
    // Bare items return an invalid colour, which the painters treat as no fill.
    return palette().color(QPalette::Base);
}

void ChatBubble::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Geometry g = geometryFor(width());
    const bool dark = ThemeStyle::isDark(palette());
    const MirelTheme theme = ThemeStyle::themeOf(palette());

    // Both shadows are drawn from their ShadowCache members, which buildContent and palette
    // changes reset.
    if (m_reactions) {
        QPainterPath box;
        box.addRoundedRect(QRectF(g.reactions), ReactionsBox::Radius, ReactionsBox::Radius);
        BubbleDecor::paintShadow(p, g.reactions, box, QColor(0, 0, 0, qRound(0.02 * 255)),
                                 kReactionsShadowBlur, devicePixelRatioF(), m_reactionsShadow);
    }

    const QPainterPath shape = BubbleDecor::bubbleShape(QRectF(g.bubble), Radius);
    // The shadow is shifted down by two pixels through the painter transform; save and restore
    // keep that shift off the fill.
    if (!isBare(m_item.type)) {
        const QColor shadow = m_item.isAnnotation ? withAlpha(kAnnotationAmber, 0.2)
                                                  : QColor(0, 0, 0, qRound((dark ? 0.3 : 0.03) * 255));
        p.save();
        p.translate(kShadowOffset);
        BubbleDecor::paintShadow(p, g.bubble, shape, shadow,
                                 m_item.isAnnotation ? kAnnotationShadowBlur : kPlainShadowBlur,
                                 devicePixelRatioF(), m_bubbleShadow);
        p.restore();
    }
    const QColor fill = bubbleFill();
    if (fill.isValid())
        p.fillPath(shape, fill);
    if (m_item.isAnnotation) {
        // The border is inset by half its width so the whole stroke lies inside the bubble shape.
        const qreal inset = kAnnotationBorder / 2;
        p.setPen(QPen(withAlpha(kAnnotationAmber, 0.3), kAnnotationBorder));
        p.setBrush(Qt::NoBrush);
        p.drawPath(BubbleDecor::bubbleShape(QRectF(g.bubble).adjusted(inset, inset, -inset, -inset), Radius));
    }
    // The ring is drawn 2 px outside the bubble, only while focus came from Tab or Backtab.
    if (hasFocus() && m_keyboardFocus) {
        p.setPen(QPen(theme.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(BubbleDecor::bubbleShape(QRectF(g.bubble).adjusted(-2, -2, 2, 2), Radius));
    }

    if (!m_time.isEmpty()) {
        p.setFont(timeFont());
        p.setPen(theme.bodySmall);
        p.drawText(g.time, Qt::AlignLeft | Qt::AlignBottom, m_time);
    }
}

// Paints the bubble fill and its blocks into an image of size × dpr. The image carries that ratio
// so painting can use logical coordinates.
QImage ChatBubble::renderUnderSeal(QSize size, qreal devicePixelRatio) const
{
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = bubbleFill();
    if (fill.isValid())
        p.fillPath(BubbleDecor::bubbleShape(QRectF(QPointF(0, 0), QSizeF(size)), Radius), fill);
    // Blocks are offset by the seal's position, or the bubble's top-left without a seal, so each
    // lands where it sits on screen. The seal itself is never drawn into the image.
    const QPoint origin = m_seal ? m_seal->pos() : geometryFor(width()).bubble.topLeft();
    for (const Block &block : m_blocks) {
        if (QWidget *widget = block.widget)
            widget->render(&p, widget->pos() - origin, QRegion(), QWidget::DrawChildren);
    }
    return image;
}

void ChatBubble::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

bool ChatBubble::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // A part changed its size (a card finished loading): lay out again and tell the list.
        applyLayout();
        updateGeometry();
        return true;
    // The shadow colour depends on the dark theme, so the caches are dropped and the seal redraws.
    // Unlike LayoutRequest, this case still passes the event on to QWidget.
    case QEvent::PaletteChange:
        m_bubbleShadow = {};
        m_reactionsShadow = {};
        if (m_seal)
            m_seal->invalidate();
        update();
        break;
    case QEvent::FocusIn: {
        // The ring marks a bubble reached with Tab, not one that got focus when the window did.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        update();
        break;
    }
    case QEvent::FocusOut:
        m_keyboardFocus = false;
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool ChatBubble::isOnPart(const QPoint &pos) const
{
    // The time label counts as a part, so pressing it behaves like pressing the bubble.
    const Geometry g = geometryFor(width());
    return g.bubble.contains(pos) || g.reactions.contains(pos) || g.time.contains(pos);
}

void ChatBubble::mousePressEvent(QMouseEvent *event)
{
    // Only the painted parts answer (so that the rest of the press comes here); the empty rest of
    // the row belongs to the list.
    event->setAccepted(isOnPart(event->position().toPoint()));
}

void ChatBubble::mouseReleaseEvent(QMouseEvent *event)
{
    // Accepting the release stops it propagating to the parent list.
    event->accept();
}

void ChatBubble::onSealTapped()
{
    // m_authPending blocks a second prompt while one is still open.
    if (m_authPending || !m_seal)
        return;
    Haptics::lightImpact();
    // The coroutine is started but not awaited; onSealTapped returns at its first suspension.
    _revealLockedMessage();
}

QCoro::Task<> ChatBubble::_revealLockedMessage()
{
    // The widget may be destroyed while the prompt is open, so no member is touched after the
    // co_await until self has been checked.
    QPointer<ChatBubble> self(this);
    m_authPending = true;
    bool passed = false;
    bool failed = false;
    QString error;
    try {
        passed = co_await DeviceAuth::authenticate(AuthReason);
    } catch (const std::exception &e) {
        failed = true;
        error = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        error = QStringLiteral("unknown error");
    }
    // An error is logged even when the bubble is already gone.
    if (failed)
        ConsoleLog::debug(QStringLiteral("Auth error: ") + error);
    if (!self)
        co_return;
    m_authPending = false;
    // A rebuild during the wait may have removed the seal, so the current m_seal is checked again
    // before revealing.
    if (failed || !passed || !m_seal)
        co_return;
    m_revealed = true;
    // The seal may be the sender of the tap that got here; let it finish before it goes.
    m_seal->hide();
    m_seal->deleteLater();
    m_seal = nullptr;
    // updateGeometry is needed because the row height can shrink once the seal's minimum size no
    // longer applies.
    applyLayout();
    updateGeometry();
}
