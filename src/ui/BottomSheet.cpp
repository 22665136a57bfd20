/*
 * Slides a panel up from the bottom of a page, sized to its content, and yields the value it was
 * closed with. show() builds the sheet, opens it and awaits the closed signal. finish() emits that
 * signal once, lets clicks pass to the page and slides the panel down; settled() deletes the sheet
 * once it reaches the bottom. Dragging the top strip moves the panel with the pointer and, on
 * release, either closes it or springs it back. The sliding and the progress value come from
 * PageOverlay.
 */
#include "ui/BottomSheet.h"

#include "ui/ThemeStyle.h"

#include <QFuture>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QVBoxLayout>
#include <memory>
#include <qcoro/qcorofuture.h>

namespace {
// The panel is at most 640 px wide, centred on wider pages.
constexpr int kMaxWidth = 640;
constexpr qreal kMaxHeightShare = 0.9;
// A drag that leaves less than this share of the sheet in view closes it on release.
constexpr qreal kKeepOpenShare = 0.75;

// The sheet itself: card colour, rounded top corners, a grab handle centred in the top strip.
class SheetPanel : public QWidget
{
public:
    explicit SheetPanel(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("bottomSheetPanel"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPalette &pal = palette();
        const bool dark = ThemeStyle::isDark(pal);
        const QColor fill = pal.color(QPalette::Base);
        // The default radius, unless the content overrides it below.
        qreal r = BottomSheet::Radius;
        // A content may ask for other top corners through its "sheetRadius" property.
        if (auto *sheet = qobject_cast<BottomSheet *>(parentWidget()); sheet && sheet->content()) {
            const QVariant own = sheet->content()->property("sheetRadius");
            if (own.isValid())
                r = own.toReal();
        }
        const QRectF box(rect());
        QPainterPath path;
        // Only the top corners are arcs; the sides and the bottom run square to the panel's edges.
        path.moveTo(box.left(), box.bottom() + 1);
        path.lineTo(box.left(), box.top() + r);
        path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(box.right() + 1 - r, box.top());
        path.arcTo(QRectF(box.right() + 1 - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(box.right() + 1, box.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, fill);
        if (dark) {
            // A faint rim along the top edge keeps the sheet apart from the dimmed page.
            p.setPen(QPen(QColor(255, 255, 255, 22), 1));
            p.setBrush(Qt::NoBrush);
            // The half-pixel shift lands the 1 px rim on whole pixel rows instead of blurring it
            // across two.
            p.drawPath(path.translated(0, 0.5));
        }
        QColor handle = pal.color(QPalette::Text);
        handle.setAlphaF(dark ? 0.28f : 0.18f);
        p.setPen(Qt::NoPen);
        p.setBrush(handle);
        // A 40×4 px handle, centred, 12 px from the top, inside the HandleArea strip.
        p.drawRoundedRect(QRectF(width() / 2.0 - 20, 12, 40, 4), 2, 2);
    }
};
} // namespace

BottomSheet::BottomSheet(QWidget *page) : PageOverlay(page, new SheetPanel(nullptr))
{
    setObjectName(QStringLiteral("bottomSheet"));
    // The HandleArea margin keeps content below the strip where drags start, so presses there
    // never reach the content.
    panelLayout()->setContentsMargins(0, HandleArea, 0, 0);
    // The handle strip is dragged through the panel's events.
    panel()->installEventFilter(this);
}

BottomSheet *BottomSheet::of(QWidget *inside)
{
    // Walks up the parents, so any widget inside the content can find its sheet.
    for (QWidget *w = inside; w; w = w->parentWidget()) {
        if (auto *sheet = qobject_cast<BottomSheet *>(w))
            return sheet;
    }
    return nullptr;
}

bool BottomSheet::close(QWidget *contentInside, const QVariant &result)
{
    BottomSheet *sheet = of(contentInside);
    // Refused when there is no sheet or it is already closing, so closed is emitted at most once.
    if (!sheet || sheet->m_closing)
        return false;
    sheet->finish(result);
    return true;
}

void BottomSheet::setContent(QWidget *content)
{
    setOverlayContent(content);
    place();
}

void BottomSheet::open()
{
    // A closing sheet cannot be opened again.
    if (m_closing)
        return;
    // Geometry is set before showing; the slide then runs from the current progress to fully open.
    place();
    QWidget::show();
    raise();
    setFocus(Qt::PopupFocusReason);
    slideTo(1.0);
}

void BottomSheet::finish(const QVariant &result)
{
    if (m_closing)
        return;
    m_closing = true;
    m_dragging = false;
    // The page under it is usable again while the sheet slides away.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Emitted before the slide, so an awaiting caller gets the result without waiting for the
    // animation.
    Q_EMIT closed(result);
    slideTo(0.0);
}

void BottomSheet::settled(qreal target)
{
    // Only a closing sheet that reached the bottom is deleted; springing back to 1.0 deletes
    // nothing.
    if (m_closing && target <= 0.0)
        deleteLater();
}

int BottomSheet::panelHeight() const
{
    if (!page())
        return 0;
    const int w = qMin(page()->width(), kMaxWidth);
    QVBoxLayout *layout = panelLayout();
    // Content whose height depends on its width, such as wrapped text, is measured at the panel's
    // width. On an 800×600 page that width is 640, and the height is capped at 540.
    int h = layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
    h = qMax(h, layout->totalMinimumSize().height());
    return qMin(h, qRound(page()->height() * kMaxHeightShare));
}

void BottomSheet::place()
{
    if (!page())
        return;
    setGeometry(page()->rect());
    const int w = qMin(width(), kMaxWidth);
    const int h = panelHeight();
    // Progress 0 puts the panel's top at the bottom edge, out of view; 1 shows all of it. For
    // example, h = 400 at progress 0.5 puts the top 200 px above the bottom.
    panel()->setGeometry((width() - w) / 2, height() - qRound(h * progress()), w, h);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == panel()) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
            place();
            break;
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            // Only left presses in the top strip start a drag; other presses go on to the content.
            if (!m_closing && e->button() == Qt::LeftButton && e->position().y() < HandleArea) {
                m_dragging = true;
                // Global coordinates, because the panel moves under the pointer and local
                // positions would shift with it.
                m_dragStartY = qRound(e->globalPosition().y());
                m_dragStartProgress = progress();
                stopSliding();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                auto *e = static_cast<QMouseEvent *>(event);
                const int h = qMax(1, panel()->height());
                // Only downward movement counts, and progress is clamped to 0..1. For example, a
                // 400 px panel opened fully and dragged 150 px down gives 1 − 0.375 = 0.625.
                const int dy = qMax(0, qRound(e->globalPosition().y()) - m_dragStartY);
                setProgress(qBound(0.0, m_dragStartProgress - qreal(dy) / h, 1.0));
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                // 0.625 is below 0.75, so that release closes the sheet; a drag of less than a
                // quarter of the panel's height springs back.
                if (progress() < kKeepOpenShare)
                    finish();
                else
                    slideTo(1.0);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return PageOverlay::eventFilter(watched, event);
}

void BottomSheet::closeEvent(QCloseEvent *event)
{
    // Closing the widget the plain way still slides it out and reports "no result".
    event->ignore();
    finish();
}

QCoro::Task<QVariant> BottomSheet::show(QWidget *page, QWidget *content)
{
    if (!page) {
        // Without a page, the content is deleted and an empty QVariant is returned at once.
        delete content;
        co_return QVariant();
    }
    auto *sheet = new BottomSheet(page);
    sheet->setContent(content);
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> outcome = promise->future();
    // Settles only once, on whichever comes first: closed or destroyed. Both lambdas share the
    // promise, which keeps it alive until both connections are gone.
    const auto settle = [promise](const QVariant &result) {
        if (promise->future().isFinished())
            return;
        promise->addResult(result);
        promise->finish();
    };
    // The sheet is the context object, so this connection ends with the sheet.
    QObject::connect(sheet, &BottomSheet::closed, sheet, settle);
    // Releases the caller with an empty QVariant if the sheet is destroyed without emitting
    // closed.
    QObject::connect(sheet, &QObject::destroyed, [settle]() { settle(QVariant()); });
    sheet->open();
    // Suspends the caller until settle runs; the sheet then deletes itself after sliding out.
    const QVariant result = co_await outcome;
    co_return result;
}
