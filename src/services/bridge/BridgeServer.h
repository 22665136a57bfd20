#pragma once

#include "services/bridge/BridgeHttp.h"
#include "services/bridge/PinGuard.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <functional>
#include <qcoro/qcorotask.h>

// The HTTP side of the PC bridge on the app's event loop: checks every request (Host allow-list,
// body size, PIN with bounded guessing), then hands it to BridgeRoutes and answers once the route's
// store work is done. Deleting the server closes its listening socket and every open connection;
// answers still being prepared are then dropped.
class BridgeServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    static constexpr qsizetype MaxBodyBytes = 1024 * 1024;

    struct Hooks
    {
        std::function<QByteArray()> pin;  // the current pairing PIN
        std::function<void()> onActivity; // a request to "/" or a PIN check
    };

    explicit BridgeServer(Hooks hooks, QObject *parent = nullptr);

    // Listens on the address and port (0: any free port). Returns the port, or 0 with `error` set.
    quint16 start(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const { return m_port; }

    // The host name accepted in Host headers besides IP literals and "localhost".
    void setOwnHostName(const QString &name) { m_ownHostName = name; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // Decides synchronously what a request gets; the returned task finishes with the answer.
    QCoro::Task<BridgeResponse> dispatch(const BridgeRequest &request);
    // The PIN check of the routes that need it (counts as activity); nullopt when it passes.
    std::optional<BridgeResponse> refuse(const BridgeRequest &request);
    static QCoro::Task<> answer(QCoro::Task<BridgeResponse> work, QHttpServerResponder responder,
                                QPointer<QTcpSocket> socket);
    static void write(QHttpServerResponder &responder, const BridgeResponse &response);

    Hooks m_hooks;
    PinGuard m_guard;
    QString m_ownHostName;
    QByteArray m_nonce; // distinguishes this server's ETags from those of an earlier run
    quint16 m_port = 0;
};
