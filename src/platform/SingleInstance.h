#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

// One running app per data directory. The first process takes a lock file in the data directory
// and listens on a local socket named from the directory; a later process on the same directory
// hands its wish (come to the front, or take a shared text) to the first over that socket and
// exits. A lock left by a process that died is taken over. Only the user who runs the app may
// connect to its socket.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *LockFileName = ".mirelmemo.lock";
    // A message larger than this is not read.
    static constexpr qint64 MaxMessageBytes = qint64(16) * 1024 * 1024;

    explicit SingleInstance(QString dataDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and starts listening; false when another live process holds the lock.
    bool acquire();
    bool isPrimary() const { return m_primary; }

    // From a second process: asks the running one to come to the front and, with a share, to
    // take it. Waits at most timeoutMs (the first process may still be starting); true once the
    // running process confirmed.
    bool handOver(const std::optional<QString> &share, int timeoutMs = 10000);

    QString serverName() const { return serverNameFor(m_dataDir); }
    // "mirelmemo-" and a hash of the directory's absolute, canonical path.
    static QString serverNameFor(const QString &dataDir);

Q_SIGNALS:
    // A second process asked this one to come to the front.
    void activationRequested();
    // A second process handed over a shared text.
    void shareReceived(const QString &text);

private:
    void onNewConnection();

    QString m_dataDir;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_primary = false;
};
