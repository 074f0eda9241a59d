// A branch's account set left by an earlier build merged into the month's set through the file
// menu: its cost layers keep no value, as that build stored them. The figures the user reads
// afterwards are worked out by hand.
#include "ScenarioFixture.h"

#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "maintenance/ui/MergeWindows.h"

namespace kv::test {
namespace {

class DatamaintScenario : public ScenarioFixture
{
protected:
    bool viewsFollowWindows() const override { return true; }
    void registerMoreWindows(Workspace &ws) override { registerMergeWindows(ws); }

    QStringList goodsTotals()
    {
        return rows(QStringLiteral("SELECT 货品编码, 平均单价, 库存总额 FROM 货品信息表 ORDER BY 货品编码"));
    }
};

// The branch received 6 A01 at 5.10; its layer keeps no value. The
// month's set receives 5 A01 at 6.27 (31.35). Merged, A01 holds 11 worth 31.35 + 30.60 = 61.95,
// 5.6318 apiece (61.95 / 11 = 5.631818...), and all 11 issued at their cost cost 61.95.
TEST_F(DatamaintScenario, ABranchOfAnEarlierBuildMergedInAddsItsStockAtItsCost)
{
    const QString branch = folder.filePath(QStringLiteral("branch.KVD"));
    {
        std::unique_ptr<Database> other = CreateAccountSet(branch, AccountSetPassword());
        ASSERT_TRUE(other);
        fill(*other);
        const QVariant a01 = other->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = 'A01'"));
        other->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID) "
                                   "VALUES (?, 1, 6, 5.1, 30.6, '2024-01-02 00:00:00', '一号库', 1, 1)"),
                    {a01});
        other->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '一号库', 6)"), {a01});
        other->exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, 6, 5.1, NULL, '2024-01-02 00:00:00')"),
                    {a01});
        other->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价 = 5.1, 库存总额 = 30.6 WHERE ID = ?"), {a01});
    }
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("5"), QStringLiteral("6.27")));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|6.27|31.35", "B01|0|0"}));

    ui.clear();
    answerFileDialog(branch);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileCombine")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|5.6318|61.95", "B01|0|0"}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("11"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥61.95元"))) << stockTotals().toStdString();

    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("11"), QString()));
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货价 FROM 出库记录表 WHERE 数量 = 11")), QStringList{"61.95"});
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|5.6318|0", "B01|0|0"}));
}

} // namespace
} // namespace kv::test
