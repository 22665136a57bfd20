#pragma once

#include "core/OptionalText.h"
#include "database/RecordFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// One row of memo_items. A plain value: every query returns fresh copies. An open room holds
// 100,000 of them, so the record is kept small: the optional texts take a pointer each and the two
// flags sit together at the end (120 bytes, not 248).
struct MemoItem
{
    qint64 id = 0;
    qint64 roomId = 0;
    QString content;
    QString type = QStringLiteral("text");
    OptionalText senderId;
    OptionalText reactions;
    // Local time on reading; kept as Unix milliseconds so that reading a room costs no time-zone
    // lookup per row.
    LocalTimestamp createdAt;
    OptionalText thumbnailPath;
    OptionalText cloudThumbnailUrl;
    OptionalText metadata;
    bool isAnnotation = false;
    bool isLocked = false;

    bool operator==(const MemoItem &other) const = default;

    QString toString() const;
    void writeJson(RecordFormat::JsonWriter &w) const;
    QByteArray toJson() const;
};

// Moved as raw bytes when a list grows (every member is relocatable).
Q_DECLARE_TYPEINFO(MemoItem, Q_RELOCATABLE_TYPE);

size_t qHash(const MemoItem &item, size_t seed = 0);

// The item type texts.
namespace ItemType {
inline const QString Text = QStringLiteral("text");
inline const QString Link = QStringLiteral("link");
inline const QString Image = QStringLiteral("image");
inline const QString Video = QStringLiteral("video");
inline const QString Audio = QStringLiteral("audio");
inline const QString File = QStringLiteral("file");
} // namespace ItemType

// Sender of items posted through the PC bridge.
inline const QString PcPortalSender = QStringLiteral("PC_PORTAL");
