// The expression behind a column alias, as the view builders and the query windows use it to sort
// and filter by a summarised or renamed column.
#include "core/ResolveAlias.h"
#include "platform/ScriptedUserService.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

struct AliasCase
{
    const char *sql;
    const char *name;
    const char *expected;
};

class CoreResolveAlias : public ::testing::TestWithParam<AliasCase> {};

TEST_P(CoreResolveAlias, GivesTheExpressionOrTheName)
{
    const AliasCase &c = GetParam();
    ScriptedUserService ui;
    EXPECT_EQ(ResolveAlias(QString::fromUtf8(c.sql), QString::fromUtf8(c.name), ui), QString::fromUtf8(c.expected));
    EXPECT_TRUE(ui.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    CoreAliasCases, CoreResolveAlias,
    ::testing::Values(
        AliasCase{"SELECT 类别, SUM(库存数量表.数量) AS 数量 FROM 库存数量表 GROUP BY 类别", "数量", "SUM(库存数量表.数量)"},
        AliasCase{"SELECT 类别, SUM(库存数量表.数量) AS 数量 FROM 库存数量表 GROUP BY 类别", "类别", "类别"},
        // Only the alias loses its brackets: a bracketed name matches nothing.
        AliasCase{"SELECT 类别, SUM(库存数量表.数量) AS 数量 FROM 库存数量表 GROUP BY 类别", "[数量]", "[数量]"},
        AliasCase{"SELECT a.x as [Total] FROM a", "total", "a.x"},
        // The whole select item: a sort or a condition on the first part of it alone would order by
        // another value or never match.
        AliasCase{"SELECT x + y AS z FROM t", "z", "x + y"},
        AliasCase{"SELECT a, x + y AS z FROM t", "z", "x + y"},
        AliasCase{"SELECT qdftmp1.类别 & ' 小计:' & Format(qdftmp1.小计金额, 'Currency') AS [类别(小计)], 小计金额 FROM qdftmp1",
                  "类别(小计)", "qdftmp1.类别 & ' 小计:' & Format(qdftmp1.小计金额, 'Currency')"},
        // Commas and parentheses in quotes or brackets are the item's own.
        AliasCase{"SELECT a, 'x, (y' & [单 价,元] AS z FROM t", "z", "'x, (y' & [单 价,元]"},
        // The keywords that open a select list are not part of its first item.
        AliasCase{"SELECT DISTINCT TOP 10 PERCENT 数量 * 单价 AS 金额 FROM t", "金额", "数量 * 单价"},
        AliasCase{"select distinctrow a & b as c from t", "c", "a & b"},
        // An item of a sub-select ends at the parenthesis that opens it.
        AliasCase{"SELECT * FROM (SELECT 名称 & 型号 AS 品名 FROM t) AS q", "品名", "名称 & 型号"},
        // The alias of a table gives the table.
        AliasCase{"SELECT x, y FROM t AS a WHERE a.x = 1", "a", "t"},
        // Blanks and commas inside parentheses belong to the expression.
        AliasCase{"SELECT 类别, Sum(SGN(盘库盈亏表.盈亏数量) *盘库盈亏表.盈亏金额) AS 盈亏金额 FROM 盘库盈亏表", "盈亏金额",
                  "Sum(SGN(盘库盈亏表.盈亏数量) *盘库盈亏表.盈亏金额)"},
        AliasCase{"SELECT IIf(a, b, c) AS d,e AS f FROM t", "d", "IIf(a, b, c)"},
        AliasCase{"SELECT 处理记录表.相关数量 AS [待抵/消抵数量], 处理记录表.价值 FROM 处理记录表", "待抵/消抵数量",
                  "处理记录表.相关数量"},
        // The first matching alias wins; later ones are not looked at.
        AliasCase{"SELECT a AS n, b AS n FROM t", "N", "a"},
        // An alias at the very end of the text, and the expression at its very start.
        AliasCase{"x AS y", "y", "x"},
        AliasCase{"SELECT ALL * FROM 入库登记表", "数量", "数量"}));

TEST(CoreResolveAliasFailure, UnbalancedParenthesesAreShownAndGiveNothing)
{
    ScriptedUserService ui;
    EXPECT_EQ(ResolveAlias(QStringLiteral("SELECT Sum(x AS s FROM t"), QStringLiteral("s"), ui), QString());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("查询表达式中的括号配对不合法!"));
    EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
    EXPECT_FALSE(TryResolveAlias(QStringLiteral("SELECT Sum(x AS s FROM t"), QStringLiteral("s")).has_value());
    // The same text is harmless for a name it gives no alias.
    EXPECT_EQ(TryResolveAlias(QStringLiteral("SELECT Sum(x AS s FROM t"), QStringLiteral("t")), QStringLiteral("t"));
}

} // namespace
} // namespace kv
