#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Finds web addresses in free text and strips YouTube's tracking parameters from them.
class UrlUtil
{
public:
    // The first http(s) address in the text (case-insensitive; a bare "www." address does not count),
    // passed through cleanUrl. Raises UrlFormatError as cleanUrl does.
    static std::optional<QString> extractFirstUrl(const QString &text);

    // For a YouTube address, drops the "si" and "feature" query parameters and keeps the others in
    // their order; without remaining parameters there is no "?". Any other address comes back exactly
    // as given. Raises UrlFormatError for an address with "?" that cannot be parsed.
    static QString cleanUrl(const QString &address);

    // Whether `url` is an absolute http or https address with a host: the only kind the app fetches
    // or opens when the address comes from outside (a page, a manifest, a cache file).
    static bool isWebAddress(const QUrl &url);
};
