/*
 * Declares the memo_rooms row as a plain value with field-wise equality, a debug text, a JSON form
 * and a free qHash beside it.
 */
#pragma once

#include "database/RecordFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// One row of memo_rooms. A plain value: every query returns fresh copies.
struct MemoRoom
{
    qint64 id = 0;
    QString title;
    std::optional<QString> profileUrl;
    std::optional<qint64> pinnedMessageId;
    std::optional<QString> notice;
    bool isFavorite = false;
    bool isLocked = false;
    // getAllRooms lists rooms favourites first, then by ascending sortOrder, then by the latest
    // updatedAt.
    qint64 sortOrder = 0;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const MemoRoom &other) const = default;

    QString toString() const;
    void writeJson(RecordFormat::JsonWriter &w) const;
    QByteArray toJson() const;
};

size_t qHash(const MemoRoom &room, size_t seed = 0);
