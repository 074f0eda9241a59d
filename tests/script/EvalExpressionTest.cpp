// The evaluators give exactly the old run time's results, odd ones included, because stored scripts
// and templates were written against them.
#include "script/EvalExpression.h"

#include "platform/Format.h"
#include "platform/ScriptedUserService.h"

#include "support/DesktopLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace kv {
namespace {

struct Case
{
    const char *expression;
    const char *result;   // "" = invalid
};

TEST(EvalArithmetic, ResultsOfTheOldRunTime)
{
    const Case cases[] = {
        // plain values and number texts
        {"", ""}, {"   ", ""}, {"7", "7"}, {"1 2", "12"}, {"1/2", ".5"}, {"0-0.5", "-.5"},
        {"1/3", ".333333333333333"}, {"007", "007"}, {"(007)", "007"}, {"007+0", "7"}, {"1e3", "1e3"},
        // precedence: all *, then all /, then + and -
        {"8/4*2", "1"}, {"8/2/2", "2"}, {"2+3*4", "14"}, {"5-2*3", "-1"}, {"5-2*-3", "11"}, {"(1+2)*3", "9"},
        {"2(3)", "23"}, {"(2)3", "23"},
        // signs
        {"-3", "-3"}, {"2*-3", "-6"}, {"(-3)", ""}, {"2*(-3)", ""}, {"(0-3)", "-3"}, {"5--2", "7"},
        {"5-(1-3)", "7"}, {"--3", "3"}, {"5---2", "3"}, {"2*--3", "6"},
        // operands
        {"a+1", ""}, {"1+a", "1"}, {"5+", "5"}, {"5-", "5"}, {"5*", "0"}, {"5/", ""}, {"+5", ""},
        {"1,000+1", "2"}, {"&H10+1", "17"}, {"1E3+1", "1001"}, {"1E-3", ""}, {"1E+3", ""},
        // parentheses
        {"()", ""}, {"(1)(2)", ""}, {"(1", ""}, {"1)", ""}, {"((5))", "5"}, {"(1+2)+(3", ""},
        // arithmetic failures and results in exponent form
        {"1/0", ""}, {"0/0", ""}, {"1000000*1000000000", ""}, {"999999999999999+1", "1E+15"},
        {"123456789012345678+0", "1.23456789012346E+17"},
    };
    for (const Case &c : cases) {
        QString expr = QString::fromUtf8(c.expression);
        EXPECT_EQ(EvalArithmetic(expr).toStdString(), std::string(c.result)) << c.expression;
    }
}

TEST(EvalArithmetic, ArgumentIsRewritten)
{
    QString ok = QStringLiteral("2 * 3 + 1");
    EXPECT_EQ(EvalArithmetic(ok), QStringLiteral("7"));
    EXPECT_EQ(ok, QStringLiteral("7"));

    // A failure leaves the text of the pass in which it failed, the group still in it.
    QString group = QStringLiteral("2*(a+1)");
    EXPECT_EQ(EvalArithmetic(group), QString());
    EXPECT_EQ(group, QStringLiteral("2*(a+1)"));

    QString later = QStringLiteral("1-2+a*3");
    EXPECT_EQ(EvalArithmetic(later), QString());
    EXPECT_EQ(later, QStringLiteral("1+-2+a*3"));
}

TEST(EvalNumberText, GeneralFormWithoutLeadingZero)
{
    EXPECT_EQ(evalNumberText(0.5), QStringLiteral(".5"));
    EXPECT_EQ(evalNumberText(-0.5), QStringLiteral("-.5"));
    EXPECT_EQ(evalNumberText(12), QStringLiteral("12"));
    EXPECT_EQ(evalNumberText(1e15), QStringLiteral("1E+15"));
    EXPECT_EQ(evalNumberText(0.001), QStringLiteral(".001"));
    EXPECT_EQ(evalNumberText(0.00001), QStringLiteral("1E-05"));
    EXPECT_EQ(evalNumberText(-123.25), QStringLiteral("-123.25"));
    EXPECT_EQ(evalNumberText(100), QStringLiteral("100"));
}

TEST(IsNumericText, Forms)
{
    for (const char *yes : {"1", " 12 ", "-3", "+3", "1.5", ".5", "5.", "1,000", "1e3", "1E-3", "&H1F", "&o17"})
        EXPECT_TRUE(isNumericText(QString::fromUtf8(yes))) << yes;
    for (const char *no : {"", " ", "-", ".", "+", "a1", "1a", "1e", "1E+", "&H", "&HG", "1 2", "1E400"})
        EXPECT_FALSE(isNumericText(QString::fromUtf8(no))) << no;
}

TEST(EvalCondition, ResultsOfTheOldRunTime)
{
    const std::pair<const char *, int> cases[] = {
        {"3>2", 1}, {"10>9", 1}, {"abc<abd", 1}, {"B<a", 1}, {"3=3.0", 1}, {"\"x\"=x", 1},
        {"a = a", 0}, {"1=>1", 0}, {"3", 1}, {"2-2", 0}, {"", 0}, {"abc", 0},
        {"007=7", 1}, {"1.50=1.5", 1}, {"\"5\"<10", 1}, {"2>=2", 1}, {"2<=1", 0}, {"1<>2", 1},
        {"1==1", 0}, {"1><1", 0}, {"2>>1", 0}, {"1<<2", 0}, {"=", 1}, {"<a", 1},
    };
    ScriptedUserService ui;
    for (const auto &[text, expected] : cases) {
        QString cond = QString::fromUtf8(text);
        EXPECT_EQ(EvalCondition(cond, &ui), expected) << text;
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(EvalCondition, WithoutComparisonTheArgumentTakesTheResult)
{
    QString cond = QStringLiteral("2*3");
    EXPECT_EQ(EvalCondition(cond, nullptr), 1);
    EXPECT_EQ(cond, QStringLiteral("6"));
}

TEST(EvalCondition, LoneQuoteIsShownAndFalse)
{
    ScriptedUserService ui;
    QString cond = QStringLiteral("\"=a");
    EXPECT_EQ(EvalCondition(cond, &ui), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
    // The run time's own description, as the program words it everywhere else (VALCOMP, the
    // collections): the user reads no English in the middle of Chinese messages.
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("无效的过程调用或参数"));
}

// A number typed with the input method's full-width forms is the number it shows, in the numeric
// test, the value, the arithmetic and the comparison alike: 2.5*３ gave 0, １２．５+1 was refused
// and 1+１ gave 1. Other full-width characters stay no number.
TEST(FullWidthNumbers, AreReadAsTheNumbersTheyShow)
{
    const Case arithmetic[] = {
        {"2.5*３", "7.5"}, {"３*2", "6"}, {"１２．５+1", "13.5"}, {"1+１", "2"}, {"１０/４", "2.5"},
        {"－３*2", "-6"}, {"１２", "１２"}, {"１，０００+1", "2"}, {"ａ+1", ""}, {"1+ａ", "1"},
    };
    for (const Case &c : arithmetic) {
        QString expr = QString::fromUtf8(c.expression);
        EXPECT_EQ(EvalArithmetic(expr).toStdString(), std::string(c.result)) << c.expression;
    }
    const std::pair<const char *, double> values[] = {
        {"１２．５", 12.5}, {"－３", -3}, {"　７　", 7}, {"１ｅ３", 1000}, {"１２ａ", 12},
    };
    for (const auto &[text, value] : values) {
        EXPECT_TRUE(isNumericText(QString::fromUtf8(text)) || QString::fromUtf8(text).contains(u'ａ')) << text;
        EXPECT_EQ(textValue(QString::fromUtf8(text)), value) << text;
    }
    for (const char *no : {"ａ", "１２ａ", "１　２", "－", "．"})
        EXPECT_FALSE(isNumericText(QString::fromUtf8(no))) << no;
    const std::pair<const char *, int> conditions[] = {
        {"１０>9", 1}, {"１２．５=12.5", 1}, {"３<10", 1}, {"１，０００=1000", 1},
    };
    for (const auto &[text, expected] : conditions) {
        QString cond = QString::fromUtf8(text);
        EXPECT_EQ(EvalCondition(cond, nullptr), expected) << text;
    }
}

// Scripts and templates are written with a point for the decimals, and what the evaluators write back
// is read again by the next pass, a comparison or a template: the desktop's language must change
// none of it. On a German or French desktop the comparison 10>9 was false and 12.50=12.5 too, because
// the general number form the operands are put into came out as "1,e+01" garbage.
TEST(EvaluatorsOnEveryDesktop, ReadAndWriteNumbersAlike)
{
    const Case arithmetic[] = {
        {"1/3", ".333333333333333"}, {"12.5*2", "25"}, {"0-0.5", "-.5"}, {"1234.5678+0.0022", "1234.57"},
        {"999999999999999+1", "1E+15"}, {"1,000+1", "2"}, {"12.50", "12.50"}, {"(1+2)*3.5", "10.5"},
    };
    const std::pair<const char *, int> conditions[] = {
        {"10>9", 1}, {"12.50=12.5", 1}, {"1,000=1000", 1}, {"\"5\"<10", 1}, {"0.1<.2", 1}, {"2.5>2.45", 1},
        {"1234.5=1234.50", 1}, {"3.0<>3", 0},
    };
    const std::pair<double, const char *> formatted[] = {
        {3, "3.00"}, {2.5, "2.50"}, {1234.5678, "1234.57"}, {-0.125, "-0.13"}, {1265.7928, "1265.79"},
    };
    const char *desktops[] = {"C", "en_US.UTF-8", "zh_CN.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    const std::string began = std::setlocale(LC_ALL, nullptr);
    QStringList unavailable;
    for (const char *desktop : desktops) {
        test::DesktopLocale locale(desktop);
        if (!locale.available()) {
            unavailable << QString::fromLatin1(desktop);
            continue;
        }
        for (const Case &c : arithmetic) {
            QString expr = QString::fromUtf8(c.expression);
            EXPECT_EQ(EvalArithmetic(expr).toStdString(), std::string(c.result)) << desktop << ": " << c.expression;
        }
        ScriptedUserService ui;
        for (const auto &[text, expected] : conditions) {
            QString cond = QString::fromUtf8(text);
            EXPECT_EQ(EvalCondition(cond, &ui), expected) << desktop << ": " << text;
        }
        EXPECT_TRUE(ui.messages.isEmpty()) << desktop;
        for (const auto &[value, text] : formatted)
            EXPECT_EQ(FormatValue(value, QStringLiteral("0.00")).toStdString(), std::string(text)) << desktop << ": " << value;
        EXPECT_EQ(FormatValue(12.5, QStringLiteral("General Number")), QStringLiteral("12.5")) << desktop;
        const std::pair<const char *, const char *> grouped[] = {
            {"#,##0.00", "1,234,567.50"}, {"Standard", "1,234,567.50"}, {"Currency", "￥1,234,567.50"},
            {"0.0000", "1234567.5000"}, {"0.00%", "123456750.00%"}, {"0.00E+00", "1.23E+06"},
        };
        for (const auto &[pattern, text] : grouped)
            EXPECT_EQ(FormatValue(1234567.5, QString::fromUtf8(pattern)).toStdString(), std::string(text)) << desktop << ": " << pattern;
        EXPECT_EQ(evalNumberText(-0.5), QStringLiteral("-.5")) << desktop;
    }
    // The tests after this one run on the desktop this one began on.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), began);
    if (!unavailable.isEmpty())
        GTEST_SKIP() << "not installed and not compiled: " << unavailable.join(u' ').toStdString();
}

} // namespace
} // namespace kv
