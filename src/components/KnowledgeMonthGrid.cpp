/*
 * Paints a month calendar limited to the days from m_first to m_last. m_focused picks the month
 * shown, m_selected the highlighted day and m_today the amber day, and m_eventCount supplies the
 * markers. The layout is a header with arrows and a title, a caption row, and then weekCount rows
 * of seven cells starting on Sunday; cellRect and dayAt convert between dates and positions.
 * Arrows, swipes and the wheel all go through movePage to setFocusedDay, which emits pageChanged
 * only when the month changes. A tap on a day selects it and emits daySelected.
 */
#include "components/KnowledgeMonthGrid.h"

#include "platform/Haptics.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
constexpr int kSide = 12;
constexpr int kArrow = 40;
constexpr double kCircle = 36;
constexpr double kMarker = 5;
const QColor kText(0x21, 0x21, 0x21);
const QColor kCaption(0x75, 0x75, 0x75);
const QColor kOutside(0xBD, 0xBD, 0xBD);
const QColor kDisabled(0xE6, 0xE6, 0xE6);
const QStringList kWeekdays = {QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"),
                               QStringLiteral("수"), QStringLiteral("목"), QStringLiteral("금"),
                               QStringLiteral("토")};

QDate firstOfMonth(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}
} // namespace

KnowledgeMonthGrid::KnowledgeMonthGrid(QDate firstDay, QDate lastDay, QWidget *parent)
    : QWidget(parent), m_first(firstDay), m_last(lastDay), m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("knowledgeMonthGrid"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Today is clamped into the range, so the first month shown lies within it. std::clamp
    // requires m_first not to be after m_last.
    m_focused = std::clamp(m_today, m_first, m_last);
    m_selected = m_focused;
}

void KnowledgeMonthGrid::setFocusedDay(QDate day)
{
    if (!day.isValid())
        return;
    // A day outside the range moves the focus to the nearest end of the range.
    day = std::clamp(day, m_first, m_last);
    const bool newPage = firstOfMonth(day) != firstOfMonth(m_focused);
    m_focused = day;
    if (newPage) {
        // The row count can be 4, 5 or 6 depending on the month, so the height hint changes with
        // the month.
        updateGeometry();
        Q_EMIT pageChanged(m_focused);
    }
    update();
}

void KnowledgeMonthGrid::setSelectedDay(QDate day)
{
    // The day is taken as given, with no clamping and no signal.
    m_selected = day;
    update();
}

void KnowledgeMonthGrid::setEventCount(EventCount count)
{
    // An empty counter makes markerCount return 0 for every day.
    m_eventCount = std::move(count);
    update();
}

void KnowledgeMonthGrid::setToday(QDate today)
{
    m_today = today;
    update();
}

QString KnowledgeMonthGrid::monthTitle() const
{
    return QStringLiteral("%1년 %2월").arg(m_focused.year()).arg(m_focused.month());
}

QDate KnowledgeMonthGrid::gridStart() const
{
    const QDate first = firstOfMonth(m_focused);
    // Qt counts Monday as 1 and Sunday as 7; weeks here start on Sunday.
    return first.addDays(-(first.dayOfWeek() % 7));
}

int KnowledgeMonthGrid::weekCount() const
{
    const QDate first = firstOfMonth(m_focused);
    const int lead = first.dayOfWeek() % 7;
    // For example, a lead of 6 with 31 days gives 43 / 7 = 6 rows. A 28-day February starting on a
    // Sunday gives 34 / 7 = 4 rows.
    return (lead + first.daysInMonth() + 6) / 7;
}

QSize KnowledgeMonthGrid::sizeHint() const
{
    return {390, HeaderHeight + CaptionHeight + weekCount() * RowHeight + 8};
}

QSize KnowledgeMonthGrid::minimumSizeHint() const
{
    return {280, sizeHint().height()};
}

