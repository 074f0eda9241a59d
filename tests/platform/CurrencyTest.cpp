/*
 * Checks the amount type that holds money as a signed 64-bit count of ten-thousandths. Values come
 * in from doubles, texts and variants, pass through arithmetic and rounding, and go out as text;
 * most checks compare the raw units, so no tolerance is needed. Wherever digits are dropped, an
 * exact half goes to the even neighbour, on both sides of zero. A result out of range is met in
 * one of three ways: fromDouble and whole-number variants stop at the nearest limit, parse,
 * fromStoredDouble and pooledPrice give an empty optional, and the operators for product and
 * quotient throw.
 */
#include "platform/Currency.h"
#include "platform/Values.h"

#include "../support/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>
#include <optional>
#include <stdexcept>

using kv::Currency;

namespace {

// One unit is 0.0001, so an expected 12346 stands for 1.2346.
struct DoubleCase
{
    double value;
    std::int64_t units;
};

TEST(PlatformCurrency, FromDoubleRoundsTheWrittenDecimalHalfToEven)
{
    const DoubleCase cases[] = {
        {0.00005, 0},          // tie, even neighbour is 0
        {0.00015, 2},          // tie, even neighbour is 2 (the binary value lies below the tie)
        {0.00025, 2},
        {0.00035, 4},
        {2.00005, 20000},
        {1.23455, 12346},      // binary value lies below the tie; the written decimal decides
        {1.23465, 12346},
        {-0.00015, -2},
        {-1.23455, -12346},
        {0.000051, 1},         // just above the tie
        {0.000049, 0},
        {0.1 + 0.2, 3000},
        {123456.7891, 1234567891},
        {1e10, 100000000000000},
        {-0.0, 0},
        {0.03125, 312},
        {0.09375, 938},
    };
    for (const DoubleCase &c : cases)
        EXPECT_EQ(Currency::fromDouble(c.value).units(), c.units) << c.value;
}

// A plain cast of such values to a 64-bit integer is undefined in C++, so the limits have to be
// applied before the conversion. NaN has no nearest limit and becomes zero.
TEST(PlatformCurrency, FromDoubleOutsideTheRangeDoesNotWrap)
{
    EXPECT_EQ(Currency::fromDouble(1e300).units(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Currency::fromDouble(-1e300).units(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()).units(), 0);
}

// Stricter than fromDouble: a value comes back only if the double is the one that a four-decimal
// amount would be stored as. Callers must therefore test the optional before they use it.
TEST(PlatformCurrency, FromStoredDoubleKnowsTheAmountsADoubleHolds)
{
    EXPECT_EQ(Currency::fromStoredDouble(12345678901234.56)->units(), 123456789012345600);
    EXPECT_EQ(Currency::fromStoredDouble(-0.0001)->units(), -1);
    // Doubles of this size are 0.125 apart, so the literal is really held as 922337203685477.625,
    // already past the largest amount. It must still give the limit itself, and not count as out
    // of range.
    EXPECT_EQ(Currency::fromStoredDouble(922337203685477.5807)->units(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Currency::fromStoredDouble(-922337203685477.5808)->units(), std::numeric_limits<std::int64_t>::min());
    // 0.1 + 0.2 is 0.30000000000000004 and so is not the double of 0.3; fromDouble would round it
    // to 3000 units, while here it is refused. The next two have more than four decimals, and the
    // rest are out of range or not finite.
    for (const double other : {0.1 + 0.2, 1.0 / 3, 123456789012.34567, 1e16, -1e16,
                               std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(Currency::fromStoredDouble(other).has_value()) << other;
}

// An empty optional means that the text must be refused, which is different from reading it as
// zero.
struct ParseCase
{
    const char16_t *text;
    std::optional<std::int64_t> units;
};

// The whole text must be a number, apart from spaces around it and commas between digits. Digits
// far behind the fourth decimal still count: 0.000250000001 is 2.50000001 units, just above the
// tie, and gives 3, where 0.00025 would give 2. One unit above the largest amount is refused, not
// cut to the limit.
TEST(PlatformCurrency, ParseReadsNumberTexts)
{
    const ParseCase cases[] = {
        {u"0", 0},
        {u"10", 100000},
        {u"-1234.56789", -12345679},
        {u"1,234.5", 12345000},
        {u"1,234,567.25", 12345672500},
        {u"  12.5  ", 125000},
        {u"+3", 30000},
        {u".5", 5000},
        {u"5.", 50000},
        {u"0.00005", 0},
        {u"0.00015", 2},
        {u"0.000250000001", 3},
        {u"-0.00005", 0},
        {u"1.5e3", 15000000},
        {u"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
        {u"922337203685477.5808", std::nullopt},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"abc", std::nullopt},
        {u"12abc", std::nullopt},
        {u"1.2.3", std::nullopt},
        {u"-", std::nullopt},
        {u",5", std::nullopt},
        {u"1e", std::nullopt},
    };
    for (const ParseCase &c : cases) {
        const auto parsed = Currency::parse(QStringView(c.text));
        // Both sides must agree on whether there is a value before either is dereferenced; the
        // assertion ends the test at the first mismatch.
        ASSERT_EQ(parsed.has_value(), c.units.has_value()) << QString::fromUtf16(c.text).toStdString();
        if (parsed) {
            EXPECT_EQ(parsed->units(), *c.units) << QString::fromUtf16(c.text).toStdString();
        }
    }
}

// The smallest amount is included because its magnitude is one unit more than the largest positive
// amount, so it cannot be negated within 64 bits before its digits are written.
TEST(PlatformCurrency, ToStringDropsTrailingZeros)
{
    const std::pair<std::int64_t, const char *> cases[] = {
        {33333, "3.3333"}, {100000, "10"}, {-5000, "-0.5"}, {0, "0"}, {1, "0.0001"},
        {-1, "-0.0001"}, {12345000, "1234.5"},
        {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
    };
    for (const auto &[units, text] : cases)
        EXPECT_EQ(Currency::fromUnits(units).toString(), QString::fromLatin1(text));
}

TEST(PlatformCurrency, TextRoundTripsExactly)
{
    for (std::int64_t units : {std::int64_t(0), std::int64_t(1), std::int64_t(-1), std::int64_t(123456789),
                               std::int64_t(-987654321012), std::numeric_limits<std::int64_t>::max()}) {
        const Currency amount = Currency::fromUnits(units);
        const auto back = Currency::parse(amount.toString());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, amount);
    }
}

// Text and value are rounded from the same units and must agree. The rounded value still counts
// ten-thousandths: 10150 units at two decimals are 101.5 hundredths, which go to 102, so the text
// is 1.02 and the units are 10200.
TEST(PlatformCurrency, ToFixedAndRoundedGoHalfToEven)
{
    struct Case { std::int64_t units; int decimals; const char *fixed; std::int64_t rounded; };
    const Case cases[] = {
        {10050, 2, "1.00", 10000},      // 1.005 -> 1.00
        {10150, 2, "1.02", 10200},      // 1.015 -> 1.02
        {10051, 2, "1.01", 10100},
        {-10050, 2, "-1.00", -10000},
        {-10150, 2, "-1.02", -10200},
        {25000, 0, "2", 20000},
        {35000, 0, "4", 40000},
        {-5000, 0, "0", 0},             // -0.5 -> 0, written without a minus
        {12345, 4, "1.2345", 12345},
        {12345, 3, "1.234", 12340},
        {12355, 3, "1.236", 12360},
        {5, 1, "0.0", 0},
        {0, 2, "0.00", 0},
    };
    for (const Case &c : cases) {
        const Currency amount = Currency::fromUnits(c.units);
        EXPECT_EQ(amount.toFixed(c.decimals), QString::fromLatin1(c.fixed)) << c.units << " " << c.decimals;
        EXPECT_EQ(amount.rounded(c.decimals).units(), c.rounded) << c.units << " " << c.decimals;
    }
}

// A product of units carries the scale twice and is divided by 10000 once: 625 × 5000 / 10000 =
// 312.5, a tie that goes to 312. A quotient loses the scale, so the dividend is multiplied first:
// 625 × 10000 / 5000 = 1250, which is 0.125.
TEST(PlatformCurrency, ProductsAndQuotientsRoundHalfToEven)
{
    struct Case { const char16_t *a; const char16_t *b; const char16_t *product; const char16_t *quotient; };
    const Case cases[] = {
        {u"0.0625", u"0.5", u"0.0312", u"0.125"},      // 0.03125 -> 0.0312
        {u"0.1875", u"0.5", u"0.0938", u"0.375"},      // 0.09375 -> 0.0938
        {u"10", u"3", u"30", u"3.3333"},
        {u"20", u"3", u"60", u"6.6667"},
        {u"-10", u"3", u"-30", u"-3.3333"},
        {u"-20", u"3", u"-60", u"-6.6667"},
        {u"1.2345", u"1.2345", u"1.524", u"1"},        // 1.52399025
        {u"12.5", u"8.2", u"102.5", u"1.5244"},        // 1.524390...
        {u"0.0001", u"0.5", u"0", u"0.0002"},          // 0.00005 -> 0 (even)
        {u"999999.9999", u"1000", u"999999999.9", u"1000"},   // 999.9999999 carries
    };
    for (const Case &c : cases) {
        // Each operand in the table must be a text that parse accepts, because the optional is
        // dereferenced directly.
        const Currency a = *Currency::parse(QStringView(c.a));
        const Currency b = *Currency::parse(QStringView(c.b));
        SCOPED_TRACE(QString::fromUtf16(c.a).toStdString() + " and " + QString::fromUtf16(c.b).toStdString());
        EXPECT_EQ((a * b).toString(), QString::fromUtf16(c.product));
        EXPECT_EQ((a / b).toString(), QString::fromUtf16(c.quotient));
    }
}

TEST(PlatformCurrency, QuotientTiesGoToEven)
{
    // 0.0001 / 8 = 0.0000125 (below half); 0.0005 / 2 = 0.00025 -> 0.0002; 0.0007 / 2 = 0.00035 -> 0.0004.
    const Currency two = Currency::fromInt(2);
    // 5 × 10000 / 20000 = 2.5 units, an exact tie that the remainder has to reveal.
    EXPECT_EQ((Currency::fromUnits(5) / two).units(), 2);
    EXPECT_EQ((Currency::fromUnits(7) / two).units(), 4);
    EXPECT_EQ((Currency::fromUnits(-5) / two).units(), -2);
    EXPECT_EQ((Currency::fromUnits(-7) / two).units(), -4);
    EXPECT_EQ((Currency::fromUnits(1) / Currency::fromInt(8)).units(), 0);
}

TEST(PlatformCurrency, ProductOfTiesAtTheFifthDecimalGoesToEven)
{
    // 0.0001 × 0.5 = 0.00005 -> 0; 0.0003 × 0.5 = 0.00015 -> 0.0002.
    const Currency half = Currency::fromUnits(5000);
    EXPECT_EQ((Currency::fromUnits(1) * half).units(), 0);
    EXPECT_EQ((Currency::fromUnits(3) * half).units(), 2);
    // This is -1.5 units; cutting toward zero would leave -1.
    EXPECT_EQ((Currency::fromUnits(-3) * half).units(), -2);
}

TEST(PlatformCurrency, DivisionByZeroAndOverflowThrow)
{
    EXPECT_THROW(Currency::fromInt(1) / Currency(), std::domain_error);
    // The amount itself fits, but its square is 1e22, and its quotient by 0.0001 is 1e15, just
    // above the largest amount of about 9.22e14.
    const Currency huge = Currency::fromInt(100000000000LL);
    EXPECT_THROW(huge * huge, std::overflow_error);
    EXPECT_THROW(huge / Currency::fromUnits(1), std::overflow_error);
}

// The price is (first × second + third × fourth) / (first + third), rounded only at the end. In
// the fourth case the product 0.0001 × 0.0003 would round to 0 on its own and give a price of 0;
// kept exact and divided by 0.0002 it is 0.00015, which goes to 2 units.
TEST(PlatformCurrency, PooledPriceRoundsOnceAndHoldsValuesBeyondAnAmount)
{
    const Currency max = Currency::fromUnits(std::numeric_limits<std::int64_t>::max());
    const Currency one = Currency::fromInt(1);
    struct Case
    {
        Currency qa, pa, qb, pb;
        std::optional<std::int64_t> units;
    } const cases[] = {
        {Currency::fromInt(3), one, one, Currency::fromInt(2), 12500},                    // 5 / 4
        {one, one, Currency::fromInt(2), Currency(), 3333},                                // 1 / 3
        {Currency::fromUnits(1), Currency::fromUnits(1), Currency::fromUnits(1), Currency(), 0},   // 0.00005: tie to even
        {Currency::fromUnits(1), Currency::fromUnits(3), Currency::fromUnits(1), Currency(), 2},   // 0.00015: tie to even
        {Currency::fromInt(-2), one, Currency::fromInt(3), one, 10000},                   // a return folded in
        {max, max, max, max, max.units()},                 // values far beyond an amount, the price holds
        {one, max, one, max, max.units()},
        {Currency::fromInt(2), max, -one, Currency(), std::nullopt},   // twice the largest price
    };
    for (const Case &c : cases) {
        const std::optional<Currency> price = Currency::pooledPrice(c.qa, c.pa, c.qb, c.pb);
        ASSERT_EQ(price.has_value(), c.units.has_value()) << c.qa.toString().toStdString();
        if (price) {
            EXPECT_EQ(price->units(), *c.units) << c.qa.toString().toStdString();
        }
    }
    // The two quantities cancel to zero, so there is no price to form. That throws, whereas a
    // price that is merely too large gives an empty optional.
    EXPECT_THROW(Currency::pooledPrice(one, one, -one, Currency::fromInt(2)), std::domain_error);
}

// Each 0.1 becomes exactly 1000 units before it is added, so a thousand of them make 1000000
// units. With doubles, 0.3 - 0.1 - 0.2 leaves about -2.8e-17 and the test for zero would fail.
TEST(PlatformCurrency, SumsOfTenthsAreExact)
{
    Currency total;
    for (int i = 0; i < 1000; ++i)
        total += Currency::fromDouble(0.1);
    EXPECT_EQ(total, Currency::fromInt(100));
    EXPECT_EQ(total.toString(), QStringLiteral("100"));
    Currency difference = Currency::fromDouble(0.3) - Currency::fromDouble(0.1) - Currency::fromDouble(0.2);
    EXPECT_TRUE(difference.isZero());
}

// Reads as far as the text makes a number and gives zero if there is none, so it never refuses.
// Spaces between digits are skipped, but a comma ends the number: "1,000" gives 1 here and 1000 in
// parse.
TEST(PlatformCurrency, FromLeadingNumberReadsLikeVal)
{
    const std::pair<const char16_t *, std::int64_t> cases[] = {
        {u"  12.5kg", 125000}, {u"1 2 3", 1230000}, {u"&H1F", 310000}, {u"1e3", 10000000},
        {u"-3", -30000}, {u"abc", 0}, {u"1,000", 10000}, {u"", 0}, {u"0.00015", 2},
    };
    for (const auto &[text, units] : cases)
        EXPECT_EQ(Currency::fromLeadingNumber(QStringView(text)).units(), units) << QString::fromUtf16(text).toStdString();
}

TEST(PlatformCurrency, FromVariantReadsStoredAndScriptValues)
{
    EXPECT_EQ(Currency::fromVariant(QVariant()).units(), 0);
    EXPECT_EQ(Currency::fromVariant(QVariant(QString())).units(), 0);
    EXPECT_EQ(Currency::fromVariant(QVariant(QStringLiteral(""))).units(), 0);
    EXPECT_EQ(Currency::fromVariant(QVariant(QStringLiteral("  "))).units(), 0);
    EXPECT_EQ(Currency::fromVariant(QVariant(12)).units(), 120000);
    EXPECT_EQ(Currency::fromVariant(QVariant(qlonglong(-7))).units(), -70000);
    EXPECT_EQ(Currency::fromVariant(QVariant(2.00005)).units(), 20000);
    EXPECT_EQ(Currency::fromVariant(QVariant(0.00015)).units(), 2);
    // Text in a variant keeps its grouping commas, as in parse; the leading-number reading would
    // stop at the comma and give 1.
    EXPECT_EQ(Currency::fromVariant(QVariant(QStringLiteral("1,234.5"))).units(), 12345000);
    EXPECT_EQ(Currency::fromVariant(QVariant(QStringLiteral("-0.00015"))).units(), -2);
    EXPECT_EQ(Currency::fromVariant(QVariant(QStringLiteral("abc"))).units(), 0);
    // True counts as -1, the convention of Basic, and not as the 1 of C++.
    EXPECT_EQ(Currency::fromVariant(QVariant(true)).units(), -10000);
    EXPECT_EQ(Currency::fromVariant(QVariant::fromValue(Currency::fromUnits(12345))).units(), 12345);
    // Dates count as days with 1899-12-30 as day 0, so this one is day 2.
    EXPECT_EQ(Currency::fromVariant(QVariant(QDate(1900, 1, 1))).units(), 20000);
    // Whole numbers beyond the range of an amount saturate instead of wrapping round.
    EXPECT_EQ(Currency::fromVariant(QVariant(std::numeric_limits<qlonglong>::max())).units(),
              std::numeric_limits<std::int64_t>::max());
    // Cast to a signed 64-bit integer this value would be -1, so the unsigned type needs its own
    // range check.
    EXPECT_EQ(Currency::fromVariant(QVariant(std::numeric_limits<qulonglong>::max())).units(),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Currency::fromVariant(QVariant(std::numeric_limits<qlonglong>::min())).units(),
              std::numeric_limits<std::int64_t>::min());
}

// A date taken as a number is its whole day serial, also for a day whose midnight the local clock
// skipped (São Paulo, 2016-10-16).
TEST(PlatformCurrency, ADateOnADaylightSavingMidnightIsAWholeDaySerial)
{
    const kv::test::LocalTimeZone zone("America/Sao_Paulo");
    // Day 42659. Starting from 01:00, the first time that exists on that day, would add 1/24 of a
    // day and give 426590417.
    EXPECT_EQ(Currency::fromVariant(QVariant(QDate(2016, 10, 16))).units(), 426590000);
    EXPECT_EQ(Currency::fromVariant(QVariant(QDate(2016, 10, 17))).units(), 426600000);
}

TEST(PlatformCurrency, VariantRoundTripKeepsFourDecimals)
{
    const Currency amount = *Currency::parse(u"1234.5678");
    EXPECT_EQ(Currency::fromVariant(amount.toVariant()), amount);
    EXPECT_EQ(Currency::fromVariant(QVariant(amount.toString())), amount);
}

} // namespace
