/*
 * Converts between QVariant values and JSON text with RapidJSON. object writes a flat map of names
 * to values. parseRows and parseObject read answers through toVariant into Row maps. filterText
 * renders a single value as text for a filter.
 */
#include "services/cloud/CloudJson.h"

#include "core/JsonInput.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void write(Writer &w, const QVariant &value)
{
    // Invalid and null variants are both written as JSON null.
    if (!value.isValid() || value.isNull()) {
        w.Null();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        w.Bool(value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        // UInt goes through toLongLong, so its full range fits in int64. ULongLong is not listed
        // and falls through to the string case.
        w.Int64(value.toLongLong());
        return;
    case QMetaType::Double:
        w.Double(value.toDouble());
        return;
    default:
        break;
    }
    // Every other type is written as its toString text.
    const QByteArray text = value.toString().toUtf8();
    w.String(text.constData(), rapidjson::SizeType(text.size()));
}

QVariant toVariant(const rapidjson::Value &v)
{
    if (v.IsNull())
        return QVariant();
    if (v.IsBool())
        return v.GetBool();
    // Numbers that fit in int64 stay integers; fractions and larger unsigned values become double.
    if (v.IsInt64())
        return qint64(v.GetInt64());
    if (v.IsNumber())
        return v.GetDouble();
    if (v.IsString())
        return QString::fromUtf8(v.GetString(), qsizetype(v.GetStringLength()));
    if (v.IsArray()) {
        QVariantList list;
        for (const auto &item : v.GetArray())
            list.append(toVariant(item));
        return list;
    }
    // Only objects reach this point, and each member is converted recursively.
    QVariantMap map;
    for (const auto &member : v.GetObject())
        map.insert(QString::fromUtf8(member.name.GetString(), qsizetype(member.name.GetStringLength())),
                   toVariant(member.value));
    return map;
}
} // namespace

namespace CloudJson {

QByteArray object(const Values &values)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    for (const auto &[name, value] : values) {
        const QByteArray key = name.toUtf8();
        w.Key(key.constData(), rapidjson::SizeType(key.size()));
        write(w, value);
    }
    w.EndObject();
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

bool parseRows(const QByteArray &bytes, QList<Row> &rows, QString *error)
{
    rapidjson::Document doc;
    if (!JsonInput::parse(doc, bytes, error))
        return false;
    if (!doc.IsArray()) {
        if (error)
            *error = QStringLiteral("the answer is not a list of rows");
        return false;
    }
    // rows is cleared only once the answer is known to be an array. On a non-object row it keeps
    // the rows appended before it.
    rows.clear();
    rows.reserve(qsizetype(doc.Size()));
    for (const auto &item : doc.GetArray()) {
        if (!item.IsObject()) {
            if (error)
                *error = QStringLiteral("a row of the answer is not an object");
            return false;
        }
        rows.append(toVariant(item).toMap());
    }
    return true;
}

bool parseObject(const QByteArray &bytes, Row &row, QString *error)
{
    rapidjson::Document doc;
    if (!JsonInput::parse(doc, bytes, error))
        return false;
    if (!doc.IsObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return false;
    }
    row = toVariant(doc).toMap();
    return true;
}

// Bools become lowercase true/false; every other value uses toString, so a null variant gives an
// empty string.
QString filterText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

} // namespace CloudJson
