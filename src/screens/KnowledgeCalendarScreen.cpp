/*
 * Builds the calendar page: app bar, banner, month grid, a caption row, and a stacked body holding
 * the spinner, the empty state and the card list. The constructor defers _loadEvents to the event
 * loop. That coroutine reads creation times and room titles, counts items per day off the UI
 * thread, reads the opening day's cards if it has any, then clears _isLoading and calls rebuild.
 * After that, each selection goes through selectDay and rebuild, which shows the empty page, the
 * cached cards, or starts _readSelectedDay. _dayReads lets a newer selection discard an older
 * read, and both coroutines report failure through showFailure.
 */
#include "screens/KnowledgeCalendarScreen.h"

#include "components/AnnouncementBanner.h"
#include "components/CalendarDayList.h"
#include "components/KnowledgeMonthGrid.h"
#include "components/LoadingSpinner.h"
#include "core/ConsoleLog.h"
#include "platform/Haptics.h"
#include "services/db/DatabaseService.h"
#include "services/db/MessageDbService.h"
#include "services/db/RoomDbService.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorofuture.h>

const QString KnowledgeCalendarScreen::Title = QStringLiteral("지식 성장 캘린더");
const QString KnowledgeCalendarScreen::EmptyText = QStringLiteral("이날은 수확한 지식이 없습니다.");
const QString KnowledgeCalendarScreen::LoadFailedText = QStringLiteral("기록을 불러오지 못했습니다.");
// The date range handed to the month grid's constructor below.
const QDate KnowledgeCalendarScreen::FirstDay(2020, 1, 1);
const QDate KnowledgeCalendarScreen::LastDay(2030, 12, 31);

namespace {
const QColor kOffWhite(0xFA, 0xF9, 0xF6);
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kSpinner(0xFF, 0xB3, 0x00);
} // namespace

// _selectedDay is initialised from _focusedDay, which works only because the header declares
// _focusedDay first. m_spinner and m_list start without a parent and are adopted when they are
// added to spinnerPage's layout and to m_body.
KnowledgeCalendarScreen::KnowledgeCalendarScreen(QWidget *parent)
    : QWidget(parent), _focusedDay(QDate::currentDate()), _selectedDay(_focusedDay),
      m_appBar(new AppBar(this)), m_banner(new AnnouncementBanner(std::nullopt, this)),
      m_grid(new KnowledgeMonthGrid(FirstDay, LastDay, this)), m_caption(new QLabel(this)),
      m_count(new QLabel(this)), m_body(new QStackedWidget(this)), m_spinner(new LoadingSpinner(kSpinner)),
      m_list(new CalendarDayList)
{
    setObjectName(QStringLiteral("knowledgeCalendarScreen"));

    m_appBar->setColors(Qt::white, Qt::black);
    m_appBar->setTitle(Title);
    QToolButton *back = m_appBar->createIconButton(QStringLiteral("arrow_back"), QStringLiteral("뒤로"),
                                                   QStringLiteral("calendarBackButton"));
    m_appBar->setLeading(back);
    connect(back, &QToolButton::clicked, this, [this]() {
        Haptics::lightImpact();
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });

    m_grid->setFocusedDay(_focusedDay);
    m_grid->setSelectedDay(_selectedDay);
    // The grid reads counts through this callback rather than holding a copy, so a repaint after
    // _dayCounts is replaced is enough to show the new markers.
    m_grid->setEventCount([this](QDate day) { return eventCount(day); });
    connect(m_grid, &KnowledgeMonthGrid::daySelected, this, &KnowledgeCalendarScreen::selectDay);
    // Paging the grid changes only which month is focused; the selected day and the body stay, so
    // no rebuild is needed.
    connect(m_grid, &KnowledgeMonthGrid::pageChanged, this, [this](QDate focused) { _focusedDay = focused; });

    // Caption row: history icon, the selected day, and the day's count at the right end.
    auto *captionRow = new QWidget(this);
    captionRow->setObjectName(QStringLiteral("calendarCaptionRow"));
    auto *row = new QHBoxLayout(captionRow);
    row->setContentsMargins(20, 14, 20, 6);
    row->setSpacing(8);
    auto *history = new QLabel(captionRow);
    history->setPixmap(Icons::pixmap(QStringLiteral("history"), kGrey, 18, devicePixelRatioF()));
    m_caption->setObjectName(QStringLiteral("calendarCaption"));
    m_caption->setFont(Fonts::inter(14, QFont::Bold));
    m_caption->setStyleSheet(QStringLiteral("color: #212121;"));
    m_count->setObjectName(QStringLiteral("calendarCount"));
    m_count->setFont(Fonts::inter(13, QFont::DemiBold));
    m_count->setStyleSheet(QStringLiteral("color: #FFB300;"));
    row->addWidget(history);
    row->addWidget(m_caption, 1);
    row->addWidget(m_count);

    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    // Page order must match Body: Loading at 0, Empty at 1, Cards at 2. Both body() and rebuild
    // convert between the enum and currentIndex.
    m_body->addWidget(spinnerPage);
    m_body->addWidget(buildEmptyState());
    m_body->addWidget(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_banner);
    layout->addWidget(m_grid);
    layout->addWidget(captionRow);
    layout->addWidget(m_body, 1);

    // _isLoading starts true, so this fills the caption row and leaves the spinner page showing
    // until _loadEvents finishes.
    rebuild();
    // Started from the event loop, so the screen is in place and showing its spinner before the
    // first result can arrive: a store that answers at once (or fails at once) would otherwise
    // finish inside this constructor, before the screen has a window to say anything in.
    QTimer::singleShot(0, this, [this]() { _loadEvents(); });
}

