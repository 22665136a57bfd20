/*
 * Shows a link as one of four cards, chosen from the address found in the text. The four are a
 * YouTube card with a 16:9 still, a loading card while the page preview is fetched, a preview card
 * with picture, title and description, or the bare address in blue. The constructor settles the
 * mode at once when it can (YouTube thumbnail, invalid address, cached preview). Otherwise it
 * starts fetchPreview, whose result passes through applyPreview and setMode. Each mode has its own
 * height rule and paint routine. Pictures start loading lazily from painting, and each loader
 * result repaints the card and emits pictureChanged.
 */
#include "components/media/LinkPreviewCard.h"

#include "components/media/MediaPaint.h"
#include "components/media/SpinnerTicker.h"
#include "services/ImageLoader.h"
#include "ui/Fonts.h"
#include "ui/OpenOutside.h"
#include "utils/UrlUtil.h"
#include "utils/YoutubeService.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

const QString LinkPreviewCard::YoutubeCaption = QStringLiteral("YouTube 지식 보관소");
const QString LinkPreviewCard::LoadingText = QStringLiteral("지식을 수확하는 중...");
const QString LinkPreviewCard::FallbackTitle = QStringLiteral("지식의 파편");
const QString LinkPreviewCard::FallbackDescription = QStringLiteral("지식 성소로 연결할 수 없습니다.");

namespace {
constexpr int kTapSlop = 10;
constexpr int kYoutubeLogoRow = 20;
constexpr int kYoutubeFallbackLogo = 40;
const QColor kStillPlaceholder(0xEE, 0xEE, 0xEE);

QFont titleFont()
{
    return Fonts::inter(14, QFont::Bold);
}
QFont descriptionFont()
{
    return Fonts::inter(12);
}
QFont captionFont()
{
    return Fonts::inter(12, QFont::Bold);
}
QFont youtubeTextFont()
{
    QFont f = Fonts::inter(13);
    f.setUnderline(true);
    return f;
}
QFont plainFont()
{
    return Fonts::inter(12);
}
QFont loadingFont()
{
    return Fonts::inter(12);
}

// Returns the first address found in the text. When there is none, or extraction throws, the whole
// text serves as the address.
QString addressIn(const QString &text)
{
    try {
        if (const std::optional<QString> found = UrlUtil::extractFirstUrl(text))
            return *found;
    } catch (const std::exception &) {
        // An address that cannot be cleaned is treated like no address at all.
    }
    return text;
}
} // namespace

