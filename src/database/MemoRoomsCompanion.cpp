/*
 * Builds and checks partial memo_rooms rows and lists their present slots as SQL columns. validate
 * demands a title only for an insert, but checks the length of any title it is given, so an update
 * that renames a room is held to the same limit.
 */
#include "database/MemoRoomsCompanion.h"

#include "database/StoreErrors.h"

MemoRoomsCompanion MemoRoomsCompanion::insert(const QString &title)
{
    MemoRoomsCompanion c;
    c.title = title;
    return c;
}

void MemoRoomsCompanion::validate(bool forInsert) const
{
    if (forInsert && !title.present())
        throw InvalidDataError("memo_rooms.title: this field is required");
    if (title.present()) {
        // Counted in UTF-16 code units, so an emoji outside the basic plane counts twice.
        const qsizetype length = title.value().size();
        // With MaxTitleLength at 50, an empty title (length 0) and a 51-unit title both throw,
        // while a title of exactly 50 code units passes.
        if (length < 1 || length > MaxTitleLength)
            throw InvalidDataError(QStringLiteral("memo_rooms.title: must be 1 to 50 characters long, got %1")
                                       .arg(length)
                                       .toStdString());
    }
}

QList<SqlColumn> MemoRoomsCompanion::presentColumns() const
{
    QList<SqlColumn> out;
    // A present slot holding nullopt still adds its column; only an absent slot is left out.
    auto add = [&out](const char *name, const auto &slot) {
        if (slot.present())
            out.append({name, toSql(slot.value())});
    };
    add("id", id);
    add("title", title);
    add("profile_url", profileUrl);
    add("pinned_message_id", pinnedMessageId);
    add("notice", notice);
    add("is_favorite", isFavorite);
    add("is_locked", isLocked);
    add("sort_order", sortOrder);
    add("created_at", createdAt);
    add("updated_at", updatedAt);
    return out;
}
