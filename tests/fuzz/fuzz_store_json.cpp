// The UTF-8 check that decides whether a row's text goes into JSON as it is: it must accept exactly
// the bytes that read back unchanged through UTF-16, or JSON would carry broken text or a good
// text would be needlessly converted.
#include "database/StoreJson.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool valid = StoreJson::isValidUtf8(bytes.constData(), size);
    const bool roundTrips = QString::fromUtf8(bytes).toUtf8() == bytes;
    if (valid != roundTrips)
        std::abort();
    return 0;
}
