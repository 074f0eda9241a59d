/*
 * Checks how dates, booleans and bound values pass between Qt types and the forms kept in the
 * database. A date has two stored forms here, text to the second and a count of days with a
 * fraction, and the tests convert between these and QDateTime, often in both directions. The
 * functions under test are called directly with literal values, and the expected moments are built
 * in local time. The last test therefore picks its own time zone, one where a midnight is missing
 * from the clock.
 */
#include "platform/Values.h"

#include "../support/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The result is in local time. With the time left out it is midnight, which is what a stored date
// without a time must read back as.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(PlatformValues, DatesAreWrittenAsTextToTheSecond)
{
    EXPECT_EQ(kv::toDbDate(at(2024, 3, 5, 14, 30, 7)), QStringLiteral("2024-03-05 14:30:07"));
    // Milliseconds are cut off, not rounded: rounding 23:59:59.999 would move the text to the next
    // day.
    EXPECT_EQ(kv::toDbDate(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 999))),
              QStringLiteral("2024-03-05 23:59:59"));
    EXPECT_EQ(kv::toDbDate(QDate(2024, 12, 31)), QStringLiteral("2024-12-31 00:00:00"));
    EXPECT_EQ(kv::toDbDate(QDateTime()), QString());
}

TEST(PlatformValues, StoredDatesReadBack)
{
    struct Case { QVariant stored; QDateTime expected; };
    // A number is read as a day serial, so 45356.5 is noon on day 45356. Text naming a day or hour
    // that does not exist gives an invalid QDateTime; 2024-02-30 must not roll over into March.
    const Case cases[] = {
        {QStringLiteral("2024-03-05 14:30:07"), at(2024, 3, 5, 14, 30, 7)},
        {QStringLiteral("2024-03-05"), at(2024, 3, 5)},
        {QStringLiteral("2024-3-5 9:05"), at(2024, 3, 5, 9, 5)},
        {QStringLiteral("2024/03/05 14:30:07"), at(2024, 3, 5, 14, 30, 7)},
        {QStringLiteral("2024-03-05T14:30:07"), at(2024, 3, 5, 14, 30, 7)},
        {45356.5, at(2024, 3, 5, 12)},
        {QVariant(QDate(2024, 3, 5)), at(2024, 3, 5)},
        {QVariant(), QDateTime()},
        {QStringLiteral(""), QDateTime()},
        {QStringLiteral("2024-02-30"), QDateTime()},
        {QStringLiteral("2024-03-05 25:00:00"), QDateTime()},
        {QStringLiteral("yesterday"), QDateTime()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kv::fromDbDate(c.stored), c.expected) << c.stored.toString().toStdString();
    const QDateTime moment = at(2023, 11, 30, 8, 0, 59);
    EXPECT_EQ(kv::fromDbDate(kv::toDbDate(moment)), moment);
}

TEST(PlatformValues, BooleansReadAllStoredForms)
{
    // Numbers count as true when they are not zero, and text may hold a number or a word in any
    // letter case with blanks around it. Null, empty and unknown text read as false.
    const std::pair<QVariant, bool> cases[] = {
        {0, false}, {1, true}, {-1, true}, {QStringLiteral("-1"), true}, {QStringLiteral("0"), false},
        {QStringLiteral("True"), true}, {QStringLiteral("TRUE"), true}, {QStringLiteral("false"), false},
        {QStringLiteral(" True "), true}, {QStringLiteral("是"), true}, {QStringLiteral("否"), false},
        {QVariant(), false}, {QStringLiteral(""), false}, {true, true}, {false, false}, {0.0, false},
        {2.5, true}, {QStringLiteral("abc"), false},
    };
    for (const auto &[stored, expected] : cases)
        EXPECT_EQ(kv::toBool(stored), expected) << stored.toString().toStdString();
}

TEST(PlatformValues, DateSerialsMatchTheOldRunTime)
{
    struct Case { QDateTime moment; double serial; };
    // The whole part counts days from 1899-12-30 and the fraction is the time of day. Before that
    // day the fraction is added to the size of the number: 06:00 on 1899-12-29 is -1.25 and 18:00
    // is -1.75, so the later moment has the smaller serial.
    const Case cases[] = {
        {at(1899, 12, 30), 0.0},
        {at(1899, 12, 31), 1.0},
        {at(1900, 1, 1), 2.0},
        {at(2024, 3, 5), 45356.0},
        {at(2024, 3, 5, 6), 45356.25},
        {at(2024, 3, 5, 18), 45356.75},
        {at(1899, 12, 30, 12), 0.5},
        // Before the epoch the fraction still runs forward through the day.
        {at(1899, 12, 29, 6), -1.25},
        {at(1899, 12, 29, 18), -1.75},
        {at(1899, 12, 28), -2.0},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(kv::toDateSerial(c.moment), c.serial) << kv::toDbDate(c.moment).toStdString();
        EXPECT_EQ(kv::fromDateSerial(c.serial), c.moment) << c.serial;
    }
    // -0.5 is the same moment as 0.5: the time of day is never negative.
    EXPECT_EQ(kv::fromDateSerial(-0.5), at(1899, 12, 30, 12));
}

TEST(PlatformValues, SerialFractionsRoundToWholeSeconds)
{
    // 0.6 of a second rounds up to one second.
    EXPECT_EQ(kv::fromDateSerial(45356 + 1.0 / 86400 * 0.6), at(2024, 3, 5, 0, 0, 1));
    // This fraction is less than a millisecond short of a full day, so it rounds to 86400 seconds
    // and must carry into the next date.
    EXPECT_EQ(kv::fromDateSerial(45356.999999999), at(2024, 3, 6));
    // The carry goes forward in time here too: day -1 is 1899-12-29, and its full day ends at
    // 1899-12-30, not at 1899-12-28.
    EXPECT_EQ(kv::fromDateSerial(-1.999999999), at(1899, 12, 30));
    const QDateTime moment = at(2024, 3, 5, 13, 47, 59);
    // 13:47:59 has no exact binary fraction, so the round trip depends on rounding to whole
    // seconds.
    EXPECT_EQ(kv::fromDateSerial(kv::toDateSerial(moment)), moment);
    EXPECT_FALSE(kv::fromDateSerial(std::nan("")).isValid());
}

TEST(PlatformValues, BindValuesTakeTheirStoredForm)
{
    const QVariant amount = kv::toDbValue(QVariant::fromValue(*kv::Currency::parse(u"12.3456")));
    EXPECT_EQ(amount.userType(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(amount.toDouble(), 12.3456);
    EXPECT_EQ(kv::toDbValue(QVariant(at(2024, 3, 5, 14, 30))), QVariant(QStringLiteral("2024-03-05 14:30:00")));
    EXPECT_EQ(kv::toDbValue(QVariant(QDate(2024, 3, 5))), QVariant(QStringLiteral("2024-03-05 00:00:00")));
    EXPECT_EQ(kv::toDbValue(QVariant(true)), QVariant(1));
    EXPECT_EQ(kv::toDbValue(QVariant(false)), QVariant(0));
    EXPECT_EQ(kv::toDbValue(QVariant(QStringLiteral("x"))), QVariant(QStringLiteral("x")));
    EXPECT_EQ(kv::toDbValue(QVariant(7)), QVariant(7));
    // An invalid date is bound as Null, not as empty text.
    EXPECT_TRUE(kv::toDbValue(QVariant(QDateTime())).isNull());
    EXPECT_TRUE(kv::toDbValue(QVariant()).isNull());
}


// Where daylight saving begins at midnight (São Paulo skipped 2016-10-16 00:00 to 00:59), a date
// stored on that day is still that day: read, shown, ordered and written back as it was stored.
TEST(PlatformValues, AMidnightTheLocalClockSkippedIsStillThatDay)
{
    const kv::test::LocalTimeZone zone("America/Sao_Paulo");
    // 42659 is the day serial of 2016-10-16, so all four forms name the same day.
    const QVariant storedForms[] = {QStringLiteral("2016-10-16 00:00:00"), QStringLiteral("2016-10-16"),
                                    QVariant(QDate(2016, 10, 16)), QVariant(42659.0)};
    for (const QVariant &stored : storedForms) {
        SCOPED_TRACE(stored.toString().toStdString());
        const QDateTime read = kv::fromDbDate(stored);
        ASSERT_TRUE(read.isValid());
        EXPECT_EQ(kv::toDbDate(read), QStringLiteral("2016-10-16 00:00:00"));
        EXPECT_EQ(kv::toDbValue(QVariant(read)), QVariant(QStringLiteral("2016-10-16 00:00:00")));
        EXPECT_DOUBLE_EQ(kv::toDateSerial(read), 42659.0);
        EXPECT_LT(kv::fromDbDate(QStringLiteral("2016-10-15 23:59:59")), read);
        // Equality is allowed because the skipped midnight and 01:00 can be the same instant.
        EXPECT_LE(read, kv::fromDbDate(QStringLiteral("2016-10-16 01:00:00")));
    }
    const QDateTime skipped = kv::fromDbDate(QStringLiteral("2016-10-16 00:30:00"));
    EXPECT_EQ(kv::toDbDate(skipped), QStringLiteral("2016-10-16 00:30:00"));

    // A calendar day later is the same time of day, whether the day has 23 hours or 25.
    EXPECT_EQ(kv::toDbDate(kv::addLocalDays(kv::fromDbDate(QStringLiteral("2016-10-15 00:00:00")), 1)),
              QStringLiteral("2016-10-16 00:00:00"));
    EXPECT_EQ(kv::toDbDate(kv::addLocalDays(kv::fromDbDate(QStringLiteral("2016-10-16 00:00:00")), 1)),
              QStringLiteral("2016-10-17 00:00:00"));
    // Clocks went back at the end of 2017-02-18, giving that day 25 hours. Adding 24 hours to its
    // first 23:30 would give 22:30 the next day.
    EXPECT_EQ(kv::toDbDate(kv::addLocalDays(kv::fromDbDate(QStringLiteral("2017-02-18 23:30:00")), 1)),
              QStringLiteral("2017-02-19 23:30:00"));
}

} // namespace
