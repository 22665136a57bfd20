// The message bubble: text cut and full-text dialog, checklist ticking through the store,
// highlighting, link remarks and cards, reactions, the seal and device authentication, the
// annotation look and appearance, long press, and the size a row reports for a width.
#include "components/chat/BubbleText.h"
#include "components/chat/BubbleTextContent.h"
#include "components/chat/ChatBubble.h"
#include "components/chat/ChecklistWidget.h"
#include "components/chat/PlainTextView.h"
#include "components/chat/ReactionsBox.h"
#include "components/chat/SealOverlay.h"
#include "core/ConsoleLog.h"
#include "platform/DeviceAuth.h"
#include "platform/Haptics.h"
#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "support/Await.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"
#include "ui/ThemeStyle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>

using Impulses = QList<Haptics::Impulse>;
// Registering these types lets them be used as QTest data columns, as addColumn<MemoItem> and
// addColumn<std::optional<QString>> below require.
Q_DECLARE_METATYPE(MemoItem)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// The horizontal ellipsis that the last shown line of cut text ends with.
const QString kEllipsis = QStringLiteral("\u2026");

// Every item is in room 1 and created at 14:07 local time; contentFollowsTheType expects exactly
// that as the bubble's time text.
MemoItem makeItem(qint64 id, const QString &content, const QString &type = ItemType::Text)
{
    MemoItem item;
    item.id = id;
    item.roomId = 1;
    item.content = content;
    item.type = type;
    item.createdAt = QDateTime(QDate(2024, 5, 6), QTime(14, 7), Qt::LocalTime);
    return item;
}

// Lines joined with '\n' and no trailing newline, e.g. count 3 with prefix "x" gives "x 1\nx 2\nx
// 3".
QString numberedLines(int count, const QString &prefix = QStringLiteral("줄"))
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2").arg(prefix).arg(i);
    return lines.join(QLatin1Char('\n'));
}

// A window holding bubbles one under the other, at a given width, in one of the two looks.
class Frame
{
public:
    // Zero margins and spacing with a trailing stretch, so bubbles stack from the top with nothing
    // between them and any spare height collects below. The height of 900 leaves room for tall
    // bubbles.
    explicit Frame(int width = 400, bool dark = false)
    {
        window.setPalette(ThemeStyle::palette(dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme()));
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch(1);
        window.resize(width, 900);
    }
    // Inserting at count() - 1 places each bubble just above the stretch, so bubbles appear in the
    // order they were added.
    ChatBubble *add(const MemoItem &item, const QString &query = QString(), QPointer<ChatProvider> chat = {})
    {
        auto *bubble = new ChatBubble(item, query, chat, &window);
        layout->insertWidget(layout->count() - 1, bubble);
        return bubble;
    }
    // Returns whether the window was exposed, so callers can wrap the call in QVERIFY.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Converts to ARGB32 so every pixel comparison reads the same format, whatever the backing
    // store uses.
    QImage render() { return window.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    QWidget window;
    QVBoxLayout *layout;
};

// A card standing in for the media cards: fills the width, 16:9 plus a caption, and can grow
// later the way a card does when its picture arrives.
class AspectCard : public QWidget
{
public:
    // A height-for-width policy tells layouts to ask heightForWidth at the width actually given,
    // which is how a bubble learns the card's height for its width.
    explicit AspectCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("testCard"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // At width 240 this is 240 * 9 / 16 + 40 = 135 + 40 = 175.
    int heightForWidth(int width) const override { return width * 9 / 16 + extra; }
    QSize sizeHint() const override { return QSize(240, heightForWidth(240)); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0xE0, 0xE0));
        p.drawRoundedRect(QRectF(rect()), 20, 20);
    }
    void grow()
    {
        // Each call adds 60, and updateGeometry makes the layouts ask again;
        // laterGrowthReachesTheList expects the bubble to grow by exactly 60.
        extra += 60;
        updateGeometry();
    }
    // The starting height of the caption below the 16:9 picture.
    int extra = 40;
};

// A card that paints nothing, so the bubble's own fill shows through it.
class ClearCard : public QWidget
{
public:
    // With no paintEvent, whatever colour bubbleLook samples inside the card is the bubble's own
    // fill.
    explicit ClearCard(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("testCard")); }
    QSize sizeHint() const override { return QSize(200, 100); }
};

// Compares the red, green and blue channels separately, each within the tolerance; alpha is
// ignored.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// The area is inclusive on all four sides, since QRect's right and bottom are the last pixel.
int countNear(const QImage &image, const QRect &area, const QColor &color, int tolerance)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += near(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
    return n;
}

// The largest step between horizontally neighbouring pixels (red channel).
int sharpestStep(const QImage &source)
{
    // For black text on white, a glyph edge gives a step near 255, while a strong blur spreads it
    // over many pixels and the steps become small.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    int sharpest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x)
            sharpest = qMax(sharpest, qAbs(qRed(image.pixel(x, y)) - qRed(image.pixel(x - 1, y))));
    return sharpest;
}

// Device authentication stand-ins.
QString g_reason;
int g_asked = 0;
// The promise slowAuth waits on. A test sets it before installing slowAuth and clears it before
// the promise goes out of scope.
QPromise<bool> *g_pending = nullptr;

// Records the reason and counts the call before answering, so tests can check what was asked.
QCoro::Task<bool> passingAuth(QString reason)
{
    g_reason = reason;
    ++g_asked;
    co_return true;
}
QCoro::Task<bool> failingAuth(QString reason)
{
    g_reason = reason;
    ++g_asked;
    co_return false;
}
// Throws before ever answering. The co_return after the throw is never reached, but it makes the
// function a coroutine, so the error surfaces to whoever awaits the task rather than at the call.
QCoro::Task<bool> brokenAuth(QString reason)
{
    g_reason = reason;
    ++g_asked;
    throw DeviceAuthError(QStringLiteral("no credential enrolled"));
    co_return false;
}
// Suspends until the test fills g_pending, which leaves the check open for as long as the test
// likes.
QCoro::Task<bool> slowAuth(QString reason)
{
    g_reason = reason;
    ++g_asked;
    QFuture<bool> answer = g_pending->future();
    co_return co_await answer;
}

