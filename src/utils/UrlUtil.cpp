#include "utils/UrlUtil.h"

#include "utils/UrlFormatError.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString YoutubeDomain = QStringLiteral("youtube.com");
const QString YoutubeShortDomain = QStringLiteral("youtu.be");
} // namespace

std::optional<QString> UrlUtil::extractFirstUrl(const QString &text)
{
    // The same address pattern the message bubble and the link card rely on; keep it as it is.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(https?:\/\/(?:www\.)?[-a-zA-Z0-9@:%._\+~#=]{1,256}\.[a-zA-Z0-9()]{1,6}\b(?:[-a-zA-Z0-9()@:%_\+.~#?&//=]*))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return cleanUrl(match.captured(0));
}

QString UrlUtil::cleanUrl(const QString &address)
{
    if (!address.contains(u'?'))
        return address;

    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid())
        throw UrlFormatError(QStringLiteral("Cannot parse address: %1").arg(url.errorString()));

    const QString host = url.host();
    if (!host.contains(YoutubeDomain) && !host.contains(YoutubeShortDomain))
        return address;

    // Items are compared in their encoded form so the kept parameters are written back byte for byte.
    QList<QPair<QString, QString>> kept;
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyEncoded);
    for (const auto &item : items) {
        const QString key = QUrl::fromPercentEncoding(item.first.toUtf8());
        if (key != QLatin1String("si") && key != QLatin1String("feature"))
            kept.append(item);
    }

    QUrl cleaned = url;
    if (kept.isEmpty()) {
        cleaned.setQuery(QString());
    } else {
        QUrlQuery query;
        query.setQueryItems(kept);
        cleaned.setQuery(query);
    }
    return cleaned.toString(QUrl::FullyEncoded);
}

bool UrlUtil::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}
