/*
 * Lets the user pick a room for text shared from another app and stores the text there as one
 * message item. The constructor builds a card with a shortened preview of the text and a scrolling
 * list of room tiles. rebuild refills that list from RoomProvider whenever the provider reports a
 * change. A tap on a tile calls _handleSelection, which writes the item, adds SharePoints, emits
 * selectionHandled and replaces this page with the chosen room's chat page.
 */
#include "screens/ShareSelectionScreen.h"

#include "components/RoomTileBrick.h"
#include "platform/Haptics.h"
#include "screens/ChatRoomScreen.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "services/db/MessageDbService.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "utils/UrlUtil.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorofuture.h>

const QString ShareSelectionScreen::Title = QStringLiteral("지식 수확하기");
const QString ShareSelectionScreen::EmptyText =
    QStringLiteral("생성된 보관소가 없습니다.\n먼저 보관소를 만들어주세요.");
const QString ShareSelectionScreen::SavedSuffix = QStringLiteral(" 보관소에 저장되었습니다! 🌱");
const QString ShareSelectionScreen::ErrorText = QStringLiteral("저장 중 오류가 발생했습니다.");

namespace {
const QColor kPage(0xFA, 0xF9, 0xF6);
const QColor kText(0x1C, 0x1C, 0x1E);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kAmber(0xFF, 0xB3, 0x00);
constexpr int kMaxLines = 3;
// Only the start of a huge share is laid out for the card.
constexpr int kPreviewChars = 2000;

// The text cut to at most `lines` lines of `width`, the last one ending in an ellipsis when cut.
QString firstLines(const QString &text, const QFont &font, qreal width, int lines)
{
    // QTextLayout breaks lines only at the Unicode line separator, not at '\n'.
    QString head = text.left(kPreviewChars);
    head.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(head, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList out;
    bool cut = false;
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (i == lines) {
            cut = true;
            break;
        }
        // The separator inserted for '\n' is stripped from the kept line, because the lines are
        // joined with '\n' again at the end.
        out << head.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
    }
    layout.endLayout();
    // Text beyond kPreviewChars was never laid out, so it counts as cut even when the first 2000
    // characters fit in three lines.
    if (text.size() > head.size())
        cut = true;
    if (cut && !out.isEmpty()) {
        const QFontMetricsF fm(font);
        // The ellipsis is appended first, and elidedText then shortens the line from the right
        // until it fits the width. The check below appends an ellipsis if the elided result ends
        // in something else.
        out.last() = fm.elidedText(out.last() + QStringLiteral("…"), Qt::ElideRight, width);
        if (!out.last().endsWith(QStringLiteral("…")))
            out.last() += QStringLiteral("…");
    }
    return out.join(QLatin1Char('\n'));
}
} // namespace

