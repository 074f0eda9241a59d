/*
 * Converts between the text and value forms of dates and numbers the way an older run time and
 * engine did. Date text is matched against a set of anchored patterns, and its pieces go through
 * small helpers that settle the year, month and clock time before one local date-time is built; an
 * empty optional reports text that can't be read. In the other direction, dates are written in one
 * fixed 19-character layout, which has its own shape check. Number formatting and rounding both
 * work on a 15-digit decimal rendering of the double. The functions keep no state between calls
 * apart from constant tables and patterns.
 */
#include "platform/LegacySupport.h"

#include "platform/Values.h"

#include <QRegularExpression>

#include <cmath>

namespace kv::legacy {

namespace {

// The date given to text that holds only a time, so "14:30" becomes 1899-12-30 14:30:00.
QDate dayZero()
{
    return QDate(1899, 12, 30);
}

int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    // The count of digits decides, not the value: "04" becomes 2004, while "0004" stays year 4 and
    // is later refused by parseDateText.
    if (digits.size() > 2)
        return year;
    // The old run time's two-digit window: 00-29 are this century, 30-99 the last.
    return year < 30 ? 2000 + year : 1900 + year;
}

std::optional<QTime> parseTime(const QString &hours, const QString &minutes, const QString &seconds,
                               const QString &meridiem)
{
    int h = hours.toInt();
    const int m = minutes.toInt();
    const int s = seconds.isEmpty() ? 0 : seconds.toInt();
    // With AM or PM the hour must be 1 to 12, so "13:00 PM" is refused. Twelve is the special
    // case: "12:30 AM" is 0:30 and "12:30 PM" stays 12:30.
    if (!meridiem.isEmpty()) {
        if (h < 1 || h > 12)
            return std::nullopt;
        const bool pm = meridiem.startsWith(u'p', Qt::CaseInsensitive);
        if (h == 12)
            h = pm ? 12 : 0;
        else if (pm)
            h += 12;
    }
    const QTime time(h, m, s);
    // The patterns admit any one or two digits, so "25:70" gets this far and is turned away here.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// An English month name or its abbreviation ("Feb", "February", "Sept"), which the old engine read
// in date literals whatever the desktop's language; 0 for any other word.
int monthNamed(const QString &word)
{
    static const char *const names[] = {"january", "february", "march",     "april",   "may",      "june",
                                        "july",    "august",   "september", "october", "november", "december"};
    const QString lower = word.toLower();
    // Three letters are the fewest that tell the months apart: "ma" would fit both March and May,
    // and an empty word would fit January.
    if (lower.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m)
        if (QLatin1String(names[m]).startsWith(lower))
            return m + 1;
    return 0;
}

} // namespace

std::optional<QDateTime> parseDateText(const QString &text)
{
    // Adds four capture groups in a fixed order: hours, minutes, seconds, meridiem. Each pattern
    // below embeds it last, so a new group in either place shifts the timeGroup numbers set
    // further down.
    static const QString timePart =
        QStringLiteral(R"((\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\s*([AaPp][Mm]))?)");
    static const QRegularExpression isoForm(QStringLiteral(R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:(?:\s+|T)%1)?$)")
                                                .arg(timePart));
    // The \2 makes both separators the same: "2/13/2004" matches, "2/13-2004" does not. It also
    // takes up a group, which is why the time starts at group 5 here and not 4.
    static const QRegularExpression usForm(QStringLiteral(R"(^(\d{1,2})([-/])(\d{1,2})\2(\d{4}|\d{2})(?:\s+%1)?$)")
                                               .arg(timePart));
    static const QRegularExpression timeForm(QStringLiteral("^%1$").arg(timePart));
    // "29-Feb-2004", "29 February 2004" and "Feb 29, 2004", each with an optional time.
    static const QRegularExpression dayNamedMonthForm(
        QStringLiteral(R"(^(\d{1,2})[-/ ]([A-Za-z]{3,9})[-/ ](\d{4}|\d{2})(?:\s+%1)?$)").arg(timePart));
    static const QRegularExpression namedMonthDayForm(
        QStringLiteral(R"(^([A-Za-z]{3,9})[-/ ](\d{1,2}),?[-/ ]\s*(\d{4}|\d{2})(?:\s+%1)?$)").arg(timePart));
    // The long date of this system's locale, as users type it and as the format "Long Date" writes
    // it: 2024年2月29日, with a time after it or not.
    static const QRegularExpression chineseForm(
        QStringLiteral(R"(^(\d{4})年(\d{1,2})月(\d{1,2})日(?:\s*%1)?$)").arg(timePart));

