/*
 * Keeps a list of one table's rows in step with the backend. The constructor wires the socket and
 * timers, start() opens the socket, and onConnected() sends a Phoenix join carrying a
 * postgres_changes binding. A successful join reply starts reload(), which reads every row over
 * REST. Change events that arrive before that read finishes are queued in m_buffered and replayed
 * on top of it; later ones go straight to applyChange(). A close, a channel error, a refused join
 * or a missed heartbeat aborts the socket, and onClosed() bumps m_generation so a stale read is
 * dropped, then schedules a reconnect.
 */
#include "services/cloud/CloudLiveView.h"

#include "services/cloud/CloudRest.h"
#include "services/cloud/SupabaseClient.h"

#include <QPointer>
#include <QUrlQuery>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {
// A row without an "id" gives an empty string, so all such rows share one index key; applyChange()
// ignores inserts and updates whose id text is empty.
QString idText(const CloudJson::Row &row)
{
    const QVariant id = row.value(QStringLiteral("id"));
    return id.isValid() ? id.toString() : QString();
}

// The explicit UTF-8 length is passed so text containing a NUL character is written whole instead
// of being cut short.
void writeText(rapidjson::Writer<rapidjson::StringBuffer> &w, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    w.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}
} // namespace

// The topic is derived from the table, e.g. table "memo_items" gives "realtime:mirror-memo_items".
CloudLiveView::CloudLiveView(QString table, QString columns, QObject *parent)
    : QObject(parent), m_table(std::move(table)), m_columns(std::move(columns)),
      m_topic(QStringLiteral("realtime:mirror-") + m_table)
{
    // Columns "id, title" give m_kept ["id", "title"]; "*" leaves it empty, which projected()
    // reads as keeping every column.
    if (m_columns != QLatin1String("*"))
        for (const QString &column : m_columns.split(u','))
            m_kept.append(column.trimmed());
    // Incoming frames and messages above MaxFrameBytes are refused by the socket rather than
    // buffered.
    m_socket.setMaxAllowedIncomingFrameSize(quint64(MaxFrameBytes));
    m_socket.setMaxAllowedIncomingMessageSize(quint64(MaxFrameBytes));
    m_heartbeat.setInterval(std::chrono::seconds(25));
    m_reconnect.setSingleShot(true);
    connect(&m_socket, &QWebSocket::connected, this, &CloudLiveView::onConnected);
    connect(&m_socket, &QWebSocket::disconnected, this, &CloudLiveView::onClosed);
    // An error that leaves the socket unconnected runs the close path from here as well; a second
    // call does not stack reconnects, because scheduleReconnect() returns while one is pending.
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this]() {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            onClosed();
    });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &CloudLiveView::onText);
    connect(&m_heartbeat, &QTimer::timeout, this, &CloudLiveView::beat);
    // A reconnect only reopens the socket; the rejoin follows in onConnected().
    connect(&m_reconnect, &QTimer::timeout, this, &CloudLiveView::openSocket);
}

CloudLiveView::~CloudLiveView()
{
    // Detaching first keeps abort() from reaching onClosed() and scheduling a reconnect on an
    // object being destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

// An empty list is ignored, so m_delaysMs is never empty, which the at() index in
// scheduleReconnect() relies on.
void CloudLiveView::setTimings(std::chrono::milliseconds heartbeat, QList<int> reconnectDelaysMs)
{
    m_heartbeat.setInterval(heartbeat);
    if (!reconnectDelaysMs.isEmpty())
        m_delaysMs = std::move(reconnectDelaysMs);
}

void CloudLiveView::start()
{
    // With no client, m_started stays false, so a later start() can try again; a second call after
    // a successful one does nothing.
    if (m_started || !SupabaseClient::instance())
        return;
    m_started = true;
    openSocket();
}

void CloudLiveView::openSocket()
{
    const SupabaseClient *client = SupabaseClient::instance();
    // If the client has gone, this returns without scheduling another attempt.
    if (!client)
        return;
    QUrl url = client->realtimeUrl();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apikey"),
                       QString::fromLatin1(QUrl::toPercentEncoding(client->apiKey())));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    m_socket.open(url);
}

// Refs are increasing decimal strings shared by joins and heartbeats, so the ref of a reply tells
// which request it answers; the counter is never reset.
QString CloudLiveView::nextRef()
{
    return QString::number(++m_ref);
}

