#include "utils/TextHighlight.h"

QList<TextHighlight::Span> TextHighlight::spans(const QString &content, const QString &query)
{
    QList<Span> out;
    const auto plain = [&out](qsizetype from, qsizetype to) {
        if (to > from)
            out.append(Span{from, to - from, false});
    };
    if (query.isEmpty()) {
        plain(0, content.size());
        return out;
    }

    const QString lowerContent = content.toLower();
    const QString lowerQuery = query.toLower();
    const bool sameLength = lowerContent.size() == content.size() && lowerQuery.size() == query.size();

    qsizetype pos = 0;
    while (pos < content.size()) {
        const qsizetype at = sameLength ? lowerContent.indexOf(lowerQuery, pos)
                                        : content.indexOf(query, pos, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const qsizetype length = qMin(query.size(), content.size() - at);
        plain(pos, at);
        out.append(Span{at, length, true});
        pos = at + length;
    }
    plain(pos, content.size());
    return out;
}