// A dialog shown inside a window (an overlay over its page): a window of its own does not count.
QWidget *findOverlay(const QString &name)
{
    // Searches every top-level window's descendants by object name. It returns the first match
    // that is visible and is not a window of its own.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (QWidget *w : window->findChildren<QWidget *>(name))
            if (w->isVisible() && !w->isWindow())
                return w;
    }
    return nullptr;
}
} // namespace

class TestChatBubble : public QObject
{
    Q_OBJECT

private:
    // Each haptic impulse played during the current test, in order, collected by the observer that
    // init installs.
    Impulses m_impulses;

private Q_SLOTS:
    void init()
    {
        m_impulses.clear();
        Haptics::setObserver([this](Haptics::Impulse impulse) { m_impulses << impulse; });
        g_reason.clear();
        g_asked = 0;
    }
    // Resets every seam a test may have set, then deletes any full-text dialogs still open so the
    // next test's findOverlay cannot find them. The loop repeats because more than one dialog may
    // be left.
    void cleanup()
    {
        Haptics::setObserver({});
        DeviceAuth::setHandlerForTesting({});
        DeviceAuth::setPolkitBusForTesting({});
        ChatBubble::setCardFactory({});
        while (QWidget *w = findOverlay(QStringLiteral("fullTextDialog")))
            delete w;
    }

    // --- Text content ---------------------------------------------------------------------

    void longTextsAreCut_data()
    {
        // Fifteen lines is the boundary: 15 are shown whole and 16 are cut at 15. A search query,
        // which switches to highlighted text, does not change where the cut falls.
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("cut");

        QTest::newRow("15 lines whole") << numberedLines(15) << QString() << false;
        QTest::newRow("16 lines cut at 15") << numberedLines(16) << QString() << true;
        QTest::newRow("16 highlighted lines cut at 15") << numberedLines(16) << QStringLiteral("줄") << true;
        QTest::newRow("15 highlighted lines whole") << numberedLines(15) << QStringLiteral("줄") << false;
    }
    // In every row exactly 15 lines are shown. When the text is cut, the last shown line begins "줄
    // 15" and ends in the ellipsis, and a show-all link is present.
    void longTextsAreCut()
    {
        QFETCH(QString, content);
        QFETCH(QString, query);
        QFETCH(bool, cut);
        Frame frame;
        ChatBubble *bubble = frame.add(makeItem(1, content), query);
        QVERIFY(frame.show());

        BubbleTextContent *text = bubble->textContent();
        QVERIFY(text);
        QVERIFY(text->text());
        QCOMPARE(text->showAllLink() != nullptr, cut);
        // Asks for the lines at the width the text was actually laid out at, not a guessed one.
        const QStringList shown = text->text()->wrapped().shownLines(text->text()->width());
        QCOMPARE(shown.size(), 15);
        QCOMPARE(shown.first(), QStringLiteral("줄 1"));
        QCOMPARE(shown.last().endsWith(kEllipsis), cut);
        QCOMPARE(shown.last().startsWith(QStringLiteral("줄 15")), true);
        // The text gets all the height it needs at the width it was given.
        QCOMPARE(text->text()->height(), text->text()->wrapped().height(text->text()->width()));
    }

    // The checklist shows all 20 rows, but the show-all link is still offered.
    void longChecklistIsNeverCutButOffersTheFullText()
    {
        Frame frame;
        ChatBubble *bubble = frame.add(makeItem(1, numberedLines(20, QStringLiteral("[ ] 할 일"))));
        QVERIFY(frame.show());
        QVERIFY(bubble->textContent()->checklist());
        QCOMPARE(bubble->textContent()->checklist()->rowCount(), 20);
        QVERIFY(bubble->textContent()->showAllLink());
    }

