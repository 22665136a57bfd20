/*
 * Builds the home page and keeps it in step with RoomProvider. Every provider change and every
 * edit of the search text runs rebuild, which picks one of three pages in m_body (spinner, empty
 * state, room list) and hands the filtered rooms to RoomListView. Drags in the list arrive as
 * indices into the shown list and are mapped to full-list indices before RoomProvider reorders.
 * Taps open ChatRoomScreen through the Navigator, after a passcode prompt for locked rooms. The
 * add-room button floats over the body and is placed by hand on each resize and show. After the
 * first show, one deferred step starts the update check and the energy-saving alert.
 */
#include "screens/ChatListScreen.h"

#include "components/AnnouncementBanner.h"
#include "components/CreateRoomDialog.h"
#include "components/EnergySavingDialog.h"
#include "components/KnowledgeStatsBrick.h"
#include "components/LoadingSpinner.h"
#include "components/PasscodeDialog.h"
#include "components/PcSyncIndicator.h"
#include "components/RoomActionSheet.h"
#include "components/RoomListView.h"
#include "components/UpdateDialog.h"
#include "platform/Haptics.h"
#include "screens/ChatRoomScreen.h"
#include "screens/PcPairingScreen.h"
#include "services/ConnectivityService.h"
#include "services/RoomProvider.h"
#include "services/UpdateService.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/MirelDialog.h"
#include "ui/Navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kSpinner(0xFF, 0xB3, 0x00);

// The round "add room" button with its caption below.
QWidget *makeFab(QWidget *parent, const std::function<void()> &onTap)
{
    // The button and caption are not in any layout of the screen; placeFab moves this widget to
    // the bottom-right corner by hand.
    auto *fab = new QWidget(parent);
    fab->setObjectName(QStringLiteral("createRoomFab"));
    auto *layout = new QVBoxLayout(fab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *button = new QPushButton(fab);
    button->setObjectName(QStringLiteral("createRoomButton"));
    button->setFixedSize(56, 56);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Icons::icon(QStringLiteral("eco"), Qt::white, 26));
    button->setIconSize(QSize(26, 26));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: #FFC107; border: none; border-radius: 28px; }"
                       "QPushButton:hover { background: #FFCA28; }"
                       "QPushButton:pressed { background: #FFB300; }"));
    auto *caption = new QLabel(QStringLiteral("방추가"), fab);
    caption->setObjectName(QStringLiteral("createRoomCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(Fonts::inter(11, QFont::Bold));
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    // onTap is copied into the lambda, and fab is the connection context, so the connection ends
    // when the fab is destroyed.
    QObject::connect(button, &QPushButton::clicked, fab, [onTap]() { onTap(); });
    // Sizes the fab to its layout now so that placeFab has a real width and height even before the
    // first resize.
    fab->adjustSize();
    return fab;
}
} // namespace