LinkPreviewCard::LinkPreviewCard(const QString &text, QWidget *parent)
    : QWidget(parent), m_text(text), m_address(addressIn(text)), m_picture(new ImageLoader(this))
{
    setObjectName(QStringLiteral("linkPreviewCard"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    Fonts::ensureLoaded();
    connect(m_picture, &ImageLoader::loaded, this, [this]() {
        update();
        Q_EMIT pictureChanged();
    });
    connect(m_picture, &ImageLoader::failed, this, [this]() {
        update();
        Q_EMIT pictureChanged();
    });

    // The YouTube check comes first, so a YouTube address is never fetched as a page preview.
    m_thumbnail = YoutubeService::getThumbnailUrl(m_address);
    m_preview.address = m_address;
    if (m_thumbnail) {
        m_mode = Mode::Youtube;
        return;
    }
    // An invalid address goes straight to the plain card without any fetch.
    if (!LinkPreviewService::isValidAddress(m_address)) {
        m_preview.outcome = LinkPreview::Outcome::Invalid;
        m_mode = Mode::PlainAddress;
        return;
    }
    // A cached preview is applied synchronously, so an address fetched earlier never shows the
    // loading card.
    if (const std::optional<LinkPreview> hit = LinkPreviewService::instance().cached(m_address)) {
        applyPreview(*hit);
        return;
    }
    // Assigned directly rather than through setMode, so no modeChanged is emitted during
    // construction.
    m_mode = Mode::Loading;
    fetchPreview();
}

QCoro::Task<> LinkPreviewCard::fetchPreview()
{
    // The card can be destroyed while the fetch is awaited. The address is therefore copied before
    // suspending, and the guarded pointer is checked afterwards.
    QPointer<LinkPreviewCard> self(this);
    const QString address = m_address;
    const LinkPreview fetched = co_await LinkPreviewService::instance().fetch(address);
    if (!self)
        co_return;
    applyPreview(fetched);
}

void LinkPreviewCard::applyPreview(const LinkPreview &preview)
{
    m_preview = preview;
    // A preview that isShown rejects falls back to the plain address card.
    setMode(preview.isShown() ? Mode::Preview : Mode::PlainAddress);
}

void LinkPreviewCard::setMode(Mode mode)
{
    // An unchanged mode causes no relayout, repaint or signal.
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The spinner ticker is needed only while loading.
    if (m_mode != Mode::Loading)
        SpinnerTicker::detach(this);
    // Each mode has its own height rule, so the layout must ask for the height again.
    updateGeometry();
    update();
    Q_EMIT modeChanged(m_mode);
}

QString LinkPreviewCard::shownTitle() const
{
    return m_preview.title.isEmpty() ? FallbackTitle : m_preview.title;
}

QString LinkPreviewCard::shownDescription() const
{
    return m_preview.description.isEmpty() ? FallbackDescription : m_preview.description;
}

bool LinkPreviewCard::hasPicture() const
{
    return m_picture->state() == ImageLoader::State::Loaded;
}

bool LinkPreviewCard::pictureFailed() const
{
    return m_picture->state() == ImageLoader::State::Failed;
}

void LinkPreviewCard::startPicture()
{
    // Painting calls this every time, but a picture is requested at most once. A mode without a
    // picture leaves the flag clear, so a later switch to preview can still start one.
    if (m_pictureStarted)
        return;
    if (m_mode == Mode::Youtube) {
        m_pictureStarted = true;
        // m_thumbnail is set whenever the mode is Youtube, since that mode is chosen only when a
        // thumbnail address was found.
        m_picture->loadUrl(QUrl(*m_thumbnail), PictureMaxSide);
    } else if (m_mode == Mode::Preview && !m_preview.image.isEmpty()) {
        m_pictureStarted = true;
        m_picture->loadUrl(m_preview.image, PictureMaxSide);
    }
}

int LinkPreviewCard::screenHeight() const
{
    // Uses the window's height when the card sits inside a window; a top-level card uses the
    // screen's available height, or 800 when there is no screen.
    const QWidget *top = window();
    if (top && top != this)
        return top->height();
    const QScreen *s = screen();
    return s ? s->availableGeometry().height() : 800;
}

int LinkPreviewCard::youtubeHeight(int width) const
{
    // For example, width 320 gives a 180-pixel still, then padding, the 20-pixel logo row, a
    // 4-pixel gap, one text line and padding.
    const int still = width * 9 / 16;
    const int line = QFontMetrics(youtubeTextFont()).height();
    return still + Padding + kYoutubeLogoRow + 4 + line + Padding;
}

int LinkPreviewCard::plainHeight(int width) const
{
    // Measures only (no painter), with the same arguments paintPlain draws with; the result is at
    // least one line high even for an empty address.
    const int text = MediaPaint::layoutText(nullptr, QPointF(), width - 2 * Padding, m_address, plainFont(),
                                            MediaPaint::LinkBlue, 0);
    return Padding + qMax(text, QFontMetrics(plainFont()).height()) + Padding;
}

int LinkPreviewCard::heightForWidth(int width) const
{
    switch (m_mode) {
    case Mode::Youtube:
        return youtubeHeight(width);
    case Mode::Loading:
        return LoadingHeight;
    case Mode::Preview:
        // A quarter of the window's height, whatever the width; for example, an 800-high window
        // gives 200. eventFilter asks for a relayout when the window is resized.
        return qMax(1, screenHeight() / 4);
    case Mode::PlainAddress:
        return plainHeight(width);
    }
    // Reached only when m_mode holds a value outside the enum.
    return LoadingHeight;
}

QSize LinkPreviewCard::sizeHint() const
{
    const int w = 300;
    return {w, heightForWidth(w)};
}

void LinkPreviewCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Every mode draws on top of this white rounded card.
    const QRectF card = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, CardRadius, CardRadius);
    switch (m_mode) {
    case Mode::Youtube:
        paintYoutube(p, card);
        break;
    case Mode::Loading:
        paintLoading(p, card);
        break;
    case Mode::Preview:
        paintPreview(p, card);
        break;
    case Mode::PlainAddress:
        paintPlain(p, card);
        break;
    }
}

void LinkPreviewCard::paintYoutube(QPainter &p, const QRectF &card)
{
    startPicture();
    // Computed in floating point, then rounded; for example, a width of 300 gives 168.75, which
    // rounds to 169.
    const QRectF still(card.left(), card.top(), card.width(), qRound(card.width() * 9 / 16));
    const QPainterPath stillShape = MediaPaint::topRoundedRect(still, CardRadius);
    if (hasPicture()) {
        MediaPaint::drawImageInPath(p, m_picture->image(), still, true, stillShape);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(kStillPlaceholder);
        p.drawPath(stillShape);
        // While loading, the still shows a grey placeholder; if loading failed, a large logo sits
        // in its centre.
        if (pictureFailed())
            MediaPaint::drawYoutubeLogo(p, still.center(), kYoutubeFallbackLogo);
    }

    qreal y = still.bottom() + Padding;
    const qreal x = card.left() + Padding;
    const qreal inner = card.width() - 2 * Padding;
    MediaPaint::drawYoutubeLogo(p, QPointF(x + kYoutubeLogoRow / 2.0, y + kYoutubeLogoRow / 2.0),
                                kYoutubeLogoRow);
    p.setFont(captionFont());
    p.setPen(MediaPaint::CardText);
    const QRectF caption(x + kYoutubeLogoRow + 8, y, inner - kYoutubeLogoRow - 8, kYoutubeLogoRow);
    p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(captionFont()).elidedText(YoutubeCaption, Qt::ElideRight, int(caption.width())));
    y += kYoutubeLogoRow + 4;

    const QFont font = youtubeTextFont();
    const QFontMetrics metrics(font);
    p.setFont(font);
    p.setPen(MediaPaint::LinkBlue);
    // Line breaks become spaces, so the whole text is elided on a single line.
    const QString oneLine = QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    p.drawText(QRectF(x, y, inner, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               metrics.elidedText(oneLine, Qt::ElideRight, int(inner)));
}

