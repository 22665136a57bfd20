#pragma once

#include "database/SqlValue.h"
#include "database/Value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A partial row of memo_rooms: each slot absent (not written) or present (possibly NULL).
struct MemoRoomsCompanion
{
    Value<qint64> id;
    Value<QString> title;
    Value<std::optional<QString>> profileUrl;
    Value<std::optional<qint64>> pinnedMessageId;
    Value<std::optional<QString>> notice;
    Value<bool> isFavorite;
    Value<bool> isLocked;
    Value<qint64> sortOrder;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;

    // The insert form: the title is required, everything else optional.
    static MemoRoomsCompanion insert(const QString &title);
    // The longest title the store keeps, in UTF-16 code units.
    static constexpr int MaxTitleLength = 50;

    bool operator==(const MemoRoomsCompanion &other) const = default;

    // Raises InvalidDataError for a missing title (insert only) or a title outside 1..50 code units.
    void validate(bool forInsert) const;
    // The present slots in column order.
    QList<SqlColumn> presentColumns() const;
};
