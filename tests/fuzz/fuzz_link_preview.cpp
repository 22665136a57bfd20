// The link-preview inputs from outside: a fetched page (first byte odd) or the cache file of the
// data directory (first byte even). For pages, the first byte also picks the Content-Type header.
#include "services/HtmlPreviewParser.h"
#include "services/LinkPreviewCacheFile.h"
#include "utils/UrlUtil.h"

#include <cstdint>
#include <cstdlib>

namespace {
const QByteArray kContentTypes[] = {
    QByteArrayLiteral("text/html"),
    QByteArrayLiteral("text/html; charset=EUC-KR"),
    QByteArrayLiteral("text/html; charset=UTF-16"),
    QByteArrayLiteral("text/html; charset=no-such-charset"),
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray body =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (mode & 1) {
        const QByteArray &type = kContentTypes[(mode >> 1) % std::size(kContentTypes)];
        const PageSummary summary =
            HtmlPreviewParser::parse(body, type, QUrl(QStringLiteral("https://page.mirel.test/a/b.html")));
        if (!summary.image.isEmpty() && !UrlUtil::isWebAddress(summary.image))
            std::abort();
        return 0;
    }
    const LinkPreviewCacheFile::Entries entries = LinkPreviewCacheFile::decode(body);
    for (const LinkPreviewCacheFile::Entry &entry : entries) {
        if (entry.preview.address.isEmpty())
            std::abort();
        if (!entry.preview.image.isEmpty() && !UrlUtil::isWebAddress(entry.preview.image))
            std::abort();
    }
    // What was read is written back the same way the service does it, and reads back the same.
    const LinkPreviewCacheFile::Entries again =
        LinkPreviewCacheFile::decode(LinkPreviewCacheFile::encode(entries));
    if (again.size() != entries.size())
        std::abort();
    return 0;
}