QRectF KnowledgeMonthGrid::cellRect(QDate day) const
{
    // Index 0 is the grid's first Sunday, so index % 7 gives the column and index / 7 the row.
    // Days outside the grid get an empty rect.
    const qint64 index = gridStart().daysTo(day);
    if (index < 0 || index >= qint64(weekCount()) * 7)
        return {};
    const double cellWidth = (width() - 2.0 * kSide) / 7.0;
    return QRectF(kSide + (index % 7) * cellWidth, HeaderHeight + CaptionHeight + (index / 7) * RowHeight,
                  cellWidth, RowHeight);
}

QDate KnowledgeMonthGrid::dayAt(QPointF position) const
{
    const double top = HeaderHeight + CaptionHeight;
    const double cellWidth = (width() - 2.0 * kSide) / 7.0;
    // The header, the caption row, the side margins and a zero-width widget give an invalid date.
    if (position.y() < top || position.x() < kSide || position.x() >= width() - kSide || cellWidth <= 0)
        return {};
    const int row = int((position.y() - top) / RowHeight);
    // The column is clamped to 6 so that rounding at the right edge cannot yield an eighth column.
    const int column = qBound(0, int((position.x() - kSide) / cellWidth), 6);
    if (row >= weekCount())
        return {};
    // The result can be a day of a neighbouring month shown in the grid; callers check inRange
    // themselves.
    return gridStart().addDays(row * 7 + column);
}

int KnowledgeMonthGrid::markerCount(QDate day) const
{
    // The count is capped at MaxMarkers.
    return m_eventCount ? qMin(MaxMarkers, m_eventCount(day)) : 0;
}

QRectF KnowledgeMonthGrid::previousArrowRect() const
{
    return QRectF(kSide, (HeaderHeight - kArrow) / 2.0, kArrow, kArrow);
}

QRectF KnowledgeMonthGrid::nextArrowRect() const
{
    return QRectF(width() - kSide - kArrow, (HeaderHeight - kArrow) / 2.0, kArrow, kArrow);
}

bool KnowledgeMonthGrid::canGoBack() const
{
    // Only months are compared, so moving back stays possible while the focused month is later
    // than m_first's month, whatever the day.
    return firstOfMonth(m_focused) > firstOfMonth(m_first);
}

bool KnowledgeMonthGrid::canGoForward() const
{
    return firstOfMonth(m_focused) < firstOfMonth(m_last);
}

void KnowledgeMonthGrid::previousPage()
{
    movePage(-1);
}

void KnowledgeMonthGrid::nextPage()
{
    movePage(1);
}

void KnowledgeMonthGrid::movePage(int months)
{
    if ((months < 0 && !canGoBack()) || (months > 0 && !canGoForward()))
        return;
    // The focus moves to the first day of the new month, kept within the range.
    setFocusedDay(firstOfMonth(m_focused).addMonths(months));
}

void KnowledgeMonthGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);

    // Header: arrows and the month title.
    const QColor arrowOn = kText;
    // The arrow icons are inset by 8 px on each side of their 40 px box.
    Icons::draw(p, previousArrowRect().adjusted(8, 8, -8, -8), QStringLiteral("chevron_left"),
                canGoBack() ? arrowOn : kDisabled);
    Icons::draw(p, nextArrowRect().adjusted(8, 8, -8, -8), QStringLiteral("chevron_right"),
                canGoForward() ? arrowOn : kDisabled);
    p.setPen(kText);
    p.setFont(Fonts::outfit(17, 700));
    p.drawText(QRectF(0, 0, width(), HeaderHeight), Qt::AlignCenter, monthTitle());

    // Weekday captions, Sunday first; the weekend in red.
    const double cellWidth = (width() - 2.0 * kSide) / 7.0;
    p.setFont(Fonts::inter(12, 600));
    for (int i = 0; i < 7; ++i) {
        const bool weekend = i == 0 || i == 6;
        p.setPen(weekend ? QColor::fromRgba(WeekendColor) : kCaption);
        p.drawText(QRectF(kSide + i * cellWidth, HeaderHeight, cellWidth, CaptionHeight), Qt::AlignCenter,
                   kWeekdays[i]);
    }

    const QDate start = gridStart();
    // Every cell is painted, including the days of neighbouring months that fill the first and
    // last weeks.
    for (int i = 0; i < weekCount() * 7; ++i) {
        const QDate day = start.addDays(i);
        paintDay(p, day, cellRect(day));
    }
}

