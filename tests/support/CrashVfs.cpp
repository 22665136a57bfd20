/*
 * Wraps the platform's default SQLite VFS so that each open file's writes and truncations are
 * queued in memory per file and reach the real file only on xSync, or on a close before any crash.
 * Reads and size queries lay the queue over the real file, so a connection sees its own unsynced
 * changes. Every write and sync counts down one shared counter under g_mutex. When it reaches
 * zero, crashNow drops every file's queue, optionally letting a prefix of the last write through,
 * and sets g_crashed so later calls fail. install comes first, armCrash sets the countdown, and
 * reset clears the crashed state.
 */
#include "support/CrashVfs.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

// One unsynced change to a file: bytes written at offset, or, with isTruncate, a cut to offset.
// Ops are replayed in queue order, which matters because a later truncate removes bytes of earlier
// writes.
struct HeldOp
{
    sqlite3_int64 offset = 0;
    std::vector<char> bytes; // empty with isTruncate
    bool isTruncate = false;
};

// The per-file object SQLite allocates with g_shim.szOsFile bytes and hands to shimOpen; base
// comes first so shim() can cast SQLite's pointer. real is the platform's file in its own
// allocation, and held is created with new because SQLite gives raw memory and runs no
// constructors.
struct ShimFile
{
    sqlite3_file base; // must be first
    sqlite3_file *real;
    std::vector<HeldOp> *held;
};

QMutex g_mutex; // guards the crash state; the store runs on one thread, tests on another
sqlite3_vfs g_shim;
sqlite3_vfs *g_real = nullptr;
bool g_installed = false;
// Writes and syncs left before the crash; 0 means disarmed, since tick only decrements a positive
// value.
int g_countdown = 0;
int g_operations = 0;
// Atomic because shimLock, shimShmMap and shimDelete read it without taking g_mutex.
std::atomic<bool> g_crashed{false};

bool g_tear = false;
// Seeded by armCrash, so the same seed tears the same number of sectors.
std::mt19937 g_random;
// Every open shim file, so a crash can drop the queues of all files and not only the one whose
// operation crashed.
std::vector<ShimFile *> g_open;
ShimFile *g_lastWriter = nullptr; // the file of the latest held write

sqlite3_io_methods g_methods;

inline ShimFile *shim(sqlite3_file *f)
{
    return reinterpret_cast<ShimFile *>(f);
}

// Drops what was never synced; with tearing, a leading run of whole 512-byte sectors of the last
// held write of one file gets through.
void crashNow()
{
    // Runs under g_mutex, taken by the write or sync that called tick.
    g_crashed = true;
    ShimFile *lastWriter = g_lastWriter;
    // Tearing applies only while the latest writer's last queued op is still a write; a queue
    // already synced empty or ending in a truncate tears nothing.
    if (lastWriter && (lastWriter->held->empty() || lastWriter->held->back().isTruncate))
        lastWriter = nullptr;
    if (g_tear && lastWriter) {
        const HeldOp &op = lastWriter->held->back();
        // Example: a 1300-byte write spans 3 sectors, so keep is drawn from 0 to 2 and at most
        // 1024 bytes land; a whole write never lands, and a write of 512 bytes or less never lands
        // at all.
        const int sectors = int((op.bytes.size() + 511) / 512);
        const int keep = std::uniform_int_distribution<int>(0, std::max(0, sectors - 1))(g_random);
        if (keep > 0)
            lastWriter->real->pMethods->xWrite(lastWriter->real, op.bytes.data(),
                                               int(std::min<size_t>(op.bytes.size(), size_t(keep) * 512)),
                                               op.offset);
    }
    // The torn prefix went straight to the real file above, so clearing every queue leaves only
    // synced data plus that prefix.
    for (ShimFile *f : g_open)
        f->held->clear();
}

// Counts a write or sync; true when this one is the crash.
bool tick()
{
    // Counted even when disarmed, so operationCount measures a full run to choose crash points
    // from.
    ++g_operations;
    // Example: armCrash(3, ...) lets two writes or syncs pass and crashes on the third; truncates
    // never count.
    if (g_countdown > 0 && --g_countdown == 0) {
        crashNow();
        return true;
    }
    return false;
}

// Replays the queue over the real size: a write can only grow it to its end, a truncate sets it
// exactly. Example: real 4096, then a 512-byte write at 4096 gives 4608, then a truncate to 1024
// gives 1024.
sqlite3_int64 heldSize(ShimFile *f, sqlite3_int64 realSize)
{
    sqlite3_int64 size = realSize;
    for (const HeldOp &op : *f->held)
        size = op.isTruncate ? op.offset
                             : std::max<sqlite3_int64>(size, op.offset + sqlite3_int64(op.bytes.size()));
    return size;
}

