#pragma once

#include <QByteArray>
#include <memory>

class QNetworkReply;

// Collects a reply's body while it arrives and hangs up once it grows past a cap, so an oversized or
// endless answer never piles up in memory. An announced Content-Length beyond the cap hangs up
// before the first byte is read.
class CappedBody
{
public:
    enum class Overflow
    {
        Abort, // the body is dropped: a cut picture or manifest is of no use
        Keep   // the first maxBytes are kept: the head of a page still makes a preview
    };

    // Starts collecting right away; nothing else may read `reply`.
    static std::shared_ptr<CappedBody> attach(QNetworkReply *reply, qint64 maxBytes,
                                              Overflow overflow = Overflow::Abort);

    // Reads what the reply still holds; call once it has finished.
    void finish(QNetworkReply *reply);

    const QByteArray &bytes() const { return m_bytes; }
    bool overflowed() const { return m_overflowed; }
    qint64 maxBytes() const { return m_maxBytes; }

    CappedBody(qint64 maxBytes, Overflow overflow) : m_maxBytes(maxBytes), m_overflow(overflow) {}

private:
    void take(QNetworkReply *reply);
    void overflow(QNetworkReply *reply);

    QByteArray m_bytes;
    qint64 m_maxBytes;
    Overflow m_overflow;
    bool m_overflowed = false;
};
