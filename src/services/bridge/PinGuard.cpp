/*
 * check first drops wrong-PIN records older than the window, throttles while the record is full,
 * compares the candidate by its hash and records each new wrong digest once.
 */
#include "services/bridge/PinGuard.h"

#include <QCryptographicHash>
#include <algorithm>
#include <openssl/crypto.h>

PinGuard::PinGuard(int maxDistinct, qint64 windowMs) : m_maxDistinct(maxDistinct), m_windowMs(windowMs) {}

bool PinGuard::equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Both sides are hashed first, so the comparison runs over equal lengths and a candidate of
    // another length takes no shorter path.
    const QByteArray da = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray db = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    return CRYPTO_memcmp(da.constData(), db.constData(), size_t(da.size())) == 0;
}

void PinGuard::forgetExpired(qint64 nowMs)
{
    while (!m_wrong.isEmpty() && nowMs - m_wrong.first().atMs >= m_windowMs)
        m_wrong.removeFirst();
}

PinGuard::Result PinGuard::check(const QByteArray &candidate, const QByteArray &pin, qint64 nowMs)
{
    forgetExpired(nowMs);
    // The throttle is applied before any comparison, so even the correct PIN is refused while the
    // record is full.
    if (m_wrong.size() >= m_maxDistinct) {
        const qint64 waitMs = m_wrong.first().atMs + m_windowMs - nowMs;
        // Rounds the wait up to whole seconds with a minimum of 1: a wait of 1500 ms gives 2, and
        // 1 ms gives 1.
        return {Verdict::Throttled, int(qMax<qint64>(1, (waitMs + 999) / 1000))};
    }
    // An empty PIN never allows, whatever the candidate holds.
    if (!pin.isEmpty() && equalInConstantTime(candidate, pin))
        return {Verdict::Allowed};
    const QByteArray digest = QCryptographicHash::hash(candidate, QCryptographicHash::Sha256);
    // A linear scan over at most maxDistinct stored digests.
    const bool known = std::any_of(m_wrong.cbegin(), m_wrong.cend(),
                                   [&digest](const Attempt &a) { return a.digest == digest; });
    if (!known)
        m_wrong.append({digest, nowMs});
    return {Verdict::Refused};
}
