#include "ui/BottomSheet.h"

#include "ui/ThemeStyle.h"

#include <QFuture>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <memory>
#include <qcoro/qcorofuture.h>

namespace {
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
        qreal r = BottomSheet::Radius;
        // A content may ask for other top corners through its "sheetRadius" property.
        if (auto *sheet = qobject_cast<BottomSheet *>(parentWidget()); sheet && sheet->content()) {
            const QVariant own = sheet->content()->property("sheetRadius");
            if (own.isValid())
                r = own.toReal();
        }
        const QRectF box(rect());
        QPainterPath path;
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
            p.drawPath(path.translated(0, 0.5));
        }
        QColor handle = pal.color(QPalette::Text);
        handle.setAlphaF(dark ? 0.28f : 0.18f);
        p.setPen(Qt::NoPen);
        p.setBrush(handle);
        p.drawRoundedRect(QRectF(width() / 2.0 - 20, 12, 40, 4), 2, 2);
    }
};
} // namespace

BottomSheet::BottomSheet(QWidget *page)
    : QWidget(page), m_page(page), m_panel(new SheetPanel(this)), m_panelLayout(new QVBoxLayout(m_panel)),
      m_motion(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("bottomSheet"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
    m_panelLayout->setContentsMargins(0, HandleArea, 0, 0);
    m_panelLayout->setSpacing(0);
    // Clicks on the sheet that no content widget takes stay on the sheet instead of reaching the
    // backdrop behind it.
    m_panel->setAttribute(Qt::WA_NoMousePropagation);
    m_panel->installEventFilter(this);
    if (page)
        page->installEventFilter(this);

    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        place();
        update();
    });
    connect(m_motion, &QVariantAnimation::finished, this, [this]() {
        if (m_closing)
            deleteLater();
    });
}

BottomSheet *BottomSheet::of(QWidget *inside)
{
    for (QWidget *w = inside; w; w = w->parentWidget()) {
        if (auto *sheet = qobject_cast<BottomSheet *>(w))
            return sheet;
    }
    return nullptr;
}

bool BottomSheet::close(QWidget *contentInside, const QVariant &result)
{
    BottomSheet *sheet = of(contentInside);
    if (!sheet || sheet->m_closing)
        return false;
    sheet->finish(result);
    return true;
}

void BottomSheet::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    if (m_content) {
        m_panelLayout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        m_panelLayout->addWidget(content);
        content->show();
    }
    place();
}

void BottomSheet::open()
{
    if (m_closing)
        return;
    place();
    QWidget::show();
    raise();
    setFocus(Qt::PopupFocusReason);
    animateTo(1.0);
}

void BottomSheet::finish(const QVariant &result)
{
    if (m_closing)
        return;
    m_closing = true;
    m_dragging = false;
    // The page under it is usable again while the sheet slides away.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Q_EMIT closed(result);
    animateTo(0.0);
}

void BottomSheet::animateTo(qreal target)
{
    m_motion->stop();
    const qreal distance = qAbs(target - m_progress);
    if (distance <= 0.0 || !isVisible()) {
        m_progress = target;
        place();
        if (m_closing && target <= 0.0)
            deleteLater();
        return;
    }
    m_motion->setDuration(qMax(80, qRound(AnimationMs * distance)));
    m_motion->setEasingCurve(target > m_progress ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    m_motion->setStartValue(m_progress);
    m_motion->setEndValue(target);
    m_motion->start();
}

int BottomSheet::panelHeight() const
{
    if (!m_page)
        return 0;
    const int w = qMin(m_page->width(), kMaxWidth);
    int h = m_panelLayout->hasHeightForWidth() ? m_panelLayout->totalHeightForWidth(w)
                                               : m_panelLayout->totalSizeHint().height();
    h = qMax(h, m_panelLayout->totalMinimumSize().height());
    return qMin(h, qRound(m_page->height() * kMaxHeightShare));
}

void BottomSheet::place()
{
    if (!m_page)
        return;
    setGeometry(m_page->rect());
    const int w = qMin(width(), kMaxWidth);
    const int h = panelHeight();
    m_panel->setGeometry((width() - w) / 2, height() - qRound(h * m_progress), w, h);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
            place();
            break;
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (!m_closing && e->button() == Qt::LeftButton && e->position().y() < HandleArea) {
                m_dragging = true;
                m_dragStartY = qRound(e->globalPosition().y());
                m_dragStartProgress = m_progress;
                m_motion->stop();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                auto *e = static_cast<QMouseEvent *>(event);
                const int h = qMax(1, m_panel->height());
                const int dy = qMax(0, qRound(e->globalPosition().y()) - m_dragStartY);
                m_progress = qBound(0.0, m_dragStartProgress - qreal(dy) / h, 1.0);
                place();
                update();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                if (m_progress < kKeepOpenShare)
                    finish();
                else
                    animateTo(1.0);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor scrim = ThemeStyle::scrim();
    scrim.setAlphaF(float(scrim.alphaF() * m_progress));
    p.fillRect(rect(), scrim);
}

void BottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        finish();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    m_pressOnBackdrop = !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void BottomSheet::mouseReleaseEvent(QMouseEvent *event)
{
    const bool onBackdrop = !m_panel->geometry().contains(event->position().toPoint());
    if (onBackdrop && m_pressOnBackdrop)
        finish();
    m_pressOnBackdrop = false;
    event->accept();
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
        delete content;
        co_return QVariant();
    }
    auto *sheet = new BottomSheet(page);
    sheet->setContent(content);
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> outcome = promise->future();
    const auto settle = [promise](const QVariant &result) {
        if (promise->future().isFinished())
            return;
        promise->addResult(result);
        promise->finish();
    };
    QObject::connect(sheet, &BottomSheet::closed, sheet, settle);
    QObject::connect(sheet, &QObject::destroyed, [settle]() { settle(QVariant()); });
    sheet->open();
    const QVariant result = co_await outcome;
    co_return result;
}
