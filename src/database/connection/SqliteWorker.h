#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThread>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3_stmt;
class StoreOpenError;

// The one thread that owns the store's SQLite connection. The file is opened lazily by the first
// job (schema creation or upgrade, then the per-connection pragmas); a failure to open is raised to
// that job as a StoreOpenError and retried by the next one. Jobs run one after another in the order
// they were posted.
//
// A job that finds the file locked by another process (SQLITE_BUSY once the busy timeout is over)
// runs again after a growing pause, for as long as the lock lasts: a backup tool holding the file
// delays the app but never leaves an operation half done. Past busyNoticeAfter the observer hears
// that the store is busy, and again when it is free.
class SqliteWorker
{
public:
    using OpenHook = std::function<void(SQLite::Database &)>;

    // Called on the worker thread.
    struct Observer
    {
        std::function<void(bool busy)> busyChanged;
        // After every attempt to open: no value on success, the reason otherwise.
        std::function<void(const std::optional<StoreOpenError> &failure)> opened;
    };

    struct BusyPolicy
    {
        std::chrono::milliseconds busyTimeout{1000};  // SQLite's own waiting, per attempt
        std::chrono::milliseconds firstPause{100};    // between attempts, doubling ...
        std::chrono::milliseconds longestPause{2000}; // ... up to this
        std::chrono::milliseconds busyNoticeAfter{3000};
    };

    SqliteWorker(QString databasePath, QString tempDir, OpenHook onOpen, Observer observer = {});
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
                    runRetryingWhileBusy([&]() { fn(*this); });
                } else {
                    std::optional<T> result;
                    runRetryingWhileBusy([&]() { result.emplace(fn(*this)); });
                    promise->addResult(std::move(*result));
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

    // Runs job on the worker after a delay; call only from a job. The job goes with the worker if
    // that is destroyed first.
    void runLater(std::chrono::milliseconds delay, std::function<void()> job);

    QString databasePath() const { return m_path; }
    // Before the first job.
    void setBusyPolicy(const BusyPolicy &policy) { m_policy = policy; }
    bool isWorkerThread() const { return QThread::currentThread() == &m_thread; }

private:
    void post(std::function<void()> job);
    void runRetryingWhileBusy(const std::function<void()> &attempt);
    void open();

    QString m_path;
    QString m_tempDir;
    OpenHook m_onOpen;
    Observer m_observer;
    BusyPolicy m_policy;
    std::atomic<bool> m_stopping{false};
    bool m_reportedBusy = false;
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
