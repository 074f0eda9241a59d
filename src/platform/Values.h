#pragma once
// Conversions between C++ values and what the account set stores: dates as "YYYY-MM-DD HH:MM:SS",
// Booleans as 0/1 (reading -1 and the words True/False too), amounts rounded to four decimals.
#include "platform/Currency.h"
#include <QDateTime>
#include <QVariant>

namespace kv {

QString toDbDate(const QDateTime &time);             // whole seconds
QString toDbDate(const QDate &date);                 // "YYYY-MM-DD 00:00:00"
QDateTime fromDbDate(const QVariant &value);         // invalid for null or unreadable text
// The moment a local clock shows as this day and time. Where the clocks jump forward over it (zones
// whose daylight saving begins at midnight skip that midnight), the day and time are kept at the
// offset in force before the jump: a date is never lost for a time that the local clock skipped.
QDateTime localDateTime(const QDate &date, const QTime &time);
// The same local time of day, days later (earlier when negative): whole days on the calendar, not
// multiples of 24 hours, which a daylight-saving change would move by an hour.
QDateTime addLocalDays(const QDateTime &time, qint64 days);
// Whether the text is a date exactly as toDbDate writes it ("YYYY-MM-DD HH:MM:SS") and names a real
// day and time: such text is stored as it is, without a round trip through QDateTime.
bool isDbDateText(QStringView text);
bool toBool(const QVariant &value);                  // 0/1, -1, "True"/"False", "是"/"否"
// The old run time's date serial (days since 1899-12-30, the fraction the time of day) and back.
double toDateSerial(const QDateTime &time);
QDateTime fromDateSerial(double serial);
// The text of a value as the user reads it, Null empty: a number held as a double in plain digits
// (QVariant writes 1000000 as "1e+06" and 0.0002 as "2e-04", which read as other numbers), an
// amount with all its decimals, every other value as QVariant writes it.
QString plainValueText(const QVariant &value);
// A value ready to bind: Currency as its rounded double, dates as text, bool as 0/1.
QVariant toDbValue(const QVariant &value);
// A text typed in an input method's full-width mode ("１２．５", "２００３－１２－０１", "Ｔｒｕｅ", the
// full-width blank) in its half-width forms: read as typed, such a number would be a text whose
// number ends where the full-width forms begin. Other characters stay as they are.
QString halfWidthForms(const QString &typed);

} // namespace kv
