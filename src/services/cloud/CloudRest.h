#pragma once

#include "services/cloud/CloudJson.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The backend's REST tables (PostgREST): the four operations the mirror and its tests need. Each
// raises CloudError naming the operation and the server's message.
class CloudRest
{
public:
    struct Filter
    {
        QString column;
        QVariant value; // an invalid QVariant matches NULL
    };

    // `columns` of the one row matching `filter`; nothing when none does; an error when several do.
    static QCoro::Task<std::optional<CloudJson::Row>> selectMaybeOne(QString table, QString columns,
                                                                     Filter filter);
    // `columns` of every row (matching `filter` when given) in the order of `orderColumn`.
    static QCoro::Task<QList<CloudJson::Row>> selectRows(QString table, QString columns,
                                                         std::optional<Filter> filter, QString orderColumn,
                                                         bool ascending);
    static QCoro::Task<> insert(QString table, CloudJson::Values row);
    // Every row matching `filter` takes `values`; matching none is not an error.
    static QCoro::Task<> update(QString table, CloudJson::Values values, Filter filter);

    // "col=eq.value" (or "col=is.null") with the value fully percent-encoded, "+" included.
    static QString filterQuery(const Filter &filter);
};
