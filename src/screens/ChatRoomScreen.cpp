/*
 * Builds one room's screen from an app bar, an announcement banner, a three-page body (spinner,
 * empty state, timeline) and the input bar. Its own ChatProvider feeds the timeline: each provider
 * change runs refreshTimeline, while each RoomProvider change runs refreshRoom, which reloads the
 * room's title, notice, drawer and bar colour. Message actions, media input and the voice recorder
 * are helpers wired to the same providers, and the long-press menu looks each item up again in the
 * timeline by id. The scroll-to-newest button and the drawer float over the layout and are placed
 * by hand.
 */
#include "screens/ChatRoomScreen.h"

#include "components/AnnouncementBanner.h"
#include "components/LoadingSpinner.h"
#include "components/RoomDrawer.h"
#include "components/chat/AudioRecorderBrick.h"
#include "components/chat/ChatBubble.h"
#include "components/chat/ChatInputBrick.h"
#include "components/chat/ChatInputField.h"
#include "components/chat/MessageActions.h"
#include "components/chat/TimelineView.h"
#include "components/media/MediaActionSheet.h"
#include "components/media/MediaCards.h"
#include "components/media/MediaInput.h"
#include "platform/Haptics.h"
#include "screens/ChatSearchScreen.h"
#include "screens/RoomNoticeScreen.h"
#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "ui/AppBar.h"
#include "ui/ElidedLabel.h"
#include "ui/EndDrawer.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/ThemeStyle.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor Amber(0xFFFFC107);
const QColor SpinnerAmber(0xFFFFB300);

// A single Bezier segment from (0,0) to (1,1) with the two given control points, used as the
// scroll animation's easing.
QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

// The small white circle with the amber chevron that brings the newest item back.
class ScrollToNewestButton : public QToolButton
{
public:
    explicit ScrollToNewestButton(QWidget *parent) : QToolButton(parent)
    {
        setObjectName(QStringLiteral("scrollToNewestButton"));
        setToolTip(QStringLiteral("최신 지식으로"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 40);
    }

protected:
    // Paints a grey ellipse 2 pixels below the white one, so the disc appears to cast a soft
    // shadow, then draws the chevron inset in the disc.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 30));
        p.drawEllipse(QRectF(rect()).adjusted(2, 3, -2, -1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(rect()).adjusted(2, 1, -2, -3));
        Icons::draw(p, QRectF(rect()).adjusted(9, 8, -9, -10), QStringLiteral("keyboard_arrow_down"), Amber);
    }
};

// The seedling on its faint white disc.
class SeedlingBadge : public QWidget
{
public:
    SeedlingBadge() { setFixedSize(96, 96); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor disc(Qt::white);
        disc.setAlphaF(0.3);
        p.setBrush(disc);
        p.drawEllipse(rect());
        Icons::draw(p, QRectF(24, 24, 48, 48), QStringLiteral("eco"), Amber);
    }
};
} // namespace

// Example: "c:FF123456" gives the opaque colour 0xFF123456. "c:123456" passes the check but has a
// zero alpha byte, so the colour is fully transparent. "c:1FF123456" keeps only its low 32 bits,
// 0xFF123456.
QColor ChatRoomScreen::barColorOf(const QString &profileUrl)
{
    const QStringList fields = profileUrl.split(QLatin1Char(':'));
    // A string with no ":" has a single field and falls back to the default amber.
    if (fields.size() < 2)
        return QColor::fromRgba(DefaultBarColor);
    const QString hex = fields.at(1);
    // Only plain hexadecimal digits count: no sign, no "0x", no blanks.
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{1,16}$"));
    // With at most 16 hex digits the value always fits in qulonglong, so after this check the
    // conversion cannot overflow.
    if (!digits.match(hex).hasMatch())
        return QColor::fromRgba(DefaultBarColor);
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    return ok ? QColor::fromRgba(QRgb(value & 0xFFFFFFFFu)) : QColor::fromRgba(DefaultBarColor);
}

