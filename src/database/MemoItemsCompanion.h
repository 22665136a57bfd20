#pragma once

#include "database/SqlValue.h"
#include "database/Value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A partial row of memo_items: each slot absent (not written) or present (possibly NULL).
struct MemoItemsCompanion
{
    Value<qint64> id;
    Value<qint64> roomId;
    Value<QString> content;
    Value<QString> type;
    Value<std::optional<QString>> senderId;
    Value<bool> isAnnotation;
    Value<std::optional<QString>> reactions;
    Value<QDateTime> createdAt;
    Value<bool> isLocked;
    Value<std::optional<QString>> thumbnailPath;
    Value<std::optional<QString>> cloudThumbnailUrl;
    Value<std::optional<QString>> metadata;

    // The insert form: room and content are required, everything else optional.
    static MemoItemsCompanion insert(qint64 roomId, const QString &content);

    bool operator==(const MemoItemsCompanion &other) const = default;

    // Raises InvalidDataError when an insert lacks room or content.
    void validate(bool forInsert) const;
    QList<SqlColumn> presentColumns() const;
};
