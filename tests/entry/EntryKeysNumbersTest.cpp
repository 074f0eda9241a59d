// Reading the amounts of the value boxes as the user typed them or the formatter showed them, and
// the plain text a posting is handed.
#include "entry/EntryNumbers.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

TEST(EntryNumbers, ReadsTypedAndFormattedAmounts)
{
    struct Case { const char *text; std::optional<qint64> units; };
    const Case cases[] = {
        {"1,200", 12000000},
        {" 12.5 ", 125000},
        {"007", 70000},
        {"￥7.50", 75000},
        {"-￥1,234.50", -12345000},
        {"￥-3.00", -30000},       // the locale's own negative currency form
        {"(￥3.00)", -30000},
        {"+4", 40000},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"自动", std::nullopt},
        {"12.5kg", std::nullopt},
        {"--3", std::nullopt},
        {"-￥-3", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = ReadEntryAmount(QString::fromUtf8(c.text));
        ASSERT_EQ(value.has_value(), c.units.has_value());
        if (value) {
            EXPECT_EQ(value->units(), *c.units);
        }
    }
}

TEST(EntryNumbers, PlainTextKeepsWhatIsNoNumber)
{
    EXPECT_EQ(PlainEntryAmount(QStringLiteral("￥1,200.50")), QStringLiteral("1200.5"));
    EXPECT_EQ(PlainEntryAmount(QStringLiteral("￥-3.00")), QStringLiteral("-3"));
    EXPECT_EQ(PlainEntryAmount(QStringLiteral("自动")), QStringLiteral("自动"));
    EXPECT_EQ(PlainEntryAmount(QString()), QString());
}

} // namespace
} // namespace kv::test