ShareSelectionScreen::ShareSelectionScreen(QString sharedText, RoomProvider *rooms, QWidget *parent)
    : QWidget(parent), m_sharedText(std::move(sharedText)), m_rooms(rooms), m_appBar(new AppBar(this)),
      m_textLabel(new QLabel), m_listHost(new QWidget), m_list(new QVBoxLayout(m_listHost)),
      m_empty(new QLabel(EmptyText)), m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("shareSelectionScreen"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this page's object, so the background applies to the page and not to its
    // children; WA_StyledBackground makes a plain QWidget paint it.
    setStyleSheet(QStringLiteral("#shareSelectionScreen { background: %1; }").arg(kPage.name()));

    m_appBar->setTitle(Title);
    m_appBar->setColors(kPage, kText);
    QToolButton *close = m_appBar->createIconButton(QStringLiteral("close"), QStringLiteral("닫기"),
                                                    QStringLiteral("closeButton"));
    m_appBar->setLeading(close);
    connect(close, &QToolButton::clicked, this, [this]() {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });

    // The card with what was shared.
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("sharedCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#sharedCard { background: white; border-radius: 20px;"
                                       " border: 1px solid rgba(255, 179, 0, 70); }"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(18, 16, 18, 16);
    cardColumn->setSpacing(8);
    auto *cardHead = new QHBoxLayout;
    auto *linkIcon = new QLabel;
    linkIcon->setPixmap(Icons::pixmap(QStringLiteral("link"), kAmber, 20));
    auto *cardTitle = new QLabel(QStringLiteral("수확한 지식"));
    cardTitle->setFont(Fonts::inter(13, QFont::Bold));
    cardTitle->setStyleSheet(QStringLiteral("color: %1;").arg(kAmber.name()));
    cardHead->addWidget(linkIcon);
    cardHead->addWidget(cardTitle, 1);
    cardColumn->addLayout(cardHead);
    m_textLabel->setObjectName(QStringLiteral("sharedText"));
    m_textLabel->setFont(Fonts::inter(15));
    m_textLabel->setStyleSheet(QStringLiteral("color: %1;").arg(kText.name()));
    // 340 is the fixed line width handed to firstLines; it is not taken from the label's current
    // size.
    m_textLabel->setText(firstLines(m_sharedText, m_textLabel->font(), 340, kMaxLines));
    m_textLabel->setToolTip(m_sharedText.left(kPreviewChars));
    cardColumn->addWidget(m_textLabel);

    auto *prompt = new QHBoxLayout;
    prompt->setContentsMargins(4, 0, 0, 0);
    auto *seed = new QLabel;
    seed->setPixmap(Icons::pixmap(QStringLiteral("eco"), kAmber, 18));
    auto *promptText = new QLabel(QStringLiteral("저장할 성소를 선택하세요"));
    promptText->setObjectName(QStringLiteral("sharePrompt"));
    promptText->setFont(Fonts::inter(14, QFont::Bold));
    promptText->setStyleSheet(QStringLiteral("color: %1;").arg(kText.name()));
    prompt->addWidget(seed);
    prompt->addWidget(promptText, 1);

    m_listHost->setObjectName(QStringLiteral("shareRoomList"));
    m_list->setContentsMargins(0, 0, 0, 24);
    m_list->setSpacing(0);
    // The stretch stays as the list's last item, and rebuild inserts tiles before it so they stay
    // packed at the top.
    m_list->addStretch(1);
    auto *scroll = m_scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(m_listHost);
    m_listHost->setAutoFillBackground(false);

    m_empty->setObjectName(QStringLiteral("shareEmptyNotice"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(Fonts::inter(14));
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(kGrey.name()));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->setSpacing(16);
    body->addWidget(card);
    body->addLayout(prompt);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addWidget(scroll, 1);
    // Only one of the scroll area and the empty notice is visible at a time, as rebuild decides,
    // and whichever is shown takes the stretch.
    layout->addWidget(m_empty, 1);

    // Without a provider the list is built once, empty, and the empty notice shows.
    if (m_rooms)
        connect(m_rooms, &RoomProvider::changed, this, &ShareSelectionScreen::rebuild);
    rebuild();
}

void ShareSelectionScreen::rebuild()
{
    // Every item except the last one, the stretch, is removed and its tile deleted before the
    // tiles are made again from the current rooms.
    while (m_list->count() > 1) {
        QLayoutItem *entry = m_list->takeAt(0);
        delete entry->widget();
        delete entry;
    }
    const QList<MemoRoom> rooms = m_rooms ? m_rooms->rooms() : QList<MemoRoom>();
    for (int i = 0; i < rooms.size(); ++i) {
        auto *tile = new RoomTileBrick(rooms[i], m_listHost);
        tile->setObjectName(QStringLiteral("shareRoom_%1").arg(rooms[i].id));
        // The room is copied into the lambda, so a tap saves into the room as it was when the list
        // was built.
        const MemoRoom room = rooms[i];
        connect(tile, &RoomTileBrick::tapped, this, [this, room]() { _handleSelection(room); });
        m_list->insertWidget(i, tile);
    }
    const bool empty = rooms.isEmpty();
    m_scroll->setVisible(!empty);
    m_empty->setVisible(empty);
}

RoomTileBrick *ShareSelectionScreen::tileFor(qint64 roomId) const
{
    // Finds the tile by the object name set in rebuild, for example "shareRoom_7" for room id 7;
    // returns null when no tile has that name.
    return m_listHost->findChild<RoomTileBrick *>(QStringLiteral("shareRoom_%1").arg(roomId));
}

int ShareSelectionScreen::tileCount() const
{
    return int(m_listHost->findChildren<RoomTileBrick *>(QString(), Qt::FindDirectChildrenOnly).size());
}

bool ShareSelectionScreen::showsEmptyNotice() const
{
    // Uses isHidden rather than isVisible, so the answer still holds while the page itself is not
    // shown.
    return !m_empty->isHidden();
}

QCoro::Task<> ShareSelectionScreen::_handleSelection(MemoRoom room)
{
    // One save per page: a second tap while the first is stored does not store the text twice.
    if (m_saving)
        co_return;
    m_saving = true;
    QPointer<ShareSelectionScreen> self(this);
    Haptics::mediumImpact();
    // Text in which extractFirstUrl finds a web address is stored as type "link"; anything else is
    // stored as "text".
    const QString type =
        UrlUtil::extractFirstUrl(m_sharedText) ? QStringLiteral("link") : QStringLiteral("text");
    QPointer<RoomProvider> rooms = m_rooms;
    bool saved = false;
    try {
        QFuture<qint64> added = DatabaseService::instance().message().addItem(room.id, m_sharedText, type);
        co_await added;
        // The points belong to the stored item, also when the page was closed meanwhile.
        if (rooms)
            rooms->addXp(SharePoints);
        saved = true;
    } catch (const std::exception &) {
        // Any exception from the write or from adding points counts as a failed save; nothing is
        // rethrown.
        saved = false;
    }
    // If the page was destroyed during the write, no flag, snack or signal is touched.
    if (!self)
        co_return;
    m_saving = false;
    if (!saved) {
        // The error snack stays for 4000 ms, while the success snack uses the default duration.
        SnackBar::show(this, ErrorText, SnackBar::Kind::Error, 4000);
        Q_EMIT selectionHandled(false);
        co_return;
    }
    Navigator *nav = Navigator::of(this);
    Q_EMIT selectionHandled(true);
    if (!nav)
        co_return;
    nav->pop();
    auto *roomPage = new ChatRoomScreen(room, rooms);
    nav->push(roomPage);
    // The success snack goes on the newly pushed room page, because this page has just been
    // popped.
    SnackBar::show(roomPage, room.title + SavedSuffix, SnackBar::Kind::Normal);
}
