#pragma once

#include "database/MemoItem.h"
#include "database/MemoRoom.h"
#include "services/cloud/CloudJson.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <optional>

// The cloud rows of the mirror, built from the phone's records, and the memory of what was last
// sent for each record in this run.
namespace CloudMirrorRows {
inline const QString RoomsTable = QStringLiteral("memo_rooms");
inline const QString ItemsTable = QStringLiteral("memo_items");
inline const QString PreviewsBucket = QStringLiteral("media_previews");
inline const QString OriginalsBucket = QStringLiteral("media_originals");

// Local time with milliseconds and no zone designator (2026-03-01T09:30:00.000).
QString isoText(const QDateTime &time);

CloudJson::Values roomRow(const MemoRoom &room);
// `previewName`: the object name of the item's preview in the previews bucket, if any.
CloudJson::Values itemRow(const MemoItem &item, const std::optional<QString> &previewName);
QString previewObjectName(qint64 itemId);
QString originalObjectName(qint64 itemId, const QString &localPath);
} // namespace CloudMirrorRows

// Which records need sending. Every record is sent once (the catch-up); after that a record is sent
// again only when the row it would send differs from the one last sent successfully, or when its
// last attempt failed (so a failed write is retried by the next change). Rows are remembered by a
// digest, not kept whole.
class CloudSyncLedger
{
public:
    bool needsSync(qint64 id, const CloudJson::Values &row) const;
    void succeeded(qint64 id, const CloudJson::Values &row);
    void failed(qint64 id);
    void clear();

private:
    static QByteArray digest(const CloudJson::Values &row);
    QHash<qint64, QByteArray> m_sent;
    QSet<qint64> m_failed;
};
