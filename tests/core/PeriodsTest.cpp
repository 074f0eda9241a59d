/*
 * Checks how a date is snapped to the start of its year, month, week or day, how it is moved one
 * period on or back, and how range dates are read from text. Two tables of named cases drive
 * parameterised tests, one for snapping and one for stepping, while the later tests build their
 * own small tables inside the test body. PeriodStart, PeriodNext and PeriodPrev change the date
 * they are handed, so the tests copy a date before moving it if the earlier value is still needed.
 * Tests about clock changes and desktop date forms first set up a time zone or locale object that
 * must outlive the date calls after it.
 */
#include "core/Periods.h"
#include "platform/Values.h"

#include "../support/DesktopLocale.h"
#include "../support/LocalTimeZone.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The pattern has no seconds, so text carrying them does not match and gives an invalid QDateTime.
// Tests that need seconds go through fromDbDate or build the date from QDate and QTime.
QDateTime dt(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

struct StartCase
{
    const char *name;
    PeriodSettings settings;
    // A plain int, so that rows can also pass kinds outside the known ones, such as 9 and -1,
    // which must leave the date as it was.
    int kind;
    const char *date;
    const char *expected;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as StartCase. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

// Order matters, since the first three are all ints: first month of the year, first weekday, first
// day of the month, then the time a day begins. Weekdays run from 1 for Sunday to 7 for Saturday,
// unlike QDate::dayOfWeek, where Monday is 1.
PeriodSettings dividers(int m, int w, int d, QTime t) { return PeriodSettings{m, w, d, t}; }

// Has to stay above kStartCases: the rows copy it, and objects in one source file are initialised
// in the order they are defined.
const PeriodSettings kDefault{};

class CorePeriodStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(CorePeriodStart, SnapsToTheStartOfItsPeriod)
{
    const StartCase &c = GetParam();
    QDateTime d = dt(c.date);
    // A mistyped date in the table stops the case here, before an invalid value reaches
    // PeriodStart.
    ASSERT_TRUE(d.isValid()) << c.date;
    PeriodStart(c.settings, c.kind, d);
    EXPECT_EQ(d, dt(c.expected)) << c.name << ": got " << d.toString(Qt::ISODate).toStdString();
}

// The smaller dividers also shape the larger periods: a year begins on the divider month, day and
// time together. With a year from December 20th, 2004-01-05 comes before 2004-12-20, so its year
// began on 2003-12-20. With a day from 6:00, 2003-12-15 03:00 is a Monday by the calendar but
// still belongs to Sunday's day, so its week is the one that began on 2003-12-08 at 06:00.
const StartCase kStartCases[] = {
    // Default dividers: year from January, week from Monday, month from the 1st, day from 0:00.
    {"year", kDefault, PeriodYear, "2003-12-17 10:20", "2003-01-01 00:00"},
    {"month", kDefault, PeriodMonth, "2003-12-17 10:20", "2003-12-01 00:00"},
    {"week", kDefault, PeriodWeek, "2003-12-17 10:20", "2003-12-15 00:00"},
    {"day", kDefault, PeriodDay, "2003-12-17 10:20", "2003-12-17 00:00"},
    {"range kind unchanged", kDefault, PeriodRange, "2003-12-17 10:20", "2003-12-17 10:20"},
    {"unknown kind unchanged", kDefault, 9, "2003-12-17 10:20", "2003-12-17 10:20"},
    {"negative kind unchanged", kDefault, -1, "2003-12-17 10:20", "2003-12-17 10:20"},
    {"sunday belongs to the week before", kDefault, PeriodWeek, "2003-12-14 23:00", "2003-12-08 00:00"},
    {"monday starts its own week", kDefault, PeriodWeek, "2003-12-15 00:00", "2003-12-15 00:00"},
    // Year from April.
    {"year from april, before april", dividers(4, 2, 1, QTime(0, 0)), PeriodYear, "2003-02-15 12:00",
     "2002-04-01 00:00"},
    {"year from april, on its first minute", dividers(4, 2, 1, QTime(0, 0)), PeriodYear, "2003-04-01 00:00",
     "2003-04-01 00:00"},
    {"year from december 20th", dividers(12, 2, 20, QTime(0, 0)), PeriodYear, "2004-01-05 00:00",
     "2003-12-20 00:00"},
    // Month from the 26th.
    {"month from 26th, before it", dividers(1, 2, 26, QTime(0, 0)), PeriodMonth, "2003-12-20 00:00",
     "2003-11-26 00:00"},
    {"month from 26th, after it", dividers(1, 2, 26, QTime(0, 0)), PeriodMonth, "2003-12-27 00:00",
     "2003-12-26 00:00"},
    {"month from 28th in march of a leap year", dividers(1, 2, 28, QTime(0, 0)), PeriodMonth, "2004-03-01 10:00",
     "2004-02-28 00:00"},
    {"month from 26th across the new year", dividers(1, 2, 26, QTime(0, 0)), PeriodMonth, "2004-01-10 00:00",
     "2003-12-26 00:00"},
    // Day from 06:00: a day that begins before the calendar day.
    {"day from 6:00, before it", dividers(1, 2, 1, QTime(6, 0)), PeriodDay, "2003-12-15 05:59", "2003-12-14 06:00"},
    {"day from 6:00, on it", dividers(1, 2, 1, QTime(6, 0)), PeriodDay, "2003-12-15 06:00", "2003-12-15 06:00"},
    {"day from 6:00 at new year", dividers(1, 2, 1, QTime(6, 0)), PeriodDay, "2004-01-01 01:00", "2003-12-31 06:00"},
    {"day from 6:00 on 1 March of a leap year", dividers(1, 2, 1, QTime(6, 0)), PeriodDay, "2004-03-01 02:00",
     "2004-02-29 06:00"},
    {"seconds of the day divider do not count", dividers(1, 2, 1, QTime(6, 0, 30)), PeriodDay, "2003-12-15 06:00",
     "2003-12-15 06:00"},
    {"week from monday and day from 6:00, tuesday early", dividers(1, 2, 1, QTime(6, 0)), PeriodWeek,
     "2003-12-16 03:00", "2003-12-15 06:00"},
    {"week from monday and day from 6:00, monday early", dividers(1, 2, 1, QTime(6, 0)), PeriodWeek,
     "2003-12-15 03:00", "2003-12-08 06:00"},
    {"month from the 1st at 6:00, first night", dividers(1, 2, 1, QTime(6, 0)), PeriodMonth, "2003-12-01 05:00",
     "2003-11-01 06:00"},
    {"year from january at 6:00, new year's night", dividers(1, 2, 1, QTime(6, 0)), PeriodYear, "2004-01-01 05:00",
     "2003-01-01 06:00"},
    // Weeks beginning on each weekday; 2003-12-17 is a Wednesday.
    {"week from sunday", dividers(1, 1, 1, QTime(0, 0)), PeriodWeek, "2003-12-17 10:00", "2003-12-14 00:00"},
    {"week from monday", dividers(1, 2, 1, QTime(0, 0)), PeriodWeek, "2003-12-17 10:00", "2003-12-15 00:00"},
    {"week from tuesday", dividers(1, 3, 1, QTime(0, 0)), PeriodWeek, "2003-12-17 10:00", "2003-12-16 00:00"},
    {"week from wednesday", dividers(1, 4, 1, QTime(0, 0)), PeriodWeek, "2003-12-17 10:00", "2003-12-17 00:00"},
    {"week from thursday", dividers(1, 5, 1, QTime(0, 0)), PeriodWeek, "2003-12-17 10:00", "2003-12-11 00:00"},
    {"week from friday", dividers(1, 6, 1, QTime(0, 0)), PeriodWeek, "2003-12-17 10:00", "2003-12-12 00:00"},
    {"week from saturday", dividers(1, 7, 1, QTime(0, 0)), PeriodWeek, "2003-12-17 10:00", "2003-12-13 00:00"},
    {"week from saturday across the year", dividers(1, 7, 1, QTime(0, 0)), PeriodWeek, "2004-01-02 10:00",
     "2003-12-27 00:00"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CorePeriodStart, ::testing::ValuesIn(kStartCases));

struct StepCase
{
    const char *name;
    // True runs PeriodNext, false runs PeriodPrev.
    bool forward;
    int kind;
    const char *date;
    const char *expected;
};

void PrintTo(const StepCase &c, std::ostream *os) { *os << c.name; }

class CorePeriodStep : public ::testing::TestWithParam<StepCase> {};

// Stepping takes no PeriodSettings: it moves by calendar units from whatever date it is given and
// does not snap to a period start.
TEST_P(CorePeriodStep, MovesByOneUnitKeepingTheTime)
{
    const StepCase &c = GetParam();
    QDateTime d = dt(c.date);
    if (c.forward)
        PeriodNext(d, c.kind);
    else
        PeriodPrev(d, c.kind);
    EXPECT_EQ(d, dt(c.expected)) << c.name << ": got " << d.toString(Qt::ISODate).toStdString();
}

// Where the target month lacks the day, the last day of that month is taken: 31 January 2004 steps
// to 29 February, and 29 February 2004 steps a year on to 28 February 2005. The day given up is
// not kept anywhere, since the functions receive just the date and the kind.
const StepCase kStepCases[] = {
    {"month after 31 January of a leap year", true, PeriodMonth, "2004-01-31 13:45", "2004-02-29 13:45"},
    {"month after 31 January", true, PeriodMonth, "2003-01-31 08:00", "2003-02-28 08:00"},
    {"year before 29 February", false, PeriodYear, "2004-02-29 09:30", "2003-02-28 09:30"},
    {"year after 29 February", true, PeriodYear, "2004-02-29 09:30", "2005-02-28 09:30"},
    {"month before 31 March", false, PeriodMonth, "2003-03-31 00:00", "2003-02-28 00:00"},
    {"month before January", false, PeriodMonth, "2004-01-15 00:00", "2003-12-15 00:00"},
    {"week forward across months", true, PeriodWeek, "2003-12-29 06:00", "2004-01-05 06:00"},
    {"week back", false, PeriodWeek, "2003-12-15 06:00", "2003-12-08 06:00"},
    {"day forward over leap day", true, PeriodDay, "2004-02-28 23:59", "2004-02-29 23:59"},
    {"day back over new year", false, PeriodDay, "2004-01-01 06:00", "2003-12-31 06:00"},
    {"range kind forward unchanged", true, PeriodRange, "2003-12-17 10:20", "2003-12-17 10:20"},
    {"unknown kind back unchanged", false, 7, "2003-12-17 10:20", "2003-12-17 10:20"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CorePeriodStep, ::testing::ValuesIn(kStepCases));

TEST(CorePeriods, StepsFromAPeriodStartStayOnPeriodStarts)
{
    // None of the dividers is a default, so each one has a part in the result: years begin on 26
    // April, weeks on Tuesday, months on the 26th and days at 06:00. For the month, 2003-12-17
    // 10:20 snaps to 2003-11-26 06:00 and steps to 2003-12-26 06:00; for the week it snaps to
    // 2003-12-16 06:00 and steps to 2003-12-23 06:00.
    const PeriodSettings s{4, 3, 26, QTime(6, 0)};
    for (int kind : {PeriodYear, PeriodMonth, PeriodWeek, PeriodDay}) {
        QDateTime d = dt("2003-12-17 10:20");
        PeriodStart(s, kind, d);
        QDateTime next = d;
        PeriodNext(next, kind);
        QDateTime snapped = next;
        // Snapping a date that is already a period start must leave it alone, so any change here
        // means the step landed off a boundary.
        PeriodStart(s, kind, snapped);
        EXPECT_EQ(snapped, next) << "kind " << kind;
        QDateTime back = next;
        PeriodPrev(back, kind);
        // Going on and back returns to the same start because day 26 exists in every month, so no
        // step has to shorten the day.
        EXPECT_EQ(back, d) << "kind " << kind;
    }
}

// Where daylight saving begins at midnight, that midnight never shows on the local clock, yet it is
// the start of its day, of a week that begins on Sunday and of a month (São Paulo skipped
// 2016-10-16 00:00, a Sunday; Asunción skipped 2017-10-01 00:00). Periods still start and end there.
TEST(CorePeriods, APeriodStartsAtAMidnightTheLocalClockSkipped)
{
    // Here within is a moment inside the period, and prev and next are the starts of the periods
    // on either side. The texts carry seconds because they are compared with what toDbDate writes.
    struct Case { const char *zone; int kind; PeriodSettings settings; const char *within, *start, *prev, *next; };
    const Case cases[] = {
        {"America/Sao_Paulo", PeriodDay, PeriodSettings{}, "2016-10-16 10:20:00", "2016-10-16 00:00:00",
         "2016-10-15 00:00:00", "2016-10-17 00:00:00"},
        {"America/Sao_Paulo", PeriodWeek, PeriodSettings{1, 1, 1, QTime(0, 0)}, "2016-10-19 10:20:00",
         "2016-10-16 00:00:00", "2016-10-09 00:00:00", "2016-10-23 00:00:00"},
        {"America/Asuncion", PeriodMonth, PeriodSettings{}, "2017-10-17 10:20:00", "2017-10-01 00:00:00",
         "2017-09-01 00:00:00", "2017-11-01 00:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.within);
        // A named object, so that it lasts for the whole pass of the loop; every date below must
        // be made and compared while it exists.
        const kv::test::LocalTimeZone zone(c.zone);
        QDateTime d = fromDbDate(QString::fromLatin1(c.within));
        PeriodStart(c.settings, c.kind, d);
        // The comparison is on the text, since the local clock has no such moment for a QDateTime
        // to show: it goes from 23:59:59 straight to 01:00:00.
        EXPECT_EQ(toDbDate(d), QString::fromLatin1(c.start));
        QDateTime prev = d, next = d;
        PeriodPrev(prev, c.kind);
        PeriodNext(next, c.kind);
        EXPECT_EQ(toDbDate(prev), QString::fromLatin1(c.prev));
        EXPECT_EQ(toDbDate(next), QString::fromLatin1(c.next));
        // Stepping onto the skipped midnight from either side lands on it.
        PeriodNext(prev, c.kind);
        // From here prev and next should both hold the period's own start, reached once from below
        // and once from above: for the first row, from 15 October going on and from 17 October
        // going back.
        PeriodPrev(next, c.kind);
        EXPECT_EQ(toDbDate(prev), QString::fromLatin1(c.start));
        EXPECT_EQ(toDbDate(next), QString::fromLatin1(c.start));
    }
}

TEST(CorePeriods, CurrentPeriodIsTheStartOfThePeriodHoldingNow)
{
    const PeriodSettings s{1, 2, 1, QTime(0, 0)};
    const QDateTime before = QDateTime::currentDateTime();
    QDateTime d;
    CurrentPeriod(s, d, PeriodDay, QDateTime::currentDateTime());
    EXPECT_EQ(d.time(), QTime(0, 0));
    // Midnight may pass between taking the earlier time and the call, so the following day is
    // accepted as well.
    EXPECT_TRUE(d.date() == before.date() || d.date() == before.date().addDays(1));
    CurrentPeriod(s, d, PeriodMonth, QDateTime::currentDateTime());
    // Only the day of the month is checked, which holds even if the month turns while the test
    // runs.
    EXPECT_EQ(d.date().day(), 1);
}

// The present moment is the caller's clock, not the system's: a window run on the program's clock
// returns to the period that clock is in. A free range keeps the present second, its fraction dropped.
TEST(CorePeriods, CurrentPeriodTakesThePresentFromTheCaller)
{
    const PeriodSettings s{1, 2, 1, QTime(8, 30)};
    // Chosen to lie twenty minutes before the 08:30 divider, on a leap day and with a fraction of
    // a second, so that the day row must go back to 28 February and the range row must lose its
    // 750 milliseconds.
    const QDateTime now(QDate(2004, 2, 29), QTime(8, 10, 5, 750));
    const struct {
        int kind;
        const char *start;
    } cases[] = {
        {PeriodYear, "2004-01-01 08:30:00"},
        {PeriodMonth, "2004-02-01 08:30:00"},
        {PeriodDay, "2004-02-28 08:30:00"},  // before the day's divider: still 28 February's day
        {PeriodRange, "2004-02-29 08:10:05"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        QDateTime d;
        CurrentPeriod(s, d, c.kind, now);
        // Milliseconds are written out and compared with .000, since a leftover fraction would not
        // show in a text that ends at the seconds.
        EXPECT_EQ(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), QString::fromLatin1(c.start) + ".000");
    }
}

TEST(CorePeriods, DividersOutOfRangeAreTakenAtTheNearestValidValue)
{
    QDateTime d = dt("2003-12-17 10:20");
    // Month 13 is taken as 12 and day 31 as 28, a day that every month has. The year then begins
    // on 28 December, and as 2003-12-17 comes before that, the start falls in 2002.
    PeriodStart(PeriodSettings{13, 2, 31, QTime(0, 0)}, PeriodYear, d);
    EXPECT_EQ(d, dt("2002-12-28 00:00"));
    d = dt("2003-12-17 10:20");
    // Zeros go up to 1, so the month begins on the 1st.
    PeriodStart(PeriodSettings{0, 2, 0, QTime(0, 0)}, PeriodMonth, d);
    EXPECT_EQ(d, dt("2003-12-01 00:00"));
}

TEST(CorePeriods, RememberedRangeTextReadsItsOwnFormAndOthers)
{
    const QDateTime t = dt("2003-12-17 10:20");
    EXPECT_EQ(dateRangeText(t), QStringLiteral("2003-12-17 10:20:00"));
    // What dateRangeText writes must read back as the same moment, or a remembered range would
    // change between uses.
    EXPECT_EQ(parseDateRangeText(dateRangeText(t)), t);
    // A date without a time means midnight.
    EXPECT_EQ(parseDateRangeText(QStringLiteral("2003-12-17")), dt("2003-12-17 00:00"));
    EXPECT_EQ(parseDateRangeText(QStringLiteral("2003/12/17 10:20")), t);
    EXPECT_EQ(parseDateRangeText(QStringLiteral(" 2003-12-17 10:20 ")), t);
    EXPECT_FALSE(parseDateRangeText(QStringLiteral("")).has_value());
    EXPECT_FALSE(parseDateRangeText(QStringLiteral("abc")).has_value());
    // A day the month does not have is refused rather than carried over into March.
    EXPECT_FALSE(parseDateRangeText(QStringLiteral("2003-02-30 10:00")).has_value());
    // Years of one or two digits as the old run time read them; a longer year below 100 is none.
    const struct
    {
        // Short years split at 30: 29 becomes 2029 and 30 becomes 1930. The leap day check comes
        // after the century is settled, so 03-02-29 is refused as 2003 has no such day, while
        // 04-02-29 is read as 2004. The hour 24:00 is refused and not taken as the next midnight.
        const char *typed;
        const char *read;   // empty: not a date
    } years[] = {
        {"03-12-15", "2003-12-15 00:00"}, {"3/12/15 8:05", "2003-12-15 08:05"}, {"29-1-1", "2029-01-01 00:00"},
        {"30-1-1", "1930-01-01 00:00"},   {"99-12-31 23:59", "1999-12-31 23:59"}, {"0003-12-15", ""},
        {"03-02-29", ""},                 {"04-02-29", "2004-02-29 00:00"},     {"2003-12-15 24:00", ""},
    };
    for (const auto &y : years) {
        SCOPED_TRACE(y.typed);
        const std::optional<QDateTime> read = parseDateRangeText(QString::fromLatin1(y.typed));
        if (*y.read) {
            // An optional without a value compares unequal to any date, so a failed read is
            // reported here without being dereferenced.
            EXPECT_EQ(read, dt(y.read));
        } else {
            EXPECT_FALSE(read.has_value());
        }
    }
}

// The accounting day begins at 02:30, an hour the clocks of Berlin skip on the last Sunday of
// March and pass twice on the last Sunday of October. That day still begins at 02:30 by the text
// every record shows, and one day on or back from it is the next or last 02:30.
TEST(CorePeriods, ADayStartingInAnHourTheClocksSkipOrRepeat)
{
    // Declared first so that it covers the whole test; the dates in the loop are read, moved and
    // written back under this zone.
    const kv::test::LocalTimeZone zone("Europe/Berlin");
    const PeriodSettings dayAt0230{1, 2, 1, QTime(2, 30)};
    const struct
    {
        // The rows go by the written time. In the second, 02:10 on 31 March lies in the skipped
        // hour and is still before 02:30, so it belongs to the day that began on 30 March. In the
        // fourth, 02:40 on 27 October occurs twice and is after 02:30, so its day began that same
        // date.
        const char *within, *start, *prev, *next;
    } cases[] = {
        {"2024-03-31 10:20:00", "2024-03-31 02:30:00", "2024-03-30 02:30:00", "2024-04-01 02:30:00"},
        {"2024-03-31 02:10:00", "2024-03-30 02:30:00", "2024-03-29 02:30:00", "2024-03-31 02:30:00"},
        {"2024-04-01 01:00:00", "2024-03-31 02:30:00", "2024-03-30 02:30:00", "2024-04-01 02:30:00"},
        {"2024-10-27 02:40:00", "2024-10-27 02:30:00", "2024-10-26 02:30:00", "2024-10-28 02:30:00"},
        {"2024-10-27 10:20:00", "2024-10-27 02:30:00", "2024-10-26 02:30:00", "2024-10-28 02:30:00"},
        {"2024-10-28 01:00:00", "2024-10-27 02:30:00", "2024-10-26 02:30:00", "2024-10-28 02:30:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.within);
        QDateTime d = fromDbDate(QString::fromLatin1(c.within));
        PeriodStart(dayAt0230, PeriodDay, d);
        EXPECT_EQ(toDbDate(d), QString::fromLatin1(c.start));
        QDateTime prev = d, next = d;
        PeriodPrev(prev, PeriodDay);
        PeriodNext(next, PeriodDay);
        EXPECT_EQ(toDbDate(prev), QString::fromLatin1(c.prev));
        EXPECT_EQ(toDbDate(next), QString::fromLatin1(c.next));
        // The texts alone do not show that the values are in order as moments, so the start is
        // also compared with its neighbours directly.
        EXPECT_LT(d, next);
        EXPECT_LT(prev, d);
    }
}

// On a German desktop a date typed into the range dialog, or left in the settings by hand, may be
// in the desktop's short form, day first with dots. Its year is read as the program reads every
// short year (2003, never 1903), and the same form with the whole year is a date too.
TEST(CorePeriods, ADesktopsShortDateKeepsItsCentury)
{
    // Held by name to the end of the test, because parseDateRangeText is called in the loop below
    // and should find the German form then.
    const kv::test::DesktopLocale german("de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany));
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 cannot be had on this machine";
    const struct
    {
        // The century rule is the one for dashed dates, with 29 read as 2029 and 30 as 1930.
        // 29.02.00 is a date only because it means 2000, as 1900 was not a leap year. The last row
        // shows that the year-first form still works under a German locale.
        const char *typed;
        const char *read;   // empty: not a date
    } cases[] = {
        {"17.12.03", "2003-12-17 00:00"},       {"17.12.2003", "2003-12-17 00:00"},
        {"17.12.03 10:20", "2003-12-17 10:20"}, {"17.12.2003 10:20", "2003-12-17 10:20"},
        {"01.01.29", "2029-01-01 00:00"},       {"01.01.30", "1930-01-01 00:00"},
        {"31.12.99 23:59", "1999-12-31 23:59"}, {"29.02.03", ""},
        {"29.02.04", "2004-02-29 00:00"},       {"29.02.00", "2000-02-29 00:00"},
        {"17.12.0003", ""},                     {"32.12.03", ""},
        {"17.13.03", ""},                       {"2003-12-17 10:20", "2003-12-17 10:20"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<QDateTime> read = parseDateRangeText(QString::fromLatin1(c.typed));
        if (*c.read) {
            EXPECT_EQ(read, dt(c.read));
        } else {
            EXPECT_FALSE(read.has_value());
        }
    }
}

} // namespace