ChatRoomScreen::ChatRoomScreen(const MemoRoom &room, RoomProvider *rooms, QWidget *parent)
    : QWidget(parent), m_room(room), m_rooms(rooms), m_chat(new ChatProvider(room.id, this)),
      m_bar(new AppBar(this)), m_title(new ElidedLabel),
      m_subtitle(new QLabel(QStringLiteral("지식의 성소가 활성화됨"))),
      m_banner(new AnnouncementBanner(room)), m_body(new QStackedWidget), m_timeline(new TimelineView),
      m_input(new ChatInputBrick), m_scrollButton(nullptr)
{
    setObjectName(QStringLiteral("chatRoomScreen"));
    MediaCards::ensureInstalled();

    QToolButton *back = m_bar->createIconButton(QStringLiteral("chevron_left"), QStringLiteral("뒤로"),
                                                QStringLiteral("backButton"));
    Navigator::markBackButton(back);
    m_bar->setLeading(back);
    connect(back, &QToolButton::clicked, this, [this]() {
        if (auto *nav = qobject_cast<Navigator *>(parentWidget()))
            nav->pop();
        Q_EMIT backRequested();
    });
    auto *titleBox = new QWidget;
    titleBox->setObjectName(QStringLiteral("roomTitleBox"));
    auto *titleLayout = new QVBoxLayout(titleBox);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    m_title->setObjectName(QStringLiteral("roomTitle"));
    m_title->setFont(Fonts::outfit(18, QFont::Bold));
    m_subtitle->setObjectName(QStringLiteral("roomSubtitle"));
    m_subtitle->setFont(Fonts::inter(11, QFont::Medium));
    titleLayout->addWidget(m_title);
    titleLayout->addWidget(m_subtitle);
    m_bar->setCentered(false);
    m_bar->setTitleWidget(titleBox);
    QToolButton *search = m_bar->addActionButton(QStringLiteral("search"), QStringLiteral("메모 검색"),
                                                 QStringLiteral("searchButton"));
    search->setIconSize(QSize(22, 22));
    connect(search, &QToolButton::clicked, this, &ChatRoomScreen::openSearch);
    QToolButton *menu = m_bar->addActionButton(QStringLiteral("menu"), QStringLiteral("성소 메뉴"),
                                               QStringLiteral("roomMenuButton"));
    // The drawer must exist before refreshRoom runs at the end of the constructor, since
    // refreshRoom calls m_drawer->isOpen().
    m_drawer = new EndDrawer(this);
    m_drawer->setObjectName(QStringLiteral("roomEndDrawer"));
    connect(menu, &QToolButton::clicked, this, [this]() {
        Haptics::lightImpact();
        openDrawer();
    });

    // Body: spinner, empty state, or the timeline.
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    auto *spinner = new LoadingSpinner(SpinnerAmber);
    spinner->setObjectName(QStringLiteral("timelineSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // The order of these three addWidget calls fixes the indices refreshTimeline uses: 0 spinner,
    // 1 empty state, 2 timeline.
    m_body->addWidget(spinnerPage);
    m_body->addWidget(buildEmptyState());
    m_body->addWidget(m_timeline);

    // The helper's callback routes texts that should be edited again back into the input through
    // replaceInputText.
    m_actions = new MessageActions(
        this, m_chat, m_rooms, room.id, [this](const QString &text) { replaceInputText(text); }, this);

    m_media = new MediaInput(this, m_chat, m_rooms, this);
    auto *recorder = new AudioRecorderBrick;
    recorder->setObjectName(QStringLiteral("audioRecorder"));
    recorder->setPage(this);
    m_input->setRecorder(recorder);
    connect(recorder, &AudioRecorderBrick::recordComplete, this,
            [this](const QString &path) { sendVoiceMessage(path); });
    connect(m_input, &ChatInputBrick::attachRequested, this, &ChatRoomScreen::showMediaMenu);
    connect(m_input->field(), &ChatInputField::mediaPasted, this,
            [this](const QMimeData *mime) { m_media->pasteFrom(mime); });
    setAcceptDrops(true);

    // The long-press lambda captures only the item id, so showLongPressMenu can look up the newest
    // record instead of the one the bubble was built from.
    m_timeline->setRowFactory([this](const MemoItem &item, QWidget *parent) -> QWidget * {
        auto *bubble = new ChatBubble(item, QString(), m_chat, parent);
        const qint64 id = item.id;
        connect(bubble, &ChatBubble::longPressed, this, [this, id]() { showLongPressMenu(id); });
        return bubble;
    });
    m_timeline->setRowUpdater([](QWidget *row, const MemoItem &item) {
        // A newer record of the same item: the bubble keeps its state (a lifted seal stays lifted).
        auto *bubble = qobject_cast<ChatBubble *>(row);
        // Any row that is not a ChatBubble returns false instead of being updated.
        if (!bubble)
            return false;
        bubble->setItem(item);
        return true;
    });
    connect(m_timeline, &TimelineView::distanceFromNewestChanged, this, &ChatRoomScreen::onDistanceChanged);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_banner);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_input);

    // Created after the layout as a free child so it stacks above the timeline; placeScrollButton
    // positions it.
    m_scrollButton = new ScrollToNewestButton(this);
    m_scrollButton->hide();
    connect(m_scrollButton, &QToolButton::clicked, this, [this]() {
        Haptics::lightImpact();
        m_timeline->scrollToNewest(400, cubic(0.4, 0.0, 0.2, 1.0));
    });

    connect(m_input->field(), &QTextEdit::textChanged, this, &ChatRoomScreen::onInputChanged);
    connect(m_input, &ChatInputBrick::sendRequested, this, [this]() { sendMessage(); });
    connect(m_input, &ChatInputBrick::checklistRequested, this, &ChatRoomScreen::toggleChecklist);

    connect(m_banner, &AnnouncementBanner::noticeTapped, this, [this]() {
        // Navigator::of is used here, while back and search use only a direct Navigator parent.
        if (Navigator *nav = Navigator::of(this))
            nav->push(new RoomNoticeScreen(m_room, m_rooms));
    });

    connect(m_chat, &ChatProvider::changed, this, &ChatRoomScreen::refreshTimeline);
    if (m_rooms)
        connect(m_rooms, &RoomProvider::changed, this, &ChatRoomScreen::refreshRoom);
    // The room is refreshed before the timeline so the title and bar colour are set when the first
    // items show.
    refreshRoom();
    refreshTimeline();
}

