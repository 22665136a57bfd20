/*
 * A virtualised scroll area for the timeline. m_heights holds each row's height, separator
 * included, and is queried for prefix offsets and for the row at a given offset. m_distance is the
 * scroll position, counted from the newest end. setItems() rebuilds the heights from measured or
 * estimated values and keeps the anchored row in place. relayout() clamps the distance, builds
 * widgets through the factory for rows within Overscan of the viewport and measures them,
 * repeating while heights change. It then destroys the widgets left outside, syncs the scroll bar
 * and places the widgets. Scroll bar moves and the scroll animation both flow through
 * setDistanceFromNewest(), while LayoutRequest events from rows drop their measure and queue a
 * relayout.
 */
#include "components/chat/TimelineView.h"

#include "components/chat/TimelineDates.h"
#include "ui/Fonts.h"
#include "ui/ThemeStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QVariantAnimation>
#include <cmath>

namespace {
QFont separatorFont()
{
    return Fonts::inter(11, QFont::Medium);
}
constexpr int CapsulePadX = 12;
constexpr int CapsulePadY = 4;
} // namespace

TimelineView::TimelineView(QWidget *parent)
    : QAbstractScrollArea(parent), m_scrollAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("timeline"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // One line step of the bar moves 48 px.
    verticalScrollBar()->setSingleStep(48);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // m_syncing is set while syncScrollBar() writes the bar, so our own update neither stops
        // the animation nor feeds back into a new relayout.
        if (m_syncing)
            return;
        // The user moved the bar or turned the wheel: that wins over a running scroll.
        m_scrollAnimation->stop();
        // The bar counts from the top. Bottom-up, with a maximum of 5000 and a value of 4800, the
        // view is 200 px from the newest end.
        setDistanceFromNewest(m_topDown ? value : verticalScrollBar()->maximum() - value);
    });
    // Animation values drive the distance directly; the bar write in relayout() runs under
    // m_syncing, so it does not stop the animation.
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setDistanceFromNewest(value.toReal()); });
}

TimelineView::~TimelineView()
{
    // Row widgets are children of the viewport; dropping them first keeps their destruction out of
    // the event filter.
    for (LiveRow &row : m_live) {
        if (row.widget)
            row.widget->removeEventFilter(this);
    }
}

int TimelineView::rowWidth() const
{
    // At least 1, so the width-based estimates and heightForWidth() never see zero or a negative
    // width.
    return std::max(1, viewport()->width() - 2 * SidePadding);
}

int TimelineView::separatorHeight() const
{
    const QFontMetrics fm(separatorFont());
    // The band is the capsule plus SeparatorSpace above and below it.
    return 2 * SeparatorSpace + fm.height() + 2 * CapsulePadY;
}

int TimelineView::estimateHeight(const MemoItem &item) const
{
    // A rough guess for rows never seen: only the scroll bar's thumb depends on it, and every row is
    // measured exactly once it comes near the screen.
    if (item.type == ItemType::Image)
        return 220;
    if (item.type == ItemType::Link)
        return 240;
    if (item.type == ItemType::File)
        return 64;
    if (item.type != ItemType::Text)
        return 56;
    // About 8 px per character across 72 % of the row, at least 12. Example: a 600 px row gives 54
    // characters; 500 characters give 10 lines, so 240 px, and 15 lines cap the estimate at 340.
    const int charsPerLine = std::max(12, rowWidth() * 72 / 100 / 8);
    const int lines = std::min(15, 1 + static_cast<int>(item.content.size()) / charsPerLine);
    return 40 + lines * 20;
}

int TimelineView::separatorFor(int row) const
{
    // With separators off, every row adds 0 and m_separator stays at −1, so hasSeparator() is
    // false.
    if (!m_separators)
        return 0;
    // The decision is cached in m_separator through a const_cast, so it is made once per
    // setItems(). Rows are newest first, so row + 1 is the older neighbour.
    qint8 &known = const_cast<qint8 &>(m_separator[static_cast<size_t>(row)]);
    if (known < 0) {
        const bool oldest = row + 1 >= count();
        const QDateTime older = oldest ? QDateTime() : itemAt(row + 1).createdAt.toDateTime();
        known = TimelineDates::needsSeparator(itemAt(row).createdAt, oldest ? nullptr : &older) ? 1 : 0;
    }
    return known == 1 ? separatorHeight() : 0;
}

