/*
 * Runs backup export and import as QCoro coroutines over MirelDatabase. Export reads all rooms,
 * then all items, then encodes and saves the file on a thread-pool thread. Import hands the raw
 * bytes to the store's worker, where both decoding and BackupImportJob run. Every exception is
 * caught here and turned into a logged message plus an empty path or false.
 */
#include "services/BackupService.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/ConsoleLog.h"
#include "database/MirelDatabase.h"
#include "database/connection/SqliteWorker.h"
#include "services/BackupFormat.h"
#include "services/BackupImportJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <qcoro/qcorofuture.h>

namespace {
QString describe(const std::exception_ptr &error)
{
    try {
        // Rethrown only to read its message; an exception that is not a std::exception gets a
        // fixed text.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Encodes and writes the file off the UI thread; returns an error text, empty on success.
QString writeBackup(const QList<MemoRoom> &rooms, const QList<MemoItem> &items, const QDateTime &exportedAt,
                    const QString &path)
{
    const QByteArray json = BackupFormat::encode(rooms, items, exportedAt);
    // The result of mkpath is not checked; a folder that could not be made shows up as the open
    // error below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves no half-written backup at path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(json) != json.size())
        return file.errorString();
    if (!file.commit())
        return file.errorString();
    return {};
}
} // namespace

BackupService::BackupService(MirelDatabase &database) : m_database(database) {}

QString BackupService::exportPathFor(qint64 msSinceEpoch)
{
    return QDir(AppPaths::tempDir()).filePath(QStringLiteral("mirel_memo_backup_%1.json").arg(msSinceEpoch));
}

QCoro::Task<QString> BackupService::exportData()
{
    try {
        QFuture<MirelDatabase::Rooms> roomsRead = m_database.getAllRooms();
        // Rooms are awaited before items are even requested, so the two lists come from separate
        // reads.
        const MirelDatabase::Rooms rooms = co_await roomsRead;
        QFuture<MirelDatabase::Items> itemsRead = m_database.getAllItems();
        const MirelDatabase::Items items = co_await itemsRead;
        const QDateTime now = Clock::now();
        // The name uses the same instant as exportedAt, e.g. 1700000000000 gives
        // mirel_memo_backup_1700000000000.json.
        const QString path = exportPathFor(now.toMSecsSinceEpoch());
        // QtConcurrent::run stores its arguments, so the lists and path stay valid after this
        // frame suspends.
        QFuture<QString> written = QtConcurrent::run(writeBackup, rooms, items, now, path);
        const QString error = co_await written;
        if (!error.isEmpty()) {
            ConsoleLog::debug(QStringLiteral("Export Error: ") + error);
            co_return QString();
        }
        co_return path;
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Export Error: ") + QString::fromUtf8(e.what()));
    }
    co_return QString();
}

void BackupService::logImportError(const QString &what)
{
    ConsoleLog::debug(QStringLiteral("Import Error: ") + what);
}

QCoro::Task<bool> BackupService::importData(QString text)
{
    co_return co_await importUtf8(text.toUtf8());
}

QCoro::Task<bool> BackupService::importFile(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logImportError(file.errorString());
        co_return false;
    }
    // Refused by its size before anything is read into memory.
    if (file.size() > MaxImportBytes) {
        // MaxImportBytes is 512 MiB, so the message reports 512.
        logImportError(QStringLiteral("the file is larger than %1 MiB").arg(MaxImportBytes / (1024 * 1024)));
        co_return false;
    }
    // Reads at most one byte past the cap, so a file that grew after the size check is still
    // refused.
    QByteArray bytes = file.read(MaxImportBytes + 1);
    file.close();
    if (bytes.size() > MaxImportBytes) {
        logImportError(QStringLiteral("the file is larger than %1 MiB").arg(MaxImportBytes / (1024 * 1024)));
        co_return false;
    }
    co_return co_await importUtf8(std::move(bytes));
}

QCoro::Task<bool> BackupService::importUtf8(QByteArray utf8)
{
    ChangeNotifier *notifier = m_database.notifier();
    // Parsed, checked and written on the store's worker: the UI stays free for a large file.
    QFuture<void> job = m_database.worker().run<void>([utf8, notifier](SqliteWorker &w) {
        const BackupContent content = BackupFormat::decode(utf8);
        BackupImportJob::run(w, notifier, content);
    });
    try {
        // Any exception from decode or the import job is rethrown here by the await.
        co_await job;
        co_return true;
    } catch (...) {
        logImportError(describe(std::current_exception()));
    }
    co_return false;
}
