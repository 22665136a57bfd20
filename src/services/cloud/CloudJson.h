#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <utility>

// Rows of the backend's tables as the app handles them: a row read is a map of column to value
// (qint64, double, bool, QString, an invalid QVariant for JSON null, lists and maps for nested
// values); a row written is an ordered list of columns so the request body is predictable.
namespace CloudJson {
using Row = QVariantMap;
using Values = QList<std::pair<QString, QVariant>>;

// The JSON object of `values` in their order. Null QVariants and std::nullopt-like invalid values
// become JSON null.
QByteArray object(const Values &values);

// Parses a JSON array of objects from outside (depth bounded); false with a reason otherwise.
bool parseRows(const QByteArray &bytes, QList<Row> &rows, QString *error);
// Parses one JSON object from outside (depth bounded).
bool parseObject(const QByteArray &bytes, Row &row, QString *error);

// A value as PostgREST reads it in a filter: true/false, decimal integers, text as is.
QString filterText(const QVariant &value);
} // namespace CloudJson
