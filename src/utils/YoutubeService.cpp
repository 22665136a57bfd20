#include "utils/YoutubeService.h"

#include <QRegularExpression>

std::optional<QString> YoutubeService::getThumbnailUrl(const QString &address)
{
    // The greedy leading ".*" makes the last marker in the address win. The dot in "youtu.be" is
    // left unescaped on purpose; the link card has always matched that way.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^.*((youtu.be\/)|(v\/)|(\/u\/\w\/)|(embed\/)|(watch\?))\??v?=?([^#&?]*).*)re"),
        QRegularExpression::CaseInsensitiveOption);
    constexpr int IdGroup = 7;
    constexpr qsizetype IdLength = 11;

    const QRegularExpressionMatch match = pattern.match(address);
    if (!match.hasMatch())
        return std::nullopt;
    const QString id = match.captured(IdGroup);
    if (id.size() != IdLength)
        return std::nullopt;
    return QStringLiteral("https://img.youtube.com/vi/%1/hqdefault.jpg").arg(id);
}
