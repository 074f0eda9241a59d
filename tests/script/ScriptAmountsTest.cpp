// Amounts as large as the account set holds, read by a script from a field and written back: a
// numeric variable keeps the amount to its last decimal, as the windows show it.
#include "ScriptFixture.h"

namespace kv::test {
namespace {

struct AmountCase
{
    const char *shown;   // the field's text
    const char *kept;    // the numeric variable's value
};

class ScriptAmounts : public ScriptFixture, public ::testing::WithParamInterface<AmountCase> {};

// GETPARA into a numeric variable, SET of the text itself, and SETPARA of the variable back into the
// field: fifteen figures cut 12,345,678,901,234.56 to ...234.6, four cents away from the amount.
TEST_P(ScriptAmounts, NumericVariableKeepsTheAmount)
{
    const AmountCase &c = GetParam();
    box.setProperty("Text", QString::fromUtf8(c.shown));
    box.engine = nullptr;
    EXPECT_EQ(runT({"DIM;Numeric;N", "GETPARA;数量;Text;N", "SET;R;#N"}).toStdString(), c.kept);
    EXPECT_EQ(runT({"DIM;Numeric;N", QStringLiteral("SET;N;%1").arg(QString::fromUtf8(c.shown)), "SET;R;#N"}).toStdString(),
              c.kept);
    runT({"DIM;Numeric;N", "GETPARA;数量;Text;N", "SETPARA;数量;Text;#N"});
    EXPECT_EQ(box.property("Text").toString().toStdString(), c.kept);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, ScriptAmounts,
    ::testing::Values(AmountCase{"12345678901234.56", "12345678901234.56"},
                      AmountCase{"12,345,678,901,234.56", "12345678901234.56"},
                      AmountCase{"￥12,345,678,901,234.56", "12345678901234.56"},
                      AmountCase{"-￥100,000,000,000.0049", "-100000000000.0049"},
                      AmountCase{" 922337203685477.5807 ", "922337203685477.5807"},
                      AmountCase{"-922337203685477.5808", "-922337203685477.5808"},
                      // amounts a double holds, and numbers that are no amounts, as before
                      AmountCase{"12.35", "12.35"}, AmountCase{"1,234.50", "1234.5"}, AmountCase{".5", "0.5"},
                      AmountCase{"99999999999.9999", "99999999999.9999"},
                      AmountCase{"123456789012345.123456", "123456789012345"},
                      AmountCase{"1234567890123456789", "1.23456789012346E+18"}));

} // namespace
} // namespace kv::test
