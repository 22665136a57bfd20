#pragma once

#include <QByteArray>
#include <QList>

// The pairing-PIN check of the bridge, bounded against guessing: at most `maxDistinct` different
// wrong PINs within any `windowMs`. Once that many are on record, every check is refused as
// throttled, without comparing, until the oldest of them leaves the window. A wrong PIN that is
// already on record is not counted again, so a page that keeps repeating its one stale PIN cannot
// lock its own user out. The comparison takes the same time whatever the candidate holds.
class PinGuard
{
public:
    enum class Verdict
    {
        Allowed,
        Refused,
        Throttled
    };
    struct Result
    {
        Verdict verdict;
        int retryAfterSeconds = 0; // set when throttled: whole seconds until the window has room
    };

    explicit PinGuard(int maxDistinct = 10, qint64 windowMs = 60'000);

    Result check(const QByteArray &candidate, const QByteArray &pin, qint64 nowMs);
    // Forgets the wrong PINs on record (a new PIN was drawn).
    void reset() { m_wrong.clear(); }

    static bool equalInConstantTime(const QByteArray &a, const QByteArray &b);

private:
    struct Attempt
    {
        QByteArray digest; // SHA-256 of the wrong PIN: the guesses themselves are not kept
        qint64 atMs;
    };
    void forgetExpired(qint64 nowMs);

    int m_maxDistinct;
    qint64 m_windowMs;
    QList<Attempt> m_wrong; // oldest first
};