// The empty state is built in the initializer list, so m_body can add it as page 1 below.
ChatListScreen::ChatListScreen(RoomProvider *rooms, Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_rooms(rooms), m_navigator(navigator), m_appBar(new AppBar(this)),
      m_searchField(new QLineEdit), m_banner(new AnnouncementBanner(std::nullopt, this)),
      m_stats(new KnowledgeStatsBrick(rooms, this)), m_body(new QStackedWidget(this)),
      m_spinner(new LoadingSpinner(kSpinner)), m_empty(_buildEmptyState()), m_list(new RoomListView)
{
    setObjectName(QStringLiteral("chatListScreen"));

    m_appBar->setCentered(false);
    m_appBar->setTitle(QStringLiteral("미렐메모 (MIREL MEMO)"));
    m_searchField->setObjectName(QStringLiteral("roomSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("지식 보관소 검색..."));
    m_searchField->setFrame(false);
    m_searchField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_searchField->setFont(Fonts::inter(16));
    m_searchField->hide();
    // Every keystroke in the filter rebuilds the list, and so does the clear() in setSearching.
    connect(m_searchField, &QLineEdit::textChanged, this, &ChatListScreen::rebuild);
    m_searchButton = m_appBar->addActionButton(QStringLiteral("search"), QStringLiteral("검색"),
                                               QStringLiteral("searchToggle"));
    connect(m_searchButton, &QToolButton::clicked, this, [this]() {
        Haptics::lightImpact();
        setSearching(!m_isSearching);
    });
    QToolButton *pcSync = m_appBar->addActionButton(QStringLiteral("laptop"), QStringLiteral("TESSEL SYNC"),
                                                    QStringLiteral("pcSyncButton"));
    // The indicator is attached to the sync button and parented to the bar, which owns it; no
    // pointer is kept.
    new PcSyncIndicator(pcSync, m_appBar);
    connect(pcSync, &QToolButton::clicked, this, [this]() {
        Haptics::lightImpact();
        // With no navigator (the pointer is a QPointer and may have gone), the tap only gives the
        // haptic.
        if (m_navigator)
            m_navigator->push(new PcPairingScreen);
    });

    // The list sits on its own page with zero margins so it fills the body.
    auto *listPage = new QWidget;
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_list);
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    // The order of these three addWidget calls fixes the indices rebuild uses: 0 spinner, 1 empty
    // state, 2 list.
    m_body->addWidget(spinnerPage);
    m_body->addWidget(m_empty);
    m_body->addWidget(listPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_banner);
    layout->addWidget(m_stats);
    layout->addWidget(m_body, 1);

    // The fab is created after the layout so that, as a free child, it is stacked above the body;
    // raise makes sure of that.
    m_fab = makeFab(this, [this]() { _showCreateRoomDialog(); });
    m_fab->raise();

    connect(m_list, &RoomListView::roomTapped, this, [this](const MemoRoom &room) { _onRoomTap(room); });
    connect(m_list, &RoomListView::reordered, this, &ChatListScreen::onReordered);
    // The list gives the medium impulse of a long press (or right click) itself.
    connect(m_list, &RoomListView::roomLongPressed, this,
            [this](const MemoRoom &room) { RoomActionSheet::show(this, room, m_rooms); });
    // Without a provider nothing ever triggers a rebuild, and the body stays on the spinner page.
    if (m_rooms)
        connect(m_rooms, &RoomProvider::changed, this, &ChatListScreen::rebuild);
    // The first rebuild runs after every connection is made, so the body already matches the
    // provider's state on construction.
    rebuild();
}

QWidget *ChatListScreen::_buildEmptyState()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *layout = new QVBoxLayout(empty);
    layout->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("inbox"), QColor(0x9E, 0x9E, 0x9E), 56));
    icon->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(QStringLiteral("아직 수확한 지식이 없습니다."));
    text->setObjectName(QStringLiteral("emptyStateText"));
    text->setAlignment(Qt::AlignCenter);
    text->setFont(Fonts::inter(14));
    text->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    layout->addWidget(icon);
    layout->addSpacing(20);
    layout->addWidget(text);
    layout->addStretch(1);
    return empty;
}

QString ChatListScreen::searchText() const
{
    return m_searchField->text();
}

QList<MemoRoom> ChatListScreen::shownRooms() const
{
    QList<MemoRoom> out;
    if (!m_rooms)
        return out;
    // Matching is a case-insensitive substring test. For example, filter "Me" matches a room
    // titled "Memo" and one titled "my memes".
    const QString filter = m_searchField->text().toLower();
    for (const MemoRoom &room : m_rooms->rooms()) {
        // An empty filter keeps every room, in the provider's order; the list never reorders what
        // it shows.
        if (filter.isEmpty() || room.title.toLower().contains(filter))
            out.append(room);
    }
    return out;
}

void ChatListScreen::setSearching(bool searching)
{
    // Repeating the current state does nothing, so the search field is not cleared or refocused
    // twice.
    if (searching == m_isSearching)
        return;
    m_isSearching = searching;
    if (searching) {
        // Opening the search puts the field where the title was and focuses it, so typing starts
        // at once.
        m_appBar->setTitleWidget(m_searchField);
        m_searchField->show();
        m_searchField->setFocus();
    } else {
        // Closing the search brings every room back.
        m_searchField->clear();
        m_appBar->setTitle(QStringLiteral("미렐메모 (MIREL MEMO)"));
    }
    // The bar redraws the button's icon when its name changes.
    m_searchButton->setProperty("iconName", searching ? QStringLiteral("close") : QStringLiteral("search"));
}

