#pragma once

#include "services/cloud/CloudJson.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QWebSocket>
#include <chrono>
#include <qcoro/qcorotask.h>

// A live view of every row of one table, keyed by "id": the whole list is read over REST when the
// realtime channel is joined (and again after every rejoin, so nothing that changed while the
// connection was away is missed) and then kept by the channel's insert/update/delete events.
// After every change the whole list is delivered through rowsChanged().
//
// Realtime is the Phoenix channel protocol over the app's one WebSocket (JSON object framing,
// vsn 1.0.0): join with one postgres_changes binding, a heartbeat every 25 s (one still unanswered
// when the next is due ends the connection), and reconnection with growing delays, then a rejoin.
class CloudLiveView : public QObject
{
    Q_OBJECT
public:
    // `columns`: the columns kept per row (comma-separated, "id" among them), "*" for all; a
    // listener that needs a few columns of a large table keeps only those.
    explicit CloudLiveView(QString table, QString columns = QStringLiteral("*"), QObject *parent = nullptr);
    ~CloudLiveView() override;

    // Connects; does nothing when there is no backend client.
    void start();
    const QList<CloudJson::Row> &rows() const { return m_rows; }
    bool isJoined() const { return m_joined; }

    // Tests shorten the heartbeat and the reconnection delays.
    void setTimings(std::chrono::milliseconds heartbeat, QList<int> reconnectDelaysMs);

    static constexpr qint64 MaxFrameBytes = 4 * 1024 * 1024;

Q_SIGNALS:
    void rowsChanged(const QList<CloudJson::Row> &rows);
    // A failure of the feed (refused join, unreadable answer, a REST read that failed); the view
    // goes on trying.
    void failed(const QString &error);
    // Connected and joined (each time, also after a reconnection).
    void joined();

private:
    void openSocket();
    void onConnected();
    void onClosed();
    void onText(const QString &text);
    void sendFrame(const QString &topic, const QString &event, const QByteArray &payloadJson,
                   const QString &ref, const QString &joinRef = QString());
    QString nextRef();
    void beat();
    void scheduleReconnect();
    QCoro::Task<> reload();
    void applyChange(const CloudJson::Row &data);
    void put(const CloudJson::Row &row);
    CloudJson::Row projected(const CloudJson::Row &row) const;
    void reindex();

    QString m_table;
    QString m_columns;
    QStringList m_kept; // empty: every column
    QString m_topic;
    QWebSocket m_socket;
    QTimer m_heartbeat;
    QTimer m_reconnect;
    QList<int> m_delaysMs{1000, 2000, 5000, 10000};
    int m_attempt = 0;
    quint64 m_ref = 0;
    QString m_joinRef;
    QString m_pendingBeat;
    bool m_started = false;
    bool m_joined = false;
    bool m_loaded = false;
    quint64 m_generation = 0;
    QList<CloudJson::Row> m_buffered; // change data that arrived while the list was being read
    QList<CloudJson::Row> m_rows;
    QHash<QString, qsizetype> m_index; // id text → position in m_rows
};
