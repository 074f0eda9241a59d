/*
 * Runs a table of last bill codes through one parameterised test, once per numbering mode, and
 * compares the proposed successor as text.
 */
#include "entry/NextBillCode.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

struct Case
{
    const char *last;
    bool alphaNo;
    // Empty when no successor can be proposed.
    const char *next;
};

class EntryNextBillCode : public ::testing::TestWithParam<Case>
{
};

TEST_P(EntryNextBillCode, ProposesTheSuccessor)
{
    const Case &c = GetParam();
    // toStdString gives UTF-8, the encoding fromUtf8 reads from the table, so the 入库 case compares
    // byte for byte.
    EXPECT_EQ(NextBillCode(QString::fromUtf8(c.last), c.alphaNo).toStdString(), std::string(c.next))
        << "last " << c.last << (c.alphaNo ? " (letters)" : " (numeric)");
}

// One is added to the leading number, blanks ignored and padding dropped: "7E" gives 8, "1E3"
// counts as 1000. Without a leading number the result is 1.
INSTANTIATE_TEST_SUITE_P(
    Numeric, EntryNextBillCode,
    ::testing::Values(Case{"", false, "1"}, Case{"ABC", false, "1"}, Case{"0", false, "1"},
                      Case{"123", false, "124"}, Case{"0000123", false, "124"}, Case{"12AB", false, "13"},
                      Case{"1 2 3", false, "124"}, Case{"  45", false, "46"}, Case{"99999999", false, "100000000"},
                      Case{"12.5", false, "13.5"}, Case{"-5", false, "-4"}, Case{"1E3", false, "1001"},
                      Case{"7E", false, "8"}, Case{"2147483647", false, "2147483648"}));

// Only the trailing digits advance, keeping their zero padding and widening when full, as A999 to
// A1000. The limit of 2147483647 applies to their value, not their length.
INSTANTIATE_TEST_SUITE_P(
    Letters, EntryNextBillCode,
    ::testing::Values(Case{"RK0099", true, "RK0100"}, Case{"A999", true, "A1000"}, Case{"0099", true, "0100"},
                      Case{"AB", true, "AB1"}, Case{"", true, "1"}, Case{"A-009", true, "A-010"},
                      Case{"入库0007", true, "入库0008"}, Case{"X2147483646", true, "X2147483647"},
                      Case{"X2147483647", true, ""}, Case{"9999999999", true, ""},
                      Case{"A00000000000000000001", true, "A00000000000000000002"}));

} // namespace
} // namespace kv
