// Processing lines typed under the user's scripts (application mode 2) and the processing modes
// together: the change script works out each line's total from what its boxes show, and a mode
// that prices its goods itself (报损, at the cost of the layers it takes) shows 自动 in the price
// and total boxes. Every booked figure is worked out by hand.
#include "ScriptEntryFixture.h"
#include "ScriptLineTotal.h"

namespace kv::test {
namespace {


class ScriptProcessingModesScenario : public ScriptEntryFixture
{
protected:
    // Damaged goods written off at the cost of their layers (报损), and goods given to the shop at a
    // typed price (赠品).
    void prepare(Database &db) override
    {
        runUserScripts(db, {DocKind::Processing});
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value, Demo) VALUES ('DumpMode', 0, '报损', '11011130'), "
                               "('DumpMode', 0, '赠品', '11001100')"));
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript3"),
                                QStringLiteral("OnChange(Control):=") + kLineTotalOnChange.join(QStringLiteral("\r\n")), db, ui));
    }
};

// Stock-in of 10 A01 at 5 (50.00). Then:
// | mode | typed: quantity, price | booked: quantity, price, value       |
// | 赠品  | 2, 3                   | 2, 3, 6 (the script's total)          |
// | 报损  | 4                      | 4, 5, 20 (the layers' cost: 4 x 5)    |
// Left: 10 + 2 - 4 = 8 pieces.
TEST_F(ScriptProcessingModesScenario, ScriptTotalsMeetAModeThatPricesItself)
{
    ASSERT_EQ(workspace->settings.OperMode, 2);
    enter(0, {Typed{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("50")}});
    ASSERT_EQ(rows(QStringLiteral("SELECT 数量, 总额 FROM 入库记录表")), QStringList{"10|50"});
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(processLine(QStringLiteral("赠品"), QStringLiteral("A01"), QStringLiteral("2"),
                                        QStringLiteral("城西工地"), QStringLiteral("3")));
    ASSERT_NO_FATAL_FAILURE(processLine(QStringLiteral("报损"), QStringLiteral("A01"), QStringLiteral("4"),
                                        QStringLiteral("城西工地")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT d.Value, p.数量, p.单价, p.价值 FROM 处理记录表 p JOIN 系统信息表 d "
                                  "ON d.Type='DumpMode' AND d.ID=p.DumpMode_ID ORDER BY p.M_ID")),
              (QStringList{"赠品|2|3|6", "报损|4|5|20"}));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("8"));
}

} // namespace
} // namespace kv::test
