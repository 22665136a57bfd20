/*
 * Writes a decoded backup into the open SQLite store. writeSafetyCopy first copies the whole store
 * with SQLite's online backup API into a timestamped file, then prunes older copies. run then
 * upserts every room and then every item inside one BEGIN IMMEDIATE transaction, using the
 * worker's cached statements. Any exception rolls the transaction back and is rethrown, and the
 * change notifier hears only after a commit.
 */
#include "services/BackupImportJob.h"

#include "core/Clock.h"
#include "database/ChangeNotifier.h"
#include "database/MemoRoomsCompanion.h"
#include "database/SqlValue.h"
#include "database/StoreRows.h"
#include "database/connection/SqliteWorker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <stdexcept>

namespace {
// Upsert keyed on id: when a room with this id exists, only these six columns are replaced and its
// other columns keep their values.
const char *kRoomSql =
    "INSERT INTO \"memo_rooms\" (\"id\", \"title\", \"profile_url\", \"created_at\", \"updated_at\", "
    "\"is_favorite\") VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(\"id\") DO UPDATE SET "
    "\"title\" = excluded.\"title\", \"profile_url\" = excluded.\"profile_url\", "
    "\"created_at\" = excluded.\"created_at\", \"updated_at\" = excluded.\"updated_at\", "
    "\"is_favorite\" = excluded.\"is_favorite\";";

// Items are upserted the same way, but the three preview columns are set to NULL both on insert
// and on overwrite.
const char *kItemSql =
    "INSERT INTO \"memo_items\" (\"id\", \"room_id\", \"content\", \"type\", \"created_at\", "
    "\"is_annotation\", \"reactions\", \"thumbnail_path\", \"metadata\", \"cloud_thumbnail_url\") "
    "VALUES (?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL) ON CONFLICT(\"id\") DO UPDATE SET "
    "\"room_id\" = excluded.\"room_id\", \"content\" = excluded.\"content\", \"type\" = excluded.\"type\", "
    "\"created_at\" = excluded.\"created_at\", \"is_annotation\" = excluded.\"is_annotation\", "
    "\"reactions\" = excluded.\"reactions\", \"thumbnail_path\" = NULL, \"metadata\" = NULL, "
    "\"cloud_thumbnail_url\" = NULL;";

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

void copyDatabase(sqlite3 *source, const QString &target)
{
    sqlite3 *dest = nullptr;
    const QByteArray path = QFile::encodeName(target);
    int rc = sqlite3_open_v2(path.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, "main");
        if (backup) {
            // -1 copies all remaining pages in one step; SQLITE_DONE means the copy finished and
            // is mapped to OK for the single check below.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        } else {
            rc = sqlite3_errcode(dest);
        }
    }
    // The message is copied before sqlite3_close frees the handle; a null dest means open could
    // not even allocate one.
    const QString message = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QStringLiteral("out of memory");
    // Closed on every path, because a failed open can still return a handle that needs closing.
    sqlite3_close(dest);
    if (rc != SQLITE_OK) {
        // A partly written target is removed before the error is thrown.
        QFile::remove(target);
        fail(QStringLiteral("safety copy failed: ") + message);
    }
}

void pruneSafetyCopies(QDir &folder)
{
    // Names sort by their yyyyMMdd-HHmmss stamp, so reversed name order puts the newest first;
    // everything past the first SafetyCopiesKept is deleted, e.g. 7 copies lose the last 2.
    const QStringList copies =
        folder.entryList({QString::fromLatin1(BackupImportJob::SafetyPrefix) + QStringLiteral("*.sqlite")},
                         QDir::Files, QDir::Name | QDir::Reversed);
    for (qsizetype i = BackupImportJob::SafetyCopiesKept; i < copies.size(); ++i)
        folder.remove(copies.at(i));
}
} // namespace

QString BackupImportJob::writeSafetyCopy(SqliteWorker &worker)
{
    QDir folder = QFileInfo(worker.databasePath()).dir();
    // mkpath also succeeds when the folder already exists; cd makes the names below relative to
    // it.
    if (!folder.mkpath(QString::fromLatin1(SafetyFolder)) || !folder.cd(QString::fromLatin1(SafetyFolder)))
        fail(QStringLiteral("cannot create the folder for safety copies"));
    // The name sorts by time; two imports within one second get a counter.
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QString::fromLatin1(SafetyPrefix) + stamp + QStringLiteral(".sqlite");
    // The counter starts at 2, so a second import in the same second is named with a -2 suffix.
    for (int n = 2; folder.exists(name); ++n)
        name = QString::fromLatin1(SafetyPrefix) + stamp + QStringLiteral("-%1.sqlite").arg(n);
    const QString target = folder.filePath(name);
    // Written under a temporary name first, so a half-written copy never looks like a finished one.
    const QString partial = target + QStringLiteral(".part");
    // A leftover .part file from an earlier failed run is cleared first.
    QFile::remove(partial);
    copyDatabase(worker.db().getHandle(), partial);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        fail(QStringLiteral("cannot name the safety copy ") + name);
    }
    // Pruning runs after the rename, so the new copy counts among those kept.
    pruneSafetyCopies(folder);
    return target;
}

void BackupImportJob::run(SqliteWorker &worker, ChangeNotifier *notifier, const BackupContent &content)
{
    // Room titles are checked through MemoRoomsCompanion before the safety copy and the
    // transaction begin.
    for (const BackupRoom &room : content.rooms)
        MemoRoomsCompanion::insert(room.title).validate(true);

    writeSafetyCopy(worker);

    SQLite::Database &db = worker.db();
    // IMMEDIATE takes the write lock at the start rather than at the first insert.
    db.exec("BEGIN IMMEDIATE;");
    try {
        for (const BackupRoom &room : content.rooms) {
            SQLite::Statement &s = worker.statement(kRoomSql);
            StoreRows::bindAll(s, {toSql(room.id), toSql(room.title), toSql(room.profileUrl),
                                   toSql(room.createdAt), toSql(room.updatedAt), toSql(room.isFavorite)});
            s.exec();
        }
        // Rooms are all written before any item.
        for (const BackupItem &item : content.items) {
            SQLite::Statement &s = worker.statement(kItemSql);
            StoreRows::bindAll(s, {toSql(item.id), toSql(item.roomId), toSql(item.content), toSql(item.type),
                                   toSql(item.createdAt), toSql(item.isAnnotation), toSql(item.reactions)});
            s.exec();
        }
        db.exec("COMMIT;");
    } catch (...) {
        try {
            db.exec("ROLLBACK;");
        } catch (...) {
            // A failed statement may already have ended the transaction.
        }
        // The original exception is rethrown, not a failure of the rollback.
        throw;
    }
    // Runs only after a commit; a table whose list in the file is empty gets no notice.
    if (notifier) {
        if (!content.rooms.isEmpty())
            notifier->markChanged(StoreTable::Rooms, UpdateKind::Insert);
        if (!content.items.isEmpty())
            notifier->markChanged(StoreTable::Items, UpdateKind::Insert);
    }
}
