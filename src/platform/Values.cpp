#include "platform/Values.h"

#include "platform/Currency.h"
#include "platform/DbError.h"
#include "platform/Format.h"
#include "platform/TextUtil.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace kv {

namespace {

constexpr qint64 SecondsPerDay = 86400;

QDate serialEpoch()
{
    return QDate(1899, 12, 30);
}

// The digits of text[from, from + count) as a number; -1 when one is no ASCII digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

// Reads the stored form "YYYY-MM-DD HH:MM:SS" by hand: the generic readers cost more than the
// statements of a posted line. False for any other text (the generic reader then decides).
bool readStoredDate(QStringView text, QDate *date, QTime *time)
{
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':'
        || text[16] != u':')
        return false;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return false;
    *date = QDate(year, month, day);
    *time = QTime(hour, minute, second);
    return true;
}

// Dates written by this program and by the older data: "2024-03-05 14:30:00", "2024-03-05",
// "2024-3-5 9:05", "2024/03/05 14:30:00", "2024-03-05T14:30:00".
QDateTime parseDateText(const QString &raw)
{
    QDate storedDate;
    QTime storedTime;
    if (readStoredDate(raw, &storedDate, &storedTime))
        return localDateTime(storedDate, storedTime);
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d+)?)?)?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(raw);
    if (!match.hasMatch())
        return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return {};
    QTime time(0, 0, 0);
    if (match.hasCaptured(4)) {
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.hasCaptured(6) ? match.captured(6).toInt() : 0);
        if (!time.isValid())
            return {};
    }
    return localDateTime(date, time);
}

} // namespace

QDateTime localDateTime(const QDate &date, const QTime &time)
{
    QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    // No gap lasts longer than a day (Samoa skipped one whole day), so the offset before it is found
    // at most two days back.
    for (int back = 1; back <= 2; ++back) {
        const QDateTime before(date.addDays(-back), time);
        if (before.isValid())
            return QDateTime(date, time, QTimeZone(before.offsetFromUtc()));
    }
    return QDateTime(date, time, QTimeZone::utc());
}

QDateTime addLocalDays(const QDateTime &time, qint64 days)
{
    if (!time.isValid() || time.timeSpec() == Qt::UTC)
        return time.addDays(days);
    return localDateTime(time.date().addDays(days), time.time());
}

QString toDbDate(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    // Milliseconds are dropped, not rounded: a moment must never move into the next second's day.
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString toDbDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QDateTime fromDbDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.userType()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return localDateTime(value.toDate(), QTime(0, 0, 0));
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Old data may hold the run time's date serial instead of text.
        return fromDateSerial(value.toDouble());
    default:
        break;
    }
    return parseDateText(value.toString());
}

bool isDbDateText(QStringView text)
{
    QDate date;
    QTime time;
    return readStoredDate(text, &date, &time);
}

QString plainValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const int type = value.userType();
    if (type != QMetaType::Double && type != QMetaType::Float)
        return value.toString();
    // An amount with every decimal it holds; any other number (a floating sum such as
    // 0.30000000000000004) in the general form the old run time writes, fifteen digits at most.
    if (const std::optional<Currency> amount = Currency::fromLargeStoredDouble(value.toDouble()))
        return amount->toString();
    return FormatValue(value, QString());
}

bool toBool(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toLongLong() != 0;
    default:
        break;
    }
    if (value.userType() == qMetaTypeId<Currency>())
        return !value.value<Currency>().isZero();
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("是"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("否"))
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && number != 0.0;
}

double toDateSerial(const QDateTime &time)
{
    if (!time.isValid())
        return 0.0;
    const qint64 days = serialEpoch().daysTo(time.date());
    const double fraction = double(time.time().msecsSinceStartOfDay() / 1000) / SecondsPerDay;
    // Before the epoch the whole part counts days back while the fraction still counts forward
    // into that day, so the sign covers both: 1899-12-29 06:00 is -1.25.
    return days < 0 ? double(days) - fraction : double(days) + fraction;
}

QDateTime fromDateSerial(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return {};
    double whole = std::trunc(serial);
    qint64 seconds = std::llround(std::fabs(serial - whole) * SecondsPerDay);
    qint64 days = static_cast<qint64>(whole);
    if (seconds >= SecondsPerDay) {
        // A fraction that rounds to a full day is midnight of the following day.
        seconds -= SecondsPerDay;
        ++days;
    }
    return localDateTime(serialEpoch().addDays(days), QTime(0, 0, 0).addSecs(int(seconds)));
}

QVariant toDbValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return value;
    const int type = value.userType();
    if (type == qMetaTypeId<Currency>())
        return value.value<Currency>().toDouble();
    switch (type) {
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? QVariant(toDbDate(time)) : QVariant();
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? QVariant(toDbDate(date)) : QVariant();
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString:
        // Such text has no UTF-8 form: SQLite would be handed a "?" in its place.
        if (hasLoneSurrogate(value.toString()))
            throw DbError(DbErr::General, loneSurrogateText());
        return value;
    default:
        return value;
    }
}

QString halfWidthForms(const QString &typed)
{
    QString text = typed;
    for (QChar &c : text) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(char16_t(c.unicode() - 0xFF01 + 0x21));
        else if (c.unicode() == 0x3000)
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace kv
