#include "services/bridge/BridgeSyncJson.h"

QByteArray BridgeSyncJson::build(const QList<MemoRoom> &rooms, const QList<MemoItem> &items)
{
    // A typical item writes a little over 200 bytes; reserving about that avoids most regrowth.
    rapidjson::StringBuffer buffer(nullptr, size_t(64 + rooms.size() * 256 + items.size() * 256));
    RecordFormat::JsonWriter w(buffer);
    w.StartObject();
    w.Key("rooms");
    w.StartArray();
    for (const MemoRoom &room : rooms)
        room.writeJson(w);
    w.EndArray();
    w.Key("items");
    w.StartArray();
    for (const MemoItem &item : items)
        item.writeJson(w);
    w.EndArray();
    w.EndObject();
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}
