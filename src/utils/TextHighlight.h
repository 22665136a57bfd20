#pragma once

#include <QList>
#include <QString>

// Where a search text occurs in a memo's content, for drawing the matches highlighted.
//
// Matching ignores case: both texts are lower-cased and the lower-cased query is looked for in the
// lower-cased content, from the start, each search going on right after the previous match, so
// matches never overlap ("aa" in "aaa" is one match and a plain "a"). A match covers as many
// characters of the content as the query has, so the matched letters keep the content's own case.
//
// Lower-casing can change a text's length (U+0130, capital I with dot, becomes "i" plus a combining
// dot), and then positions in the lower-cased text no longer point into the content. When that
// happens to either text, matching falls back to Qt's case-insensitive search on the original texts
// (simple case folding, which keeps every character's length), so positions always refer to the
// content and a span never cuts past its end. The two ways agree for every text whose lower case
// has the same length.
class TextHighlight
{
public:
    struct Span
    {
        qsizetype start = 0;
        qsizetype length = 0;
        bool isMatch = false;

        bool operator==(const Span &other) const = default;
    };

    // Consecutive spans covering the whole content in order; no empty spans. An empty query gives
    // the whole content as one plain span (and an empty content no span at all).
    static QList<Span> spans(const QString &content, const QString &query);
};
