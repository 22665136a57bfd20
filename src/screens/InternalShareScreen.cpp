/*
 * Lets the user pick one room of the RoomProvider from a scrolling list of painted cards. rebuild
 * creates one card per room and runs again whenever the provider signals a change. Clicking a card
 * calls select, which logs the choice and pops the page with the room's id as the result.
 * initialOf supplies the character in each card's gold circle.
 */
#include "screens/InternalShareScreen.h"

#include "core/ConsoleLog.h"
#include "core/MirelTheme.h"
#include "platform/Haptics.h"
#include "services/RoomProvider.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/ThemeStyle.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

const QString InternalShareScreen::Title = QStringLiteral("지식 이식하기");
const QString InternalShareScreen::CardSubtitle = QStringLiteral("이 성소로 지식 배달");

namespace {
constexpr int kCardHeight = 72;
constexpr int kSideMargin = 16;
constexpr int kGap = 10;
constexpr int kCircle = 44;
constexpr qreal kRadius = 18;
const QColor kGold(0xFF, 0xD7, 0x00);

QColor withAlpha(QColor c, qreal a)
{
    // The factor multiplies the colour's own alpha: opaque gold at 0.18 becomes 18% opaque, and a
    // colour already at 50% becomes 9%.
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

// One room to pick: a gold circle with the title's first character, the title and the subtitle,
// and a forward arrow.
class RoomPickCard : public QAbstractButton
{
public:
    RoomPickCard(const MemoRoom &room, QWidget *parent) : QAbstractButton(parent), m_room(room)
    {
        setObjectName(QStringLiteral("pickRoom_%1").arg(room.id));
        setText(room.title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Each card's height includes the gap, so a list spacing of 0 still leaves 10 pixels
        // between cards.
        setFixedHeight(kCardHeight + kGap);
    }
    const MemoRoom &room() const { return m_room; }
    QSize sizeHint() const override { return QSize(400, kCardHeight + kGap); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const MirelTheme theme = ThemeStyle::themeOf(palette());
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Half-pixel offsets put the 1-pixel border on pixel centres; the card is inset 16 pixels
        // at the sides and half the gap at top and bottom.
        const QRectF card(kSideMargin + 0.5, kGap / 2.0 + 0.5, width() - 2 * kSideMargin - 1,
                          kCardHeight - 1);
        p.setPen(QPen(theme.dark ? withAlpha(kGold, 0.18) : QColor(0, 0, 0, 14), 1.0));
        p.setBrush(theme.card);
        p.drawRoundedRect(card, kRadius, kRadius);
        // A pressed card is tinted at 0.08 and a hovered or focused one at 0.04, drawn over the
        // card fill.
        if (isDown() || underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(theme.bodyLarge, isDown() ? 0.08 : 0.04));
            p.drawRoundedRect(card, kRadius, kRadius);
        }

        // The 44-pixel circle sits 14 pixels inside the card's left edge and is vertically
        // centred.
        const QRectF circle(card.left() + 14, card.center().y() - kCircle / 2.0, kCircle, kCircle);
        p.setPen(Qt::NoPen);
        p.setBrush(kGold);
        p.drawEllipse(circle);
        p.setFont(Fonts::outfit(18, QFont::Black));
        p.setPen(Qt::black);
        p.drawText(circle, Qt::AlignCenter, InternalShareScreen::initialOf(m_room.title));

        const qreal textLeft = circle.right() + 14;
        const QRectF arrow(card.right() - 16 - 18, card.center().y() - 9, 18, 18);
        // Clamped at 0 so a very narrow card never gets a negative text width.
        const qreal textWidth = qMax<qreal>(0, arrow.left() - 12 - textLeft);
        const QFont titleFont = Fonts::inter(16, QFont::Bold);
        const QFont subFont = Fonts::inter(12);
        const QFontMetricsF titleFm(titleFont);
        const QFontMetricsF subFm(subFont);
        // The title and subtitle with a 3-pixel gap form one block centred on the card's middle.
        const qreal block = titleFm.height() + 3 + subFm.height();
        const qreal top = card.center().y() - block / 2;
        p.setFont(titleFont);
        p.setPen(theme.bodyLarge);
        p.drawText(QRectF(textLeft, top, textWidth, titleFm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   titleFm.elidedText(m_room.title, Qt::ElideRight, textWidth));
        p.setFont(subFont);
        p.setPen(withAlpha(theme.bodyLarge, 0.5));
        p.drawText(QRectF(textLeft, top + titleFm.height() + 3, textWidth, subFm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, InternalShareScreen::CardSubtitle);
        Icons::draw(p, arrow, QStringLiteral("arrow_forward_ios"), withAlpha(theme.bodyLarge, 0.35));
    }

private:
    MemoRoom m_room;
};
} // namespace

QString InternalShareScreen::initialOf(const QString &title)
{
    if (title.isEmpty())
        return QString();
    // A grapheme cluster keeps a base letter with its combining marks, or a multi-code-point
    // emoji, together, so the circle shows one whole character rather than part of one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, title);
    const qsizetype end = graphemes.toNextBoundary();
    // toNextBoundary returns −1 when no boundary is found; in that case the fallback takes the
    // first code unit.
    return title.left(end > 0 ? end : 1);
}

InternalShareScreen::InternalShareScreen(QPointer<RoomProvider> rooms, QWidget *parent)
    : QWidget(parent), m_rooms(std::move(rooms)), m_appBar(new AppBar(this)), m_scroll(new QScrollArea(this)),
      m_listHost(new QWidget), m_list(new QVBoxLayout(m_listHost))
{
    setObjectName(QStringLiteral("internalShareScreen"));
    m_appBar->setTitle(Title);
    m_appBar->setCentered(true);
    QToolButton *back = m_appBar->createIconButton(QStringLiteral("arrow_back"), QStringLiteral("뒤로"),
                                                   QStringLiteral("backButton"));
    m_appBar->setLeading(back);
    Navigator::markBackButton(back);
    connect(back, &QToolButton::clicked, this, [this]() {
        Haptics::lightImpact();
        if (auto *nav = qobject_cast<Navigator *>(parentWidget()))
            nav->pop();
    });

    m_listHost->setObjectName(QStringLiteral("pickRoomList"));
    // The stretch added first stays last: rebuild inserts the cards above it, so they pack at the
    // top.
    m_list->setContentsMargins(0, 8, 0, 24);
    m_list->setSpacing(0);
    m_list->addStretch(1);
    m_scroll->setObjectName(QStringLiteral("pickRoomScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_listHost);
    // setWidget() turns the background on; the page's own background shows through instead.
    m_listHost->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_scroll, 1);

    if (m_rooms)
        connect(m_rooms, &RoomProvider::changed, this, &InternalShareScreen::rebuild);
    rebuild();
}

void InternalShareScreen::rebuild()
{
    // Every item but the last one, the stretch, is removed; the cards are deleted together with
    // their layout entries.
    while (m_list->count() > 1) {
        QLayoutItem *entry = m_list->takeAt(0);
        delete entry->widget();
        delete entry;
    }
    if (!m_rooms)
        return;
    const QList<MemoRoom> rooms = m_rooms->rooms();
    for (int i = 0; i < rooms.size(); ++i) {
        auto *card = new RoomPickCard(rooms[i], m_listHost);
        // A copy of the room goes into the lambda, so the slot keeps its own room value after the
        // local list is gone.
        const MemoRoom room = rooms[i];
        connect(card, &QAbstractButton::clicked, this, [this, room]() { select(room); });
        // Inserting at i keeps the provider's order above the stretch.
        m_list->insertWidget(i, card);
    }
}

QAbstractButton *InternalShareScreen::cardFor(qint64 roomId) const
{
    // Looks up the card by the object name set in RoomPickCard; if two rooms share an id, one of
    // them is returned.
    return m_listHost->findChild<QAbstractButton *>(QStringLiteral("pickRoom_%1").arg(roomId));
}

int InternalShareScreen::cardCount() const
{
    // Counts every QAbstractButton under the list host; the cards are the only ones rebuild puts
    // there.
    return int(m_listHost->findChildren<QAbstractButton *>().size());
}

void InternalShareScreen::select(const MemoRoom &room)
{
    Haptics::lightImpact();
    ConsoleLog::line(QStringLiteral("SHARE"), QStringLiteral("Selected Room: ") + room.title +
                                                  QStringLiteral(" (ID: ") + QString::number(room.id) +
                                                  QStringLiteral(")"));
    // Pops only when the page's direct parent is a Navigator; the room id goes along as the pop's
    // result value.
    if (auto *nav = qobject_cast<Navigator *>(parentWidget()))
        nav->pop(QVariant::fromValue<qint64>(room.id));
}
