#pragma once

#include <QList>
#include <QString>

// The checklist convention of memo texts: lines whose trimmed text begins with "[ ]" (open) or "[x]"
// (done). Only a lower-case x makes a marker. The stored content is the only state a checklist has;
// ticking rewrites it.
class ChecklistFormat
{
public:
    enum class Kind
    {
        Open,
        Done,
        Plain
    };

    struct Line
    {
        Kind kind = Kind::Plain;
        // What a row shows: an entry's text without its first marker, trimmed; a plain line unchanged.
        QString label;
        // The line exactly as it stands in the content (what a tap hands to toggle()).
        QString raw;

        bool operator==(const Line &other) const = default;
    };

    // Whether a text is drawn as a checklist: it holds "[ ]" or "[x]" anywhere, even mid-sentence.
    static bool isChecklist(const QString &content);

    // One line per piece of the content split at "\n", empty pieces included.
    static QList<Line> parse(const QString &content);

    // The content with every line identical to tappedLine flipped: an open line gets its first
    // "[ ]" replaced by "[x]", any other its first "[x]" replaced by "[ ]". Other lines are kept
    // byte for byte.
    static QString toggle(const QString &content, const QString &tappedLine);

    // More than 15 lines (pieces split at "\n"), or more than MaxUncutLength code units however
    // few lines it has: such texts are cut and offer the full text. The length bound keeps one huge
    // line (megabytes pasted in one go) from being laid out whole in a bubble.
    static bool isLong(const QString &content);

    static constexpr int MaxShownLines = 15;
    static constexpr int MaxUncutLength = 10000;
};
