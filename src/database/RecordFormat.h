/*
 * Declares the per-type text, JSON and hash helpers; the optional and OptionalText forms below
 * forward a present value to the matching plain overload.
 */
#pragma once

#include "core/LocalTimestamp.h"
#include "core/OptionalText.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

// Helpers shared by the records' text form, hash and JSON form.
namespace RecordFormat {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

QString text(const QString &v);
QString text(qint64 v);
QString text(double v);
QString text(bool v);
QString text(const QDateTime &v);
QString text(const LocalTimestamp &v);
// An absent value gives the literal text null; a present one is formatted by the overload for its
// type.
template <typename T> QString text(const std::optional<T> &v)
{
    return v ? text(*v) : QStringLiteral("null");
}
inline QString text(const OptionalText &v)
{
    return v ? text(*v) : QStringLiteral("null");
}

void json(JsonWriter &w, const char *key, const QString &v);
void json(JsonWriter &w, const char *key, qint64 v);
void json(JsonWriter &w, const char *key, bool v);
void json(JsonWriter &w, const char *key, const QDateTime &v);
void json(JsonWriter &w, const char *key, const LocalTimestamp &v);
void json(JsonWriter &w, const char *key, const std::optional<QString> &v);
void json(JsonWriter &w, const char *key, const std::optional<qint64> &v);
void json(JsonWriter &w, const char *key, const OptionalText &v);

size_t hashOf(const QDateTime &v, size_t seed);
size_t hashOf(const LocalTimestamp &v, size_t seed);
// An absent value returns the seed unchanged, while a present one is hashed with the seed XORed
// with a fixed constant, so the two cases start from different seeds.
template <typename T> size_t hashOf(const std::optional<T> &v, size_t seed)
{
    return v ? qHash(*v, seed ^ 0x9e3779b9u) : seed;
}
inline size_t hashOf(const OptionalText &v, size_t seed)
{
    return v ? qHash(*v, seed ^ 0x9e3779b9u) : seed;
}

} // namespace RecordFormat
