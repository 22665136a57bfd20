#pragma once

#include <QString>
#include <cstdint>

// A power-loss simulator in the manner of SQLite's own crash tests: an SQLite VFS that wraps the
// platform's and holds every write of a file in memory until that file is synced. Reads see the
// held writes, so the connection works as usual. At the chosen crash point everything not synced
// is dropped (with tearing on, a random leading part of the last held write reaches the disk, as a
// write cut off mid-way would), and from then on every operation fails, as if the machine had gone
// dark. The files on disk then hold exactly what a real power loss could have left.
//
// Files are created and removed at once and for good; only their contents wait for a sync.
class CrashVfs
{
public:
    // Registers the shim as the default VFS of the process (idempotent), passing everything through.
    static void install();
    // Puts the platform's VFS back as the default. Connections opened meanwhile keep the shim.
    static void uninstall();

    // Crash at the n-th write or sync from now (1 = the very next one); 0 = never.
    static void armCrash(int afterOperations, bool tearLastWrite, std::uint32_t seed);
    static bool hasCrashed();
    // Ends the crashed state: later operations pass through again (for connections opened anew).
    static void reset();

    // Writes and syncs seen since the last armCrash/reset (to size the range of crash points).
    static int operationCount();
};