void LinkPreviewCard::paintLoading(QPainter &p, const QRectF &card)
{
    const QRectF box(card.left(), card.top(), card.width(), LoadingHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(MediaPaint::LightGrey);
    p.drawRoundedRect(box, BoxRadius, BoxRadius);
    const QFontMetrics metrics(loadingFont());
    // The spinner, a 12-pixel gap and one text line are centred vertically as a group.
    const qreal group = SpinnerSize + 12 + metrics.height();
    const qreal top = box.center().y() - group / 2;
    MediaPaint::drawSpinner(p, QRectF(box.center().x() - SpinnerSize / 2.0, top, SpinnerSize, SpinnerSize),
                            MediaPaint::Amber, 3);
    p.setFont(loadingFont());
    p.setPen(MediaPaint::MutedText);
    p.drawText(QRectF(box.left(), top + SpinnerSize + 12, box.width(), metrics.height()),
               Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, LoadingText);
    // Re-attached on each paint while visible; hideEvent and leaving loading mode detach it again.
    if (isVisible())
        SpinnerTicker::attach(this);
}

void LinkPreviewCard::paintPreview(QPainter &p, const QRectF &card)
{
    startPicture();
    const qreal inner = card.width() - 2 * Padding;
    const int titleHeight =
        MediaPaint::layoutText(nullptr, QPointF(), inner, shownTitle(), titleFont(), MediaPaint::CardText, 1);
    const int descriptionHeight = MediaPaint::layoutText(nullptr, QPointF(), inner, shownDescription(),
                                                         descriptionFont(), MediaPaint::MutedText, 2);
    const qreal block = Padding + titleHeight + 4 + descriptionHeight + Padding;
    // A picture is drawn only if at least 48 px remain above the text block.
    const bool roomForPicture = card.height() - block >= 48;
    // Without a picture, the text block is centred vertically in the card.
    qreal textTop = card.top() + (card.height() - block) / 2 + Padding;
    if (!m_preview.image.isEmpty() && !pictureFailed() && roomForPicture) {
        const QRectF picture(card.left(), card.top(), card.width(), card.height() - block);
        const QPainterPath shape = MediaPaint::topRoundedRect(picture, CardRadius);
        if (hasPicture()) {
            MediaPaint::drawImageInPath(p, m_picture->image(), picture, true, shape);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(MediaPaint::LightGrey);
            p.drawPath(shape);
        }
        textTop = picture.bottom() + Padding;
    }
    const qreal x = card.left() + Padding;
    MediaPaint::layoutText(&p, QPointF(x, textTop), inner, shownTitle(), titleFont(), MediaPaint::CardText,
                           1);
    MediaPaint::layoutText(&p, QPointF(x, textTop + titleHeight + 4), inner, shownDescription(),
                           descriptionFont(), MediaPaint::MutedText, 2);
}

void LinkPreviewCard::paintPlain(QPainter &p, const QRectF &card)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A second white rounded shape, drawn with BoxRadius, over the card.
    p.drawRoundedRect(card, BoxRadius, BoxRadius);
    MediaPaint::layoutText(&p, QPointF(card.left() + Padding, card.top() + Padding),
                           card.width() - 2 * Padding, m_address, plainFont(), MediaPaint::LinkBlue, 0);
}

void LinkPreviewCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void LinkPreviewCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint()) &&
                     (event->position().toPoint() - m_pressPos).manhattanLength() <= kTapSlop;
    m_pressed = false;
    if (tap)
        open();
    QWidget::mouseReleaseEvent(event);
}

void LinkPreviewCard::open()
{
    // The blue address box and the harvesting box do nothing on a tap.
    if (m_mode != Mode::Youtube && m_mode != Mode::Preview)
        return;
    // fromUserInput also accepts an address with no scheme.
    OpenOutside::url(this, QUrl::fromUserInput(m_address));
}

void LinkPreviewCard::showEvent(QShowEvent *event)
{
    QWidget *top = window();
    // The card watches its window's resizes and moves the filter when it ends up in another
    // window; a top-level card watches nothing.
    if (top != this && top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

void LinkPreviewCard::hideEvent(QHideEvent *event)
{
    // The spinner stops while the card is hidden; paintLoading attaches it again on the next
    // paint.
    SpinnerTicker::detach(this);
    QWidget::hideEvent(event);
}

bool LinkPreviewCard::eventFilter(QObject *watched, QEvent *event)
{
    // The preview's height follows the window's.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize && m_mode == Mode::Preview)
        updateGeometry();
    // The card never consumes the window's events.
    return QWidget::eventFilter(watched, event);
}