int shimClose(sqlite3_file *f)
{
    ShimFile *s = shim(f);
    {
        QMutexLocker lock(&g_mutex);
        // A clean close syncs nothing by itself: whatever was not synced is still only held.
        if (!g_crashed) {
            // Queued ops are applied in order to the real file without xSync; after a crash the
            // queue was already cleared, so the check only skips work.
            for (const HeldOp &op : *s->held) {
                if (op.isTruncate)
                    s->real->pMethods->xTruncate(s->real, op.offset);
                else
                    s->real->pMethods->xWrite(s->real, op.bytes.data(), int(op.bytes.size()), op.offset);
            }
        }
        // Unlinking from g_open and g_lastWriter under the lock keeps crashNow from reaching a
        // file whose queue is about to be deleted.
        g_open.erase(std::remove(g_open.begin(), g_open.end(), s), g_open.end());
        if (g_lastWriter == s)
            g_lastWriter = nullptr;
    }
    delete s->held;
    // The platform's xClose result is what SQLite sees; the real file's memory is freed either
    // way.
    const int rc = s->real->pMethods ? s->real->pMethods->xClose(s->real) : SQLITE_OK;
    sqlite3_free(s->real);
    return rc;
}

int shimRead(sqlite3_file *f, void *out, int amount, sqlite3_int64 offset)
{
    QMutexLocker lock(&g_mutex);
    if (g_crashed)
        return SQLITE_IOERR_READ;
    ShimFile *s = shim(f);
    sqlite3_int64 realSize = 0;
    s->real->pMethods->xFileSize(s->real, &realSize);
    char *buf = static_cast<char *>(out);
    // Zeroing first makes any byte past the end of both the real file and the queue read as zero,
    // as SQLite expects on a short read.
    std::memset(buf, 0, size_t(amount));
    int rc = s->real->pMethods->xRead(s->real, buf, amount, offset);
    // A short read of the real file is not final, because queued writes may cover the rest.
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    sqlite3_int64 size = realSize;
    // Overlays run in queue order, so a later write wins over an earlier one and a truncate zeroes
    // whatever earlier steps supplied past its offset.
    for (const HeldOp &op : *s->held) {
        if (op.isTruncate) {
            size = op.offset;
            // Example: reading 100 bytes at 1000 after a truncate to 1050 zeroes buf[50..99].
            if (size < offset + amount) {
                const sqlite3_int64 from = std::max<sqlite3_int64>(size, offset);
                std::memset(buf + (from - offset), 0, size_t(offset + amount - from));
            }
            continue;
        }
        const sqlite3_int64 end = op.offset + sqlite3_int64(op.bytes.size());
        size = std::max(size, end);
        // Overlap of this write with the requested range. Example: 200 bytes at 900, read of 100
        // at 1000: from 1000, to 1100, op bytes 100..199 go to buf[0..99].
        const sqlite3_int64 from = std::max(op.offset, offset);
        const sqlite3_int64 to = std::min(end, offset + amount);
        if (from < to)
            std::memcpy(buf + (from - offset), op.bytes.data() + (from - op.offset), size_t(to - from));
    }
    // Short only when the resulting size ends inside the requested range; that tail is already
    // zero.
    return size >= offset + amount ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
}

int shimWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    QMutexLocker lock(&g_mutex);
    if (g_crashed)
        return SQLITE_IOERR_WRITE;
    ShimFile *s = shim(f);
    // The write only joins the queue; nothing reaches the real file until a sync.
    HeldOp op;
    op.offset = offset;
    op.bytes.assign(static_cast<const char *>(data), static_cast<const char *>(data) + amount);
    s->held->push_back(std::move(op));
    // Remembered for tearing: the crash may let part of this file's last write through.
    g_lastWriter = s;
    // The crashing write was queued first, so crashNow drops or tears it like any other unsynced
    // write, and SQLite gets an I/O error.
    return tick() ? SQLITE_IOERR_WRITE : SQLITE_OK;
}

int shimTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    QMutexLocker lock(&g_mutex);
    if (g_crashed)
        return SQLITE_IOERR_TRUNCATE;
    // Truncates are queued but not passed to tick, so a truncate is never itself a crash point.
    HeldOp op;
    op.offset = size;
    op.isTruncate = true;
    shim(f)->held->push_back(std::move(op));
    return SQLITE_OK;
}

