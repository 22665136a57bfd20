#include "database/connection/SqliteWorker.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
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
} // namespace

SqliteWorker::SqliteWorker(QString databasePath, QString tempDir, OpenHook onOpen)
    : m_path(std::move(databasePath)), m_tempDir(std::move(tempDir)), m_onOpen(std::move(onOpen))
{
    m_thread.setObjectName(QStringLiteral("sqlite-worker"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

SqliteWorker::~SqliteWorker()
{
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

SQLite::Database &SqliteWorker::db()
{
    if (!m_db) {
        setSqliteTempDir(m_tempDir);
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        auto db = std::make_unique<SQLite::Database>(m_path.toStdString(),
                                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 5000);
        if (m_onOpen)
            m_onOpen(*db);
        m_db = std::move(db);
    }
    return *m_db;
}

SQLite::Statement &SqliteWorker::statement(const std::string &sql)
{
    SQLite::Database &database = db();
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<SQLite::Statement>(database, sql)).first;
    SQLite::Statement &stmt = *it->second;
    stmt.reset();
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
