#pragma once
// Accounting periods: a year, month, week or day that begins at the account set's dividers (first
// month of the year, first weekday, first day of the month, time the day begins), and stepping
// between them. Also the text form of the remembered free date range.
#include <QDateTime>
#include <QTime>
#include <optional>

namespace kv {

// The values of the main window's TimeStep.
enum PeriodKind : int { PeriodYear = 0, PeriodMonth = 1, PeriodWeek = 2, PeriodDay = 3, PeriodRange = 4 };

// The four period settings of an account set ("MDivider", "WDivider", "DDivider", "TDivider").
struct PeriodSettings
{
    int MDivider = 1;      // month the accounting year begins, 1..12
    int WDivider = 2;      // weekday the accounting week begins: 1 Sunday .. 7 Saturday
    int DDivider = 1;      // day of the month the accounting month begins, 1..28
    QTime TDivider{0, 0};  // time the accounting day begins; hours and minutes count
};

// dDate becomes the start of the period of kind lPeriod that contains it; kind 4 and unknown kinds
// leave it unchanged. Out-of-range settings are taken at the nearest valid value.
void PeriodStart(const PeriodSettings &settings, int lPeriod, QDateTime &dDate);
// Moves dDate back / forward by one year, month (falling back to the month's last day), week or day,
// keeping the time of day; kind 4 and unknown kinds leave it unchanged.
void PeriodPrev(QDateTime &dDate, int lPeriod);
void PeriodNext(QDateTime &dDate, int lPeriod);
// The first moment after the period of kind lPeriod that begins at start (the next period's start);
// `end` for kind 4 and unknown kinds.
QDateTime periodEnd(int lPeriod, const QDateTime &start, const QDateTime &end);
// dDate becomes the start of the period of kind lPeriod that holds the present second `now` (that
// second itself, for kind 4). The caller passes its own clock, so a window driven by the program's
// clock and the stored periods agree.
void CurrentPeriod(const PeriodSettings &settings, QDateTime &dDate, int lPeriod, const QDateTime &now);

// The stored form of "DefaultStart"/"DefaultEnd": "yyyy-MM-dd HH:mm:ss".
QString dateRangeText(const QDateTime &date);
// Reads that form, the date alone, or the locale's short date (with or without a time);
// std::nullopt when the text is no date.
std::optional<QDateTime> parseDateRangeText(const QString &text);

} // namespace kv