KnowledgeCalendarScreen::~KnowledgeCalendarScreen() = default;

void KnowledgeCalendarScreen::paintEvent(QPaintEvent *)
{
    // The calendar keeps its light look in both themes.
    QPainter(this).fillRect(rect(), kOffWhite);
}

QWidget *KnowledgeCalendarScreen::buildEmptyState()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("calendarEmptyState"));
    auto *layout = new QVBoxLayout(empty);
    // A stretch of 1 above and 2 below places the icon and text in the upper third of the free
    // space: with 300 spare pixels, 100 go above and 200 below.
    layout->addStretch(1);
    auto *leaf = new QLabel;
    leaf->setObjectName(QStringLiteral("calendarEmptyIcon"));
    leaf->setPixmap(Icons::pixmap(QStringLiteral("eco"), QColor(0xE0, 0xE0, 0xE0), 48, devicePixelRatioF()));
    leaf->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(EmptyText);
    text->setObjectName(QStringLiteral("calendarEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setFont(Fonts::inter(13));
    text->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    layout->addWidget(leaf);
    layout->addSpacing(12);
    layout->addWidget(text);
    layout->addStretch(2);
    return empty;
}

int KnowledgeCalendarScreen::eventCount(QDate day) const
{
    return _dayCounts.value(day);
}

// Only the day whose cards were last read returns anything. Another day with items still returns
// an empty list until it has been selected and read.
QList<MemoItem> KnowledgeCalendarScreen::_getEventsForDay(QDate day) const
{
    return day == _cardsDay ? _cards : QList<MemoItem>();
}

QString KnowledgeCalendarScreen::captionText() const
{
    // Month and day are zero-padded, so month 3 and day 5 read "03월 05일".
    return _selectedDay.toString(QStringLiteral("yyyy")) + QStringLiteral("년 ") +
           _selectedDay.toString(QStringLiteral("MM")) + QStringLiteral("월 ") +
           _selectedDay.toString(QStringLiteral("dd")) + QStringLiteral("일 기록");
}

QString KnowledgeCalendarScreen::countText() const
{
    // A day with 4 items reads "4개".
    return QString::number(eventCount(_selectedDay)) + QStringLiteral("개");
}

KnowledgeCalendarScreen::Body KnowledgeCalendarScreen::body() const
{
    return Body(m_body->currentIndex());
}

// The grid is handed both days back so it matches the screen's state whoever called this, not only
// when the grid's own daySelected signal called it.
void KnowledgeCalendarScreen::selectDay(QDate selected, QDate focused)
{
    _selectedDay = selected;
    _focusedDay = focused;
    m_grid->setSelectedDay(selected);
    m_grid->setFocusedDay(focused);
    rebuild();
}

// The caption row is refreshed on every path, even while loading. While loading, selections only
// move the caption, because reads start only once the counts exist.
void KnowledgeCalendarScreen::rebuild()
{
    m_caption->setText(captionText());
    m_count->setText(countText());
    if (_isLoading) {
        m_body->setCurrentIndex(int(Body::Loading));
        return;
    }
    if (eventCount(_selectedDay) == 0) {
        ++_dayReads; // a read still under way for an earlier day is of no use now
        m_list->setItems({}, {});
        m_body->setCurrentIndex(int(Body::Empty));
        return;
    }
    if (_cardsDay != _selectedDay) {
        // The read takes a few milliseconds: the body stays as it is until the cards are here, rather
        // than flashing a spinner.
        _readSelectedDay();
        return;
    }
    // The cards are shown with the room-id-to-title map gathered by _loadEvents.
    m_list->setItems(_cards, _roomTitles);
    m_body->setCurrentIndex(int(Body::Cards));
}

void KnowledgeCalendarScreen::showFailure()
{
    // Said in words rather than a spinner that never stops.
    _isLoading = false;
    m_list->setItems({}, {});
    m_body->setCurrentIndex(int(Body::Empty));
    SnackBar::show(this, LoadFailedText, SnackBar::Kind::Error);
}

// The read number and the day are captured before the first suspension. If the user selects day A
// (read 1) and then day B (read 2) before A's result returns, A's result finds 1 ≠ 2 and is
// dropped.
QCoro::Task<> KnowledgeCalendarScreen::_readSelectedDay()
{
    QPointer<KnowledgeCalendarScreen> self(this);
    const quint64 read = ++_dayReads;
    const QDate day = _selectedDay;
    const auto [first, next] = KnowledgeDayMap::bounds(day);
    QList<MemoItem> cards;
    try {
        cards = co_await DatabaseService::instance().message().getItemsCreatedBetween(first, next);
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Calendar day read failed: ") + QString::fromUtf8(e.what()));
        // self is checked before any member is touched, since the screen may have been destroyed
        // during the await.
        if (self && read == _dayReads)
            showFailure();
        co_return;
    }
    if (!self || read != _dayReads)
        co_return;
    // Setting _cardsDay before rebuild lets rebuild's day comparison pass, so it shows these cards
    // instead of starting another read.
    _cardsDay = day;
    _cards = std::move(cards);
    rebuild();
    Q_EMIT dayShown(day);
}

// The steps are: await the creation times; start the room read and the background count together;
// await the rooms into titles; await the counts; and read the opening day's cards if that day has
// items. Any exception on the way ends in showFailure.
QCoro::Task<> KnowledgeCalendarScreen::_loadEvents()
{
    QPointer<KnowledgeCalendarScreen> self(this);
    KnowledgeDayMap::Counts counts;
    QHash<qint64, QString> titles;
    QList<MemoItem> cards;
    const QDate day = _selectedDay;
    try {
        QFuture<QList<qint64>> timesRead = DatabaseService::instance().message().getItemCreationTimes();
        QList<qint64> times = co_await timesRead;
        QFuture<QList<MemoRoom>> roomsRead = DatabaseService::instance().room().getAllRooms();
        // Counting sorts the times and looks up each day's bounds: off the UI thread.
        QFuture<KnowledgeDayMap::Counts> counting = KnowledgeDayMap::countInBackground(std::move(times));
        const QList<MemoRoom> rooms = co_await roomsRead;
        for (const MemoRoom &room : rooms)
            titles.insert(room.id, room.title);
        counts = co_await counting;
        // The opening day's cards come with the rest, so the loaded screen appears in one step.
        if (counts.value(day) > 0) {
            const auto [first, next] = KnowledgeDayMap::bounds(day);
            cards = co_await DatabaseService::instance().message().getItemsCreatedBetween(first, next);
        }
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Calendar load failed: ") + QString::fromUtf8(e.what()));
        // Only one load ever runs, so unlike the day reads there is no counter to check, only
        // whether the screen still exists.
        if (self)
            showFailure();
        co_return;
    }
    if (!self)
        co_return;
    _dayCounts = std::move(counts);
    _roomTitles = std::move(titles);
    // If the user picked another day during the load, the opening day's cards are dropped, and the
    // rebuild below reads the new day's cards if it has items.
    if (_selectedDay == day) {
        _cardsDay = day;
        _cards = std::move(cards);
    }
    _isLoading = false;
    // Forces the grid to repaint so that it queries the new counts for its markers.
    m_grid->update();
    rebuild();
    Q_EMIT loaded();
}