// Builds e.g. {"topic":"phoenix","event":"heartbeat","payload":{},"ref":"3","join_ref":null};
// payloadJson is inserted raw, so it must already be a serialized JSON object.
void CloudLiveView::sendFrame(const QString &topic, const QString &event, const QByteArray &payloadJson,
                              const QString &ref, const QString &joinRef)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("topic");
    writeText(w, topic);
    w.Key("event");
    writeText(w, event);
    w.Key("payload");
    w.RawValue(payloadJson.constData(), size_t(payloadJson.size()), rapidjson::kObjectType);
    w.Key("ref");
    writeText(w, ref);
    w.Key("join_ref");
    if (joinRef.isEmpty())
        w.Null();
    else
        writeText(w, joinRef);
    w.EndObject();
    m_socket.sendTextMessage(QString::fromUtf8(buffer.GetString(), qsizetype(buffer.GetSize())));
}

void CloudLiveView::onConnected()
{
    // Each connection starts clean: a heartbeat left unanswered on the old connection would make
    // the first beat() abort this one, and the fresh join ref means only this connection's join
    // reply is accepted.
    m_pendingBeat.clear();
    m_joined = false;
    m_joinRef = nextRef();
    const QString key = SupabaseClient::instance() ? SupabaseClient::instance()->apiKey() : QString();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("config");
    w.StartObject();
    w.Key("broadcast");
    w.StartObject();
    w.Key("ack");
    w.Bool(false);
    w.Key("self");
    w.Bool(false);
    w.EndObject();
    w.Key("presence");
    w.StartObject();
    w.Key("key");
    w.String("");
    w.Key("enabled");
    w.Bool(false);
    w.EndObject();
    w.Key("postgres_changes");
    w.StartArray();
    w.StartObject();
    w.Key("event");
    w.String("*");
    w.Key("schema");
    w.String("public");
    w.Key("table");
    writeText(w, m_table);
    w.EndObject();
    w.EndArray();
    w.Key("private");
    w.Bool(false);
    w.EndObject();
    w.Key("access_token");
    writeText(w, key);
    w.EndObject();
    sendFrame(m_topic, QStringLiteral("phx_join"),
              QByteArray(buffer.GetString(), qsizetype(buffer.GetSize())), m_joinRef, m_joinRef);
    // Heartbeats start before the join is answered, so a server that stops answering is noticed
    // even while joining.
    m_heartbeat.start();
}

void CloudLiveView::onClosed()
{
    m_heartbeat.stop();
    m_joined = false;
    // Clearing m_loaded routes change events into m_buffered until the next reload() completes.
    m_loaded = false;
    ++m_generation; // a read still under way belongs to the old connection
    scheduleReconnect();
}

void CloudLiveView::scheduleReconnect()
{
    // Nothing is scheduled before start(), while a reconnect is pending, or while the socket is
    // not fully unconnected. With the default delays the waits are 1 s, 2 s, 5 s, then 10 s for
    // every later attempt, until a successful join resets m_attempt.
    if (!m_started || m_reconnect.isActive() || m_socket.state() != QAbstractSocket::UnconnectedState)
        return;
    const int delay = m_delaysMs.at(qMin(m_attempt, int(m_delaysMs.size()) - 1));
    ++m_attempt;
    m_reconnect.start(delay);
}

void CloudLiveView::beat()
{
    // m_pendingBeat holds the ref of the last heartbeat until onText() sees a reply with that ref.
    if (!m_pendingBeat.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if the socket says not.
        m_socket.abort();
        return;
    }
    m_pendingBeat = nextRef();
    sendFrame(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), QByteArrayLiteral("{}"), m_pendingBeat);
}

void CloudLiveView::onText(const QString &text)
{
    CloudJson::Row message;
    // A frame that is not a JSON object is dropped without a signal.
    if (!CloudJson::parseObject(text.toUtf8(), message, nullptr))
        return;
    const QString topic = message.value(QStringLiteral("topic")).toString();
    const QString event = message.value(QStringLiteral("event")).toString();
    const QString ref = message.value(QStringLiteral("ref")).toString();
    const CloudJson::Row payload = message.value(QStringLiteral("payload")).toMap();

    if (event == QLatin1String("phx_reply")) {
        // Replies are matched by ref: first against the pending heartbeat, then against this
        // connection's join; any other reply is ignored.
        if (!m_pendingBeat.isEmpty() && ref == m_pendingBeat) {
            m_pendingBeat.clear();
            return;
        }
        if (topic == m_topic && ref == m_joinRef && !m_joined) {
            if (payload.value(QStringLiteral("status")).toString() != QLatin1String("ok")) {
                Q_EMIT failed(QStringLiteral("realtime join refused: ") +
                              payload.value(QStringLiteral("response"))
                                  .toMap()
                                  .value(QStringLiteral("reason"))
                                  .toString());
                // The retry after a refused join goes through the usual delays, and because
                // m_attempt is not reset, they keep growing.
                m_socket.abort();
                return;
            }
            m_joined = true;
            m_attempt = 0;
            Q_EMIT joined();
            // Every successful join reads the whole table again.
            reload();
        }
        return;
    }
    if (topic != m_topic)
        return;
    if (event == QLatin1String("postgres_changes")) {
        const CloudJson::Row data = payload.value(QStringLiteral("data")).toMap();
        // Until the read after the join has landed, changes are queued, because applying them to a
        // list about to be replaced would lose them.
        if (!m_loaded) {
            m_buffered.append(data);
            return;
        }
        applyChange(data);
    } else if (event == QLatin1String("phx_error") || event == QLatin1String("phx_close")) {
        // A channel error or close from the server is handled like a dropped connection: abort,
        // then reconnect and rejoin.
        m_socket.abort();
    } else if (event == QLatin1String("system") &&
               payload.value(QStringLiteral("status")).toString() == QLatin1String("error")) {
        // A system error is reported, but the connection stays open.
        Q_EMIT failed(QStringLiteral("realtime: ") + payload.value(QStringLiteral("message")).toString());
    }
}

