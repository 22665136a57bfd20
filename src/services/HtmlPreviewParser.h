#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// What a page says about itself for a preview: its title, description and picture.
struct PageSummary
{
    QString title;
    QString description;
    QUrl image; // absolute (resolved against the page's address); empty when the page names none
};

// Turns the bytes of an HTML page into a PageSummary with the gumbo HTML parser. Pure functions:
// safe to call from any thread.
class HtmlPreviewParser
{
public:
    // Everything a preview reads sits in the head; the parse never looks further than this, which
    // bounds its time and memory whatever the page holds.
    static constexpr qsizetype MaxParsedBytes = 64 * 1024;

    // Title: og:title, else twitter:title, else the <title> element. Description: og:description,
    // else the "description" meta, else twitter:description. Picture: og:image (or its :url /
    // :secure_url forms), else twitter:image, kept only when it resolves to an http(s) address.
    // Texts come back with their white space simplified. Only headOf(body) is parsed.
    static PageSummary parse(const QByteArray &body, const QByteArray &contentType, const QUrl &pageUrl);

    // The start of the page up to and including its "</head>", or its first MaxParsedBytes bytes
    // when that comes first (or there is no "</head>").
    static QByteArray headOf(const QByteArray &body);

    // The page as text: the charset of the Content-Type header, else one declared by a <meta> near
    // the top, else UTF-8 (also when the named charset is unknown here).
    static QString decode(const QByteArray &body, const QByteArray &contentType);

    // The charset a Content-Type header names ("text/html; charset=EUC-KR" gives "EUC-KR"), or empty.
    static QByteArray charsetOfContentType(const QByteArray &contentType);
    // The charset a <meta charset> or <meta http-equiv content="...; charset=..."> declares within
    // the first few kilobytes, or empty.
    static QByteArray charsetOfMeta(const QByteArray &body);
};