bool TimelineView::hasSeparator(int row) const
{
    // Only a cached 1 counts; rows never asked still hold −1 and report false.
    return row >= 0 && row < count() && m_separator[static_cast<size_t>(row)] == 1;
}

int TimelineView::widgetHeight(QWidget *widget) const
{
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(rowWidth());
    return widget->sizeHint().height();
}

QList<MemoItem> TimelineView::items() const
{
    // Without front items the stored list is returned as is.
    if (m_front.isEmpty())
        return m_items;
    QList<MemoItem> all;
    all.reserve(m_front.size() + m_items.size());
    all.append(m_front);
    all.append(m_items);
    return all;
}

void TimelineView::setItems(QList<MemoItem> newestFirst)
{
    setItems({}, std::move(newestFirst));
}

void TimelineView::setItems(QList<MemoItem> front, QList<MemoItem> newestFirst)
{
    // What the user looks at stays put: the row at the bottom edge of the viewport keeps its place
    // unless the view sits at the newest end, where it stays.
    qint64 anchorId = 0;
    qreal anchorOffset = 0;
    bool anchored = false;
    // A distance of 0.5 or less counts as the newest end: nothing is anchored and the distance
    // stays put. Otherwise the anchor is the row at the viewport's bottom edge and how far into it
    // that edge falls. Example: distance 520 gives bottom 500; if that row starts at prefix 450,
    // the offset is 50.
    if (m_distance > 0.5 && count() > 0) {
        const qreal bottom = m_distance - EdgePadding;
        const int row =
            std::min(m_heights.rowAt(static_cast<qint64>(std::max<qreal>(0, bottom))), count() - 1);
        anchorId = itemAt(row).id;
        anchorOffset = bottom - m_heights.prefix(row);
        anchored = true;
    }

    // These pointers point into the new m_front/m_items and are used only within this call.
    QHash<qint64, const MemoItem *> changedLive;
    m_front = std::move(front);
    m_items = std::move(newestFirst);
    const int n = count();
    std::vector<int> heights(static_cast<size_t>(n));
    // All separators become unknown, because any row's older neighbour may have changed.
    m_separator.assign(static_cast<size_t>(n), -1);
    QSet<qint64> present;
    const bool tracksLive = !m_live.isEmpty();
    for (int i = 0; i < n; ++i) {
        const MemoItem &item = itemAt(i);
        if (tracksLive) {
            auto live = m_live.find(item.id);
            if (live != m_live.end()) {
                present.insert(item.id);
                // MemoItem equality decides whether a live row needs the newer record.
                if (!(live->item == item))
                    changedLive.insert(item.id, &item);
            }
        }
        auto measured = m_measured.constFind(item.id);
        // Measured heights follow the item id, so a row that moved keeps its height; new rows
        // start from an estimate without a separator.
        heights[static_cast<size_t>(i)] =
            measured != m_measured.constEnd() ? *measured : estimateHeight(item);
    }
    // Rows seen before know their separator at once, so nothing below the viewport jumps.
    for (int i = 0; i < n; ++i) {
        if (m_measured.contains(itemAt(i).id))
            heights[static_cast<size_t>(i)] += separatorFor(i);
    }
    // Unmeasured rows still exclude their separator; measureRow() adds it when the row is
    // measured.
    m_heights.assign(std::move(heights));

    // Widgets of vanished items go; a changed item updates its row in place when the row can take
    // it, and is built afresh otherwise.
    const QList<qint64> liveIds = m_live.keys();
    for (qint64 id : liveIds) {
        if (!present.contains(id)) {
            m_measured.remove(id);
            destroyRow(id);
            continue;
        }
        auto changed = changedLive.constFind(id);
        if (changed == changedLive.constEnd())
            continue;
        // The measure is dropped in both cases, so the next relayout measures the row again.
        m_measured.remove(id);
        LiveRow &row = m_live[id];
        // If no updater exists or it refuses, the row is destroyed and relayout() builds it
        // afresh.
        if (m_updater && row.widget && m_updater(row.widget, **changed))
            row.item = **changed;
        else
            destroyRow(id);
    }

    if (anchored) {
        // The anchor is found by id at its new index: distance = EdgePadding + prefix + offset. If
        // the item is gone, the distance is kept, and relayout() clamps it.
        for (int i = 0; i < n; ++i) {
            if (itemAt(i).id == anchorId) {
                m_distance = EdgePadding + m_heights.prefix(i) + anchorOffset;
                break;
            }
        }
    }
    relayout();
}

