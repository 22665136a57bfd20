// The update manifest as the server sends it: any bytes up to the body cap.
#include "services/UpdateManifest.h"
#include "utils/UrlUtil.h"

#include <QUrl>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(UpdateManifest::MaxBodyBytes) + 1)
        return -1; // the download stops there; larger bodies never reach the parser
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const UpdateManifest m = UpdateManifest::parse(
            body, QStringLiteral("https://downloads.mirel.test/mirelmemo"), QStringLiteral("notes"));
        // What the dialog relies on: a web address to open and notes of a bounded length.
        if (!UrlUtil::isWebAddress(QUrl(m.downloadUrl, QUrl::StrictMode)))
            std::abort();
        if (m.notes.size() > UpdateManifest::MaxNotesChars)
            std::abort();
    } catch (const ManifestError &) {
    }
    return 0;
}
