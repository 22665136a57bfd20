// The checklist convention of memo texts (markers, labels, ticking, long texts) and where a search
// text is highlighted in a memo.
#include "utils/ChecklistFormat.h"
#include "utils/TextHighlight.h"

#include <QtTest>

using Kind = ChecklistFormat::Kind;
using Line = ChecklistFormat::Line;
using Span = TextHighlight::Span;

// Lets the lists of parsed lines and of spans be data-table columns read by QFETCH.
Q_DECLARE_METATYPE(QList<Line>)
Q_DECLARE_METATYPE(QList<Span>)

namespace {
// Shorthands for the expected parse of one line: label is the text after the marker, raw the whole
// line as written; a plain line has its raw text as its label.
Line open(const QString &label, const QString &raw)
{
    return Line{Kind::Open, label, raw};
}
Line done(const QString &label, const QString &raw)
{
    return Line{Kind::Done, label, raw};
}
Line plain(const QString &raw)
{
    return Line{Kind::Plain, raw, raw};
}

// Builds count numbered lines joined by '\n' with no final newline, so lines(15) holds 14 line
// breaks.
QString lines(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("줄 %1").arg(i);
    return out.join(QLatin1Char('\n'));
}
} // namespace

namespace QTest {
// Lets QCOMPARE print a Line when two lists differ; the text comes from qstrdup because QTest
// frees it with delete[].
template <> char *toString(const Line &line)
{
    // Any kind other than Open or Done prints as Plain.
    const char *kind = line.kind == Kind::Open ? "Open" : line.kind == Kind::Done ? "Done" : "Plain";
    return qstrdup(QStringLiteral("%1(\"%2\", raw \"%3\")")
                       .arg(QLatin1String(kind), line.label, line.raw)
                       .toUtf8()
                       .constData());
}
// Prints a span as start+length and whether it is a match, e.g. "4+5 match".
template <> char *toString(const Span &span)
{
    return qstrdup(QByteArray::number(span.start) + "+" + QByteArray::number(span.length) +
                   (span.isMatch ? " match" : " plain"));
}
} // namespace QTest

class TestChecklistFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesLines_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("isChecklist");
        QTest::addColumn<QList<Line>>("expected");

        QTest::newRow("entries and a plain line")
            << QStringLiteral("[ ] 우유\n[x] 빵\n장보기 목록") << true
            << QList<Line>{open("우유", "[ ] 우유"), done("빵", "[x] 빵"), plain("장보기 목록")};
        QTest::newRow("indented marker, label trimmed")
            << QStringLiteral("   [x]   계란  ") << true << QList<Line>{done("계란", "   [x]   계란  ")};
        // isChecklist is true here although every line parses as plain: a lower-case marker
        // anywhere makes the text a checklist, but only a marker at the line's start, after
        // spaces, makes an entry.
        QTest::newRow("marker mid-sentence: a checklist of plain lines")
            << QStringLiteral("오늘 할 일 [ ] 이건 중간\n둘째 줄") << true
            << QList<Line>{plain("오늘 할 일 [ ] 이건 중간"), plain("둘째 줄")};
        // The marker is case-sensitive: "[X]" is neither an entry nor enough to make the text a
        // checklist.
        QTest::newRow("capital X is no marker")
            << QStringLiteral("[X] 대문자") << false << QList<Line>{plain("[X] 대문자")};
        // Only the leading marker is stripped; a later "[x]" stays inside the label.
        QTest::newRow("only the first marker leaves the label")
            << QStringLiteral("[ ] a [x] b") << true << QList<Line>{open("a [x] b", "[ ] a [x] b")};
        // A bare marker gives an empty label, and an empty line stays as a plain line, so the
        // parse has one item per line of text.
        QTest::newRow("bare marker, empty lines kept")
            << QStringLiteral("[ ]\n\n[x] 끝") << true
            << QList<Line>{open("", "[ ]"), plain(""), done("끝", "[x] 끝")};
        QTest::newRow("no marker at all")
            << QStringLiteral("그냥 메모") << false << QList<Line>{plain("그냥 메모")};
    }
    void parsesLines()
    {
        QFETCH(QString, content);
        QFETCH(bool, isChecklist);
        QFETCH(QList<Line>, expected);
        QCOMPARE(ChecklistFormat::isChecklist(content), isChecklist);
        QCOMPARE(ChecklistFormat::parse(content), expected);
    }

    void togglesTappedLines_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QString>("expected");

        QTest::newRow("open becomes done") << QStringLiteral("[ ] 우유\n[x] 빵") << QStringLiteral("[ ] 우유")
                                           << QStringLiteral("[x] 우유\n[x] 빵");
        QTest::newRow("done becomes open") << QStringLiteral("[ ] 우유\n[x] 빵") << QStringLiteral("[x] 빵")
                                           << QStringLiteral("[ ] 우유\n[ ] 빵");
        // Every line exactly equal to the tapped one flips, since the tapped line is identified by
        // its text alone.
        QTest::newRow("identical lines change together")
            << QStringLiteral("[ ] 우유\n[ ] 빵\n[ ] 우유") << QStringLiteral("[ ] 우유")
            << QStringLiteral("[x] 우유\n[ ] 빵\n[x] 우유");
        // Equality is exact: a leading indent or a trailing space makes a different line, which
        // stays as it is.
        QTest::newRow("only exactly equal lines")
            << QStringLiteral("[ ] a\n  [ ] a\n[ ] a ") << QStringLiteral("[ ] a")
            << QStringLiteral("[x] a\n  [ ] a\n[ ] a ");
        QTest::newRow("indentation kept")
            << QStringLiteral("  [ ] 들여쓰기") << QStringLiteral("  [ ] 들여쓰기")
            << QStringLiteral("  [x] 들여쓰기");
        // Only the first marker on the line flips: "[ ] a [ ] b" becomes "[x] a [ ] b".
        QTest::newRow("first open marker only")
            << QStringLiteral("[ ] a [ ] b") << QStringLiteral("[ ] a [ ] b")
            << QStringLiteral("[x] a [ ] b");
        // A done line turns its first "[x]" into "[ ]" and leaves later markers, open or done,
        // alone.
        QTest::newRow("done line unticks its first [x]")
            << QStringLiteral("[x] a [ ] b [x] c") << QStringLiteral("[x] a [ ] b [x] c")
            << QStringLiteral("[ ] a [ ] b [x] c");
        QTest::newRow("plain lines untouched around")
            << QStringLiteral("제목\n[ ] 할 일\n\n끝") << QStringLiteral("[ ] 할 일")
            << QStringLiteral("제목\n[x] 할 일\n\n끝");
        // A tapped line that is no longer in the text leaves the text unchanged.
        QTest::newRow("line not present")
            << QStringLiteral("[ ] a") << QStringLiteral("[ ] b") << QStringLiteral("[ ] a");
    }
    void togglesTappedLines()
    {
        QFETCH(QString, content);
        QFETCH(QString, tapped);
        QFETCH(QString, expected);
        QCOMPARE(ChecklistFormat::toggle(content, tapped), expected);
    }

    void longTexts_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("isLong");
        // The limit counts lines, not characters: 15 lines are not long, 16 are.
        QTest::newRow("15 lines") << lines(15) << false;
        QTest::newRow("16 lines") << lines(16) << true;
        // A final newline adds an empty 16th line, which makes the text long.
        QTest::newRow("15 lines and a final newline") << lines(15) + QLatin1Char('\n') << true;
        // One 2000-character line is a single line however it wraps on screen.
        QTest::newRow("one long wrapped line") << QString(2000, QLatin1Char('a')) << false;
        QTest::newRow("empty") << QString() << false;
    }
    void longTexts()
    {
        QFETCH(QString, content);
        QFETCH(bool, isLong);
        QCOMPARE(ChecklistFormat::isLong(content), isLong);
    }

    void highlightSpans_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<Span>>("expected");
        QTest::addColumn<QStringList>("matched");

        // Spans cover the whole content in order: "pineapple pie" splits into 4 plain, 5 matched
        // ("apple" at 4) and 4 plain characters.
        QTest::newRow("upper-case query inside a word")
            << QStringLiteral("pineapple pie") << QStringLiteral("APPLE")
            << QList<Span>{{0, 4, false}, {4, 5, true}, {9, 4, false}} << QStringList{"apple"};
        QTest::newRow("matched letters keep the content's case")
            << QStringLiteral("Hello WoRLD") << QStringLiteral("world")
            << QList<Span>{{0, 6, false}, {6, 5, true}} << QStringList{"WoRLD"};
        // Matching resumes after a match, so "aa" in "aaa" matches once at 0 and leaves 1 plain
        // character.
        QTest::newRow("non-overlapping") << QStringLiteral("aaa") << QStringLiteral("aa")
                                         << QList<Span>{{0, 2, true}, {2, 1, false}} << QStringList{"aa"};
        QTest::newRow("back to back") << QStringLiteral("abab") << QStringLiteral("AB")
                                      << QList<Span>{{0, 2, true}, {2, 2, true}} << QStringList{"ab", "ab"};
        QTest::newRow("hangul") << QStringLiteral("사과와 사과") << QStringLiteral("사과")
                                << QList<Span>{{0, 2, true}, {2, 2, false}, {4, 2, true}}
                                << QStringList{"사과", "사과"};
        QTest::newRow("no match") << QStringLiteral("abc") << QStringLiteral("x")
                                  << QList<Span>{{0, 3, false}} << QStringList{};
        // An empty query matches nothing and yields one plain span over the whole content.
        QTest::newRow("empty query") << QStringLiteral("abc") << QString() << QList<Span>{{0, 3, false}}
                                     << QStringList{};
        // Empty content yields no spans at all, not one empty span.
        QTest::newRow("empty content") << QString() << QStringLiteral("a") << QList<Span>{} << QStringList{};
        QTest::newRow("leading space must match")
            << QStringLiteral("a b") << QStringLiteral(" b") << QList<Span>{{0, 1, false}, {1, 2, true}}
            << QStringList{" b"};
        // U+0130 lower-cases to two characters; positions must still point into the content.
        QTest::newRow("length-changing letter in the content")
            << QStringLiteral("\u0130stanbul ist") << QStringLiteral("IST")
            << QList<Span>{{0, 9, false}, {9, 3, true}} << QStringList{"ist"};
        // Each "İ" in the content matches the query "İ" at its own length of 1, so positions 1 and
        // 3 of the 4-character content are matches.
        QTest::newRow("length-changing letter in the query")
            << QStringLiteral("x\u0130y\u0130") << QStringLiteral("\u0130")
            << QList<Span>{{0, 1, false}, {1, 1, true}, {2, 1, false}, {3, 1, true}}
            << QStringList{"\u0130", "\u0130"};
    }
    void highlightSpans()
    {
        QFETCH(QString, content);
        QFETCH(QString, query);
        QFETCH(QList<Span>, expected);
        QFETCH(QStringList, matched);

        const QList<Span> spans = TextHighlight::spans(content, query);
        QCOMPARE(spans, expected);
        QStringList texts;
        // covered tracks where the next span must start; each span must begin there and be
        // non-empty, and together they must reach the content's end.
        qsizetype covered = 0;
        for (const Span &span : spans) {
            QCOMPARE(span.start, covered);
            QVERIFY(span.length > 0);
            covered += span.length;
            // Matched texts are cut from the content, so they show the content's case, not the
            // query's.
            if (span.isMatch)
                texts << content.mid(span.start, span.length);
        }
        QCOMPARE(covered, content.size());
        QCOMPARE(texts, matched);
    }
};

// No application object is made: these tests only call string functions.
QTEST_APPLESS_MAIN(TestChecklistFormat)
#include "tst_checklist_format.moc"
