#pragma once

#include <QDateTime>
#include <QString>

// The day separators of the timeline. Days are calendar days in local time.
namespace TimelineDates {
// Whether a row shows a separator above it: it is the oldest row (no older neighbour), or its older
// neighbour falls on another local calendar day.
bool needsSeparator(const QDateTime &row, const QDateTime *olderNeighbour);
// "yyyy년 MM월 dd일" with two-digit month and day.
QString label(const QDateTime &when);
} // namespace TimelineDates