void TimelineView::resetRows()
{
    const QList<qint64> liveIds = m_live.keys();
    for (qint64 id : liveIds)
        destroyRow(id);
    m_measured.clear();
    m_distance = 0;
}

QWidget *TimelineView::rowWidget(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    auto it = m_live.constFind(itemAt(row).id);
    // The QPointer reads null if the widget has been deleted elsewhere.
    return it == m_live.constEnd() ? nullptr : it->widget.data();
}

QRect TimelineView::rowRect(int row) const
{
    const int h = m_heights.height(row);
    if (m_topDown) {
        // Top-down, the top is EdgePadding + prefix − distance: prefix 300 at distance 100 puts
        // the row at y 220.
        const qreal top = EdgePadding + m_heights.prefix(row) - m_distance;
        return {SidePadding, static_cast<int>(std::lround(top)), rowWidth(), h};
    }
    const int vh = viewport()->height();
    // Bottom-up, row 0 ends EdgePadding above the bottom edge at distance 0. With vh 800, a 100 px
    // row 0 spans 680..780.
    const qreal bottom = vh + m_distance - EdgePadding - m_heights.prefix(row);
    return {SidePadding, static_cast<int>(std::lround(bottom)) - h, rowWidth(), h};
}

void TimelineView::destroyRow(qint64 id)
{
    auto it = m_live.find(id);
    if (it == m_live.end())
        return;
    if (QWidget *w = it->widget) {
        // The filter is removed before the deferred deletion, so its events never reach
        // eventFilter(). hide() takes the row off screen at once, since deleteLater() waits for
        // the event loop.
        w->removeEventFilter(this);
        w->hide();
        w->deleteLater();
    }
    m_live.erase(it);
}

void TimelineView::measureRow(int row, QWidget *widget)
{
    const MemoItem &item = itemAt(row);
    const int h = widgetHeight(widget);
    // m_measured keeps the widget height alone; the separator is added to the total held in
    // m_heights.
    m_measured.insert(item.id, h);
    const int total = h + separatorFor(row);
    const int delta = total - m_heights.height(row);
    if (delta == 0)
        return;
    // A row below the bottom edge that grows pushes older rows up; the view follows so the rows on
    // screen do not move. At the newest end the view stays at the end.
    if (m_distance > 0.5) {
        // anchorRow is the row at the viewport's bottom edge; a lower index is newer and lies
        // below it. Example: row 2 estimated at 56 measures 120, so delta 64 moves the distance
        // from 300 to 364.
        const int anchorRow =
            m_heights.rowAt(static_cast<qint64>(std::max<qreal>(0, m_distance - EdgePadding)));
        if (row < anchorRow)
            m_distance += delta;
    }
    m_heights.set(row, total);
}

