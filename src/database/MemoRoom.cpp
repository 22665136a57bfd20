/*
 * Renders a MemoRoom as debug text, as one JSON object and as a hash. writeJson writes into
 * whatever writer it is given, which lets the full export place each room inside a larger
 * document; toJson wraps it for a single room.
 */
#include "database/MemoRoom.h"

#include <QHash>

using namespace RecordFormat;

QString MemoRoom::toString() const
{
    // The first arg call fills %1 to %9; the second fills the one marker left, %10, with
    // updatedAt.
    return QStringLiteral("MemoRoom(id: %1, title: %2, profileUrl: %3, pinnedMessageId: %4, notice: %5, "
                          "isFavorite: %6, isLocked: %7, sortOrder: %8, createdAt: %9, updatedAt: %10)")
        .arg(text(id), text(title), text(profileUrl), text(pinnedMessageId), text(notice), text(isFavorite),
             text(isLocked), text(sortOrder), text(createdAt))
        .arg(text(updatedAt));
}

void MemoRoom::writeJson(JsonWriter &w) const
{
    w.StartObject();
    json(w, "id", id);
    json(w, "title", title);
    json(w, "profileUrl", profileUrl);
    json(w, "pinnedMessageId", pinnedMessageId);
    json(w, "notice", notice);
    json(w, "isFavorite", isFavorite);
    json(w, "isLocked", isLocked);
    json(w, "sortOrder", sortOrder);
    json(w, "createdAt", createdAt);
    json(w, "updatedAt", updatedAt);
    w.EndObject();
}

QByteArray MemoRoom::toJson() const
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    writeJson(w);
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

// The plain fields share one qHashMulti call; the optional fields and the two timestamps are each
// chained through hashOf with the running seed, so field order is part of the value.
size_t qHash(const MemoRoom &r, size_t seed)
{
    seed = qHashMulti(seed, r.id, r.title, r.isFavorite, r.isLocked, r.sortOrder);
    seed = hashOf(r.profileUrl, seed);
    seed = hashOf(r.pinnedMessageId, seed);
    seed = hashOf(r.notice, seed);
    seed = hashOf(r.createdAt, seed);
    return hashOf(r.updatedAt, seed);
}
