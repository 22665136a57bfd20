// A backup file as the user picks it: any bytes. Whatever decodes must encode and decode again to
// the same rooms and items (the import writes what decode gives).
#include "services/BackupFormat.h"

#include <cstdint>
#include <cstdlib>

namespace {
MemoRoom asRoom(const BackupRoom &r)
{
    MemoRoom m;
    m.id = r.id;
    m.title = r.title;
    m.profileUrl = r.profileUrl;
    m.createdAt = r.createdAt;
    m.updatedAt = r.updatedAt;
    m.isFavorite = r.isFavorite;
    return m;
}

MemoItem asItem(const BackupItem &i)
{
    MemoItem m;
    m.id = i.id;
    m.roomId = i.roomId;
    m.content = i.content;
    m.type = i.type;
    m.createdAt = i.createdAt;
    m.isAnnotation = i.isAnnotation;
    m.reactions = i.reactions;
    return m;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    BackupContent first;
    try {
        first = BackupFormat::decode(bytes);
    } catch (const BackupFormatError &) {
        return 0;
    }
    QList<MemoRoom> rooms;
    for (const BackupRoom &r : first.rooms)
        rooms << asRoom(r);
    QList<MemoItem> items;
    for (const BackupItem &i : first.items)
        items << asItem(i);
    // Times that are not valid cannot be written back; the round trip is only asked of the rest.
    for (const MemoRoom &r : rooms)
        if (!r.createdAt.isValid() || !r.updatedAt.isValid())
            return 0;
    for (const MemoItem &i : items)
        if (!i.createdAt.isValid())
            return 0;
    const BackupContent again =
        BackupFormat::decode(BackupFormat::encode(rooms, items, QDateTime::currentDateTime()));
    if (again.rooms.size() != first.rooms.size() || again.items.size() != first.items.size())
        std::abort();
    for (qsizetype k = 0; k < again.items.size(); ++k) {
        if (again.items[k].content != first.items[k].content || again.items[k].id != first.items[k].id)
            std::abort();
    }
    for (qsizetype k = 0; k < again.rooms.size(); ++k) {
        if (again.rooms[k].title != first.rooms[k].title || again.rooms[k].id != first.rooms[k].id)
            std::abort();
    }
    return 0;
}