ChatRoomScreen::~ChatRoomScreen()
{
    // Runs before the ChatProvider child is deleted, so dispose still reaches a live provider.
    m_chat->dispose();
}

QWidget *ChatRoomScreen::buildEmptyState()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("emptyTimeline"));
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new SeedlingBadge, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    auto *text = new QLabel(QStringLiteral("이곳에 첫 번째 지식을 심어보세요."));
    text->setObjectName(QStringLiteral("emptyTimelineText"));
    text->setFont(Fonts::inter(12));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch(1);
    return page;
}

void ChatRoomScreen::openDrawer()
{
    // A new RoomDrawer is built on every open, so it shows the room as m_room holds it now.
    m_drawer->setContent(new RoomDrawer(m_room, m_rooms));
    m_drawer->setPanelColor(ThemeStyle::isDark(palette()) ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white));
    m_drawer->open();
}

void ChatRoomScreen::refreshRoom()
{
    // A copy of the old room, so the drawer is rebuilt only when its title or picture changed.
    const MemoRoom before = m_room;
    if (m_rooms) {
        // When the room is no longer in the provider's list, m_room keeps its last known value.
        for (const MemoRoom &r : m_rooms->rooms()) {
            if (r.id == m_room.id) {
                m_room = r;
                break;
            }
        }
    }
    m_title->setText(m_room.title);
    // A notice saved meanwhile shows at once.
    m_banner->setRoom(m_room);
    // An open drawer shows the room's new name and picture when the editor above it saved them.
    if (m_drawer->isOpen() && (before.title != m_room.title || before.profileUrl != m_room.profileUrl))
        m_drawer->setContent(new RoomDrawer(m_room, m_rooms));
    // A room with no profile string gets the empty string, which barColorOf turns into the default
    // amber.
    const QColor bar = barColorOf(m_room.profileUrl.value_or(QString()));
    m_bar->setColors(bar, Qt::white);
    const QString labelStyle = QStringLiteral("color: white; background: transparent;");
    m_title->setStyleSheet(labelStyle);
    m_subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85); background: transparent;"));
}

