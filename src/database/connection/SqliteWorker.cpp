#include "database/connection/SqliteWorker.h"

#include "database/StoreOpenError.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <sqlite3.h>

namespace {
// SQLite keeps one process-wide temporary directory; it is set before the first file opens.
void setSqliteTempDir(const QString &dir)
{
    static bool done = false;
    if (done || dir.isEmpty())
        return;
    QDir().mkpath(dir);
    sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(dir).toUtf8().constData());
    done = true;
}
bool isBusy(const SQLite::Exception &e)
{
    return (e.getErrorCode() & 0xff) == SQLITE_BUSY;
}

// Double-quoted text that names no column must be an error, not a string: otherwise a column that
// a file lacks reads back as its own name.
void disableDoubleQuotedStrings(SQLite::Database &db)
{
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

StoreOpenError classify(const SQLite::Exception &e)
{
    const QString text = QString::fromUtf8(e.what());
    switch (e.getErrorCode() & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return StoreOpenError(StoreOpenError::Kind::Damaged, text);
    case SQLITE_READONLY:
        return StoreOpenError(StoreOpenError::Kind::ReadOnly, text);
    default:
        return StoreOpenError(StoreOpenError::Kind::CannotOpen, text);
    }
}
} // namespace

SqliteWorker::SqliteWorker(QString databasePath, QString tempDir, OpenHook onOpen, Observer observer)
    : m_path(std::move(databasePath)), m_tempDir(std::move(tempDir)), m_onOpen(std::move(onOpen)),
      m_observer(std::move(observer))
{
    m_thread.setObjectName(QStringLiteral("sqlite-worker"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

SqliteWorker::~SqliteWorker()
{
    // A job waiting out a lock gives up, so closing never waits for another process.
    m_stopping = true;
    // Close the connection on its own thread, after every job posted before.
    QMetaObject::invokeMethod(
        m_context,
        [this]() {
            m_statements.clear();
            m_rawStatements.clear();
            m_db.reset();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void SqliteWorker::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

void SqliteWorker::runLater(std::chrono::milliseconds delay, std::function<void()> job)
{
    Q_ASSERT(isWorkerThread());
    QTimer::singleShot(delay, m_context, std::move(job));
}

void SqliteWorker::runRetryingWhileBusy(const std::function<void()> &attempt)
{
    using namespace std::chrono;
    const steady_clock::time_point start = steady_clock::now();
    milliseconds pause = m_policy.firstPause;
    for (;;) {
        try {
            attempt();
            break;
        } catch (const SQLite::Exception &e) {
            // A file that turns out damaged only when a page beyond its header is read (a
            // truncated file opens fine) is a store that cannot be used, like one that does not open.
            const int code = e.getErrorCode() & 0xff;
            if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
                const StoreOpenError failure = classify(e).withPath(m_path);
                if (m_observer.opened)
                    m_observer.opened(failure);
                throw failure;
            }
            if (!isBusy(e) || m_stopping)
                throw;
        }
        // Whatever the attempt had begun was rolled back with its transaction; it runs again whole.
        if (!m_reportedBusy && steady_clock::now() - start >= m_policy.busyNoticeAfter) {
            m_reportedBusy = true;
            if (m_observer.busyChanged)
                m_observer.busyChanged(true);
        }
        QThread::msleep(static_cast<unsigned long>(pause.count()));
        pause = std::min(pause * 2, m_policy.longestPause);
    }
    if (m_reportedBusy) {
        m_reportedBusy = false;
        if (m_observer.busyChanged)
            m_observer.busyChanged(false);
    }
}

void SqliteWorker::open()
{
    setSqliteTempDir(m_tempDir);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    try {
        auto db = std::make_unique<SQLite::Database>(m_path.toStdString(),
                                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                     static_cast<int>(m_policy.busyTimeout.count()));
        disableDoubleQuotedStrings(*db);
        // SQLite falls back to reading a file it may not write; the app cannot work that way.
        if (sqlite3_db_readonly(db->getHandle(), "main") == 1)
            throw StoreOpenError(StoreOpenError::Kind::ReadOnly,
                                 QStringLiteral("the store file is read-only"));
        if (m_onOpen)
            m_onOpen(*db);
        m_db = std::move(db);
    } catch (const SQLite::Exception &e) {
        if (isBusy(e))
            throw; // not a fault of the file: the job is tried again
        const StoreOpenError failure = classify(e).withPath(m_path);
        if (m_observer.opened)
            m_observer.opened(failure);
        throw failure;
    } catch (const StoreOpenError &e) {
        const StoreOpenError failure = e.withPath(m_path);
        if (m_observer.opened)
            m_observer.opened(failure);
        throw failure;
    }
    if (m_observer.opened)
        m_observer.opened(std::nullopt);
}

SQLite::Database &SqliteWorker::db()
{
    if (!m_db)
        open();
    return *m_db;
}

SQLite::Statement &SqliteWorker::statement(const std::string &sql)
{
    SQLite::Database &database = db();
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<SQLite::Statement>(database, sql)).first;
    SQLite::Statement &stmt = *it->second;
    // reset() would raise the error of the statement's previous run again, which its caller has
    // already had; a failed insert must not make the next, unrelated one fail.
    stmt.tryReset();
    stmt.clearBindings();
    return stmt;
}

void SqliteWorker::Finalizer::operator()(sqlite3_stmt *stmt) const
{
    sqlite3_finalize(stmt);
}

sqlite3_stmt *SqliteWorker::rawStatement(const std::string &sql)
{
    SQLite::Database &database = db();
    auto it = m_rawStatements.find(sql);
    if (it == m_rawStatements.end()) {
        sqlite3_stmt *stmt = nullptr;
        const int rc = sqlite3_prepare_v3(database.getHandle(), sql.c_str(), int(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK)
            throw SQLite::Exception(database.getHandle(), rc);
        it = m_rawStatements.emplace(sql, std::unique_ptr<sqlite3_stmt, Finalizer>(stmt)).first;
    }
    sqlite3_stmt *stmt = it->second.get();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return stmt;
}
