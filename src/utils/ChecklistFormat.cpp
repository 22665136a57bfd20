/*
 * Reads and rewrites the checklist markers of a memo's text, line by line. parse() splits the
 * content and classifies each line by its trimmed start. toggle() flips the marker of every line
 * equal to a raw line that parse() handed out, then rejoins the pieces with the same separators.
 */
#include "utils/ChecklistFormat.h"

#include <QRegularExpression>

namespace {
const QString kOpen = QStringLiteral("[ ]");
const QString kDone = QStringLiteral("[x]");
const QChar kNewline = QLatin1Char('\n');

QString replaceFirst(QString line, const QString &from, const QString &to)
{
    // Only the first occurrence changes; a line with no match comes back as it was.
    const qsizetype at = line.indexOf(from);
    if (at >= 0)
        line.replace(at, from.size(), to);
    return line;
}
} // namespace

bool ChecklistFormat::isChecklist(const QString &content)
{
    return content.contains(kOpen) || content.contains(kDone);
}

QList<ChecklistFormat::Line> ChecklistFormat::parse(const QString &content)
{
    // Leading whitespace holds no marker, so on a classified line the first match is its leading
    // marker.
    static const QRegularExpression marker(QStringLiteral("\\[[ x]\\]"));
    QList<Line> lines;
    const QStringList pieces = content.split(kNewline);
    lines.reserve(pieces.size());
    for (const QString &piece : pieces) {
        Line line;
        line.raw = piece;
        const QString trimmed = piece.trimmed();
        if (trimmed.startsWith(kOpen))
            line.kind = Kind::Open;
        else if (trimmed.startsWith(kDone))
            line.kind = Kind::Done;
        // Plain lines keep their untrimmed text.
        if (line.kind == Kind::Plain) {
            line.label = piece;
        } else {
            QString label = piece;
            const QRegularExpressionMatch m = marker.match(label);
            if (m.hasMatch())
                label.remove(m.capturedStart(), m.capturedLength());
            line.label = label.trimmed();
        }
        lines.append(line);
    }
    return lines;
}

QString ChecklistFormat::toggle(const QString &content, const QString &tappedLine)
{
    QStringList pieces = content.split(kNewline);
    for (QString &piece : pieces) {
        if (piece != tappedLine)
            continue;
        // Any other matching line gets its first "[x]", wherever it sits, turned into "[ ]"; a
        // line without one stays unchanged.
        piece = piece.trimmed().startsWith(kOpen) ? replaceFirst(piece, kOpen, kDone)
                                                  : replaceFirst(piece, kDone, kOpen);
    }
    return pieces.join(kNewline);
}

bool ChecklistFormat::isLong(const QString &content)
{
    // Lines count as newlines plus one: "a\nb" has two, so 15 newlines make 16 lines and a long
    // text.
    return content.size() > MaxUncutLength || content.count(kNewline) + 1 > MaxShownLines;
}
