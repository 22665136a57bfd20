// Killing the process in the middle of a stream of acknowledged inserts loses none of them.
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <csignal>

class TestDurability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three rounds share one directory, so rounds two and three start the writer on the file the
    // previous kill left behind; each round checks only the ids acknowledged in that round.
    void sigkillLosesNoAcknowledgedInsert()
    {
        QTemporaryDir dir;
        const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/mirel_crash_writer");
        QVERIFY2(QFile::exists(writer), qPrintable(writer));

        for (int round = 0; round < 3; ++round) {
            QProcess proc;
            proc.start(writer, {dir.path()});
            QVERIFY(proc.waitForStarted());
            QList<qint64> acknowledged;
            QByteArray pending;
            // Rounds wait for 40, 70 and 100 acknowledgements before the kill.
            const int target = 40 + 30 * round;
            QElapsedTimer timer;
            timer.start();
            // Each complete line of the writer's output is one acknowledged id; a partial line
            // stays in pending until its newline arrives, and the 60-second cap ends the wait if
            // the writer stalls.
            while (acknowledged.size() < target && timer.elapsed() < 60000) {
                proc.waitForReadyRead(1000);
                pending += proc.readAllStandardOutput();
                qsizetype nl;
                while ((nl = pending.indexOf('\n')) >= 0) {
                    acknowledged << pending.left(nl).toLongLong();
                    pending.remove(0, nl + 1);
                }
            }
            QVERIFY2(acknowledged.size() >= target, "the writer did not get going");
            // SIGKILL: no destructors, no flush, no checkpoint.
            ::kill(pid_t(proc.processId()), SIGKILL);
            QVERIFY(proc.waitForFinished());
            QCOMPARE(proc.exitStatus(), QProcess::CrashExit);

            // Opened without OPEN_CREATE, so a missing file fails here and does not yield a new
            // empty store.
            SQLite::Database db((dir.path() + "/mirel_vault.sqlite").toStdString(), SQLite::OPEN_READWRITE);
            QCOMPARE(QString::fromStdString(db.execAndGet("PRAGMA integrity_check;").getString()),
                     QString("ok"));
            for (qint64 id : acknowledged) {
                SQLite::Statement s(db, "SELECT COUNT(*) FROM memo_items WHERE id = ?;");
                s.bind(1, static_cast<int64_t>(id));
                QVERIFY(s.executeStep());
                // Each acknowledged id must be present exactly once.
                QVERIFY2(s.getColumn(0).getInt() == 1, qPrintable(QString("lost item %1").arg(id)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDurability)
#include "tst_durability.moc"
