// Period starts checked against what a period is, for dates drawn from a fixed number across the
// boundaries users meet (the first and last moments of days, months and years, 29 February, the
// minute before and after the day's starting time) and dividers drawn over their whole range. For
// each: the start lies at or before the date and the next start after it; the start falls on the
// dividers (its month, day, weekday and time of day); it is its own start; and walking the periods
// from the start of a year to the date passes it exactly once. The expected values are worked out
// here from the calendar alone.
#include "core/Periods.h"

#include <gtest/gtest.h>

#include <random>

using namespace kv;

namespace {

struct Drawn
{
    PeriodSettings settings;
    int kind;
    QDateTime date;
};

// A moment near a boundary: the dividers' own moment or a minute either side, the first or last
// minute of a month or year, or 29 February of a leap year.
QDateTime boundaryDate(std::mt19937 &rng, const PeriodSettings &s)
{
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const int year = 1999 + pick(30);
    QDate day;
    switch (pick(5)) {
    case 0: day = QDate(year, 1 + pick(12), s.DDivider); break;
    case 1: day = QDate(year, 1 + pick(12), 1).addDays(-pick(2)); break;          // a month's first or last day
    case 2: day = QDate(year, 1, 1).addDays(-pick(2)); break;                        // a year's first or last day
    case 3: day = QDate(year - year % 4, 2, 29); break;                             // 29 February
    default: day = QDate(year, 1, 1).addDays(pick(366)); break;
    }
    QTime time;
    switch (pick(4)) {
    case 0: time = s.TDivider; break;
    case 1: time = QTime(0, 0); break;
    case 2: time = QTime(23, 59, 59); break;
    default: time = QTime(pick(24), pick(60)); break;
    }
    QDateTime d(day, time);
    switch (pick(3)) {
    case 0: return d.addSecs(-60);
    case 1: return d.addSecs(60);
    default: return d;
    }
}

// The weekday counted as the settings count it: 1 Sunday .. 7 Saturday.
int weekdayOf(const QDate &d) { return d.dayOfWeek() % 7 + 1; }

TEST(CorePeriodsRandom, EveryStartHoldsItsDateAndFallsOnTheDividers)
{
    const unsigned startNumber = 20261218;
    std::mt19937 rng(startNumber);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int i = 0; i < 3000; ++i) {
        Drawn c;
        c.settings = PeriodSettings{1 + pick(12), 1 + pick(7), 1 + pick(28), QTime(pick(24), pick(60))};
        if (pick(3) == 0)
            c.settings.TDivider = QTime(0, 0);
        c.kind = pick(4);
        c.date = boundaryDate(rng, c.settings);
        const std::string what = "start " + std::to_string(startNumber) + ", draw " + std::to_string(i) + ": kind "
                                 + std::to_string(c.kind) + " of " + c.date.toString(Qt::ISODate).toStdString()
                                 + " with " + std::to_string(c.settings.MDivider) + "/"
                                 + std::to_string(c.settings.WDivider) + "/" + std::to_string(c.settings.DDivider)
                                 + " " + c.settings.TDivider.toString().toStdString();
        SCOPED_TRACE(what);

        QDateTime start = c.date;
        PeriodStart(c.settings, c.kind, start);
        const QDateTime next = periodEnd(c.kind, start, start);
        ASSERT_LE(start, c.date);
        ASSERT_LT(c.date, next);
        EXPECT_EQ(start.time(), c.settings.TDivider);
        switch (c.kind) {
        case PeriodYear:
            EXPECT_EQ(start.date().month(), c.settings.MDivider);
            EXPECT_EQ(start.date().day(), c.settings.DDivider);
            EXPECT_EQ(next.date(), start.date().addYears(1));
            break;
        case PeriodMonth:
            EXPECT_EQ(start.date().day(), c.settings.DDivider);
            EXPECT_EQ(next.date(), start.date().addMonths(1));
            break;
        case PeriodWeek:
            EXPECT_EQ(weekdayOf(start.date()), c.settings.WDivider);
            EXPECT_EQ(start.date().daysTo(next.date()), 7);
            break;
        default:
            EXPECT_EQ(start.date().daysTo(next.date()), 1);
            break;
        }
        QDateTime again = start;
        PeriodStart(c.settings, c.kind, again);
        EXPECT_EQ(again, start);
        QDateTime justBefore = next.addSecs(-1);
        PeriodStart(c.settings, c.kind, justBefore);
        EXPECT_EQ(justBefore, start);

        // Stepping forward from a start two years earlier meets this start and never steps over the date.
        if (c.kind != PeriodDay) {
            QDateTime walk = c.date.addYears(-2);
            PeriodStart(c.settings, c.kind, walk);
            int steps = 0;
            while (true) {
                QDateTime following = walk;
                PeriodNext(following, c.kind);
                if (following > c.date)
                    break;
                walk = following;
                ASSERT_LT(++steps, 200);
            }
            EXPECT_EQ(walk, start);
        }
    }
}

} // namespace