    const QString trimmed = text.trimmed();
    QDate date;
    QRegularExpressionMatch match;
    int timeGroup = 0;
    if ((match = isoForm.match(trimmed)).hasMatch() || (match = chineseForm.match(trimmed)).hasMatch()) {
        date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        timeGroup = 4;
    } else if ((match = usForm.match(trimmed)).hasMatch()) {
        const int first = match.captured(1).toInt();
        const int second = match.captured(3).toInt();
        const int year = fullYear(match.captured(4));
        // Month first, as the old engine read every literal; day first only when that is no date.
        date = QDate(year, first, second);
        // "3/4/2004" is March 4. "13/2/2004" has no month 13, so it is read again as February 13.
        if (!date.isValid())
            date = QDate(year, second, first);
        timeGroup = 5;
    } else if ((match = dayNamedMonthForm.match(trimmed)).hasMatch()) {
        const int month = monthNamed(match.captured(2));
        if (month == 0)
            return std::nullopt;
        date = QDate(fullYear(match.captured(3)), month, match.captured(1).toInt());
        timeGroup = 4;
    } else if ((match = namedMonthDayForm.match(trimmed)).hasMatch()) {
        const int month = monthNamed(match.captured(1));
        if (month == 0)
            return std::nullopt;
        date = QDate(fullYear(match.captured(3)), month, match.captured(2).toInt());
        timeGroup = 4;
    } else if ((match = timeForm.match(trimmed)).hasMatch()) {
        date = dayZero();
        timeGroup = 1;
    } else {
        return std::nullopt;
    }
    // Catches days that don't exist, such as February 30, and four-digit years below 100.
    if (!date.isValid() || date.year() < 100)
        return std::nullopt;
    QTime time(0, 0, 0);
    // The group is unset when the text has no time part, which leaves midnight.
    if (match.hasCaptured(timeGroup)) {
        const auto parsed = parseTime(match.captured(timeGroup), match.captured(timeGroup + 1),
                                      match.captured(timeGroup + 2), match.captured(timeGroup + 3));
        if (!parsed)
            return std::nullopt;
        time = *parsed;
    }
    return localDateTime(date, time);
}

QString dateText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    // isStoredDate checks for this same layout, so the two must change together.
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Tests only the shape: length, separators and digits in their places. Month, day and clock ranges
// are not checked, so "2024-99-99 99:99:99" passes.
bool isStoredDate(const QString &text)
{
    if (text.size() != 19)
        return false;
    for (int i = 0; i < 19; ++i) {
        const QChar c = text[i];
        switch (i) {
        case 4:
        case 7:
            if (c != u'-')
                return false;
            break;
        case 10:
            if (c != u' ')
                return false;
            break;
        case 13:
        case 16:
            if (c != u':')
                return false;
            break;
        default:
            if (c < u'0' || c > u'9')
                return false;
        }
    }
    return true;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Whole numbers below 1e15 are written without an exponent; the bound also keeps the cast
    // within qint64. From 1e15 on, the general format below takes over and gives "1E+15".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Fifteen digits hide binary noise: 0.1 + 0.2 comes out as "0.3".
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    // The old run time wrote exponents as "E+16" and "E-05".
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QChar sign = u'+';
    if (exponent.startsWith(u'-') || exponent.startsWith(u'+')) {
        sign = exponent[0];
        exponent.remove(0, 1);
    }
    while (exponent.size() < 2)
        exponent.prepend(u'0');
    return mantissa + u'E' + sign + exponent;
}

// Rounds on decimal digits, with ties going to the even neighbour: 2.5 to 0 decimals gives 2, and
// 3.5 gives 4. Negative decimals round left of the point: 1250 with -2 gives 1200.
double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    // Fifteen significant digits give back the decimal the double was written from.
    const QString text = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = text.indexOf(u'e');
    QString digits = text.left(e);
    digits.remove(u'.');
    const int exponent = text.mid(e + 1).toInt();
    // For 1.015 and 2 decimals the exponent is 0, so keep is 3: "101" is kept and the rest starts
    // with 5. That is a tie after an odd digit, giving 1.02.
    const int keep = exponent + 1 + decimals;   // digits before the rounding point
    // Nothing lies past the rounding point, so the value is returned untouched. This also
    // guarantees that rest has a first character to read below.
    if (keep >= digits.size())
        return value;
    // The value is under a tenth of the last kept unit, as with 0.04 to 0 decimals, so it becomes
    // zero with its sign preserved.
    if (keep < 0)
        return value < 0 ? -0.0 : 0.0;
    QString kept = digits.left(keep);
    const QString rest = digits.mid(keep);
    int cmp = 0;   // rest against one half
    if (rest[0] > u'5') {
        cmp = 1;
    } else if (rest[0] < u'5') {
        cmp = -1;
    } else {
        for (qsizetype i = 1; i < rest.size(); ++i) {
            if (rest[i] != u'0') {
                cmp = 1;
                break;
            }
        }
    }
    // With keep at 0 no digit is kept and the neighbour below is zero, which counts as even: 0.5
    // goes to 0, but 0.6 goes to 1.
    const bool lastOdd = !kept.isEmpty() && (kept.back().digitValue() % 2 == 1);
    bool up = cmp > 0 || (cmp == 0 && lastOdd);
    if (kept.isEmpty())
        kept = QStringLiteral("0");
    if (up) {
        // Carries through trailing nines: 9.99 to 1 decimal keeps "99", which turns into "00" and
        // then "100", read back as 10.
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[i] == u'9') {
            kept[i] = u'0';
            --i;
        }
        if (i < 0)
            kept.prepend(u'1');
        else
            kept[i] = QChar(kept[i].unicode() + 1);
    }
    // Parsing "102e-2" as a whole gives the double nearest to 1.02, without the extra error that
    // scaling by a power of ten could bring.
    const QString result = kept + QStringLiteral("e") + QString::number(-decimals);
    const double magnitude = result.toDouble();
    return value < 0 ? -magnitude : magnitude;
}

} // namespace kv::legacy
