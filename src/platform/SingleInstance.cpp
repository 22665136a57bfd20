/*
 * Two processes cooperate over one lock file and one local socket. acquire() makes the first one
 * primary and starts its server, and onNewConnection() parses each incoming message. handOver() in
 * a later process writes a magic, a kind and an optional text, then waits for the two-byte
 * acknowledgement. Both sides must use the same QDataStream version and field order.
 */
#include "platform/SingleInstance.h"

#include "core/ConsoleLog.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace {
constexpr quint32 kMagic = 0x4D4D5331; // "MMS1"
constexpr qint32 kActivate = 1;
constexpr qint32 kShare = 2;
const QByteArray kAck("ok");

QString canonicalDir(const QString &dir)
{
    const QFileInfo info(dir);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a directory that does not exist yet; the absolute path then
    // still makes relative and absolute spellings agree.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

SingleInstance::SingleInstance(QString dataDir, QObject *parent)
    : QObject(parent), m_dataDir(std::move(dataDir))
{}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::serverNameFor(const QString &dataDir)
{
    // Keeps the first 24 hex digits (96 bits) of the SHA-256 digest, so the name has a fixed
    // length however long the path is.
    const QByteArray hash =
        QCryptographicHash::hash(canonicalDir(dataDir).toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("mirelmemo-") + QString::fromLatin1(hash);
}

bool SingleInstance::acquire()
{
    if (m_primary)
        return true;
    QDir().mkpath(m_dataDir);
    // m_lock lives as long as this object, so the lock is held until it is destroyed.
    m_lock = std::make_unique<QLockFile>(QDir(m_dataDir).filePath(QString::fromLatin1(LockFileName)));
    // Never stale by age (the app may run for weeks); a lock of a process that no longer runs is
    // stale and taken over by tryLock itself.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    m_primary = true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a process that died would refuse the name.
    QLocalServer::removeServer(serverName());
    // A failed listen is only logged; the process still stays primary and acquire returns true.
    if (!m_server->listen(serverName()))
        ConsoleLog::debug(QStringLiteral("Single instance: cannot listen: ") + m_server->errorString());
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            // The size guard runs before parsing, so an oversized sender is cut off without being
            // read.
            if (socket->bytesAvailable() > MaxMessageBytes) {
                socket->abort();
                return;
            }
            QDataStream in(socket);
            in.setVersion(QDataStream::Qt_6_4);
            // The transaction rolls back a partial read, so the next readyRead parses the whole
            // message again from the start.
            in.startTransaction();
            quint32 magic = 0;
            qint32 kind = 0;
            QString text;
            in >> magic >> kind;
            if (kind == kShare)
                in >> text;
            if (!in.commitTransaction())
                return; // the rest has not arrived yet
            if (magic != kMagic || (kind != kActivate && kind != kShare)) {
                socket->abort();
                return;
            }
            // The acknowledgement goes out before the signals are emitted, so the waiting process
            // gets its answer even if a handler takes long.
            socket->write(kAck);
            socket->flush();
            Q_EMIT activationRequested();
            if (kind == kShare && !text.isEmpty())
                Q_EMIT shareReceived(text);
        });
    }
}

bool SingleInstance::handOver(const std::optional<QString> &share, int timeoutMs)
{
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << kMagic << (share ? kShare : kActivate);
        if (share)
            out << *share;
    }
    // Size is checked after the stream scope closes, so the complete message is measured.
    if (message.size() > MaxMessageBytes)
        return false;
    // With timeoutMs of 0 the deadline has already expired, so no attempt is made and false is
    // returned.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(int(qMin<qint64>(1000, deadline.remainingTime())))) {
            socket.write(message);
            socket.flush();
            // Waits in slices of at most one second for both acknowledgement bytes, and stops
            // early if the peer disconnects.
            while (socket.bytesAvailable() < kAck.size() && !deadline.hasExpired())
                if (!socket.waitForReadyRead(int(qMin<qint64>(1000, deadline.remainingTime()))) &&
                    socket.state() != QLocalSocket::ConnectedState)
                    break;
            // Any other reply, or none, falls through to the 100 ms sleep and a fresh connection
            // attempt.
            if (socket.read(kAck.size()) == kAck)
                return true;
        }
        // The running process may still be starting its listener.
        QThread::msleep(100);
    }
    return false;
}
