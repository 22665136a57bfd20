/*
 * Builds and checks partial memo_items rows and lists their present slots as SQL columns. validate
 * only checks presence, and only for an insert, so an update may carry any subset of slots.
 */
#include "database/MemoItemsCompanion.h"

#include "database/StoreErrors.h"

MemoItemsCompanion MemoItemsCompanion::insert(qint64 roomId, const QString &content)
{
    MemoItemsCompanion c;
    c.roomId = roomId;
    c.content = content;
    return c;
}

void MemoItemsCompanion::validate(bool forInsert) const
{
    if (forInsert && !roomId.present())
        throw InvalidDataError("memo_items.room_id: this field is required");
    if (forInsert && !content.present())
        throw InvalidDataError("memo_items.content: this field is required");
}

QList<SqlColumn> MemoItemsCompanion::presentColumns() const
{
    QList<SqlColumn> out;
    // A slot counts by presence, not content: a present slot holding nullopt or an empty text
    // still adds its column, while an absent slot adds none.
    auto add = [&out](const char *name, const auto &slot) {
        if (slot.present())
            out.append({name, toSql(slot.value())});
    };
    add("id", id);
    add("room_id", roomId);
    add("content", content);
    add("type", type);
    add("sender_id", senderId);
    add("is_annotation", isAnnotation);
    add("reactions", reactions);
    add("created_at", createdAt);
    add("is_locked", isLocked);
    add("thumbnail_path", thumbnailPath);
    add("cloud_thumbnail_url", cloudThumbnailUrl);
    add("metadata", metadata);
    return out;
}
