#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThread>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>

struct sqlite3_stmt;

// The one thread that owns the store's SQLite connection. The file is opened lazily by the first
// job (schema creation or upgrade, then the per-connection pragmas); a failure to open is raised to
// that job and retried by the next one. Jobs run one after another in the order they were posted.
class SqliteWorker
{
public:
    using OpenHook = std::function<void(SQLite::Database &)>;

    SqliteWorker(QString databasePath, QString tempDir, OpenHook onOpen);
    ~SqliteWorker();
    SqliteWorker(const SqliteWorker &) = delete;
    SqliteWorker &operator=(const SqliteWorker &) = delete;

    // Runs fn on the worker with the open connection and hands its result (or exception) to the future.
    template <typename T> QFuture<T> run(std::function<T(SqliteWorker &)> fn)
    {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        post([this, promise, fn = std::move(fn)]() {
            try {
                if constexpr (std::is_void_v<T>) {
                    fn(*this);
                } else {
                    promise->addResult(fn(*this));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Valid only inside a job.
    SQLite::Database &db();
    // A prepared statement for this SQL, reset and with cleared bindings; cached for the connection's life.
    SQLite::Statement &statement(const std::string &sql);
    // The plain handle of a prepared statement for this SQL, reset and with cleared bindings; cached
    // for the connection's life. For the read paths that step many rows: the wrapper's columns cost a
    // shared-pointer copy each.
    sqlite3_stmt *rawStatement(const std::string &sql);

    QString databasePath() const { return m_path; }
    bool isWorkerThread() const { return QThread::currentThread() == &m_thread; }

private:
    void post(std::function<void()> job);

    QString m_path;
    QString m_tempDir;
    OpenHook m_onOpen;
    QThread m_thread;
    QObject *m_context = nullptr;
    std::unique_ptr<SQLite::Database> m_db;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> m_statements;
    struct Finalizer
    {
        void operator()(sqlite3_stmt *stmt) const;
    };
    std::unordered_map<std::string, std::unique_ptr<sqlite3_stmt, Finalizer>> m_rawStatements;
};

template <typename T> QFuture<T> failedFuture(std::exception_ptr error)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}