void KnowledgeMonthGrid::paintDay(QPainter &p, QDate day, const QRectF &cell)
{
    // The grid spans at most the focused month and its two neighbours, so comparing months is
    // enough to find those days.
    const bool outside = day.month() != m_focused.month();
    const bool enabled = inRange(day);
    // The selection and the today tint appear only on days within the range. The selection takes
    // precedence over the tint.
    const bool selected = enabled && day == m_selected;
    const bool today = enabled && day == m_today;
    const QRectF circle(cell.center().x() - kCircle / 2, cell.center().y() - kCircle / 2, kCircle, kCircle);
    p.setPen(Qt::NoPen);
    if (selected) {
        p.setBrush(QColor::fromRgba(SelectedColor));
        p.drawEllipse(circle);
    } else if (today) {
        QColor amber = QColor::fromRgba(TodayColor);
        amber.setAlphaF(0.5);
        p.setBrush(amber);
        p.drawEllipse(circle);
    }
    QColor number = kText;
    if (selected)
        number = QColor(0xFA, 0xFA, 0xFA);
    else if (!enabled)
        number = kDisabled;
    else if (outside)
        number = kOutside;
    p.setPen(number);
    p.setFont(Fonts::inter(DayFontSize, selected || today ? 700 : 400));
    p.drawText(circle, Qt::AlignCenter, QString::number(day.day()));

    const int markers = enabled ? markerCount(day) : 0;
    if (markers <= 0)
        return;
    const double gap = 1.5;
    // For example, 3 markers span 3 × 5 + 2 × 1.5 = 18 px, centred in the cell and 2 px above its
    // bottom.
    const double total = markers * kMarker + (markers - 1) * gap;
    double x = cell.center().x() - total / 2;
    const double y = cell.bottom() - kMarker - 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(MarkerColor));
    for (int i = 0; i < markers; ++i, x += kMarker + gap)
        p.drawEllipse(QRectF(x, y, kMarker, kMarker));
}

void KnowledgeMonthGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position();
    }
}

void KnowledgeMonthGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    const QPointF pos = event->position();
    const QPointF moved = pos - m_pressPos;
    // A swipe must move at least SwipeDistance and more sideways than vertically.
    if (qAbs(moved.x()) >= SwipeDistance && qAbs(moved.x()) > qAbs(moved.y())) {
        // A swipe to the left shows the next month, like turning a page.
        movePage(moved.x() < 0 ? 1 : -1);
        return;
    }
    // A movement of more than 10 px that is not a swipe counts as a drag and does nothing.
    if (moved.manhattanLength() > 10)
        return;
    if (previousArrowRect().contains(pos)) {
        Haptics::lightImpact();
        return previousPage();
    }
    if (nextArrowRect().contains(pos)) {
        Haptics::lightImpact();
        return nextPage();
    }
    const QDate day = dayAt(pos);
    // A day outside the range is ignored. A day of a neighbouring month that lies within the range
    // is selected, and its month becomes the focused page.
    if (!day.isValid() || !inRange(day))
        return;
    Haptics::lightImpact();
    // The selection is stored before setFocusedDay, so a pageChanged handler already sees it.
    // daySelected carries the focused day after clamping.
    m_selected = day;
    setFocusedDay(day);
    update();
    Q_EMIT daySelected(day, m_focused);
}

void KnowledgeMonthGrid::wheelEvent(QWheelEvent *event)
{
    // Whole notches turn whole months; a touchpad's small steps add up to one.
    m_wheelRemainder += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    while (m_wheelRemainder >= 120) {
        m_wheelRemainder -= 120;
        // At the end of the range movePage does nothing, but the notch is still used up, so no
        // delta carries over past the limit.
        previousPage();
    }
    while (m_wheelRemainder <= -120) {
        m_wheelRemainder += 120;
        nextPage();
    }
    event->accept();
}
