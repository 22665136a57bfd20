#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

class MirelDatabase;

// Backup export and import of the rooms and items of a store (the file format is BackupFormat's).
// Export writes the file to the temporary folder for the share sheet; import applies a file in one
// transaction after a safety copy of the store (BackupImportJob). Failures are written to the debug
// log ("Export Error: ", "Import Error: ") and answered with "" or false.
class BackupService
{
public:
    static constexpr qint64 MaxImportBytes = qint64(512) * 1024 * 1024;

    explicit BackupService(MirelDatabase &database);

    // The written file's path, or "" on failure.
    QCoro::Task<QString> exportData();
    // True when the whole file was applied; false with nothing written otherwise.
    QCoro::Task<bool> importData(QString text);
    // Reads a picked file: larger than MaxImportBytes or not UTF-8 is refused before it is parsed.
    QCoro::Task<bool> importFile(QString path);
    QCoro::Task<bool> importUtf8(QByteArray utf8);

    // "<temp>/mirel_memo_backup_<ms since epoch>.json".
    static QString exportPathFor(qint64 msSinceEpoch);

private:
    static void logImportError(const QString &what);

    MirelDatabase &m_database;
};
