#pragma once

#include "services/LinkPreview.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The file in the data directory that keeps fetched previews across runs:
//   {"version":1,"entries":[{"address":…,"fetchedAt":ms,"outcome":"shown"|"empty","title":…,
//                            "description":…,"image":…}, …]}
// It is only a cache: whatever cannot be read (a damaged, foreign, oversized or too deeply nested
// file, an entry of the wrong kinds) is skipped, and the service starts afresh.
class LinkPreviewCacheFile
{
public:
    struct Entry
    {
        LinkPreview preview;
        qint64 fetchedAtMs = 0;
    };
    using Entries = QHash<QString, Entry>; // by address

    // A file larger than this is not ours (a day of previews is a few hundred kilobytes).
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    static Entries decode(const QByteArray &bytes);
    static QByteArray encode(const Entries &entries);

    // Reading a missing or unreadable file gives no entries; writing replaces the file whole.
    static Entries read(const QString &path);
    static void write(const QString &path, const Entries &entries);
};
