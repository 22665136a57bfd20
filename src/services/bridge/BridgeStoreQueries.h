#pragma once

#include <QFuture>
#include <QString>

class MirelDatabase;

// The two questions the bridge asks of the store that its typed operations do not answer, run as
// jobs on the store's own worker and connection (in its queue order, like every store operation).
class BridgeStoreQueries
{
public:
    // True when the path is the thumbnail of some item, or the file of an item of a file-backed type
    // (image, video, audio, file): the only files the bridge hands out.
    static QFuture<bool> isItemFile(MirelDatabase &db, const QString &path);
    // How many rows the store's connection has written so far: a version that moves with every
    // write. Read in a job posted before the reads it labels, it never claims more than they see.
    static QFuture<qint64> writeCount(MirelDatabase &db);
};
