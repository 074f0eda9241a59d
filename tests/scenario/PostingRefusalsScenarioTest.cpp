// Cancels and corrections the program refuses, typed into the running program: a delivery whose cost
// layer a later sale used up can be neither cancelled nor corrected under strict control. Each
// refusal shows its one message, leaves every table as it was and keeps the record view on the
// record the user chose; once the sale is cancelled, the same delivery is cancelled and the figures
// are those worked out by hand.
#include "ScenarioFixture.h"

namespace kv::test {
namespace {

class PostingRefusalsScenario : public ScenarioFixture
{
protected:
    // Sales mode, first in first out, strict control.
    void prepare(Database &db) override
    {
        for (const char *type : {"CostMode", "CancelStrict"}) {
            db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type=?"), {QString::fromLatin1(type)});
            db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES (?, 0, '0')"),
                    {QString::fromLatin1(type)});
        }
        sellFromTheSet(db);
    }
};

TEST_F(PostingRefusalsScenario, ADeliveryWhoseLayerASaleUsedUpIsRefusedUntilTheSaleIsCancelled)
{
    // 3 at 3.33 (9.99) and 4 at 2.57 (10.28); 3 sold at 6 take the first layer whole: cost 9.99,
    // 4 left worth 10.28, which the store still holds more than the first delivery of.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("3.33")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("2.57")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("6")));
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货价, 备注 FROM 出库记录表")), QStringList{"9.99|3.33,3,9.99;"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{"10.28|2.57"});

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥20.27元"))) << recordTotals().toStdString();
    ASSERT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥10.28元"))) << stockTotals().toStdString();
    const QStringList before = postingTables();

    // The cancel of the first delivery: its layer is gone.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("单价=3.33")));
    ASSERT_NO_FATAL_FAILURE(cancelCurrentLine());
    const QStringList refused{QStringLiteral("对不起,取消操作无法完成!原因可能是后续的操作次数太多.")};
    EXPECT_EQ(notices(), refused);
    EXPECT_EQ(postingTables(), before);
    EXPECT_EQ(records()->recordCount(), 2);
    EXPECT_EQ(records()->value(QStringLiteral("单价")).toString(), QStringLiteral("3.33"));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥20.27元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥10.28元"))) << stockTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("4"));

    // Asked again: the same refusal, nothing doubled or lost.
    ASSERT_NO_FATAL_FAILURE(cancelCurrentLine());
    EXPECT_EQ(notices(), refused);
    EXPECT_EQ(postingTables(), before);
    EXPECT_EQ(records()->value(QStringLiteral("单价")).toString(), QStringLiteral("3.33"));

    // A correction of it to 2 at 3.5 is refused by its cancel half; the window stays open and is
    // closed with 取消.
    bool opened = false;
    entryAction = [&](frmInOut &w) {
        opened = true;
        typeOverBox(w, 1, QStringLiteral("2"));
        typeOverBox(w, 2, QStringLiteral("3.5"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        cancelEntry(w);
    };
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
    entryAction = {};
    EXPECT_TRUE(opened);
    EXPECT_EQ(notices(), refused);
    EXPECT_EQ(postingTables(), before);
    EXPECT_EQ(records()->recordCount(), 2);
    EXPECT_EQ(records()->value(QStringLiteral("单价")).toString(), QStringLiteral("3.33"));

    // A correction of the sale to 10 is refused by its posting half: with the sale given back the
    // store holds 7, and that is what the message says; the sale stays as it was.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=3")));
    opened = false;
    entryAction = [&](frmInOut &w) {
        opened = true;
        typeOverBox(w, 1, QStringLiteral("10"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        cancelEntry(w);
    };
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
    entryAction = {};
    EXPECT_TRUE(opened);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:7 个.")});
    EXPECT_EQ(postingTables(), before);
    EXPECT_EQ(records()->recordCount(), 1);
    EXPECT_EQ(records()->value(QStringLiteral("数量")).toString(), QStringLiteral("3"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥10.28元"))) << stockTotals().toStdString();

    // The sale cancelled: both layers come back whole, so the delivery can go.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=3")));
    ASSERT_NO_FATAL_FAILURE(cancelCurrentLine());
    EXPECT_TRUE(notices().isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 ORDER BY 时标, rowid")),
              (QStringList{"3|3.33|9.99", "4|2.57|10.28"}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("单价=3.33")));
    ASSERT_NO_FATAL_FAILURE(cancelCurrentLine());
    EXPECT_TRUE(notices().isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表")), QStringList{"4|2.57|10.28"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{"10.28|2.57"});
    EXPECT_EQ(column(records(), QStringLiteral("单价")), QStringList{"2.57"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥10.28元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥10.28元"))) << stockTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("4"));
}

} // namespace
} // namespace kv::test
