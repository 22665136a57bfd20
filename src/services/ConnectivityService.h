#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class BridgeServer;

// The PC bridge: a small HTTP server inside the app that a browser on the same network opens to
// read and add memos, guarded by a six-digit pairing PIN. Started only on request; stops itself
// after more than ten minutes without traffic; restarts with a fresh PIN when the network changes.
// An observable process-wide service: changed() follows every change of isRunning, the address
// and the PIN.
class ConnectivityService : public QObject
{
    Q_OBJECT
public:
    static ConnectivityService &instance();
    static bool exists();

    QCoro::Task<> startServer();
    QCoro::Task<> stopServer();
    QCoro::Task<> refreshServer();

    bool isRunning() const { return m_isRunning; }
    bool isStarting() const { return m_starting; }
    QString pin() const { return m_pin; }
    bool stoppedByInactivity() const { return m_stoppedByInactivity; }
    std::optional<QString> serverIp() const { return m_serverIp; }
    // "http://" + address + ":" + port while running with a known address; otherwise none.
    std::optional<QString> serverUrl() const;
    // The port listened on (the BRIDGE_PORT setting; 0 there picks a free one), 0 while stopped.
    quint16 port() const { return m_port; }
    // The port the last failed start could not listen on, with the reason; empty after a success.
    quint16 failedPort() const { return m_failedPort; }

    // A network change: `lanUp` tells whether a local network (Wi-Fi, else wired) is connected.
    void handleNetworkChange(bool lanUp);
    // One tick of the inactivity monitor (the 60-second timer calls it).
    void checkInactivity();

    // The wait before a start (2 s); tests shorten it.
    void setStartDelayForTesting(std::chrono::milliseconds delay) { m_startDelay = delay; }
    // Back to the state after construction, the server stopped (tests).
    void resetForTesting();
    QTimer *inactivityTimer() const { return m_inactivityTimer.get(); }

Q_SIGNALS:
    void changed();
    // A start ended without a server because the port could not be listened on.
    void startFailed(quint16 port, QString reason);

private:
    ConnectivityService();
    void _initConnectivityListener();
    void _recordActivity();
    void _startInactivityMonitor();
    void onPlatformNetworkEvent();
    static QString newPin();

    std::unique_ptr<BridgeServer> m_server;
    bool m_isRunning = false;
    bool m_starting = false;
    std::optional<QString> m_serverIp;
    QString m_pin;
    bool m_stoppedByInactivity = false;
    QDateTime m_lastActivity;
    std::unique_ptr<QTimer> m_inactivityTimer;
    quint16 m_port = 0;
    quint16 m_failedPort = 0;
    std::chrono::milliseconds m_startDelay{2000};
    std::optional<QString> m_lastSeenAddress;
    int m_generation = 0; // moves on at every reset, so a start waiting across one gives up
};
