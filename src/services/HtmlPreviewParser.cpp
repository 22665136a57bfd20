/*
 * Pulls a preview title, description and picture out of an HTML page. parse cuts the page to its
 * head with headOf and turns those bytes into text with decode. It re-encodes the text as UTF-8
 * for gumbo and walks the tree once with collect. firstOf then takes the first non-empty value
 * from an ordered list of meta keys, and the picture address is resolved against the page and kept
 * only when it is a web address.
 */
#include "services/HtmlPreviewParser.h"

#include "utils/UrlUtil.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <gumbo.h>
#include <vector>

namespace {
// Browsers look for the declaration within the first 1024 bytes; real pages are sloppier.
constexpr qsizetype kMetaScanBytes = 4096;

// Joins all text below node in document order without recursion: children are pushed last-first,
// so the first child is popped next. Text, white space and CDATA count, and other node kinds add
// nothing.
QString textOf(const GumboNode *node)
{
    QString text;
    std::vector<const GumboNode *> stack{node};
    while (!stack.empty()) {
        const GumboNode *n = stack.back();
        stack.pop_back();
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA) {
            text += QString::fromUtf8(n->v.text.text);
        } else if (n->type == GUMBO_NODE_ELEMENT) {
            const GumboVector &children = n->v.element.children;
            for (unsigned i = children.length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
        }
    }
    return text;
}

QString attribute(const GumboElement &element, const char *name)
{
    const GumboAttribute *attr = gumbo_get_attribute(&element.attributes, name);
    return attr ? QString::fromUtf8(attr->value) : QString();
}

struct Collected
{
    QHash<QString, QString> meta; // first content per lower-cased property or name
    QString title;
    // Set by the first HTML title even when its text is empty, so a later title never replaces it.
    bool hasTitle = false;
};

// Walks depth first in document order. A meta or title element ends the walk down its branch, and
// a non-HTML element is skipped together with its whole subtree.
void collect(const GumboNode *root, Collected &out)
{
    std::vector<const GumboNode *> stack{root};
    while (!stack.empty()) {
        const GumboNode *n = stack.back();
        stack.pop_back();
        if (n->type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboElement &element = n->v.element;
        // An SVG <title> is a tooltip, not the page's title.
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
            continue;
        if (element.tag == GUMBO_TAG_META) {
            // property wins over name, so a meta with property="og:title" and any name is filed
            // under "og:title". A meta with neither or without content is ignored, and a key
            // already seen keeps its first value.
            QString key = attribute(element, "property");
            if (key.isEmpty())
                key = attribute(element, "name");
            key = key.trimmed().toLower();
            const GumboAttribute *content = gumbo_get_attribute(&element.attributes, "content");
            if (!key.isEmpty() && content && !out.meta.contains(key))
                out.meta.insert(key, QString::fromUtf8(content->value));
            continue;
        }
        if (element.tag == GUMBO_TAG_TITLE && !out.hasTitle) {
            out.title = textOf(n);
            out.hasTitle = true;
            continue;
        }
        const GumboVector &children = element.children;
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
    }
}

QString firstOf(const Collected &c, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        // Values are simplified before the test, so a meta holding only spaces counts as missing
        // and the next key is tried.
        const QString value = c.meta.value(QString::fromLatin1(key)).simplified();
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString decodeWith(const QByteArray &charset, const QByteArray &body, bool *ok)
{
    // An unknown charset name gives an invalid decoder, and ok then tells decode to try the next
    // source.
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid()) {
        *ok = false;
        return QString();
    }
    *ok = true;
    return decoder.decode(body);
}
} // namespace

QByteArray HtmlPreviewParser::charsetOfContentType(const QByteArray &contentType)
{
    // For "text/html; charset=\"utf-8\"" the capture is utf-8, because a quote, semicolon or white
    // space ends it.
    static const QRegularExpression pattern(QStringLiteral("charset\\s*=\\s*[\"']?([^\"';\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(contentType));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

QByteArray HtmlPreviewParser::charsetOfMeta(const QByteArray &body)
{
    static const QRegularExpression pattern(
        QStringLiteral("<meta[^>]*?charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:\\-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Read as Latin-1 so each byte becomes one character whatever the real encoding. The
    // non-greedy [^>]*? keeps the match inside one tag, which covers both <meta charset=x> and the
    // charset= inside an http-equiv content.
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(body.left(kMetaScanBytes)));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

QString HtmlPreviewParser::decode(const QByteArray &body, const QByteArray &contentType)
{
    for (const QByteArray &charset : {charsetOfContentType(contentType), charsetOfMeta(body)}) {
        if (charset.isEmpty())
            continue;
        bool ok = false;
        const QString text = decodeWith(charset, body, &ok);
        if (ok)
            return text;
    }
    return QString::fromUtf8(body);
}

QByteArray HtmlPreviewParser::headOf(const QByteArray &body)
{
    const QByteArray window = body.left(MaxParsedBytes);
    // Searched in a lower-cased copy so "</HEAD>" counts too. The cut keeps the closing tag
    // through its '>', or stops just before "</head" when no '>' follows within the window.
    const qsizetype close = window.toLower().indexOf("</head");
    if (close < 0)
        return window;
    const qsizetype end = window.indexOf('>', close);
    return window.left(end < 0 ? close : end + 1);
}

PageSummary HtmlPreviewParser::parse(const QByteArray &body, const QByteArray &contentType,
                                     const QUrl &pageUrl)
{
    // The decoded text goes back to UTF-8 because gumbo reads only UTF-8 bytes.
    const QByteArray utf8 = decode(headOf(body), contentType).toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    // Recording parse errors copies the stack of open elements for each one: on a page of unclosed
    // tags that alone grew to gigabytes. A preview has no use for them.
    options.max_errors = 0;
    GumboOutput *output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    Collected collected;
    collect(output->root, collected);
    // The tree can be freed here because collect copied every string it kept into QStrings.
    gumbo_destroy_output(&options, output);

    PageSummary summary;
    summary.title = firstOf(collected, {"og:title", "twitter:title"});
    if (summary.title.isEmpty())
        summary.title = collected.title.simplified();
    summary.description = firstOf(collected, {"og:description", "description", "twitter:description"});
    const QString image = firstOf(
        collected, {"og:image", "og:image:url", "og:image:secure_url", "twitter:image", "twitter:image:src"});
    if (!image.isEmpty()) {
        // A relative picture address resolves against the page, so "img/a.png" on a page whose
        // path is /x/y becomes /x/img/a.png on the same host.
        const QUrl resolved = pageUrl.resolved(QUrl(image));
        // Only a web picture: a page must not make the app read local files or other schemes.
        if (UrlUtil::isWebAddress(resolved))
            summary.image = resolved;
    }
    return summary;
}