void ChatRoomScreen::refreshTimeline()
{
    if (m_chat->isLoading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    // Pending items go in front of the stored list, which stays shared with the provider.
    const bool empty = m_chat->pendingItems().isEmpty() && m_chat->storedItems().isEmpty();
    // The empty state shows only when both the pending and the stored lists are empty.
    m_body->setCurrentIndex(empty ? 1 : 2);
    m_timeline->setItems(m_chat->pendingItems(), m_chat->storedItems());
}

void ChatRoomScreen::onInputChanged()
{
    // Whitespace-only text counts as empty. Only a change between empty and non-empty reaches the
    // input bar, not every keystroke.
    const bool empty = m_input->field()->text().trimmed().isEmpty();
    if (empty == m_isInputEmpty)
        return;
    m_isInputEmpty = empty;
    m_input->setInputEmpty(empty);
}

void ChatRoomScreen::onDistanceChanged(qreal distance)
{
    // A strict comparison: a distance of 300 hides the button and 301 shows it.
    const bool show = distance > ScrollButtonThreshold;
    if (show == m_showScrollToBottom)
        return;
    m_showScrollToBottom = show;
    m_scrollButton->setVisible(show);
    if (show) {
        // The button is positioned before it is raised, so it appears in its place for the current
        // size.
        placeScrollButton();
        m_scrollButton->raise();
    }
}

void ChatRoomScreen::placeScrollButton()
{
    // 16 from the right, 120 from the bottom of the body (the input bar included).
    m_scrollButton->move(width() - 16 - m_scrollButton->width(), height() - 120 - m_scrollButton->height());
}

void ChatRoomScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Moves the button even while it is hidden, so it is in place when it next appears.
    placeScrollButton();
}

QCoro::Task<> ChatRoomScreen::sendMessage()
{
    const QString text = m_input->field()->text().trimmed();
    // Whitespace-only text is not sent; the input is left as typed.
    if (text.isEmpty())
        co_return;
    QPointer<ChatRoomScreen> self(this);
    QPointer<ChatProvider> chat(m_chat);
    QPointer<RoomProvider> rooms = m_rooms;
    // The screen may be closed while the send is awaited; self is checked before any member is
    // touched again.
    co_await chat->sendMessage(text, rooms);
    if (!self)
        co_return;
    // The field is cleared only after the send has completed.
    m_input->field()->clear();
    // The 100 ms delay lets the timeline take in the new item before it scrolls. this is the
    // timer's context, so the timer is dropped if the screen is destroyed first, and a hidden
    // screen does not scroll.
    QTimer::singleShot(100, this, [this]() {
        if (isVisible())
            m_timeline->scrollToNewest(300, cubic(0.0, 0.0, 0.58, 1.0));
    });
}

void ChatRoomScreen::toggleChecklist()
{
    Haptics::lightImpact();
    // Inserts the checkbox marker at the caret, or in place of the selection, rather than at the
    // start of the line.
    m_input->field()->insertAtSelection(QStringLiteral("[ ] "));
    m_input->field()->setFocus();
}

void ChatRoomScreen::replaceInputText(const QString &text)
{
    m_input->field()->replaceText(text);
    m_input->field()->setFocus();
}

void ChatRoomScreen::openSearch()
{
    auto *nav = qobject_cast<Navigator *>(parentWidget());
    // Only a direct Navigator parent can push the search screen; otherwise the tap does nothing.
    if (!nav)
        return;
    nav->push(new ChatSearchScreen(m_chat));
}

void ChatRoomScreen::showMediaMenu()
{
    QPointer<ChatRoomScreen> self(this);
    // The callbacks can run after the screen is gone, so each one checks its QPointer before
    // reaching m_media.
    MediaActionSheet::show(
        this,
        [self](ImageSource source) {
            if (self)
                self->m_media->pickImage(source);
        },
        [self]() {
            if (self)
                self->m_media->pickFile();
        });
}

QCoro::Task<> ChatRoomScreen::sendVoiceMessage(QString path)
{
    // The path is taken by value, so the coroutine keeps its own copy while the send is pending.
    co_await m_media->sendVoice(path);
}

void ChatRoomScreen::dragEnterEvent(QDragEnterEvent *event)
{
    // Files dropped from the desktop are sent as the file picker would send them.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ChatRoomScreen::dropEvent(QDropEvent *event)
{
    // Only local files are collected; a drop made only of remote URLs is not accepted and sends
    // nothing.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    m_media->sendFiles(paths);
}

void ChatRoomScreen::showLongPressMenu(qint64 itemId)
{
    // An item still being saved has no store id yet: nothing done to it now could be kept.
    if (m_chat && m_chat->isPending(itemId))
        return;
    Haptics::mediumImpact();
    // The latest record of the item: the bubble may have been built from an older one.
    for (int row = 0; row < m_timeline->count(); ++row) {
        // If the id is no longer in the timeline, no sheet opens, though the haptic has already
        // played.
        if (m_timeline->itemAt(row).id == itemId) {
            m_actions->showSheet(m_timeline->itemAt(row));
            return;
        }
    }
}
