/*
 * Converts rooms and items to and from the backup's JSON text with RapidJSON. encode streams one
 * compact object through a Writer, member by member, and writes every time as local ISO text
 * through isoLocal. decode runs the iterative reader into a Document through DepthGuard, which
 * stops the parse past MaxDepth. It then walks the rooms and items arrays with small require and
 * optional helpers that throw BackupFormatError naming the failing path, such as
 * items[3].createdAt. One bad record fails the whole decode, and no partial content is returned.
 */
#include "services/BackupFormat.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>

namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
using Value = rapidjson::Value;

// The length is passed explicitly, so text containing NUL characters is written whole rather than
// cut at the first zero.
void writeString(Writer &w, const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    w.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

// A missing value becomes JSON null, which optionalString reads back as nullopt, so the round trip
// keeps empty text apart from no text.
void writeOptional(Writer &w, const std::optional<QString> &s)
{
    if (s)
        writeString(w, *s);
    else
        w.Null();
}

// Forwards the parser's events to the document and stops the parse as soon as the nesting goes
// deeper than a backup can be, so a hostile file cannot make the tree (or the stack) grow without end.
struct DepthGuard
{
    // Document is itself a handler that builds the tree from these events.
    rapidjson::Document &doc;
    // Open objects and arrays at this moment: the root object is 1, the rooms array 2, and a room
    // object inside it 3.
    int depth = 0;
    // Set only when enter() refused. A handler returning false also ends the parse with an error
    // result, so this flag is what tells a depth stop apart from bad syntax.
    bool tooDeep = false;

    bool enter()
    {
        // With MaxDepth 3, any object or array placed inside a room or item would reach 4 and stop
        // the parse here.
        if (++depth > BackupFormat::MaxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    }
    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(int64_t i) { return doc.Int64(i); }
    bool Uint64(uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool RawNumber(const char *s, rapidjson::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
    bool String(const char *s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
    bool StartObject() { return enter() && doc.StartObject(); }
    bool Key(const char *s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
    bool EndObject(rapidjson::SizeType n)
    {
        // Each close lowers the depth, so sibling records at the same level do not add up.
        --depth;
        return doc.EndObject(n);
    }
    bool StartArray() { return enter() && doc.StartArray(); }
    bool EndArray(rapidjson::SizeType n)
    {
        --depth;
        return doc.EndArray(n);
    }
};

[[noreturn]] void fail(const QString &what)
{
    throw BackupFormatError(what.toStdString());
}

// Builds the path used in messages, e.g. record "rooms", index 2 and key "title" give
// rooms[2].title.
QString where(const char *record, rapidjson::SizeType index, const char *key)
{
    return QStringLiteral("%1[%2].%3").arg(QLatin1String(record)).arg(index).arg(QLatin1String(key));
}

const Value *member(const Value &object, const char *key)
{
    const auto it = object.FindMember(key);
    // A null result means the key is missing, which lets callers treat absent and JSON null
    // differently.
    return it == object.MemberEnd() ? nullptr : &it->value;
}

qint64 requireInt(const Value &object, const char *record, rapidjson::SizeType index, const char *key)
{
    const Value *v = member(object, key);
    // A number written with a fraction or an exponent, such as 1.0, is parsed as a double and
    // fails IsInt64, as does a value beyond 64 bits.
    if (!v || !v->IsInt64())
        fail(where(record, index, key) + QStringLiteral(" is not an integer"));
    return v->GetInt64();
}

QString requireString(const Value &object, const char *record, rapidjson::SizeType index, const char *key)
{
    const Value *v = member(object, key);
    if (!v || !v->IsString())
        fail(where(record, index, key) + QStringLiteral(" is not a text"));
    // The stored length is used, so a string holding NUL bytes keeps its full length.
    return QString::fromUtf8(v->GetString(), qsizetype(v->GetStringLength()));
}

std::optional<QString> optionalString(const Value &object, const char *record, rapidjson::SizeType index,
                                      const char *key)
{
    const Value *v = member(object, key);
    // Absent and null both give no value; any other non-string type throws rather than being
    // skipped.
    if (!v || v->IsNull())
        return std::nullopt;
    if (!v->IsString())
        fail(where(record, index, key) + QStringLiteral(" is not a text"));
    return QString::fromUtf8(v->GetString(), qsizetype(v->GetStringLength()));
}

bool optionalBool(const Value &object, const char *record, rapidjson::SizeType index, const char *key)
{
    const Value *v = member(object, key);
    // Absent or null reads as false, so a record without the flag still loads with the flag off.
    if (!v || v->IsNull())
        return false;
    if (!v->IsBool())
        fail(where(record, index, key) + QStringLiteral(" is not a boolean"));
    return v->GetBool();
}

QDateTime requireDate(const Value &object, const char *record, rapidjson::SizeType index, const char *key)
{
    const QString text = requireString(object, record, index, key);
    const auto parsed = BackupFormat::parseIso(text);
    // Only the first 40 characters of the bad text go into the message, keeping a long value out
    // of the error.
    if (!parsed)
        fail(where(record, index, key) + QStringLiteral(" is not a date: ") + text.left(40));
    return *parsed;
}

// A list member: absent or null is empty, anything else must be an array of objects.
const Value *listOf(const Value &root, const char *key)
{
    const Value *v = member(root, key);
    if (!v || v->IsNull())
        return nullptr;
    if (!v->IsArray())
        fail(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
    // Every element is checked up front, so the record loops in decode can read members without
    // checking each element's type.
    for (rapidjson::SizeType i = 0; i < v->Size(); ++i)
        if (!(*v)[i].IsObject())
            fail(QStringLiteral("%1[%2] is not an object").arg(QLatin1String(key)).arg(i));
    return v;
}
} // namespace

QString BackupFormat::isoLocal(const QDateTime &time)
{
    // Converted to local time and written without a zone offset, so the text names wall-clock time
    // in the exporting machine's zone.
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // The usual output is 23 characters; snprintf stops at the buffer size if a value prints
    // wider.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second(), t.msec());
    return QString::fromLatin1(buffer);
}

std::optional<QDateTime> BackupFormat::parseIso(const QString &text)
{
    // A space may stand for the "T" between date and time.
    QString normal = text;
    // Index 10 follows YYYY-MM-DD, e.g. "2026-03-01 09:30:00" becomes "2026-03-01T09:30:00" before
    // parsing.
    if (normal.size() > 10 && normal.at(10) == QLatin1Char(' '))
        normal[10] = QLatin1Char('T');
    // Text without an offset is read as local time, which matches what isoLocal writes.
    QDateTime parsed = QDateTime::fromString(normal, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QByteArray BackupFormat::encode(const QList<MemoRoom> &rooms, const QList<MemoItem> &items,
                                const QDateTime &exportedAt)
{
    rapidjson::StringBuffer buffer;
    // Roughly 256 bytes per record plus 64 for the envelope, e.g. 10 rooms and 90 items reserve
    // 25,664 bytes; the buffer still grows when records are longer.
    buffer.Reserve(size_t(256) * size_t(items.size() + rooms.size()) + 64);
    Writer w(buffer);
    w.StartObject();
    w.Key("version");
    w.String(Version);
    w.Key("exportedAt");
    writeString(w, isoLocal(exportedAt));
    w.Key("rooms");
    w.StartArray();
    for (const MemoRoom &room : rooms) {
        w.StartObject();
        w.Key("id");
        w.Int64(room.id);
        w.Key("title");
        writeString(w, room.title);
        w.Key("profileUrl");
        writeOptional(w, room.profileUrl);
        w.Key("createdAt");
        writeString(w, isoLocal(room.createdAt));
        w.Key("updatedAt");
        writeString(w, isoLocal(room.updatedAt));
        w.Key("isFavorite");
        w.Bool(room.isFavorite);
        w.EndObject();
    }
    w.EndArray();
    w.Key("items");
    w.StartArray();
    for (const MemoItem &item : items) {
        w.StartObject();
        w.Key("id");
        w.Int64(item.id);
        w.Key("roomId");
        w.Int64(item.roomId);
        w.Key("content");
        writeString(w, item.content);
        w.Key("type");
        writeString(w, item.type);
        w.Key("createdAt");
        writeString(w, isoLocal(item.createdAt));
        w.Key("isAnnotation");
        w.Bool(item.isAnnotation);
        w.Key("reactions");
        writeOptional(w, item.reactions);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

BackupContent BackupFormat::decode(const QByteArray &utf8)
{
    rapidjson::Document doc;
    // The stream reads the bytes in place, without copying them into a separate buffer first.
    rapidjson::MemoryStream memory(utf8.constData(), size_t(utf8.size()));
    rapidjson::Reader reader;
    DepthGuard guard{doc};
    rapidjson::ParseResult result;
    // Populate fills the document from the events the generator sends it, and the generator
    // reports success through its return value.
    auto generate = [&](rapidjson::Document &) {
        // Iterative parsing keeps the parser off the call stack; encoding is checked as it reads.
        result = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(memory,
                                                                                                      guard);
        return !result.IsError();
    };
    doc.Populate(generate);
    // Checked before the parse result because a depth stop also ends as a parse error, and this
    // message names the real cause.
    if (guard.tooDeep)
        fail(QStringLiteral("nested deeper than a backup"));
    if (result.IsError())
        fail(QStringLiteral("not JSON: %1 at %2")
                 .arg(QString::fromUtf8(rapidjson::GetParseError_En(result.Code())))
                 .arg(result.Offset()));
    // Only rooms and items are read from here on; other members, version and exportedAt among
    // them, are not looked at, and an empty object decodes to no rooms and no items.
    if (!doc.IsObject())
        fail(QStringLiteral("not a JSON object"));

    BackupContent content;
    if (const Value *rooms = listOf(doc, "rooms")) {
        // Reserving from the array size keeps the list from regrowing while a large backup is
        // read.
        content.rooms.reserve(rooms->Size());
        for (rapidjson::SizeType i = 0; i < rooms->Size(); ++i) {
            const Value &o = (*rooms)[i];
            BackupRoom r;
            // Fields are read one by one; the first bad one throws and discards everything decoded
            // so far.
            r.id = requireInt(o, "rooms", i, "id");
            r.title = requireString(o, "rooms", i, "title");
            r.profileUrl = optionalString(o, "rooms", i, "profileUrl");
            r.createdAt = requireDate(o, "rooms", i, "createdAt");
            r.updatedAt = requireDate(o, "rooms", i, "updatedAt");
            r.isFavorite = optionalBool(o, "rooms", i, "isFavorite");
            content.rooms.append(std::move(r));
        }
    }
    if (const Value *items = listOf(doc, "items")) {
        content.items.reserve(items->Size());
        for (rapidjson::SizeType i = 0; i < items->Size(); ++i) {
            const Value &o = (*items)[i];
            BackupItem it;
            it.id = requireInt(o, "items", i, "id");
            // roomId is taken as written and not compared with the rooms of the same file.
            it.roomId = requireInt(o, "items", i, "roomId");
            it.content = requireString(o, "items", i, "content");
            it.type = requireString(o, "items", i, "type");
            it.createdAt = requireDate(o, "items", i, "createdAt");
            it.isAnnotation = optionalBool(o, "items", i, "isAnnotation");
            it.reactions = optionalString(o, "items", i, "reactions");
            content.items.append(std::move(it));
        }
    }
    return content;
}
