/*
 * Groups timestamps by local calendar day; a missing older neighbour marks the oldest row, which
 * always gets a separator.
 */
#include "components/chat/TimelineDates.h"

namespace TimelineDates {

bool needsSeparator(const QDateTime &row, const QDateTime *olderNeighbour)
{
    if (!olderNeighbour)
        return true;
    return row.toLocalTime().date() != olderNeighbour->toLocalTime().date();
}

QString label(const QDateTime &when)
{
    const QDate day = when.toLocalTime().date();
    // Zero-padded fields: month 3 becomes "03".
    return QStringLiteral("%1년 %2월 %3일")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

} // namespace TimelineDates
