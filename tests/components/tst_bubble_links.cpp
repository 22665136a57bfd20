// Addresses in a text bubble are links; a huge text costs what its shown lines cost, in the bubble
// and in the full-text view.
#include "components/chat/BubbleText.h"
#include "components/chat/BubbleTextContent.h"
#include "components/chat/ChatBubble.h"
#include "components/chat/PlainTextView.h"
#include "components/chat/WrappedText.h"
#include "database/MemoItem.h"
#include "platform/ExternalOpener.h"
#include "services/ChatProvider.h"
#include "ui/Fonts.h"
#include "ui/OpenOutside.h"
#include "ui/SnackBar.h"
#include "utils/ChecklistFormat.h"

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>

namespace {
MemoItem textItem(const QString &content)
{
    MemoItem item;
    item.id = 1;
    item.roomId = 1;
    item.type = QStringLiteral("text");
    item.content = content;
    item.createdAt = QDateTime(QDate(2024, 5, 6), QTime(14, 7));
    return item;
}

// The point in a bubble text where a character of its text is drawn.
QPoint pointOf(const BubbleText *text, int offset)
{
    for (int x = 0; x < text->width(); x += 2) {
        for (int y = 2; y < text->height(); y += 4) {
            if (text->wrapped().offsetAt(QPointF(x, y), text->width()) == offset)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}
} // namespace

class TestBubbleLinks : public QObject
{
    Q_OBJECT

private:
    QList<QUrl> m_opened;
    bool m_openerWorks = true;

private Q_SLOTS:
    void initTestCase() { Fonts::ensureLoaded(); }
    void init()
    {
        m_opened.clear();
        m_openerWorks = true;
        ExternalOpener::setHandlerForTesting([this](const QUrl &url) {
            m_opened << url;
            return m_openerWorks;
        });
    }
    void cleanup() { ExternalOpener::setHandlerForTesting({}); }

    void addressesInTheTextAreFound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("none") << QStringLiteral("그냥 메모입니다") << QStringList();
        QTest::newRow("the seed message")
            << QStringLiteral("https://www.youtube.com/watch?v=jNQXAC9IVRw\n(나중에 다시 볼 영감의 원천)")
            << QStringList{QStringLiteral("https://www.youtube.com/watch?v=jNQXAC9IVRw")};
        QTest::newRow("two, ending a sentence")
            << QStringLiteral("먼저 http://a.example.com/x, 그다음 https://b.example.org/y?q=1.")
            << QStringList{QStringLiteral("http://a.example.com/x"),
                           QStringLiteral("https://b.example.org/y?q=1")};
        QTest::newRow("not a web address")
            << QStringLiteral("ftp://c.example/file and mailto:x@y.z") << QStringList();
    }
    void addressesInTheTextAreFound()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        BubbleText bubbleText(text, Fonts::inter(15), QColor(), {}, 0);
        QStringList found;
        for (const BubbleText::Link &link : bubbleText.links()) {
            QCOMPARE(text.mid(link.start, link.length), link.address);
            found << link.address;
        }
        QCOMPARE(found, links);
        QCOMPARE(bubbleText.text(), text);
        // Links change no measure: the same text without them wraps to the same size.
        const WrappedText plain(text, Fonts::inter(15));
        for (const int width : {120, 260, 400}) {
            QCOMPARE(bubbleText.heightForWidth(width), plain.height(width));
            QCOMPARE(bubbleText.naturalWidth(width), plain.naturalWidth(width));
        }
    }

