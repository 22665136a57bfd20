/*
 * Turns the phone's rooms and items into ordered column lists for the cloud tables and names their
 * storage objects. CloudSyncLedger remembers, per record id, a SHA-256 digest of the last row sent
 * successfully and which ids last failed. Callers ask needsSync() before a write and report the
 * outcome through succeeded() or failed().
 */
#include "services/cloud/CloudMirrorRows.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace CloudMirrorRows {

QString isoText(const QDateTime &time)
{
    // The input is converted to local time first, so times given in any zone come out as local
    // wall-clock text.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

namespace {
QVariant optionalText(const std::optional<QString> &text)
{
    // An empty optional becomes an invalid QVariant, which CloudJson::object() writes as JSON
    // null.
    return text ? QVariant(*text) : QVariant();
}
} // namespace

CloudJson::Values roomRow(const MemoRoom &room)
{
    return {{QStringLiteral("mobile_id"), room.id},
            {QStringLiteral("title"), room.title},
            {QStringLiteral("is_favorite"), room.isFavorite},
            {QStringLiteral("is_locked"), room.isLocked},
            {QStringLiteral("notice"), optionalText(room.notice)},
            {QStringLiteral("updated_at"), isoText(room.updatedAt)}};
}

CloudJson::Values itemRow(const MemoItem &item, const std::optional<QString> &previewName)
{
    return {{QStringLiteral("mobile_id"), item.id},
            {QStringLiteral("room_id"), item.roomId},
            {QStringLiteral("content"), item.content},
            {QStringLiteral("sender_id"), optionalText(item.senderId)},
            {QStringLiteral("type"), item.type},
            {QStringLiteral("thumbnail_url"), optionalText(previewName)},
            {QStringLiteral("metadata"), optionalText(item.metadata)},
            {QStringLiteral("created_at"), isoText(item.createdAt.toDateTime())}};
}

QString previewObjectName(qint64 itemId)
{
    return QStringLiteral("previews/thumb_%1.jpg").arg(itemId);
}

QString originalObjectName(qint64 itemId, const QString &localPath)
{
    // The local file name follows the id, e.g. item 42 at /x/IMG_1.jpg gives
    // "originals/original_42_IMG_1.jpg".
    return QStringLiteral("originals/original_%1_").arg(itemId) + QFileInfo(localPath).fileName();
}

} // namespace CloudMirrorRows

QByteArray CloudSyncLedger::digest(const CloudJson::Values &row)
{
    // Relies on CloudJson::object() keeping column order, so equal rows give equal digests.
    return QCryptographicHash::hash(CloudJson::object(row), QCryptographicHash::Sha256);
}

bool CloudSyncLedger::needsSync(qint64 id, const CloudJson::Values &row) const
{
    // A failed id needs sending whatever its row, until succeeded() clears it.
    if (m_failed.contains(id))
        return true;
    const auto found = m_sent.constFind(id);
    return found == m_sent.constEnd() || *found != digest(row);
}

void CloudSyncLedger::succeeded(qint64 id, const CloudJson::Values &row)
{
    m_failed.remove(id);
    m_sent.insert(id, digest(row));
}

void CloudSyncLedger::failed(qint64 id)
{
    m_failed.insert(id);
}

void CloudSyncLedger::clear()
{
    m_sent.clear();
    m_failed.clear();
}