void TimelineView::relayout()
{
    m_relayoutPending = false;
    // The heights go back to estimates plus already known separators. Live widgets stay, and since
    // m_measured is empty, the loop below measures them again.
    if (m_measuredWidth != rowWidth()) {
        // Every measured height belongs to the old width.
        m_measuredWidth = rowWidth();
        m_measured.clear();
        std::vector<int> heights(static_cast<size_t>(count()));
        for (int i = 0; i < count(); ++i) {
            const qint8 sep = m_separator[static_cast<size_t>(i)];
            heights[static_cast<size_t>(i)] = estimateHeight(itemAt(i)) + (sep == 1 ? separatorHeight() : 0);
        }
        m_heights.assign(std::move(heights));
    }

    const int n = count();
    const int vh = viewport()->height();
    int first = 0;
    int last = -1;
    // At most six passes. Measuring changes heights, which can shift the window and bring further
    // rows in; the loop ends at the first pass that measured nothing.
    for (int pass = 0; pass < 6 && n > 0; ++pass) {
        const qreal maxDistance = std::max<qreal>(0, m_heights.total() + 2 * EdgePadding - vh);
        m_distance = std::clamp<qreal>(m_distance, 0, maxDistance);
        // The window is the viewport in content coordinates, widened by Overscan on each side. At
        // distance 0 with vh 800, low is −420 (treated as 0) and high is 1180.
        const qreal low = m_distance - EdgePadding - Overscan;
        const qreal high = vh + m_distance - EdgePadding + Overscan;
        first = std::min(m_heights.rowAt(static_cast<qint64>(std::max<qreal>(0, low))), n - 1);
        last = std::min(m_heights.rowAt(static_cast<qint64>(std::max<qreal>(0, high))), n - 1);
        bool grew = false;
        for (int row = first; row <= last; ++row) {
            const MemoItem &item = itemAt(row);
            auto live = m_live.find(item.id);
            if (live != m_live.end() && live->widget) {
                // A live row lacks a measure after a width change or a LayoutRequest, and is then
                // measured again.
                if (!m_measured.contains(item.id)) {
                    measureRow(row, live->widget);
                    grew = true;
                }
                continue;
            }
            if (!m_factory)
                continue;
            // A null widget leaves the row on its estimate with no widget.
            QWidget *widget = m_factory(item, viewport());
            if (!widget)
                continue;
            // The filter receives the row's LayoutRequest events.
            widget->installEventFilter(this);
            // This copy of the item is what the next setItems() compares against.
            m_live.insert(item.id, LiveRow{widget, item});
            measureRow(row, widget);
            grew = true;
        }
        if (!grew)
            break;
    }

    m_first = first;
    m_last = last;
    // Rows that left the window give their widgets (and the resources those hold) back.
    QSet<qint64> keep;
    for (int row = first; row <= last; ++row)
        keep.insert(itemAt(row).id);
    const QList<qint64> liveIds = m_live.keys();
    for (qint64 id : liveIds) {
        if (!keep.contains(id))
            destroyRow(id);
    }
    syncScrollBar();
    placeWidgets();
    viewport()->update();
}

void TimelineView::syncScrollBar()
{
    const int vh = viewport()->height();
    const qint64 content = m_heights.total() + 2 * EdgePadding;
    // With content 3000 and vh 800, the maximum is 2200; it is never below 0.
    const int maximum = static_cast<int>(std::max<qint64>(0, content - vh));
    m_distance = std::clamp<qreal>(m_distance, 0, maximum);
    m_syncing = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, maximum);
    bar->setPageStep(vh);
    const int distance = static_cast<int>(std::lround(m_distance));
    // Bottom-up, the bar's end is the newest end, so the value is maximum − distance.
    bar->setValue(m_topDown ? distance : maximum - distance);
    m_syncing = false;
}

void TimelineView::placeWidgets()
{
    const int vh = viewport()->height();
    // row < count() guards a window that is longer than the current items.
    for (int row = m_first; row <= m_last && row < count(); ++row) {
        auto it = m_live.constFind(itemAt(row).id);
        if (it == m_live.constEnd() || !it->widget)
            continue;
        const QRect rect = rowRect(row);
        const int sep = hasSeparator(row) ? separatorHeight() : 0;
        // The widget sits below its separator band; the band itself is painted by paintEvent().
        it->widget->setGeometry(rect.x(), rect.y() + sep, rect.width(), rect.height() - sep);
        // Widgets still in the window but beyond Overscan of the viewport stay alive but hidden.
        it->widget->setVisible(rect.bottom() >= -Overscan && rect.top() <= vh + Overscan);
    }
}