    // Opening the full text of 200 lines puts an overlay named fullTextDialog inside the window.
    // Its PlainTextView holds the entire content, and one Light impulse is played.
    void showAllOpensTheFullText()
    {
        const QString content = numberedLines(200);
        Frame frame;
        ChatBubble *bubble = frame.add(makeItem(1, content));
        QVERIFY(frame.show());
        QWidget *link = bubble->textContent()->showAllLink();
        QVERIFY(link);
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        // The dialog may appear only after the event loop has run, so the test polls for it.
        QTRY_VERIFY(findOverlay(QStringLiteral("fullTextDialog")));
        QWidget *dialog = findOverlay(QStringLiteral("fullTextDialog"));
        auto *view = dialog->findChild<PlainTextView *>(QStringLiteral("fullText"));
        QVERIFY(view);
        QCOMPARE(view->text(), content);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("fullTextTitle"))->text(),
                 QStringLiteral("지식 상세보기"));
        QCOMPARE(m_impulses, Impulses{Haptics::Impulse::Light});
        // Taller than the window: the card stays inside it and the text scrolls.
        QWidget *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
        // The card is laid out after the dialog appears, so the test waits for it to have a height
        // before checking where it sits.
        QTRY_VERIFY(card->height() > 0);
        QVERIFY(dialog->rect().contains(card->geometry()));
        QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);

        // The close icon closes it; so does a tap outside the card.
        QPointer<QWidget> guard(dialog);
        // The guard becomes null once the dialog is deleted, which is how closing is observed.
        auto *close = dialog->findChild<QWidget *>(QStringLiteral("fullTextClose"));
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        QTRY_VERIFY(!guard);

        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QTRY_VERIFY(findOverlay(QStringLiteral("fullTextDialog")));
        guard = findOverlay(QStringLiteral("fullTextDialog"));
        // The point (3, 3) is the overlay's own top-left corner, outside the card, so it counts as
        // a tap outside.
        QTest::mouseClick(guard, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(!guard);
    }

    void highlightMarksOnlyTheMatches_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("yellow");
        QTest::newRow("upper-case query") << QStringLiteral("hello world") << QStringLiteral("WORLD") << true;
        QTest::newRow("no highlight without a query") << QStringLiteral("hello world") << QString() << false;
        QTest::newRow("checklist in results")
            << QStringLiteral("[ ] 우유\n[x] 빵") << QStringLiteral("우유") << true;
    }
    // Counts pixels within 6 of FFEB3B inside the bubble's rectangle in the window image; more
    // than 20 counts as highlighted. The first row shows that matching ignores case.
    void highlightMarksOnlyTheMatches()
    {
        QFETCH(QString, content);
        QFETCH(QString, query);
        QFETCH(bool, yellow);
        Frame frame;
        ChatBubble *bubble = frame.add(makeItem(1, content), query);
        QVERIFY(frame.show());
        const QImage image = frame.render();
        // The bubble's geometry is in window coordinates, which are also the coordinates of the
        // rendered window image.
        const int found = countNear(image, bubble->geometry(), QColor(0xFF, 0xEB, 0x3B), 6);
        QCOMPARE(found > 20, yellow);
        if (!query.isEmpty()) {
            // With a query even a checklist is plain highlighted text, markers visible, not tickable.
            QVERIFY(!bubble->textContent()->checklist());
            QCOMPARE(bubble->textContent()->text()->text(), content);
        }
    }

    // --- Checklist through the store ------------------------------------------------------

    void tickingRewritesTheStoredItem()
    {
        // Uses a real store: a room and a message are created, and the test waits until the
        // message is stored with nothing still pending before building the bubble. The text has
        // the same entry twice, so ticking the first row also ticks the third.
        TestProfile profile;
        RoomProvider rooms;
        QVERIFY(QTest::qWaitFor([&rooms]() { return rooms.isReady(); }, 10000));
        const qint64 room = await(rooms.createRoom(QStringLiteral("체크")));
        ChatProvider chat(room);
        const std::optional<MemoItem> sent =
            await(chat.sendMessage(QStringLiteral("[ ] 우유\n[ ] 빵\n[ ] 우유\n메모"), &rooms));
        QVERIFY(sent);
        QTRY_VERIFY(!chat.storedItems().isEmpty() && chat.pendingItems().isEmpty());

        // Returns the newest copy of the sent item from the chat's messages, or a default MemoItem
        // if it is not there yet.
        const auto delivered = [&chat, id = sent->id]() {
            for (const MemoItem &item : chat.messages())
                if (item.id == id)
                    return item;
            return MemoItem();
        };

        Frame frame;
        // Held in a unique_ptr so it can be replaced by a freshly built bubble further down.
        std::unique_ptr<ChatBubble> bubble(new ChatBubble(delivered(), QString(), &chat, &frame.window));
        frame.layout->insertWidget(0, bubble.get());
        QVERIFY(frame.show());
        ChecklistWidget *list = bubble->textContent()->checklist();
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 4);

        // A plain line does not react.
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(3).center());
        // Row 3 is the plain line, so the click plays no impulse and changes nothing.
        QCOMPARE(m_impulses, Impulses{});

        QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(0).center());
        // One Light impulse is played, but the stored content changes asynchronously, hence the
        // QTRY on the store below.
        QCOMPARE(m_impulses, Impulses{Haptics::Impulse::Light});
        QTRY_COMPARE(StoreFixtures::findItem(sent->id).content,
                     QStringLiteral("[x] 우유\n[ ] 빵\n[x] 우유\n메모"));
        // The widget does not change what it shows on its own.
        QCOMPARE(list->line(0).kind, ChecklistFormat::Kind::Open);

        // The change comes back through the chat's messages, and the stored item keeps its type
        // and creation time.
        QTRY_COMPARE(delivered().content, QStringLiteral("[x] 우유\n[ ] 빵\n[x] 우유\n메모"));
        const MemoItem stored = StoreFixtures::findItem(sent->id);
        QCOMPARE(stored.type, sent->type);
        QCOMPARE(stored.createdAt, sent->createdAt);

        // Replacing the bubble deletes the old one first. The new one is built from the delivered
        // item and must show it with the first and third rows done. It is shown explicitly because
        // the window is already visible.
        bubble.reset(new ChatBubble(delivered(), QString(), &chat, &frame.window));
        frame.layout->insertWidget(0, bubble.get());
        bubble->show();
        list = bubble->textContent()->checklist();
        QCOMPARE(list->line(0).kind, ChecklistFormat::Kind::Done);
        QCOMPARE(list->line(1).kind, ChecklistFormat::Kind::Open);
        QCOMPARE(list->line(2).kind, ChecklistFormat::Kind::Done);

        // Ticking a done line unticks it (and its twin).
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(2).center());
        QTRY_COMPARE(StoreFixtures::findItem(sent->id).content,
                     QStringLiteral("[ ] 우유\n[ ] 빵\n[ ] 우유\n메모"));
        QTRY_COMPARE(delivered().content, QStringLiteral("[ ] 우유\n[ ] 빵\n[ ] 우유\n메모"));
        bubble.reset();
    }

    // --- Links and cards -----------------------------------------------------------------

    void linkShowsItsRemark_data()
    {
        // A remark is the stored text, shown under the card when it holds more than the bare
        // address. Surrounding blanks and a newline do not count as more.
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("remark");
        QTest::newRow("bare address") << QStringLiteral("https://example.com/page") << false;
        QTest::newRow("bare address with blanks") << QStringLiteral("  https://example.com/page \n") << false;
        QTest::newRow("address and words") << QStringLiteral("https://example.com/page 다시 읽기") << true;
        QTest::newRow("words first") << QStringLiteral("읽을 글 https://example.com/page") << true;
        // The cleaned address differs from what was stored, so the stored text is shown too.
        QTest::newRow("address with tracking")
            << QStringLiteral("https://youtu.be/abcdefghijk?si=xyz") << true;
        QTest::newRow("www without scheme") << QStringLiteral("www.example.com") << true;
    }
    void linkShowsItsRemark()
    {
        QFETCH(QString, content);
        QFETCH(bool, remark);
        int built = 0;
        // Counts how often the factory runs; a link bubble must ask it for exactly one card.
        ChatBubble::setCardFactory([&built](const MemoItem &, QWidget *parent) {
            ++built;
            return new AspectCard(parent);
        });
        Frame frame;
        ChatBubble *bubble = frame.add(makeItem(1, content, ItemType::Link));
        QVERIFY(frame.show());
        QCOMPARE(built, 1);
        QVERIFY(bubble->card());
        QCOMPARE(bubble->textContent() != nullptr, remark);
        if (remark) {
            QCOMPARE(bubble->textContent()->content(), content);
            // The remark sits under the card with 12 on every side.
            QCOMPARE(bubble->textContent()->geometry().top(), bubble->card()->geometry().bottom() + 1 + 12);
            QCOMPARE(bubble->textContent()->geometry().left(), bubble->bubbleRect().left() + 12);
        }
    }

    // Text gets a text box with 12 padding. Image and file get a card filling the bubble with no
    // padding. Image without a factory gets nothing at all, so it is 0 by 0. Video and an unknown
    // type get no card even when a factory exists, leaving an empty 24 by 24 bubble of padding.
    void contentFollowsTheType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("factory");
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("text");
        QTest::addColumn<int>("padding");
        QTest::newRow("text") << ItemType::Text << true << false << true << 12;
        QTest::newRow("image") << ItemType::Image << true << true << false << 0;
        QTest::newRow("file") << ItemType::File << true << true << false << 0;
        QTest::newRow("image without factory") << ItemType::Image << false << false << false << 0;
        QTest::newRow("video") << ItemType::Video << true << false << false << 12;
        QTest::newRow("unknown type") << QStringLiteral("sticker") << true << false << false << 12;
    }
    void contentFollowsTheType()
    {
        QFETCH(QString, type);
        QFETCH(bool, factory);
        QFETCH(bool, card);
        QFETCH(bool, text);
        QFETCH(int, padding);
        if (factory)
            ChatBubble::setCardFactory(
                [](const MemoItem &, QWidget *parent) { return new ClearCard(parent); });
        Frame frame;
        ChatBubble *bubble = frame.add(makeItem(1, QStringLiteral("/data/picture.png 메모"), type));
        QVERIFY(frame.show());
        QCOMPARE(bubble->card() != nullptr, card);
        QCOMPARE(bubble->textContent() != nullptr, text);
        QCOMPARE(bubble->timeText(), QStringLiteral("14:07"));
        const QRect box = bubble->bubbleRect();
        if (card) {
            QCOMPARE(bubble->card()->geometry(), box.adjusted(padding, padding, -padding, -padding));
        } else if (!text) {
            // Nothing inside: an empty bubble of its padding alone.
            QCOMPARE(box.size(), QSize(2 * padding, 2 * padding));
        }
    }

    // A factory that returns null leaves the bubble without a card, yet the bubble still gets a
    // positive height.
    void factoryMayGiveNoCard()
    {
        ChatBubble::setCardFactory([](const MemoItem &, QWidget *) { return nullptr; });
        Frame frame;
        ChatBubble *bubble = frame.add(makeItem(1, QStringLiteral("/data/a.pdf"), ItemType::File));
        QVERIFY(frame.show());
        QVERIFY(!bubble->card());
        QVERIFY(bubble->height() > 0);
    }

    // --- Reactions ------------------------------------------------------------------------

    void reactionsAreSplit_data()
    {
        // Splits on commas, keeping duplicates and empty pieces ("a,,b" gives three pieces). An
        // empty string and a missing value both give no box.
        QTest::addColumn<std::optional<QString>>("reactions");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("duplicates shown twice")
            << std::optional<QString>(QStringLiteral("👍,👍,❤️")) << QStringList{"👍", "👍", "❤️"};
        QTest::newRow("one") << std::optional<QString>(QStringLiteral("🔥")) << QStringList{"🔥"};
        QTest::newRow("empty pieces kept")
            << std::optional<QString>(QStringLiteral("a,,b")) << QStringList{"a", "", "b"};
        QTest::newRow("empty text: no box") << std::optional<QString>(QString()) << QStringList{};
        QTest::newRow("missing: no box") << std::optional<QString>() << QStringList{};
    }
    void reactionsAreSplit()
    {
        QFETCH(std::optional<QString>, reactions);
        QFETCH(QStringList, pieces);
        MemoItem item = makeItem(1, QStringLiteral("반응"));
        item.reactions = reactions;
        Frame frame;
        ChatBubble *bubble = frame.add(item);
        QVERIFY(frame.show());
        QCOMPARE(bubble->reactionPieces(), pieces);
        QCOMPARE(bubble->reactionsBox() != nullptr, !pieces.isEmpty());
        if (bubble->reactionsBox()) {
            const QRect box = bubble->reactionsBox()->geometry();
            // The box sits 4 below the bubble's last pixel row and is right-aligned with the
            // bubble.
            QCOMPARE(box.top(), bubble->bubbleRect().bottom() + 1 + 4);
            QCOMPARE(box.right(), bubble->bubbleRect().right());
        }
    }

    // Forty reactions in a 300-wide frame: the box may take at most 72%, i.e. 216, so it must
    // wrap. The height for a very large width gives one line plus padding, and the box must be at
    // least three of those lines without the padding. The box is the lowest part, so the row ends
    // RowMargin below it.
    void manyReactionsWrap()
    {
        MemoItem item = makeItem(1, QStringLiteral("인기 메모"));
        QStringList many;
        for (int i = 0; i < 40; ++i)
            many << QStringLiteral("👍");
        item.reactions = many.join(QLatin1Char(','));
        Frame frame(300);
        ChatBubble *bubble = frame.add(item);
        QVERIFY(frame.show());
        ReactionsBox *box = bubble->reactionsBox();
        QVERIFY(box);
        QCOMPARE(box->pieces().size(), 40);
        QVERIFY(box->width() <= int(300 * 0.72));
        const int oneLine = box->heightForWidth(100000);
        QVERIFY2(box->height() >= 3 * (oneLine - 2 * ReactionsBox::PaddingY),
                 qPrintable(QStringLiteral("%1 vs line %2").arg(box->height()).arg(oneLine)));
        QCOMPARE(bubble->height(), box->geometry().bottom() + 1 + ChatBubble::RowMargin);
    }

    // --- Seal -----------------------------------------------------------------------------

    void sealIsLiftedOnlyByAPassedCheck_data()
    {
        QTest::addColumn<int>("handler"); // 0: polkit without a bus, 1: passes, 2: fails, 3: raises
        QTest::addColumn<bool>("lifted");
        QTest::addColumn<QStringList>("console");
        QTest::newRow("no platform check")
            << 0 << false << QStringList{QStringLiteral("Auth error: the system D-Bus is not reachable: ")};
        QTest::newRow("owner passes") << 1 << true << QStringList{};
        QTest::newRow("owner fails") << 2 << false << QStringList{};
        QTest::newRow("check errors")
            << 3 << false << QStringList{QStringLiteral("Auth error: no credential enrolled")};
    }
    // Two bubbles show the same locked item. Tapping one seal asks once, with the fixed reason,
    // and plays one Light impulse in every case. Only a passed check lifts that bubble's seal. A
    // failure is silent, while a D-Bus error or a thrown error is logged once to the console.
    void sealIsLiftedOnlyByAPassedCheck()
    {
        QFETCH(int, handler);
        QFETCH(bool, lifted);
        QFETCH(QStringList, console);
        // Without a handler the check goes to polkit; here on a bus that is not there.
        QTemporaryDir noBus;
        // The address names a socket inside an empty temporary folder, so connecting to the bus is
        // bound to fail.
        DeviceAuth::setPolkitBusForTesting(QStringLiteral("unix:path=") + noBus.path() +
                                           QStringLiteral("/none"));
        if (handler == 1)
            DeviceAuth::setHandlerForTesting(passingAuth);
        else if (handler == 2)
            DeviceAuth::setHandlerForTesting(failingAuth);
        else if (handler == 3)
            DeviceAuth::setHandlerForTesting(brokenAuth);

        MemoItem item = makeItem(7, QStringLiteral("비밀 메모"));
        item.isLocked = true;
        item.reactions = QStringLiteral("🔒");
        Frame frame;
        ChatBubble *bubble = frame.add(item);
        ChatBubble *twin = frame.add(item);
        QVERIFY(frame.show());
        QVERIFY(bubble->isSealed());
        SealOverlay *seal = bubble->sealOverlay();
        QCOMPARE(seal->geometry(), bubble->bubbleRect());
        // Reactions and time stay outside the seal.
        QVERIFY(!seal->geometry().intersects(bubble->reactionsBox()->geometry()));
        QVERIFY(!seal->geometry().intersects(bubble->timeRect()));

        ConsoleLog::Capture capture;
        QTest::mouseClick(seal, Qt::LeftButton, {}, seal->rect().center());
        // After reaching the expected state, the test waits 20 ms and checks again, so a seal that
        // changed back later would be caught.
        QTRY_COMPARE(bubble->isSealed(), !lifted);
        QTest::qWait(20);
        QCOMPARE(bubble->isSealed(), !lifted);
        if (handler == 0) {
            // The reason after the fixed start comes from the D-Bus library.
            QCOMPARE(capture.lines().size(), 1);
            QVERIFY2(capture.lines().first().startsWith(console.first()),
                     qPrintable(capture.lines().first()));
        } else {
            QCOMPARE(capture.lines(), console);
        }
        QCOMPARE(m_impulses, Impulses{Haptics::Impulse::Light});
        if (handler != 0) {
            QCOMPARE(g_asked, 1);
            QCOMPARE(g_reason, QStringLiteral("봉인된 지식을 해제합니다."));
        }
        // Only the bubble that was checked opens; a bubble built again is sealed again.
        QVERIFY(twin->isSealed());
        // Built without a parent or a chat; being sealed depends only on the item here.
        ChatBubble rebuilt(item, QString(), {});
        QVERIFY(rebuilt.isSealed());
        if (lifted) {
            QVERIFY(!bubble->sealOverlay());
            QCOMPARE(bubble->reactionPieces(), QStringList{"🔒"});
            // A newer version of the same item keeps it open; another item starts sealed.
            MemoItem newer = item;
            newer.reactions = QStringLiteral("🔒,👍");
            // Same id with new reactions keeps the bubble open; giving it id 8 seals it again.
            bubble->setItem(newer);
            QVERIFY(!bubble->isSealed());
            MemoItem other = item;
            other.id = 8;
            bubble->setItem(other);
            QVERIFY(bubble->isSealed());
        }
    }

    // The text alone has hard edges, with a step above 100. The seal's blurred backdrop, sized to
    // the bubble's rectangle times the device pixel ratio, must have no step of 24 or more and
    // still hold a pixel darker than 235 red.
    void sealBlursWhatItCovers()
    {
        MemoItem item =
            makeItem(1, QStringLiteral("MMMM WWWW MMMM WWWW\nIIII HHHH IIII HHHH\n비밀 비밀 비밀\n") +
                            numberedLines(6));
        item.isLocked = true;
        Frame frame;
        ChatBubble *bubble = frame.add(item);
        QVERIFY(frame.show());
        QImage sharp(bubble->textContent()->size(), QImage::Format_ARGB32);
        sharp.fill(Qt::white);
        bubble->textContent()->render(&sharp, QPoint(), QRegion(), QWidget::DrawChildren);
        QVERIFY2(sharpestStep(sharp) > 100, "the text itself has sharp edges");
        const QImage blurred = bubble->sealOverlay()->blurredBackdrop();
        // The backdrop is in device pixels, e.g. a 200 by 80 bubble at ratio 2 gives 400 by 160.
        QCOMPARE(blurred.size(), bubble->bubbleRect().size() * bubble->devicePixelRatioF());
        QVERIFY2(sharpestStep(blurred) < 24, qPrintable(QString::number(sharpestStep(blurred))));
        // Not just a flat fill: the text is still there as a smudge.
        const QImage image = blurred.convertToFormat(QImage::Format_ARGB32);
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = qMin(darkest, qRed(image.pixel(x, y)));
        QVERIFY2(darkest < 235, qPrintable(QString::number(darkest)));

        // On screen the seal hides the text completely: no dark text pixels where the first lines
        // are (the seal's own padlock and words sit in the middle).
        const QImage shown = frame.render();
        const QRect box = bubble->bubbleRect().translated(bubble->pos());
        // The first 40 pixel rows of text, inside the 12 padding on every side, in window
        // coordinates.
        const QRect firstLines(box.left() + 12, box.top() + 12, box.width() - 24, 40);
        QVERIFY(bubble->textContent()->geometry().translated(bubble->pos()).contains(firstLines.topLeft()));
        // No pixel in that area may come within 60 of 1C1C1E, so nothing of the dark text shows on
        // screen.
        QCOMPARE(countNear(shown, firstLines, QColor(0x1C, 0x1C, 0x1E), 60), 0);
    }

    // The check is kept open by slowAuth. A second tap while it is open asks nothing more. The
    // bubble is then deleted before the answer arrives, and the late true must find nothing to act
    // on.
    void sealOutlivedByItsBubbleIsHarmless()
    {
        QPromise<bool> answer;
        answer.start();
        g_pending = &answer;
        DeviceAuth::setHandlerForTesting(slowAuth);
        MemoItem item = makeItem(3, QStringLiteral("잠긴 메모"));
        item.isLocked = true;
        Frame frame;
        QPointer<ChatBubble> bubble = frame.add(item);
        QVERIFY(frame.show());
        QTest::mouseClick(bubble->sealOverlay(), Qt::LeftButton, {}, bubble->sealOverlay()->rect().center());
        QCOMPARE(g_asked, 1);
        // A second tap while the check is open asks nothing more.
        QTest::mouseClick(bubble->sealOverlay(), Qt::LeftButton, {}, bubble->sealOverlay()->rect().center());
        QCOMPARE(g_asked, 1);
        delete bubble.data();
        answer.addResult(true);
        answer.finish();
        // Lets the coroutine resume on the finished future before the bubble pointer is checked.
        QTest::qWait(20);
        QVERIFY(!bubble);
        // The promise is about to go out of scope, so the global pointer is cleared.
        g_pending = nullptr;
    }

    // --- Look -----------------------------------------------------------------------------

    void bubbleLook_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("annotation");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<bool>("shadow");
        // The annotation amber is the same in both looks.
        const QColor amber(0xFF, 0xEC, 0xB3);
        QTest::newRow("text, light") << ItemType::Text << false << false << QColor(Qt::white) << true;
        QTest::newRow("text, dark") << ItemType::Text << false << true << QColor(0x16, 0x16, 0x18) << true;
        QTest::newRow("annotation text") << ItemType::Text << true << false << amber << true;
        QTest::newRow("annotation text, dark") << ItemType::Text << true << true << amber << true;
        QTest::newRow("annotation image: amber, no shadow")
            << ItemType::Image << true << false << amber << false;
        QTest::newRow("file, dark") << ItemType::File << false << true << QColor(0x16, 0x16, 0x18) << true;
        // An image without annotation draws no bubble, so the expected colour inside is FAF9F6,
        // seen through the clear card.
        QTest::newRow("image: no bubble")
            << ItemType::Image << false << false << QColor(0xFA, 0xF9, 0xF6) << false;
    }
    // Annotations animate in, so the test waits until that ends before sampling. It samples 4
    // pixels in from the bubble's left at its vertical centre, then the pixel 2 below its bottom
    // for the shadow. The shadow check sums the differences of the three channels from the page
    // colour: at least 3 with a shadow, exactly 0 without.
    void bubbleLook()
    {
        QFETCH(QString, type);
        QFETCH(bool, annotation);
        QFETCH(bool, dark);
        QFETCH(QColor, fill);
        QFETCH(bool, shadow);
        ChatBubble::setCardFactory([](const MemoItem &, QWidget *parent) { return new ClearCard(parent); });
        MemoItem item =
            makeItem(1, type == ItemType::Text ? QStringLiteral("메모") : QStringLiteral("/x.png"), type);
        item.isAnnotation = annotation;
        Frame frame(400, dark);
        frame.layout->insertSpacing(0, 20);
        ChatBubble *bubble = frame.add(item);
        // After the first spacing the layout is [spacing 20, stretch]. add() inserts at count() -
        // 1 = 1, giving [spacing, bubble, stretch], and this call makes it [spacing, bubble,
        // spacing 30, stretch], so the page shows below the bubble.
        frame.layout->insertSpacing(2, 30);
        QVERIFY(frame.show());
        QTRY_VERIFY(!bubble->isAppearing());
        const QImage image = frame.render();
        const QRect box = bubble->bubbleRect().translated(bubble->pos());
        const QColor inside = image.pixelColor(box.left() + 4, box.center().y());
        QVERIFY2(near(inside, fill), qPrintable(inside.name()));

        // The shadow (offset 2 down) shows as a tint just below the bubble, against the page colour;
        // without one the page is untouched there.
        const QColor page = frame.window.palette().color(QPalette::Window);
        const QColor below = image.pixelColor(box.center().x(), box.bottom() + 2);
        const int shift = qAbs(below.red() - page.red()) + qAbs(below.green() - page.green()) +
                          qAbs(below.blue() - page.blue());
        const QString seen = QStringLiteral("%1 vs page %2").arg(below.name(), page.name());
        if (shadow)
            QVERIFY2(shift >= 3, qPrintable(seen));
        else
            QVERIFY2(shift == 0, qPrintable(seen));
    }

    // An annotation starts appearing at less than half scale when it is built, even before it is
    // shown. Once shown it ends at scale 1.0 with its graphics effect removed. A plain bubble
    // never animates.
    void annotationGrowsIntoView()
    {
        MemoItem item = makeItem(1, QStringLiteral("주석"));
        item.isAnnotation = true;
        Frame frame;
        ChatBubble *plain = frame.add(makeItem(2, QStringLiteral("보통")));
        ChatBubble *bubble = frame.add(item);
        QVERIFY(!plain->isAppearing());
        QVERIFY(!plain->graphicsEffect());
        QVERIFY(bubble->isAppearing());
        QVERIFY(bubble->appearScale() < 0.5);
        QVERIFY(frame.show());
        QTRY_VERIFY(!bubble->isAppearing());
        QCOMPARE(bubble->appearScale(), 1.0);
        QVERIFY(!bubble->graphicsEffect());

        // A newer version of the same item does not run it again; a bubble built anew does.
        MemoItem newer = item;
        newer.reactions = QStringLiteral("✨");
        // The same id keeps the finished state, but a bubble built anew from the same item
        // animates again.
        bubble->setItem(newer);
        QVERIFY(!bubble->isAppearing());
        ChatBubble *again = frame.add(item);
        QVERIFY(again->isAppearing());
    }

    // --- Long press -----------------------------------------------------------------------

    void longPressAnywhereWithoutTapping()
    {
        // Holding over a checklist row emits longPressed after LongPressMs, and the release ticks
        // nothing. Moving more than LongPressSlop cancels the hold. A quick tap still ticks. A
        // press on the bubble's padding, a context-menu event and the menu key each count one
        // more.
        TestProfile profile;
        RoomProvider rooms;
        QVERIFY(QTest::qWaitFor([&rooms]() { return rooms.isReady(); }, 10000));
        const qint64 room = await(rooms.createRoom(QStringLiteral("길게")));
        ChatProvider chat(room);
        const std::optional<MemoItem> sent =
            await(chat.sendMessage(QStringLiteral("[ ] 하나\n[ ] 둘"), &rooms));
        QVERIFY(sent);

        Frame frame;
        ChatBubble *bubble = frame.add(*sent, QString(), &chat);
        QVERIFY(frame.show());
        QSignalSpy held(bubble, &ChatBubble::longPressed);
        ChecklistWidget *list = bubble->textContent()->checklist();
        const QPoint row = list->rowRect(0).center();

        // Held over a checklist entry: a long press, and the release ticks nothing.
        QTest::mousePress(list, Qt::LeftButton, {}, row);
        QTRY_COMPARE(held.count(), 1);
        QTest::mouseRelease(list, Qt::LeftButton, {}, row);
        QCOMPARE(m_impulses, Impulses{});

        // Moved too far: no long press (released off the list, so no tap either).
        const QPoint away = row + QPoint(0, list->height() + 40);
        QTest::mousePress(list, Qt::LeftButton, {}, row);
        QTest::mouseMove(list, row + QPoint(ChatBubble::LongPressSlop + 6, 0));
        // The move of LongPressSlop + 6 has already cancelled the hold, so waiting past
        // LongPressMs adds no signal.
        QTest::qWait(ChatBubble::LongPressMs + 200);
        QCOMPARE(held.count(), 1);
        QTest::mouseRelease(list, Qt::LeftButton, {}, away);
        QCOMPARE(m_impulses, Impulses{});

        // A quick tap still ticks; had the long press ticked too, the two would cancel out.
        QTest::mouseClick(list, Qt::LeftButton, {}, row);
        QTRY_COMPARE(StoreFixtures::findItem(sent->id).content, QStringLiteral("[x] 하나\n[ ] 둘"));
        QCOMPARE(held.count(), 1);

        // On the bubble's own padding, a right click, the context-menu key.
        const QPoint padding = bubble->bubbleRect().topLeft() + QPoint(4, 4);
        QTest::mousePress(bubble, Qt::LeftButton, {}, padding);
        QTRY_COMPARE(held.count(), 2);
        QTest::mouseRelease(bubble, Qt::LeftButton, {}, padding);
        // The platform turns a right click into a context-menu event for the widget under the mouse.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, row, list->mapToGlobal(row));
        QApplication::sendEvent(list, &rightClick);
        QCOMPARE(held.count(), 3);
        bubble->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bubble, Qt::Key_Menu);
        QTRY_COMPARE(held.count(), 4);
        // Waits briefly after the fourth signal, so a duplicate emission from the key would be
        // counted.
        QTest::qWait(20);
        QCOMPARE(held.count(), 4);

        // The empty part of the row is not the bubble.
        QTest::mousePress(bubble, Qt::LeftButton, {}, QPoint(2, bubble->height() / 2));
        QTest::qWait(ChatBubble::LongPressMs + 200);
        QTest::mouseRelease(bubble, Qt::LeftButton, {}, QPoint(2, bubble->height() / 2));
        QCOMPARE(held.count(), 4);
    }

    // Holding the seal emits longPressed but never runs the check, and the bubble stays sealed.
    void longPressOnTheSealDoesNotAsk()
    {
        DeviceAuth::setHandlerForTesting(passingAuth);
        MemoItem item = makeItem(1, QStringLiteral("잠금"));
        item.isLocked = true;
        Frame frame;
        ChatBubble *bubble = frame.add(item);
        QVERIFY(frame.show());
        QSignalSpy held(bubble, &ChatBubble::longPressed);
        SealOverlay *seal = bubble->sealOverlay();
        QTest::mousePress(seal, Qt::LeftButton, {}, seal->rect().center());
        QTRY_COMPARE(held.count(), 1);
        QTest::mouseRelease(seal, Qt::LeftButton, {}, seal->rect().center());
        QTest::qWait(20);
        QCOMPARE(g_asked, 0);
        QVERIFY(bubble->isSealed());
    }

    // --- Size for a width -----------------------------------------------------------------

    void heightForWidthIsTheLaidOutHeight_data()
    {
        // Eight items at four widths, plus one highlighted item per width, gives 36 rows named
        // like "item 1 at 160".
        QTest::addColumn<MemoItem>("item");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("width");

        MemoItem withReactions = makeItem(5, QStringLiteral("반응이 많은 메모"));
        withReactions.reactions =
            QStringLiteral("👍,❤️,😂,👍,🔥,✨,👍,❤️,😂,👍,🔥,✨");
        MemoItem annotation =
            makeItem(6, QStringLiteral("주석은 기울어진 글씨로 적힌다. ") + numberedLines(4));
        annotation.isAnnotation = true;
        MemoItem sealed = makeItem(7, QStringLiteral("짧음"));
        sealed.isLocked = true;
        const MemoItem items[] = {
            makeItem(1, QStringLiteral("짧은 메모")),
            makeItem(2, numberedLines(40) +
                            QStringLiteral(" 그리고 아주 긴 마지막 줄이 이어져서 여러 번 접힌다")),
            makeItem(3,
                     QStringLiteral("[ ] 첫째 할 일은 꽤 길어서 좁은 폭에서는 접힌다\n[x] 끝난 일\n메모 줄")),
            withReactions,
            annotation,
            sealed,
            makeItem(8, QStringLiteral("https://example.com 좋은 글을 다시 읽기 위한 메모"), ItemType::Link),
            makeItem(9, QStringLiteral("/files/report.pdf"), ItemType::File),
        };
        for (const int width : {160, 280, 430, 900}) {
            for (const MemoItem &item : items)
                QTest::addRow("item %lld at %d", item.id, width) << item << QString() << width;
            QTest::addRow("highlighted at %d", width)
                << makeItem(10, QStringLiteral("Search finds SEARCH and search ") + numberedLines(20))
                << QStringLiteral("search") << width;
        }
    }
    // The height promised before the bubble is shown must equal its height once laid out at that
    // width. The bubble's rectangle is at most MaxWidthFactor of the width, with its right edge
    // EdgeGap from the row's right. Every part gets the height it asks for at its own width. The
    // row ends RowMargin below the lower of the reactions column and the time.
    void heightForWidthIsTheLaidOutHeight()
    {
        QFETCH(MemoItem, item);
        QFETCH(QString, query);
        QFETCH(int, width);
        ChatBubble::setCardFactory([](const MemoItem &, QWidget *parent) { return new AspectCard(parent); });
        Frame frame(width);
        ChatBubble *bubble = frame.add(item, query);
        const int promised = bubble->heightForWidth(width);
        QVERIFY(frame.show());
        QCOMPARE(bubble->width(), width);
        QCOMPARE(bubble->height(), promised);

        // Every part gets the height it asks for at the width it got, inside the bubble.
        const QRect box = bubble->bubbleRect();
        // qMax(0, ...) keeps the bound from going negative, whatever the factor.
        QVERIFY(box.width() <= qMax(0, int(width * ChatBubble::MaxWidthFactor)));
        QCOMPARE(box.right(), width - 1 - ChatBubble::EdgeGap);
        int lowest = box.top();
        for (QWidget *part : {bubble->card(), static_cast<QWidget *>(bubble->textContent())}) {
            if (!part)
                continue;
            QVERIFY(box.contains(part->geometry()));
            QCOMPARE(part->height(), part->heightForWidth(part->width()));
            lowest = qMax(lowest, part->geometry().bottom() + 1);
        }
        if (!bubble->isSealed() && (bubble->card() || bubble->textContent())) {
            // Text content sits 12 from the bubble's bottom, other types 0. A link with a remark
            // adds the 12 between card and remark.
            const int padding = item.type == ItemType::Text ? 12 : 0;
            const int remarkGap = item.type == ItemType::Link && bubble->textContent() ? 12 : 0;
            QCOMPARE(box.bottom() + 1, lowest + padding + remarkGap);
        }
        if (BubbleTextContent *text = bubble->textContent(); text && text->text())
            QCOMPARE(text->text()->height(), text->text()->wrapped().height(text->text()->width()));
        const int columnBottom =
            bubble->reactionsBox() ? bubble->reactionsBox()->geometry().bottom() + 1 : box.bottom() + 1;
        QCOMPARE(promised, qMax(columnBottom, bubble->timeRect().bottom() + 1) + ChatBubble::RowMargin);
    }

    // The card grows by 60 after the bubble is shown, and the bubble's height must follow without
    // being added again. It must still agree with its own heightForWidth afterwards.
    void laterGrowthReachesTheList()
    {
        AspectCard *card = nullptr;
        // The factory keeps a pointer to the card it built, so the test can make it grow later.
        ChatBubble::setCardFactory([&card](const MemoItem &, QWidget *parent) {
            card = new AspectCard(parent);
            return card;
        });
        Frame frame(400);
        ChatBubble *bubble = frame.add(makeItem(1, QStringLiteral("/p.png"), ItemType::Image));
        QVERIFY(frame.show());
        const int before = bubble->height();
        QCOMPARE(before, bubble->heightForWidth(400));
        card->grow();
        QTRY_COMPARE(bubble->height(), before + 60);
        QCOMPARE(bubble->height(), bubble->heightForWidth(400));
        QCOMPARE(card->height(), card->heightForWidth(card->width()));
    }

    // --- Renders for visual review (only when a directory is given) ------------------------

    void screenshots()
    {
        // Runs only when MIREL_SHOT_DIR is set. It renders every kind of bubble in both looks,
        // then the full-text dialog for the long text.
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        ChatBubble::setCardFactory([](const MemoItem &, QWidget *parent) { return new AspectCard(parent); });

        MemoItem reactions = makeItem(4, QStringLiteral("오늘 배운 것: 작은 습관이 큰 변화를 만든다."));
        reactions.reactions = QStringLiteral("👍,👍,❤️,🔥");
        MemoItem annotation = makeItem(5, QStringLiteral("이 부분은 나중에 다시 정리할 것"));
        annotation.isAnnotation = true;
        MemoItem sealed = makeItem(6, QStringLiteral("금고 비밀번호 힌트: 첫 여행지\n두 번째 줄의 비밀"));
        sealed.isLocked = true;
        sealed.reactions = QStringLiteral("🔒");
        const QList<QPair<MemoItem, QString>> items = {
            {makeItem(1, QStringLiteral("짧은 메모")), QString()},
            {makeItem(2, numberedLines(18, QStringLiteral("긴 글의 줄"))), QString()},
            {makeItem(3, QStringLiteral("장보기\n[ ] 우유 2팩\n[x] 식빵\n[ ] 계란 한 판")), QString()},
            {reactions, QString()},
            {annotation, QString()},
            {sealed, QString()},
            {makeItem(7, QStringLiteral("Pineapple and APPLE pie: apple everywhere")),
             QStringLiteral("apple")},
            {makeItem(8, QStringLiteral("https://example.com 참고할 글"), ItemType::Link), QString()},
        };
        for (const bool dark : {false, true}) {
            Frame frame(430, dark);
            QList<ChatBubble *> bubbles;
            for (const auto &[item, query] : items)
                bubbles << frame.add(item, query);
            // The window takes its size hint's height before showing. Once every bubble has
            // finished appearing, it is resized to the layout's exact height at 430, so the saved
            // image has no spare space.
            frame.window.resize(430, frame.window.sizeHint().height());
            QVERIFY(frame.show());
            QTRY_VERIFY(std::none_of(bubbles.cbegin(), bubbles.cend(),
                                     [](ChatBubble *b) { return b->isAppearing(); }));
            frame.window.resize(430, frame.layout->totalHeightForWidth(430));
            QVERIFY(frame.window.grab().save(
                QDir(dir).filePath(dark ? "chat_bubbles_dark.png" : "chat_bubbles_light.png")));

            // The second bubble holds 18 lines, more than the 15 shown, so it has a show-all link.
            QWidget *link = bubbles.at(1)->textContent()->showAllLink();
            QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
            QTRY_VERIFY(findOverlay(QStringLiteral("fullTextDialog")));
            QWidget *dialog = findOverlay(QStringLiteral("fullTextDialog"));
            QTest::qWait(300);
            QVERIFY(dialog->grab().save(
                QDir(dir).filePath(dark ? "full_text_dialog_dark.png" : "full_text_dialog_light.png")));
            // Deleted at once, so the loop's next look cannot find it through findOverlay.
            delete dialog;
        }
    }
};

QTEST_MAIN(TestChatBubble)
#include "tst_chat_bubble.moc"
