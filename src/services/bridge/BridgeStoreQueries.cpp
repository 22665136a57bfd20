/*
 * Runs two small jobs on the store's SqliteWorker; each job's result comes back through the
 * returned future.
 */
#include "services/bridge/BridgeStoreQueries.h"

#include "database/MirelDatabase.h"
#include "database/connection/SqliteWorker.h"

QFuture<bool> BridgeStoreQueries::isItemFile(MirelDatabase &db, const QString &path)
{
    // The path is converted before the job is posted, and the lambda captures its own copy.
    const std::string p = path.toStdString();
    return db.worker().run<bool>([p](SqliteWorker &w) {
        SQLite::Statement &s = w.statement(
            "SELECT 1 FROM \"memo_items\" WHERE \"thumbnail_path\" = ?1 OR (\"content\" = ?1 AND \"type\" IN "
            "('image', 'video', 'audio', 'file')) LIMIT 1;");
        s.bind(1, p);
        // true only when a row matched.
        return s.executeStep();
    });
}

QFuture<qint64> BridgeStoreQueries::writeCount(MirelDatabase &db)
{
    return db.worker().run<qint64>([](SqliteWorker &w) { return qint64(w.db().getTotalChanges()); });
}
