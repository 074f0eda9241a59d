// Rules of the engine that need no account set: result messages, rounding, CostDetail texts and the
// attribute code of processing modes.
#include "posting/PostResult.h"
#include "posting/PostingValues.h"
#include "posting/SequenceMan.h"
#include "posting/clsDumpMode.h"

#include <gtest/gtest.h>

using namespace kv;

// Checks four groups of pure functions and one value class by comparing results with fixed texts
// and numbers. Table-driven tests walk rows of input and expected output, while the mode tests
// drive clsDumpMode through Create, parseCode and its setters and then read it back through
// getters or the eight-digit DumpModeCode. The cost detail reader is checked by writing its items
// out again with the item writer, so a change to either can fail that table. Each test builds its
// own objects and shares no state with the others.
TEST(PostingResults, EveryCodeHasItsMessageAndIcon)
{
    // The code is a plain int so that rows can also cast numbers that have no message of their
    // own, such as 8 and 19. The shortage result has no row, since its text depends on a quantity
    // and a unit.
    struct Case { int code; const char *text; MsgIcon icon; };
    const Case cases[] = {
        {1, "对不起!数据处理过程中出现异常错误.处理过程被安全撤消!", MsgIcon::Warning},
        {2, "对不起,您的库存记录中没有该类货品及相关信息!", MsgIcon::Information},
        {4, "对不起!该货位已经存在该类货品！", MsgIcon::Information},
        {5, "对不起,您所选择的货位中,没有该类货品!", MsgIcon::Information},
        {6, "对不起!相同的货品信息已存在,但货品编码与您指定的不一致!", MsgIcon::Information},
        {7, "对不起!您指定的货品编码已经存在!", MsgIcon::Information},
        {9, "对不起!您输入的某个信息字数太多,或者数字格式不合法!", MsgIcon::Information},
        {10, "对不起!原货位与目的货位相同!", MsgIcon::Information},
        {11, "对不起,取消操作无法完成!原因可能是后续的操作次数太多.", MsgIcon::Information},
        {12, "对不起,发生共享冲突!请稍候再试!", MsgIcon::Information},
        {13, "对不起!找不到指定的相关记录!", MsgIcon::Information},
        {14, "对不起!指定相关记录的待销抵数量小于指定值!", MsgIcon::Information},
        {15, "对不起!指定相关记录的待销抵价值小于指定值!", MsgIcon::Information},
        {16, "对不起!您的入库序列表数量与库存数量不一致!", MsgIcon::Information},
        {17, "对不起!您指定的记录有后续的相关记录,请先撤消后续相关记录后再试!", MsgIcon::Information},
        {18, "对不起,系统不支持处理登记的套件处理!", MsgIcon::Information},
        // Codes outside the table read as the general failure.
        {8, "对不起!数据处理过程中出现异常错误.处理过程被安全撤消!", MsgIcon::Warning},
        {19, "对不起!数据处理过程中出现异常错误.处理过程被安全撤消!", MsgIcon::Warning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(postResultMessage(PostResult(c.code)), QString::fromUtf8(c.text));
        EXPECT_EQ(postResultIcon(PostResult(c.code)), c.icon);
    }
    // These two outcomes must give an empty text, not the general failure text that unknown codes
    // get.
    EXPECT_TRUE(postResultMessage(PostResult::Done).isEmpty());
    EXPECT_TRUE(postResultMessage(PostResult::Declined).isEmpty());
    EXPECT_EQ(notRegisteredQuestion(), QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!现在创建吗?"));
}

TEST(PostingResults, ShortageNamesTheQuantityLeftAndTheUnit)
{
    EXPECT_EQ(postResultMessage(PostResult::QuantityShort, *Currency::parse(u"12.5"), QStringLiteral("箱")),
              QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:12.5 箱."));
    // A default Currency counts as zero and still has to appear as "0" before the unit.
    EXPECT_EQ(postResultMessage(PostResult::QuantityShort, Currency(), QStringLiteral("个")),
              QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:0 个."));
}

TEST(PostingValues, RoundsHalfToEvenAtTheWrittenDecimal)
{
    // The tie is judged on the decimal as written, not on its binary value. 0.03125 is 312.5
    // ten-thousandths and goes to the even 312, while 0.09375 is 937.5 and goes to 938. 1.00005
    // has no exact binary form, yet it still counts as a tie and gives 1.0.
    struct Case { double value; int decimals; double expected; };
    const Case cases[] = {
        {0.03125, 4, 0.0312}, {0.09375, 4, 0.0938}, {-0.03125, 4, -0.0312}, {2.5, 0, 2}, {3.5, 0, 4},
        {1.00005, 4, 1.0}, {1.00015, 4, 1.0002}, {0.1 * 3, 4, 0.3}, {10.666666666666666, 4, 10.6667},
        {9.99995, 4, 10.0}, {7, 4, 7}, {0.12346, 3, 0.123},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // The comparison is exact, so the result must be the very double that the expected literal
        // reads as; a last-bit difference fails.
        EXPECT_EQ(roundHalfEven(c.value, c.decimals), c.expected);
    }
}

TEST(PostingValues, NumbersWrittenBackReadAgainUnchanged)
{
    EXPECT_EQ(numberText(6), QStringLiteral("6"));
    EXPECT_EQ(numberText(-12.5), QStringLiteral("-12.5"));
    EXPECT_EQ(numberText(0.0001), QStringLiteral("0.0001"));
    // Large values must be written without an exponent.
    EXPECT_EQ(numberText(1e7), QStringLiteral("10000000"));
    EXPECT_EQ(readDouble(numberText(10.6667)), 10.6667);
    // The fifth decimal is a tie: 33333.5 ten-thousandths goes to the even 33334.
    EXPECT_EQ(readCurrency(QStringLiteral("3.33335")).toString(), QStringLiteral("3.3334"));
    // Unlike the cost detail reader, which takes "abc" as 0, these readers throw on text without a
    // number and on an empty string.
    EXPECT_THROW(readCurrency(QStringLiteral("abc")), EngineError);
    EXPECT_THROW(readDouble(QString()), EngineError);
}

TEST(PostingCostDetail, ItemsAreWrittenInPlainDecimals)
{
    // The order is price, quantity, value: 2.5 × 10 = 25.
    EXPECT_EQ(costDetailItemText(*Currency::parse(u"2.5"), Currency::fromInt(10), Currency::fromInt(25)),
              QStringLiteral("2.5,10,25"));
    EXPECT_EQ(costDetailItemText(*Currency::parse(u"-0.125"), Currency::fromInt(-2), *Currency::parse(u"0.25")),
              QStringLiteral("-0.125,-2,0.25"));
}

TEST(PostingCostDetail, ReadingTable)
{
    struct Case { const char *text; bool ok; const char *items; };
    const Case cases[] = {
        {"2.5,10,25;3,5,15", true, "2.5,10,25;3,5,15"},
        {"2.5,10,25;3,5,15;", true, "2.5,10,25;3,5,15"},
        {"3.3333,3", true, "3.3333,3,9.9999"},          // value missing: quantity × price
        {"2,4,10,99", true, "2,4,10"},                  // numbers beyond the third ignored
        {"abc,2,x", true, "0,2,0"},                     // a text without a number counts as 0
        {"1.5kg,2", true, "1.5,2,3"},
        {"2,1;;3,1", false, ""},                        // two ";" in a row
        {"2", false, ""},
        {";", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QList<CostDetailItem> items;
        // A refused text must also leave the list empty: "2,1;;3,1" starts with a good item, but
        // the joined result below is still expected to be "".
        EXPECT_EQ(parseCostDetail(QString::fromUtf8(c.text), items), c.ok);
        QStringList texts;
        for (const auto &i : items)
            texts << costDetailItemText(i.price, i.quantity, i.value);
        EXPECT_EQ(texts.join(QLatin1Char(';')), QString::fromUtf8(c.items));
    }
}

TEST(PostingDumpModeCode, CreateGivesTheDefaultDigits)
{
    clsDumpMode mode;
    mode.Create(QStringLiteral("加工入库"));
    EXPECT_EQ(mode.CurrentState(), DumpModeState::New);
    EXPECT_EQ(mode.DumpID, 0);
    EXPECT_EQ(mode.DumpModeCode(), QStringLiteral("11001140"));
    // An empty code is accepted and leaves the default digits, whereas a code that is merely too
    // short throws.
    mode.parseCode(QString());
    EXPECT_EQ(mode.DumpModeCode(), QStringLiteral("11001140"));
}

TEST(PostingDumpModeCode, ParsesPositionByPosition)
{
    clsDumpMode mode;
    // The digits stand, in order, for the eight attributes read below. Parsing does not apply the
    // setters' rules: this code holds direction 1 together with JoinAverage 0, a pair that
    // setJoinAverage refuses.
    mode.parseCode(QStringLiteral("01110071"));
    EXPECT_EQ(mode.AmountRalatived(), 0);
    EXPECT_EQ(mode.UnitRalatived(), 1);
    EXPECT_EQ(mode.RalRoles, 1);
    EXPECT_EQ(mode.OperDirection(), 1);
    EXPECT_EQ(mode.JoinAverage(), 0);
    EXPECT_EQ(mode.CheckNeeded(), 0);
    EXPECT_EQ(mode.DeelPrice(), 7);
    EXPECT_TRUE(mode.SysRemained());
    EXPECT_EQ(mode.DumpModeCode(), QStringLiteral("01110071"));

    // A damaged code fails after setting what it could read.
    clsDumpMode damaged;
    damaged.Create(QStringLiteral("x"));
    // The four digits present are applied before the throw, and JoinAverage keeps the 1 from
    // Create. A caller that catches the error therefore holds a partly changed mode.
    EXPECT_THROW(damaged.parseCode(QStringLiteral("0011")), EngineError);
    EXPECT_EQ(damaged.AmountRalatived(), 0);
    EXPECT_EQ(damaged.OperDirection(), 1);
    EXPECT_EQ(damaged.JoinAverage(), 1);
    EXPECT_THROW(damaged.parseCode(QStringLiteral("11a01140")), EngineError);
    EXPECT_THROW(damaged.parseCode(QStringLiteral("1100114")), EngineError);
}

TEST(PostingDumpModeCode, SettersKeepTheRulesBetweenAttributes)
{
    clsDumpMode m;
    m.Create(QStringLiteral("m"));
    m.setDeelPrice(3);                       // first in first out needs goods going out
    EXPECT_EQ(m.DeelPrice(), 4);
    m.setOperDirection(1);
    // With direction 1 the average flag cannot be cleared; z below, still at direction 0, can
    // clear it.
    m.setJoinAverage(0);
    EXPECT_EQ(m.JoinAverage(), 1);
    m.setDeelPrice(3);
    EXPECT_EQ(m.DeelPrice(), 3);
    // Changing the direction does not check the price rule again, so the order of the setter calls
    // affects the final state.
    m.setOperDirection(0);                   // an earlier rule 3 stays
    EXPECT_EQ(m.DeelPrice(), 3);

    clsDumpMode z;
    z.Create(QStringLiteral("z"));
    z.setJoinAverage(0);
    z.setCheckNeeded(0);
    EXPECT_EQ(z.JoinAverage(), 0);
    // Price rule 2 turns both flags back on, although they were cleared just before, and then
    // holds them at 1.
    z.setDeelPrice(2);
    EXPECT_EQ(z.JoinAverage(), 1);
    EXPECT_EQ(z.CheckNeeded(), 1);
    z.setCheckNeeded(0);                     // ignored while the price is zero
    EXPECT_EQ(z.CheckNeeded(), 1);
    z.setJoinAverage(0);
    EXPECT_EQ(z.JoinAverage(), 1);

    clsDumpMode r;
    r.Create(QStringLiteral("r"));
    r.setAmountRalatived(0);                 // no related mode: stays 1
    r.setUnitRalatived(0);
    EXPECT_EQ(r.AmountRalatived(), 1);
    EXPECT_EQ(r.UnitRalatived(), 1);
    // Once a related mode is set, both flags can be cleared, which gives the leading "00"; the
    // third digit is RalRoles.
    r.setRalDumpID(7);
    r.RalRoles = 1;
    r.setAmountRalatived(0);
    r.setUnitRalatived(0);
    EXPECT_EQ(r.DumpModeCode(), QStringLiteral("00101140"));
    // Removing the related mode resets the role and puts both flags back to 1, so the code returns
    // to the default digits.
    r.setRalDumpID(0);
    EXPECT_EQ(r.RalRoles, 0);
    EXPECT_EQ(r.DumpModeCode(), QStringLiteral("11001140"));
}
