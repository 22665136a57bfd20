#pragma once

#include <QDateTime>
#include <QtGlobal>
#include <limits>

// A moment kept as milliseconds since 1970 UTC and turned into a local QDateTime only when asked.
// A local QDateTime costs a time-zone lookup to make; a room of 100,000 items read from the store
// needs none of them until a row is shown. Reads like a QDateTime in local time: it converts to one
// implicitly and forwards the usual accessors. Default-constructed, it is invalid (like QDateTime()).
class LocalTimestamp
{
public:
    LocalTimestamp() = default;
    explicit LocalTimestamp(const QDateTime &t) { *this = t; }
    LocalTimestamp &operator=(const QDateTime &t)
    {
        m_ms = t.isValid() ? t.toMSecsSinceEpoch() : Invalid;
        return *this;
    }
    static LocalTimestamp fromMSecsSinceEpoch(qint64 ms)
    {
        LocalTimestamp out;
        out.m_ms = ms;
        return out;
    }
    static LocalTimestamp fromSecsSinceEpoch(qint64 s) { return fromMSecsSinceEpoch(s * 1000); }

    QDateTime toDateTime() const
    {
        return isValid() ? QDateTime::fromMSecsSinceEpoch(m_ms, Qt::LocalTime) : QDateTime();
    }
    operator QDateTime() const { return toDateTime(); } // NOLINT(google-explicit-constructor)

    bool isValid() const { return m_ms != Invalid; }
    bool isNull() const { return !isValid(); }
    qint64 toMSecsSinceEpoch() const { return m_ms; }
    qint64 toSecsSinceEpoch() const { return m_ms >= 0 ? m_ms / 1000 : -((-m_ms + 999) / 1000); }

    QDate date() const { return toDateTime().date(); }
    QTime time() const { return toDateTime().time(); }
    Qt::TimeSpec timeSpec() const { return Qt::LocalTime; }
    int offsetFromUtc() const { return toDateTime().offsetFromUtc(); }
    QDateTime toLocalTime() const { return toDateTime(); }
    QDateTime toUTC() const { return toDateTime().toUTC(); }
    QString toString(const QString &format) const { return toDateTime().toString(format); }
    QString toString(Qt::DateFormat format = Qt::TextDate) const { return toDateTime().toString(format); }
    QDateTime addMSecs(qint64 ms) const { return toDateTime().addMSecs(ms); }
    QDateTime addSecs(qint64 s) const { return toDateTime().addSecs(s); }
    QDateTime addDays(qint64 days) const { return toDateTime().addDays(days); }
    QDateTime addMonths(int months) const { return toDateTime().addMonths(months); }
    QDateTime addYears(int years) const { return toDateTime().addYears(years); }
    qint64 msecsTo(const QDateTime &other) const { return toDateTime().msecsTo(other); }
    qint64 secsTo(const QDateTime &other) const { return toDateTime().secsTo(other); }
    qint64 daysTo(const QDateTime &other) const { return toDateTime().daysTo(other); }

    friend bool operator==(const LocalTimestamp &a, const LocalTimestamp &b) { return a.m_ms == b.m_ms; }
    friend bool operator<(const LocalTimestamp &a, const LocalTimestamp &b) { return a.m_ms < b.m_ms; }
    friend bool operator>(const LocalTimestamp &a, const LocalTimestamp &b) { return b < a; }
    friend bool operator<=(const LocalTimestamp &a, const LocalTimestamp &b) { return !(b < a); }
    friend bool operator>=(const LocalTimestamp &a, const LocalTimestamp &b) { return !(a < b); }

private:
    static constexpr qint64 Invalid = std::numeric_limits<qint64>::min();
    qint64 m_ms = Invalid;
};
Q_DECLARE_TYPEINFO(LocalTimestamp, Q_PRIMITIVE_TYPE);

inline size_t qHash(const LocalTimestamp &t, size_t seed = 0)
{
    return qHash(t.toMSecsSinceEpoch(), seed);
}
