/*
 * Buffers a QNetworkReply's body in a shared CappedBody that the two lambdas connected to the
 * reply keep alive. Once headers arrive, a Content-Length above the cap aborts early. Each
 * readyRead then pulls at most one byte past the cap, and overflow drops or trims the bytes and
 * aborts the reply.
 */
#include "services/CappedBody.h"

#include <QNetworkReply>
#include <QNetworkRequest>

std::shared_ptr<CappedBody> CappedBody::attach(QNetworkReply *reply, qint64 maxBytes, Overflow overflow)
{
    auto body = std::make_shared<CappedBody>(maxBytes, overflow);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, body]() {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // Keep mode ignores the announced length and collects up to the cap instead.
        if (known && announced > body->m_maxBytes && body->m_overflow == Overflow::Abort &&
            !body->m_overflowed)
            body->overflow(reply);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body]() { body->take(reply); });
    return body;
}

void CappedBody::take(QNetworkReply *reply)
{
    if (m_overflowed)
        return;
    // One byte past the cap is enough to know the body is too large.
    const qint64 room = m_maxBytes + 1 - m_bytes.size();
    m_bytes += reply->read(room);
    if (m_bytes.size() > m_maxBytes)
        overflow(reply);
}

void CappedBody::overflow(QNetworkReply *reply)
{
    m_overflowed = true;
    if (m_overflow == Overflow::Abort)
        m_bytes = QByteArray();
    else
        m_bytes.truncate(m_maxBytes);
    // abort() is only called on a reply that is still running.
    if (reply->isRunning())
        reply->abort();
}

void CappedBody::finish(QNetworkReply *reply)
{
    take(reply);
}