void TimelineView::setDistanceFromNewest(qreal distance)
{
    const qreal before = m_distance;
    // Only negatives are clamped here; relayout() applies the upper bound, so the signal reports
    // the final value.
    m_distance = std::max<qreal>(0, distance);
    relayout();
    // The +1 on both sides is needed because qFuzzyCompare() never matches when a value is 0.
    if (!qFuzzyCompare(before + 1, m_distance + 1))
        Q_EMIT distanceFromNewestChanged(m_distance);
}

void TimelineView::scrollToNewest(int durationMs, const QEasingCurve &curve)
{
    m_scrollAnimation->stop();
    // A zero duration, or a view already at the newest end, jumps straight there.
    if (durationMs <= 0 || m_distance <= 0) {
        setDistanceFromNewest(0);
        return;
    }
    m_scrollAnimation->setStartValue(m_distance);
    m_scrollAnimation->setEndValue(0.0);
    m_scrollAnimation->setDuration(durationMs);
    m_scrollAnimation->setEasingCurve(curve);
    m_scrollAnimation->start();
}

bool TimelineView::isAnimating() const
{
    return m_scrollAnimation->state() == QAbstractAnimation::Running;
}

void TimelineView::scheduleRelayout()
{
    // Many requests in one event-loop pass share one queued relayout. A direct relayout() in
    // between clears the flag, which makes the queued call a no-op.
    if (m_relayoutPending)
        return;
    m_relayoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (m_relayoutPending)
                relayout();
        },
        Qt::QueuedConnection);
}

bool TimelineView::viewportEvent(QEvent *event)
{
    // A row that calls updateGeometry() (a card finished loading, a seal lifted) posts this to its
    // parent, the viewport: the live rows whose height moved are measured again.
    if (event->type() == QEvent::LayoutRequest) {
        for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it) {
            auto measured = m_measured.constFind(it.key());
            // Only measured rows whose current height differs lose their measure.
            if (it->widget && measured != m_measured.constEnd() && *measured != widgetHeight(it->widget)) {
                m_measured.remove(it.key());
                scheduleRelayout();
            }
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool TimelineView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A row changed its size (a card finished loading): measure it again.
        for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it) {
            // The sender is found by a linear search over the live rows.
            if (it->widget == watched) {
                m_measured.remove(it.key());
                scheduleRelayout();
                break;
            }
        }
    }
    // The event is never consumed here.
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TimelineView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A resize changes rowWidth() and the viewport height; relayout() re-measures every row if the
    // width changed.
    relayout();
}

void TimelineView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = ThemeStyle::isDark(palette());
    const MirelTheme theme = ThemeStyle::themeOf(palette());
    const QFont font = separatorFont();
    const QFontMetrics fm(font);
    p.setFont(font);
    // Only rows in the window whose separator is known to be 1 get a capsule.
    for (int row = m_first; row <= m_last && row < count(); ++row) {
        if (!hasSeparator(row))
            continue;
        const QRect rect = rowRect(row);
        if (rect.bottom() < 0 || rect.top() > viewport()->height())
            continue;
        const MemoItem &item = itemAt(row);
        const QString text = TimelineDates::label(item.createdAt);
        const int capsuleH = fm.height() + 2 * CapsulePadY;
        const int capsuleW = fm.horizontalAdvance(text) + 2 * CapsulePadX;
        // The capsule is centred on the viewport and starts SeparatorSpace below the row's top.
        const QRectF capsule(viewport()->width() / 2.0 - capsuleW / 2.0, rect.top() + SeparatorSpace,
                             capsuleW, capsuleH);
        QColor fill(Qt::white);
        // White at 10 % with a faint hairline border in the dark look, white at 50 % with no
        // border in the light one.
        fill.setAlphaF(dark ? 0.10 : 0.50);
        p.setBrush(fill);
        if (dark) {
            QColor border(Qt::white);
            border.setAlphaF(0.10);
            p.setPen(QPen(border, 0.5));
        } else {
            p.setPen(Qt::NoPen);
        }
        // A radius of half the height gives rounded pill ends.
        p.drawRoundedRect(capsule, capsuleH / 2.0, capsuleH / 2.0);
        p.setPen(theme.labelSmall);
        p.drawText(capsule, Qt::AlignCenter, text);
    }
}
