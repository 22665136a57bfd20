#pragma once

#include "database/MemoItem.h"
#include "database/MemoRoom.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// A room as a backup file carries it.
struct BackupRoom
{
    qint64 id = 0;
    QString title;
    std::optional<QString> profileUrl;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool isFavorite = false;
};

// An item as a backup file carries it.
struct BackupItem
{
    qint64 id = 0;
    qint64 roomId = 0;
    QString content;
    QString type;
    QDateTime createdAt;
    bool isAnnotation = false;
    std::optional<QString> reactions;
};

struct BackupContent
{
    QList<BackupRoom> rooms;
    QList<BackupItem> items;
};

// A file that is not a backup, with the reason.
class BackupFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The backup file: one compact JSON object {"version","exportedAt","rooms","items"} with members in
// that order and times as local ISO-8601 text with milliseconds.
class BackupFormat
{
public:
    static constexpr const char *Version = "1.0";
    // A backup is an object of arrays of flat objects; anything nested deeper is not one.
    static constexpr int MaxDepth = 3;

    static QByteArray encode(const QList<MemoRoom> &rooms, const QList<MemoItem> &items,
                             const QDateTime &exportedAt);
    // Throws BackupFormatError for text that is not UTF-8 JSON of the backup's shape.
    static BackupContent decode(const QByteArray &utf8);

    // "2026-03-01T09:30:00.000" for a local time.
    static QString isoLocal(const QDateTime &time);
    // The platform's ISO-8601 reading: a date, optionally a time (fractions of a second, a zone).
    static std::optional<QDateTime> parseIso(const QString &text);
};
