/*
 * Renders a MemoItem as debug text, as one JSON object and as a hash. toJson runs writeJson into a
 * rapidjson string buffer and copies the bytes out, while writeJson alone can add the object to a
 * writer that already has a larger document open.
 */
#include "database/MemoItem.h"

#include <QHash>

using namespace RecordFormat;

QString MemoItem::toString() const
{
    // The first arg call fills %1 to %9; the second call then fills the lowest markers left, %10
    // to %12.
    return QStringLiteral(
               "MemoItem(id: %1, roomId: %2, content: %3, type: %4, senderId: %5, isAnnotation: %6, "
               "reactions: %7, createdAt: %8, isLocked: %9, thumbnailPath: %10, "
               "cloudThumbnailUrl: %11, metadata: %12)")
        .arg(text(id), text(roomId), text(content), text(type), text(senderId), text(isAnnotation),
             text(reactions), text(createdAt), text(isLocked))
        .arg(text(thumbnailPath), text(cloudThumbnailUrl), text(metadata));
}

void MemoItem::writeJson(JsonWriter &w) const
{
    w.StartObject();
    json(w, "id", id);
    json(w, "roomId", roomId);
    json(w, "content", content);
    json(w, "type", type);
    json(w, "senderId", senderId);
    json(w, "isAnnotation", isAnnotation);
    json(w, "reactions", reactions);
    json(w, "createdAt", createdAt);
    json(w, "isLocked", isLocked);
    json(w, "thumbnailPath", thumbnailPath);
    json(w, "cloudThumbnailUrl", cloudThumbnailUrl);
    json(w, "metadata", metadata);
    w.EndObject();
}

// GetSize gives the byte length of the UTF-8 text, so the copy takes exactly the written bytes and
// does not rely on a terminator.
QByteArray MemoItem::toJson() const
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    writeJson(w);
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

// The seed runs through every step in turn, so the order of the fields here is part of the hash
// value.
size_t qHash(const MemoItem &i, size_t seed)
{
    seed = qHashMulti(seed, i.id, i.roomId, i.content, i.type, i.isAnnotation, i.isLocked);
    seed = hashOf(i.senderId, seed);
    seed = hashOf(i.reactions, seed);
    seed = hashOf(i.createdAt, seed);
    seed = hashOf(i.thumbnailPath, seed);
    seed = hashOf(i.cloudThumbnailUrl, seed);
    return hashOf(i.metadata, seed);
}