QCoro::Task<> CloudLiveView::reload()
{
    // Each call takes a new generation number; if the connection closes or another reload starts
    // before the read returns, the numbers differ and the result is discarded. Anything queued
    // before this point is cleared because the fresh read supersedes it.
    const quint64 generation = ++m_generation;
    m_buffered.clear();
    // The view may be destroyed while the coroutine is suspended; self then turns null, and no
    // member is touched afterwards.
    QPointer<CloudLiveView> self(this);
    QList<CloudJson::Row> rows;
    try {
        rows = co_await CloudRest::selectRows(m_table, QStringLiteral("*"), std::nullopt,
                                              QStringLiteral("id"), true);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        Q_EMIT failed(QString::fromUtf8(e.what()));
        // Try again with a fresh connection, which reads again after its join.
        if (generation == m_generation)
            m_socket.abort();
        co_return;
    }
    if (!self || generation != m_generation)
        co_return;
    m_rows = std::move(rows);
    reindex();
    // There is no suspension between this point and the replay, so no event can slip past; later
    // events go to applyChange().
    m_loaded = true;
    // Changes that came in while the list was read: each carries the whole row, so applying one the
    // read already holds changes nothing.
    const QList<CloudJson::Row> buffered = std::exchange(m_buffered, {});
    // Changes are replayed in arrival order, with a reindex after each one so put() and the next
    // DELETE see positions matching m_rows.
    for (const auto &data : buffered) {
        const QString type = data.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("DELETE"))
            m_rows.removeIf([id = idText(data.value(QStringLiteral("old_record")).toMap())](
                                const CloudJson::Row &r) { return idText(r) == id; });
        else
            put(data.value(QStringLiteral("record")).toMap());
        reindex();
    }
    // The signal is emitted once for the read and the replay together.
    Q_EMIT rowsChanged(m_rows);
}

CloudJson::Row CloudLiveView::projected(const CloudJson::Row &row) const
{
    // A kept column missing from the row is inserted as an invalid QVariant, e.g. keeping
    // "id,title" of {id:7} gives {id:7, title:invalid}.
    if (m_kept.isEmpty())
        return row;
    CloudJson::Row out;
    for (const QString &column : m_kept)
        out.insert(column, row.value(column));
    return out;
}

void CloudLiveView::put(const CloudJson::Row &whole)
{
    const CloudJson::Row row = projected(whole);
    const QString id = idText(row);
    // A known id is replaced in place and keeps its position; a new id is appended at index
    // size(), so neither case needs a reindex.
    const auto found = m_index.constFind(id);
    if (found != m_index.constEnd()) {
        m_rows[*found] = row;
        return;
    }
    m_index.insert(id, m_rows.size());
    m_rows.append(row);
}

// Rebuilds id to position after a removal shifts positions; with duplicate ids, the later row
// wins.
void CloudLiveView::reindex()
{
    m_index.clear();
    m_index.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_index.insert(idText(m_rows.at(i)), i);
}

void CloudLiveView::applyChange(const CloudJson::Row &data)
{
    // Unknown event types, inserts or updates without an id, and deletes of unknown ids all return
    // without emitting rowsChanged().
    const QString type = data.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("INSERT") || type == QLatin1String("UPDATE")) {
        const CloudJson::Row record = data.value(QStringLiteral("record")).toMap();
        if (idText(record).isEmpty())
            return;
        put(record);
    } else if (type == QLatin1String("DELETE")) {
        const QString id = idText(data.value(QStringLiteral("old_record")).toMap());
        const auto found = m_index.constFind(id);
        if (found == m_index.constEnd())
            return;
        // Removing an element moves every later one down by one position, hence the full reindex.
        m_rows.removeAt(*found);
        reindex();
    } else {
        return;
    }
    Q_EMIT rowsChanged(m_rows);
}