// Decides which body page shows: the spinner while the provider is missing or loading, the empty
// state when the filter leaves no room, otherwise the list.
void ChatListScreen::rebuild()
{
    if (!m_rooms || m_rooms->isLoading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    const QList<MemoRoom> shown = shownRooms();
    if (shown.isEmpty()) {
        m_body->setCurrentIndex(1);
        // The list is emptied as well, so a later switch back to page 2 does not briefly show
        // stale tiles.
        m_list->setRooms({});
        return;
    }
    m_list->setRooms(shown);
    m_body->setCurrentIndex(2);
}

void ChatListScreen::onReordered(int oldIndex, int newIndex)
{
    if (!m_rooms)
        return;
    // Uses the same filter as the list, so oldIndex and newIndex refer to positions in this list.
    // Example: the full list is [A,B,C,D,E] and the filter shows [B,D]. Dragging B to index 1
    // gives fullOld 1 and fullNew 3 (before D). Dragging it to index 2, past the end, gives 3 + 1
    // = 4 (right after D).
    const QList<MemoRoom> shown = shownRooms();
    const QList<MemoRoom> &all = m_rooms->rooms();
    auto fullIndexOf = [&all](qint64 id) {
        for (int i = 0; i < all.size(); ++i)
            if (all[i].id == id)
                return i;
        return -1;
    };
    // This check also guarantees that shown is not empty, so shown.last() below is valid.
    if (oldIndex < 0 || oldIndex >= shown.size())
        return;
    // With a filter on, a drop "before room X" means before X in the full list as well; a drop
    // after the last shown room means right after that room.
    const int fullOld = fullIndexOf(shown[oldIndex].id);
    int fullNew;
    if (newIndex < shown.size())
        fullNew = fullIndexOf(shown[newIndex].id);
    else
        fullNew = fullIndexOf(shown.last().id) + 1;
    // A room missing from the full list (-1) cancels the move rather than reordering with a bad
    // index.
    if (fullOld < 0 || fullNew < 0)
        return;
    m_rooms->reorderRooms(fullOld, fullNew);
}

QCoro::Task<> ChatListScreen::_onRoomTap(MemoRoom room)
{
    // The passcode prompt suspends this coroutine; self tells whether the screen still exists when
    // it resumes.
    QPointer<ChatListScreen> self(this);
    // Unlocked rooms open at once with no suspension.
    if (room.isLocked) {
        Haptics::heavyImpact();
        const QString message = room.title + QStringLiteral(" 성소에 입장하기 위해 인증이 필요합니다.");
        const bool allowed = co_await _requestPasscode(this, message);
        // A declined or cancelled prompt, or a screen destroyed meanwhile, opens nothing.
        if (!allowed || !self)
            co_return;
    }
    if (!m_navigator)
        co_return;
    // The room is the copy taken at tap time, not a lookup in the provider.
    auto *page = new ChatRoomScreen(room, m_rooms);
    m_navigator->push(page);
}

QCoro::Task<bool> ChatListScreen::_requestPasscode(QWidget *context, QString message)
{
    co_return co_await PasscodeDialog::request(context, message);
}

void ChatListScreen::_showCreateRoomDialog()
{
    Haptics::lightImpact();
    // The dialog is handed to MirelDialog::ask without awaiting; creating the room goes through
    // the RoomProvider passed to the dialog.
    MirelDialog::ask(new CreateRoomDialog(m_rooms, this));
}

void ChatListScreen::resizeEvent(QResizeEvent *event)
{
    // The base class runs first so width() and height() already hold the new size when placeFab
    // reads them.
    QWidget::resizeEvent(event);
    placeFab();
}

void ChatListScreen::placeFab()
{
    m_fab->adjustSize();
    // Keeps 16 pixels between the fab and the right and bottom edges. For example, in a 400×800
    // screen a 56×80 fab goes to (328, 704).
    m_fab->move(width() - m_fab->width() - 16, height() - m_fab->height() - 16);
    m_fab->raise();
}

void ChatListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeFab();
    // The flag makes the deferred step run once per screen; without it every re-show would start
    // another update check and add another connectivity connection.
    if (!m_firstFrameDone) {
        m_firstFrameDone = true;
        // A zero-delay single shot runs after control returns to the event loop, so the home page
        // can paint before the update check starts.
        QTimer::singleShot(0, this, &ChatListScreen::afterFirstFrame);
    }
}

void ChatListScreen::afterFirstFrame()
{
    // Once per home screen: a declined update is offered again at the next start.
    QPointer<QObject> context(this);
    // The callback is not tied to a QObject itself; the context pointer passed with it is what
    // refers to this screen.
    UpdateService::instance().checkUpdate(context,
                                          [this](UpdateOffer offer) { UpdateDialog::present(offer, this); });
    // For the life of the home page: a bridge that stopped itself is announced at every later
    // notification until it runs again.
    connect(&ConnectivityService::instance(), &ConnectivityService::changed, this, [this]() {
        const ConnectivityService &bridge = ConnectivityService::instance();
        // Only a bridge that stopped for inactivity and is still not running triggers the alert; a
        // bridge stopped any other way stays silent.
        if (bridge.stoppedByInactivity() && !bridge.isRunning())
            _showShutdownAlert();
    });
}

void ChatListScreen::_showShutdownAlert()
{
    // Over whatever page is on top: the home page stays under every other page.
    EnergySavingDialog::present(window());
}
