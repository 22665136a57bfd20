/*
 * Writes item rows from a prepared SQLite statement directly as JSON objects, with the same keys
 * and units as the records' JSON form and without building records. Text columns go out as stored
 * unless their bytes are not valid UTF-8, in which case they are decoded with replacement
 * characters and re-encoded. The statement is reset on every exit, including a throw.
 */
#include "database/StoreJson.h"

#include <QString>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace StoreJson {

bool isValidUtf8(const char *bytes, size_t size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *end = p + size;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned int cp;
        // C0 and C1 are rejected as lead bytes because they could only start overlong encodings of
        // ASCII; F5 and above would exceed U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte needs extra continuation bytes after it; for example, E2 with only two
        // bytes left gives end - p = 2 <= 2 and is rejected.
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // This rejects overlong three- and four-byte forms, UTF-16 surrogates and anything above
        // U+10FFFF.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += extra + 1;
    }
    return true;
}

namespace {
void text(RecordFormat::JsonWriter &w, const char *key, sqlite3_stmt *s, int i)
{
    w.Key(key);
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
    const int size = sqlite3_column_bytes(s, i);
    // A NULL column gives a null pointer and size 0, which passes the check and is written as an
    // empty string.
    if (isValidUtf8(bytes, size_t(size))) {
        w.String(bytes ? bytes : "", rapidjson::SizeType(size));
        return;
    }
    // Broken bytes read as replacement characters, as they do in a record.
    const QByteArray mended = QString::fromUtf8(bytes, size).toUtf8();
    w.String(mended.constData(), rapidjson::SizeType(mended.size()));
}

void optText(RecordFormat::JsonWriter &w, const char *key, sqlite3_stmt *s, int i)
{
    if (sqlite3_column_type(s, i) == SQLITE_NULL) {
        w.Key(key);
        w.Null();
        return;
    }
    text(w, key, s, i);
}

void integer(RecordFormat::JsonWriter &w, const char *key, qint64 v)
{
    w.Key(key);
    w.Int64(v);
}

void flag(RecordFormat::JsonWriter &w, const char *key, sqlite3_stmt *s, int i)
{
    w.Key(key);
    w.Bool(sqlite3_column_int64(s, i) != 0);
}

struct ResetOnExit
{
    sqlite3_stmt *stmt;
    ~ResetOnExit() { sqlite3_reset(stmt); }
};
} // namespace

void writeItems(sqlite3_stmt *s, RecordFormat::JsonWriter &w)
{
    ResetOnExit reset{s};
    int rc;
    // Columns are read by position, so the statement must select id, room_id, content, type,
    // sender_id, is_annotation, reactions, created_at, is_locked, thumbnail_path,
    // cloud_thumbnail_url and metadata in that order.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        w.StartObject();
        integer(w, "id", sqlite3_column_int64(s, 0));
        integer(w, "roomId", sqlite3_column_int64(s, 1));
        text(w, "content", s, 2);
        text(w, "type", s, 3);
        optText(w, "senderId", s, 4);
        flag(w, "isAnnotation", s, 5);
        optText(w, "reactions", s, 6);
        // Stored as Unix seconds; records give milliseconds.
        integer(w, "createdAt", sqlite3_column_int64(s, 7) * 1000);
        flag(w, "isLocked", s, 8);
        optText(w, "thumbnailPath", s, 9);
        optText(w, "cloudThumbnailUrl", s, 10);
        optText(w, "metadata", s, 11);
        w.EndObject();
    }
    // Any step result other than ROW or DONE throws; the reset still runs, so the statement can be
    // stepped again.
    if (rc != SQLITE_DONE)
        throw SQLite::Exception(sqlite3_db_handle(s), rc);
}

} // namespace StoreJson