int shimSync(sqlite3_file *f, int flags)
{
    QMutexLocker lock(&g_mutex);
    if (g_crashed)
        return SQLITE_IOERR_FSYNC;
    // The crash may come just before this sync reaches the disk.
    if (tick())
        return SQLITE_IOERR_FSYNC;
    ShimFile *s = shim(f);
    // Flushes the queue in order; a failing real write returns at once and leaves the queue as it
    // was.
    for (const HeldOp &op : *s->held) {
        const int rc = op.isTruncate ? s->real->pMethods->xTruncate(s->real, op.offset)
                                     : s->real->pMethods->xWrite(s->real, op.bytes.data(),
                                                                 int(op.bytes.size()), op.offset);
        if (rc != SQLITE_OK)
            return rc;
    }
    // The queue is cleared only after every op reached the real file, and then the real xSync
    // makes it durable.
    s->held->clear();
    return s->real->pMethods->xSync(s->real, flags);
}

int shimFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    QMutexLocker lock(&g_mutex);
    if (g_crashed)
        return SQLITE_IOERR_FSTAT;
    ShimFile *s = shim(f);
    sqlite3_int64 realSize = 0;
    // The size SQLite sees includes queued growth and cuts, matching what shimRead returns.
    const int rc = s->real->pMethods->xFileSize(s->real, &realSize);
    if (rc != SQLITE_OK)
        return rc;
    *size = heldSize(s, realSize);
    return SQLITE_OK;
}

int shimLock(sqlite3_file *f, int level)
{
    // Locks go straight to the real file and are not held; after a crash no new lock is granted,
    // while unlocks still pass so locks can be released.
    if (g_crashed)
        return SQLITE_IOERR_LOCK;
    return shim(f)->real->pMethods->xLock(shim(f)->real, level);
}
int shimUnlock(sqlite3_file *f, int level)
{
    return shim(f)->real->pMethods->xUnlock(shim(f)->real, level);
}
int shimCheckReservedLock(sqlite3_file *f, int *out)
{
    return shim(f)->real->pMethods->xCheckReservedLock(shim(f)->real, out);
}
int shimFileControl(sqlite3_file *f, int op, void *arg)
{
    // Size hints and chunk sizes would reach the real file past the held writes.
    if (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE)
        return SQLITE_OK;
    return shim(f)->real->pMethods->xFileControl(shim(f)->real, op, arg);
}
int shimSectorSize(sqlite3_file *f)
{
    return shim(f)->real->pMethods->xSectorSize(shim(f)->real);
}
int shimDeviceCharacteristics(sqlite3_file *)
{
    // Nothing is promised: no atomic or ordered writes, no safe overwrite of neighbouring bytes.
    return 0;
}
int shimShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    // WAL shared memory is mapped from the real VFS directly and not queued; only a new mapping
    // after a crash is refused.
    if (g_crashed)
        return SQLITE_IOERR_SHMMAP;
    return shim(f)->real->pMethods->xShmMap(shim(f)->real, page, size, extend, out);
}
int shimShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return shim(f)->real->pMethods->xShmLock(shim(f)->real, offset, n, flags);
}
void shimShmBarrier(sqlite3_file *f)
{
    shim(f)->real->pMethods->xShmBarrier(shim(f)->real);
}
int shimShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return shim(f)->real->pMethods->xShmUnmap(shim(f)->real, deleteFlag);
}

int shimOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    ShimFile *s = shim(f);
    // Cleared before anything can fail: SQLite calls xClose only when pMethods is set, so an early
    // return leaves no half-made shim behind.
    s->base.pMethods = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        // After a crash new files cannot be opened until reset.
        if (g_crashed)
            return SQLITE_CANTOPEN;
    }
    // The ShimFile reserves only a pointer, so the platform's own file object gets its own
    // allocation of the size the platform asks for.
    s->real = static_cast<sqlite3_file *>(sqlite3_malloc(g_real->szOsFile));
    if (!s->real)
        return SQLITE_NOMEM;
    // Zeroed so that after a failing xOpen pMethods is set only if the platform set it.
    std::memset(s->real, 0, size_t(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, s->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // The platform may set pMethods even when xOpen fails, and then expects xClose.
        if (s->real->pMethods)
            s->real->pMethods->xClose(s->real);
        sqlite3_free(s->real);
        return rc;
    }
    // The queue and the shim methods are attached only after the real open succeeded.
    s->held = new std::vector<HeldOp>;
    s->base.pMethods = &g_methods;
    QMutexLocker lock(&g_mutex);
    g_open.push_back(s);
    return SQLITE_OK;
}

int shimDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    // Deletion is immediate and never held; after a crash it fails like every other change.
    if (g_crashed)
        return SQLITE_IOERR_DELETE;
    return g_real->xDelete(g_real, name, syncDir);
}
int shimAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_real->xAccess(g_real, name, flags, out);
}
int shimFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}
int shimRandomness(sqlite3_vfs *, int n, char *out)
{
    return g_real->xRandomness(g_real, n, out);
}
int shimSleep(sqlite3_vfs *, int micro)
{
    return g_real->xSleep(g_real, micro);
}
int shimCurrentTime(sqlite3_vfs *, double *out)
{
    return g_real->xCurrentTime(g_real, out);
}
int shimGetLastError(sqlite3_vfs *, int n, char *out)
{
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0;
}
int shimCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return g_real->xCurrentTimeInt64(g_real, out);
}

} // namespace

void CrashVfs::install()
{
    // The tables are built once; g_real is whatever was the default VFS at the first install.
    if (!g_installed) {
        sqlite3_initialize();
        g_real = sqlite3_vfs_find(nullptr);
        g_methods = {};
        // Version 2 of the io methods is the one that includes the shared-memory calls needed for
        // WAL.
        g_methods.iVersion = 2;
        g_methods.xClose = shimClose;
        g_methods.xRead = shimRead;
        g_methods.xWrite = shimWrite;
        g_methods.xTruncate = shimTruncate;
        g_methods.xSync = shimSync;
        g_methods.xFileSize = shimFileSize;
        g_methods.xLock = shimLock;
        g_methods.xUnlock = shimUnlock;
        g_methods.xCheckReservedLock = shimCheckReservedLock;
        g_methods.xFileControl = shimFileControl;
        g_methods.xSectorSize = shimSectorSize;
        g_methods.xDeviceCharacteristics = shimDeviceCharacteristics;
        g_methods.xShmMap = shimShmMap;
        g_methods.xShmLock = shimShmLock;
        g_methods.xShmBarrier = shimShmBarrier;
        g_methods.xShmUnmap = shimShmUnmap;
        g_shim = {};
        g_shim.iVersion = 2;
        // Makes SQLite allocate a ShimFile for each file opened through this VFS.
        g_shim.szOsFile = int(sizeof(ShimFile));
        g_shim.mxPathname = g_real->mxPathname;
        g_shim.zName = "mirel-crash";
        g_shim.xOpen = shimOpen;
        g_shim.xDelete = shimDelete;
        g_shim.xAccess = shimAccess;
        g_shim.xFullPathname = shimFullPathname;
        g_shim.xDlOpen = nullptr;
        g_shim.xRandomness = shimRandomness;
        g_shim.xSleep = shimSleep;
        g_shim.xCurrentTime = shimCurrentTime;
        g_shim.xGetLastError = shimGetLastError;
        g_shim.xCurrentTimeInt64 = shimCurrentTimeInt64;
        g_installed = true;
    }
    // Registered as default on every call, so install after uninstall makes the shim the default
    // again without rebuilding it.
    sqlite3_vfs_register(&g_shim, 1);
}

void CrashVfs::uninstall()
{
    // Only the default changes back; the shim stays registered, and files opened through it keep
    // using it.
    if (g_installed)
        sqlite3_vfs_register(g_real, 1);
}

void CrashVfs::armCrash(int afterOperations, bool tearLastWrite, std::uint32_t seed)
{
    // Also clears g_crashed and the operation count, so each arming starts a fresh run.
    QMutexLocker lock(&g_mutex);
    g_countdown = afterOperations;
    g_tear = tearLastWrite;
    g_random.seed(seed);
    g_crashed = false;
    g_operations = 0;
}

bool CrashVfs::hasCrashed()
{
    QMutexLocker lock(&g_mutex);
    return g_crashed;
}

void CrashVfs::reset()
{
    QMutexLocker lock(&g_mutex);
    // Clears the crash and the countdown but keeps the tearing flag and random state; the queues
    // were already dropped by the crash.
    g_crashed = false;
    g_countdown = 0;
    g_operations = 0;
}

int CrashVfs::operationCount()
{
    QMutexLocker lock(&g_mutex);
    return g_operations;
}
