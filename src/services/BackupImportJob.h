#pragma once

#include "services/BackupFormat.h"

#include <QString>

class ChangeNotifier;
class SqliteWorker;

// The write side of a backup import, run as one job on the store's worker: a safety copy of the
// whole store first (SQLite's online backup, into <data dir>/backups), then every room and item of
// the file inside one transaction, so a file that fails part-way leaves the store as it was.
// Records are matched on id: an existing room or item with a file's id is overwritten (a room keeps
// its notice, lock, order and pinned item; an item keeps its sender and lock and loses its previews).
class BackupImportJob
{
public:
    static constexpr int SafetyCopiesKept = 5;
    static constexpr const char *SafetyFolder = "backups";
    static constexpr const char *SafetyPrefix = "before-import-";

    // Throws on any failure, with nothing of the file written.
    static void run(SqliteWorker &worker, ChangeNotifier *notifier, const BackupContent &content);

    // Copies the open store to a new "before-import-<yyyyMMdd-HHmmss>.sqlite" beside it and keeps
    // the newest SafetyCopiesKept of them; returns the copy's path.
    static QString writeSafetyCopy(SqliteWorker &worker);
};
