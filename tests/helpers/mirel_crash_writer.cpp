// Writes items into the store of the data directory given as its argument, one after another, and
// prints the id of each insert once the store has acknowledged it. Runs until it is killed.
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "services/db/DatabaseService.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace {
QCoro::Task<> writeForever()
{
    MirelDatabase &db = DatabaseService::instance().database();
    MemoRoomsCompanion room = MemoRoomsCompanion::insert(QStringLiteral("crash"));
    room.updatedAt = Clock::now();
    const qint64 roomId = co_await db.createRoom(room);
    for (int n = 0;; ++n) {
        const qint64 id = co_await db.addItem(roomId, QStringLiteral("item %1").arg(n));
        std::printf("%lld\n", static_cast<long long>(id));
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    AppPaths::setDataDir(QString::fromLocal8Bit(argv[1]));
    DatabaseService::instance().init();
    QTimer::singleShot(0, []() { writeForever(); });
    return app.exec();
}