    void aTapOnALinkOpensItOutside()
    {
        const QString address = QStringLiteral("https://example.test/page");
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *text = new BubbleText(QStringLiteral("여기를 보세요 ") + address + QStringLiteral(" 끝"),
                                    Fonts::inter(15), QColor(), {}, 0);
        layout->addWidget(text);
        window.resize(400, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QPoint onLink = pointOf(text, int(QStringLiteral("여기를 보세요 ").size()) + 3);
        const QPoint offLink = pointOf(text, 1);
        QVERIFY(onLink.x() >= 0 && offLink.x() >= 0);
        // The pointing hand over the address only.
        QTest::mouseMove(text, onLink);
        QTRY_COMPARE(text->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(text, offLink);
        QTRY_COMPARE(text->cursor().shape(), Qt::ArrowCursor);

        QTest::mouseClick(text, Qt::LeftButton, {}, offLink);
        QVERIFY(m_opened.isEmpty());
        QTest::mouseClick(text, Qt::LeftButton, {}, onLink);
        QCOMPARE(m_opened, QList<QUrl>{QUrl(address)});
        QVERIFY(!SnackBar::current(text));

        // No application takes it: the user is told.
        m_openerWorks = false;
        QTest::mouseClick(text, Qt::LeftButton, {}, onLink);
        QVERIFY(SnackBar::current(text));
        QCOMPARE(SnackBar::current(text)->text(), OpenOutside::NoAppForAddressMessage);
        QCOMPARE(SnackBar::current(text)->kind(), SnackBar::Kind::Error);
    }

    void aHugeSingleLineIsCutLikeALongText()
    {
        // Megabytes in one line: a long text (cut at 15 lines with the link), not a 15-line limit
        // waived because it has no line breaks.
        QString huge;
        while (huge.size() < 2 * 1024 * 1024)
            huge += QStringLiteral("abcdefghij klmnopqrst 지식메모 ");
        QVERIFY(ChecklistFormat::isLong(huge));
        QVERIFY(!ChecklistFormat::isLong(QString(ChecklistFormat::MaxUncutLength, QLatin1Char('a'))));

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *bubble = new ChatBubble(textItem(huge), QString(), nullptr, &window);
        layout->addWidget(bubble);
        window.resize(420, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BubbleTextContent *content = bubble->textContent();
        QVERIFY(content && content->text() && content->showAllLink());
        const WrappedText &wrapped = content->text()->wrapped();
        const int width = content->text()->width();
        QCOMPARE(wrapped.lineCount(width), ChecklistFormat::MaxShownLines);
        QVERIFY(wrapped.isElided(width));
        // What is shown is the text's beginning, ending in the ellipsis.
        const QStringList lines = wrapped.shownLines(width);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QVERIFY(huge.startsWith(lines.first()));
    }

    void aPrefixThatRunsOutStillEndsInAnEllipsis()
    {
        // Zero-width spaces take no room: the laid-out prefix ends before 15 lines are full, and the
        // rest of the text is still marked as cut.
        const QString text = QStringLiteral("시작 ") + QString(300000, QChar(0x200B)) + QStringLiteral(" 끝");
        const WrappedText wrapped(text, Fonts::inter(15), {}, ChecklistFormat::MaxShownLines);
        QVERIFY(wrapped.lineCount(300) <= ChecklistFormat::MaxShownLines);
        QVERIFY(wrapped.isElided(300));
        QVERIFY(wrapped.shownLines(300).last().endsWith(QChar(0x2026)));
    }

    void theFullTextOfAHugeLineCopiesWhatIsStored()
    {
        QString huge;
        for (int i = 0; huge.size() < 50000; ++i)
            huge += QStringLiteral("w%1 ").arg(i);
        huge += QStringLiteral("\n둘째 줄");
        PlainTextView view(huge, Fonts::inter(15), Qt::black, 400);
        QCOMPARE(view.text(), huge);
        // Shown in pieces, so no block is laid out at once beyond a chunk.
        QVERIFY(view.document()->blockCount() > 50000 / PlainTextView::ChunkLength);
        for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next())
            QVERIFY(b.length() <= PlainTextView::ChunkLength + 1);
        // A selection across piece boundaries and the real line break copies the stored text.
        QTextCursor cursor(view.document());
        cursor.setPosition(10);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        QCOMPARE(view.selectedText(), huge.mid(10));
        view.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), huge.mid(10));
        view.selectAll();
        QCOMPARE(view.selectedText(), huge);
    }
};

QTEST_MAIN(TestBubbleLinks)
#include "tst_bubble_links.moc"
