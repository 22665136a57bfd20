/*
 * Turns single field values into the three forms records use: a text form, a rapidjson entry under
 * a key, and a hash mixed with a seed. Dates become ISO text with milliseconds in the text form,
 * but milliseconds since the epoch in JSON and in the hash. An absent optional still writes its
 * key with a JSON null.
 */
#include "database/RecordFormat.h"

#include <QHash>

namespace RecordFormat {

QString text(const QString &v)
{
    return v;
}

QString text(qint64 v)
{
    return QString::number(v);
}

QString text(double v)
{
    return QString::number(v);
}

QString text(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

QString text(const QDateTime &v)
{
    return v.toString(Qt::ISODateWithMs);
}

QString text(const LocalTimestamp &v)
{
    return text(v.toDateTime());
}

void json(JsonWriter &w, const char *key, const QString &v)
{
    w.Key(key);
    // rapidjson is given the UTF-8 bytes together with their length, so the string is not cut at
    // an embedded NUL.
    const QByteArray utf8 = v.toUtf8();
    w.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

void json(JsonWriter &w, const char *key, qint64 v)
{
    w.Key(key);
    w.Int64(v);
}

void json(JsonWriter &w, const char *key, bool v)
{
    w.Key(key);
    w.Bool(v);
}

void json(JsonWriter &w, const char *key, const QDateTime &v)
{
    w.Key(key);
    // JSON dates are milliseconds since the epoch, the same unit StoreJson writes for createdAt.
    w.Int64(v.toMSecsSinceEpoch());
}

void json(JsonWriter &w, const char *key, const LocalTimestamp &v)
{
    // An invalid LocalTimestamp goes through the QDateTime overload with whatever toDateTime
    // gives; a valid one writes its own millisecond count.
    if (!v.isValid()) {
        json(w, key, v.toDateTime());
        return;
    }
    w.Key(key);
    w.Int64(v.toMSecsSinceEpoch());
}

void json(JsonWriter &w, const char *key, const std::optional<QString> &v)
{
    // The key is written either way, so every object carries the same keys whether or not a value
    // is present.
    if (v) {
        json(w, key, *v);
    } else {
        w.Key(key);
        w.Null();
    }
}

void json(JsonWriter &w, const char *key, const std::optional<qint64> &v)
{
    if (v) {
        json(w, key, *v);
    } else {
        w.Key(key);
        w.Null();
    }
}

void json(JsonWriter &w, const char *key, const OptionalText &v)
{
    if (v) {
        json(w, key, *v);
    } else {
        w.Key(key);
        w.Null();
    }
}

size_t hashOf(const QDateTime &v, size_t seed)
{
    return qHash(v.toMSecsSinceEpoch(), seed);
}

size_t hashOf(const LocalTimestamp &v, size_t seed)
{
    // Hashes the same millisecond number the JSON form writes, so values whose JSON agrees hash
    // alike.
    return qHash(v.isValid() ? v.toMSecsSinceEpoch() : v.toDateTime().toMSecsSinceEpoch(), seed);
}

} // namespace RecordFormat
