#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

// A real HTTP server on 127.0.0.1 (a free port) whose answer never ends by itself: after the
// headers (200, the given Content-Type, no Content-Length) it either pours out bytes as fast as the
// client takes them (an endless picture or manifest) or trickles one byte per interval (a page that
// is never silent long enough for an idle time-out). It stops on its own after `hardStopBytes`, so a
// client that does not hang up cannot fill the test machine.
class StreamingHttpServer : public QObject
{
    Q_OBJECT
public:
    enum class Pace
    {
        Flood,
        Trickle
    };

    StreamingHttpServer(Pace pace, QByteArray contentType, QByteArray firstBytes = QByteArray());

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &path) const;

    void setTrickleInterval(int milliseconds) { m_interval = milliseconds; }
    void setHardStopBytes(qint64 bytes) { m_hardStop = bytes; }
    // Announce a Content-Length (the body still runs on past it until the hard stop or a hang-up).
    void setAnnouncedLength(qint64 bytes) { m_announced = bytes; }

    // Body bytes written to the client so far, over all connections.
    qint64 bytesSent() const { return m_sent; }
    int connections() const { return m_connections; }
    // Whether the client hung up before the hard stop.
    bool clientHungUp() const { return m_hungUp; }

private:
    void accept();
    void startAnswer(QTcpSocket *socket);
    void pour(QTcpSocket *socket);

    QTcpServer m_server;
    Pace m_pace;
    QByteArray m_contentType;
    QByteArray m_firstBytes;
    int m_interval = 50;
    qint64 m_hardStop = 256LL * 1024 * 1024;
    qint64 m_announced = -1;
    qint64 m_sent = 0;
    int m_connections = 0;
    bool m_hungUp = false;
};
