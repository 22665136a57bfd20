// What the bridge takes from a request before it reaches the store: the Host header, the file
// route's path (resolved, typed, and named in a header) and a JSON body. Any bytes; the first byte
// picks the part.
#include "core/JsonInput.h"
#include "services/bridge/BridgeFiles.h"
#include "services/bridge/HostAllowList.h"

#include <QHostAddress>
#include <cstdint>
#include <cstdlib>

namespace {
void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool hasHeaderBreak(const QByteArray &v)
{
    return v.contains('\r') || v.contains('\n') || v.contains('\0');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: {
        // An accepted Host names this machine: an address, localhost, or its own name. (Browsers
        // read number-only names such as "0.00." as addresses too, so they cannot be rebound.)
        if (HostAllowList::allows(rest, QStringLiteral("mirel-desk"))) {
            QString host = HostAllowList::hostPart(rest);
            if (host.endsWith(QLatin1Char('.'))) // a name's root dot, "localhost." as "localhost"
                host.chop(1);
            check(!QHostAddress(host).isNull() ||
                  host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                  host.compare(QLatin1String("mirel-desk"), Qt::CaseInsensitive) == 0);
        }
        break;
    }
    case 1: {
        const QString path = QString::fromUtf8(rest);
        const QString resolved = BridgeFiles::resolveDotSegments(path);
        // Resolving is done once and for all: an absolute path keeps no dot segment to climb with
        // (the store only ever names absolute paths).
        check(BridgeFiles::resolveDotSegments(resolved) == resolved);
        if (resolved.startsWith(QLatin1Char('/'))) {
            for (const QString &segment : resolved.split(QLatin1Char('/')))
                check(segment != QLatin1String("..") && segment != QLatin1String("."));
        }
        // Whatever the name, the header values cannot be broken into new headers.
        check(!hasHeaderBreak(BridgeFiles::contentDisposition(resolved, true)));
        check(!hasHeaderBreak(BridgeFiles::contentDisposition(resolved, false)));
        check(!hasHeaderBreak(BridgeFiles::contentType(resolved)));
        break;
    }
    default: {
        rapidjson::Document doc;
        if (JsonInput::parse(doc, rest))
            check(!doc.HasParseError());
        break;
    }
    }
    return 0;
}
