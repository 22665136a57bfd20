#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

// A value bound into a statement: NULL, an integer, a real or a text.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;

struct SqlColumn
{
    const char *name;
    SqlValue value;
};

SqlValue toSql(qint64 v);
SqlValue toSql(int v);
SqlValue toSql(bool v);
SqlValue toSql(double v);
SqlValue toSql(const QString &v);
SqlValue toSql(const QDateTime &v);
template <typename T> SqlValue toSql(const std::optional<T> &v)
{
    return v ? toSql(*v) : SqlValue{};
}
