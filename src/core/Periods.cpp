#include "core/Periods.h"

#include "platform/Values.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace kv {

namespace {

QDateTime at(const QDateTime &like, const QDate &date, const QTime &time)
{
    // A local time stays local even where the clocks skip the period's first moment; so does one
    // that already stands for such a skipped time.
    if (like.isValid() && (like.timeSpec() == Qt::LocalTime || localDateTime(like.date(), like.time()) == like))
        return localDateTime(date, time);
    QDateTime r = like;   // keeps the caller's time zone
    r.setDate(date);
    r.setTime(time);
    return r;
}

// The old run time's weekday: 1 Sunday .. 7 Saturday.
int vbWeekday(const QDate &date) { return date.dayOfWeek() % 7 + 1; }

QDateTime step(const QDateTime &date, int lPeriod, int n)
{
    switch (lPeriod) {
    case PeriodYear: return at(date, date.date().addYears(n), date.time());
    case PeriodMonth: return at(date, date.date().addMonths(n), date.time());
    case PeriodWeek: return at(date, date.date().addDays(7 * n), date.time());
    case PeriodDay: return at(date, date.date().addDays(n), date.time());
    default: return date;
    }
}

} // namespace

void PeriodStart(const PeriodSettings &settings, int lPeriod, QDateTime &dDate)
{
    if (lPeriod < PeriodYear || lPeriod > PeriodDay || !dDate.isValid())
        return;
    const int month = std::clamp(settings.MDivider, 1, 12);
    const int weekday = std::clamp(settings.WDivider, 1, 7);
    const int day = std::clamp(settings.DDivider, 1, 28);
    const QTime dayStart = settings.TDivider.isValid()
                               ? QTime(settings.TDivider.hour(), settings.TDivider.minute())
                               : QTime(0, 0);
    const QDate d = dDate.date();

    QDate candidate;
    switch (lPeriod) {
    case PeriodYear: candidate = QDate(d.year(), month, day); break;
    case PeriodMonth: candidate = QDate(d.year(), d.month(), day); break;
    case PeriodWeek: {
        const int k = (vbWeekday(d) - weekday + 7) % 7 + 1;
        candidate = d.addDays(-(k - 1));
        break;
    }
    case PeriodDay: candidate = d; break;
    }
    QDateTime start = at(dDate, candidate, dayStart);
    if (dDate < start)
        start = step(start, lPeriod, -1);
    dDate = start;
}

void PeriodPrev(QDateTime &dDate, int lPeriod) { dDate = step(dDate, lPeriod, -1); }

void PeriodNext(QDateTime &dDate, int lPeriod) { dDate = step(dDate, lPeriod, 1); }

QDateTime periodEnd(int lPeriod, const QDateTime &start, const QDateTime &end)
{
    return lPeriod >= PeriodYear && lPeriod <= PeriodDay ? step(start, lPeriod, 1) : end;
}

void CurrentPeriod(const PeriodSettings &settings, QDateTime &dDate, int lPeriod, const QDateTime &now)
{
    dDate = now;
    dDate.setTime(QTime(dDate.time().hour(), dDate.time().minute(), dDate.time().second()));
    PeriodStart(settings, lPeriod, dDate);
}

namespace {

// The desktop's short date (day first with dots on a German desktop), read field by field in the
// order its form gives. Qt reads that form's two-digit year as 19xx and refuses the whole year a
// user types into the same form; here a year of one or two digits follows the program's rule for
// short years and a whole year is taken as typed.
std::optional<QDateTime> desktopShortDate(const QString &t)
{
    const QString form = QLocale().dateFormat(QLocale::ShortFormat);
    if (form.contains(QStringLiteral("MMM")))
        return std::nullopt;   // a month by name: Qt's own reading
    QString order;
    for (const QChar c : form)
        if ((c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    if (order.size() != 3)
        return std::nullopt;
    static const QRegularExpression fields(QStringLiteral(
        "^(\\d{1,4})[./-](\\d{1,4})[./-](\\d{1,4})\\.?(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = fields.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    for (int i = 0; i < 3; ++i) {
        const QString field = m.captured(i + 1);
        const QChar which = order[i];
        if (which == QLatin1Char('y')) {
            year = field.toInt();
            if (field.size() <= 2)
                year += year < 30 ? 2000 : 1900;
            else if (year < 100)
                return std::nullopt;
        } else if (field.size() > 2) {
            return std::nullopt;
        } else if (which == QLatin1Char('M')) {
            month = field.toInt();
        } else {
            day = field.toInt();
        }
    }
    const QDate date(year, month, day);
    const QTime time = m.captured(4).isEmpty()
        ? QTime(0, 0)
        : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return localDateTime(date, time);
}

} // namespace

QString dateRangeText(const QDateTime &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> parseDateRangeText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Year, month and day joined by "-" or "/", a time after them or not. A year of one or two digits
    // is taken as the old run time took it, 00 to 29 in this century and 30 to 99 in the last; a year
    // written with more digits below 100 is no date of the program's.
    static const QRegularExpression numeric(
        QStringLiteral("^(\\d{1,4})[-/](\\d{1,2})[-/](\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    if (const QRegularExpressionMatch m = numeric.match(t); m.hasMatch()) {
        int year = m.captured(1).toInt();
        if (m.captured(1).size() <= 2)
            year += year < 30 ? 2000 : 1900;
        const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time = m.captured(4).isEmpty()
            ? QTime(0, 0)
            : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (year < 100 || !date.isValid() || !time.isValid())
            return std::nullopt;
        return localDateTime(date, time);
    }
    static const char *const fixedForms[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd HH:mm",
                                            "yyyy-M-d H:m:s",      "yyyy-M-d H:m",       "yyyy/M/d H:m:s",
                                            "yyyy/M/d H:m"};
    for (const char *form : fixedForms) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(form));
        if (dt.isValid())
            return dt;
    }
    for (const char *form : {"yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(form));
        if (d.isValid())
            return localDateTime(d, QTime(0, 0));
    }
    if (const std::optional<QDateTime> desktop = desktopShortDate(t))
        return desktop;
    const QLocale locale;
    for (const QString &form : {locale.dateTimeFormat(QLocale::ShortFormat),
                                locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" H:mm:ss")}) {
        const QDateTime dt = locale.toDateTime(t, form);
        if (dt.isValid())
            return dt;
    }
    const QDate d = locale.toDate(t, QLocale::ShortFormat);
    if (d.isValid())
        return localDateTime(d, QTime(0, 0));
    return std::nullopt;
}

} // namespace kv
