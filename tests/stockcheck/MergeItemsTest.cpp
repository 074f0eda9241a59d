// Merging duplicates into one target: every reference re-pointed, the target's stock rows combined
// per location, its totals recomputed from its cost layers, all or nothing under the writer lock.
#include "StockcheckFixture.h"

#include "stockcheck/GoodsAdjust.h"
#include "stockcheck/MergeItems.h"
#include "stockcheck/StockVerification.h"

#include <functional>

namespace kv::test {
namespace {

class MergeItemsTest : public StockcheckFixture
{
public:
    MergeOutcome merge(MergeKind kind, qint64 target, const QList<qint64> &others)
    {
        return MergeItems(db(), ui, kind, target, others);
    }
    QStringList stockOf(qint64 id)
    {
        return rows(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表 WHERE ID=? ORDER BY 货位"), {id});
    }
    QStringList totalsOf(qint64 id)
    {
        return rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE ID=?"), {id});
    }
};

struct StockCase
{
    const char *name;
    std::function<void(MergeItemsTest &, qint64 target, qint64 duplicate)> setUp;
    QStringList stock;    // the target's stock rows afterwards, "货位|数量"
    QString totals;       // "库存总额|平均单价"
};

TEST_F(MergeItemsTest, GoodsStockRowsAndTotalsAsATable)
{
    const QList<StockCase> cases = {
        {"same and different locations",
         [](MergeItemsTest &t, qint64 a, qint64 b) {
             t.stock(a, QStringLiteral("A"), 5);
             t.stock(b, QStringLiteral("A"), 3);
             t.stock(b, QStringLiteral("B"), 2);
             t.layer(a, 5, 2);
             t.layer(b, 5, 4);
         },
         {QStringLiteral("A|8"), QStringLiteral("B|2")}, QStringLiteral("30|3")},
        {"locations compared without letter case",
         [](MergeItemsTest &t, qint64 a, qint64 b) {
             t.stock(a, QStringLiteral("room"), 1);
             t.stock(b, QStringLiteral("ROOM"), 2);
             t.layer(a, 3, 1);
         },
         {QStringLiteral("room|3")}, QStringLiteral("3|1")},
        {"a location typed in full-width forms is the same location",
         [](MergeItemsTest &t, qint64 a, qint64 b) {
             t.stock(a, QStringLiteral("A-1"), 1);
             t.stock(b, QStringLiteral("Ａ－１"), 2);
             t.stock(b, QStringLiteral("仓\u3000二"), 4);
             t.layer(a, 7, 1);
         },
         // Listed in the account set's text order, which puts Chinese before Latin letters.
         {QStringLiteral("仓\u3000二|4"), QStringLiteral("A-1|3")}, QStringLiteral("7|1")},
        {"only the duplicate has stock",
         [](MergeItemsTest &t, qint64, qint64 b) {
             t.stock(b, QStringLiteral("C"), 4);
             t.layer(b, 4, 2.5);
         },
         {QStringLiteral("C|4")}, QStringLiteral("10|2.5")},
        {"layers summing to quantity 0",
         [](MergeItemsTest &t, qint64 a, qint64 b) {
             t.layer(a, 2, 3);
             t.layer(b, -2, 1);
         },
         {}, QStringLiteral("4|0")},
        {"no layers at all",
         [](MergeItemsTest &t, qint64 a, qint64) {
             t.stock(a, QStringLiteral("A"), 1);
             t.db().exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=9, 平均单价=9 WHERE ID=?"), {a});
         },
         {QStringLiteral("A|1")}, QStringLiteral("0|0")},
        {"average price rounded to four decimals",
         [](MergeItemsTest &t, qint64 a, qint64 b) {
             t.layer(a, 1, 1);
             t.layer(b, 2, 1);
             t.layer(b, 0, 0);
             t.db().exec(QStringLiteral("UPDATE 库存序列表 SET 单价=0.5, 总额=1 WHERE ID=? AND 数量=2"), {b});
         },
         {}, QStringLiteral("2|0.6667")},
    };
    int n = 0;
    for (const StockCase &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const qint64 a = goods(QStringLiteral("T%1").arg(n));
        const qint64 b = goods(QStringLiteral("D%1").arg(n));
        c.setUp(*this, a, b);
        const MergeOutcome out = merge(MergeKind::Goods, a, {b});
        ASSERT_EQ(out.result, MergeOutcome::Merged) << out.error.toStdString();
        EXPECT_EQ(stockOf(a), c.stock);
        EXPECT_EQ(totalsOf(a), QStringList{c.totals});
        EXPECT_TRUE(stockOf(b).isEmpty());
        EXPECT_TRUE(rows(QStringLiteral("SELECT ID FROM 货品信息表 WHERE ID=?"), {b}).isEmpty());
        EXPECT_TRUE(rows(QStringLiteral("SELECT ID FROM 库存序列表 WHERE ID=?"), {b}).isEmpty());
    }
}

// Stock-ins typed by their totals (8 for 26, 8 for 22, 3 for 10) leave layers whose price is the total
// over the quantity to four decimals, so quantity × price falls short of or passes the value the
// layer holds. The postings and the goods repair keep the stock value at the layers' value: the
// merged goods keep it too, to the last digit, and no check finds them afterwards.
TEST_F(MergeItemsTest, LayersValuedByTheirTotalsKeepTheirValueThroughTheMerge)
{
    const auto valued = [this](qint64 id, double qty, double total) {
        db().exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, ?, ?, ?, '2004-01-01 08:00:00')"),
                  {id, qty, Currency::fromDouble(total / qty).toVariant(), total});
    };
    const qint64 target = goods(QStringLiteral("T"), 2.9167, 35);
    const qint64 duplicate = goods(QStringLiteral("D"), 3.0909, 34);
    stock(target, QStringLiteral("A"), 12);
    stock(duplicate, QStringLiteral("A"), 11);
    valued(target, 3, 10);       // 3.3333 × 3 = 9.9999
    valued(target, 9, 25);       // 2.7778 × 9 = 25.0002
    valued(duplicate, 8, 26);    // 3.25 exactly
    valued(duplicate, 3, 8);     // 2.6667 × 3 = 8.0001
    for (int check = QuantityDifference; check <= AveragePrice; ++check)
        ASSERT_TRUE(RunVerifyCheck(db(), check).isEmpty()) << "before, check " << check;

    ASSERT_EQ(merge(MergeKind::Goods, target, {duplicate}).result, MergeOutcome::Merged);
    // 10 + 25 + 26 + 8 = 69 over 23 = 3.
    EXPECT_EQ(totalsOf(target), QStringList{QStringLiteral("69|3")});
    for (int check = QuantityDifference; check <= AveragePrice; ++check)
        EXPECT_TRUE(RunVerifyCheck(db(), check).isEmpty()) << "check " << check;
    EXPECT_EQ(VerifyAdjustText(db(), QStringLiteral("T")), QStringLiteral("校验过程没有发现任何问题."));
}

// Layers worth 4.0803 and 21.00 over 6 are an average of exactly 4.18005. The postings and the
// goods repair, which divide as doubles, make that 4.1801, and so do both verifications; the merge
// gives the same, and the merged goods pass every check.
TEST_F(MergeItemsTest, AnAverageOnAHalfAtTheFifthDecimalIsTheOneTheChecksExpect)
{
    const qint64 target = goods(QStringLiteral("T"));
    const qint64 duplicate = goods(QStringLiteral("D"));
    stock(target, QStringLiteral("A"), 1);
    stock(duplicate, QStringLiteral("A"), 5);
    layer(target, 1, 4.0803);
    layer(duplicate, 5, 4.2);
    ASSERT_EQ(merge(MergeKind::Goods, target, {duplicate}).result, MergeOutcome::Merged);
    EXPECT_EQ(totalsOf(target), QStringList{QStringLiteral("25.0803|4.1801")});
    for (int check = QuantityDifference; check <= AveragePrice; ++check)
        EXPECT_TRUE(RunVerifyCheck(db(), check).isEmpty()) << "check " << check;
    EXPECT_EQ(VerifyAdjustText(db(), QStringLiteral("T")), QStringLiteral("校验过程没有发现任何问题."));
}

TEST_F(MergeItemsTest, GoodsReferencesAllPointAtTheTarget)
{
    const qint64 target = goods(QStringLiteral("T"));
    const qint64 dup1 = goods(QStringLiteral("D1"));
    const qint64 dup2 = goods(QStringLiteral("D2"));
    const qint64 kit = goods(QStringLiteral("K"));
    const qint64 part = goods(QStringLiteral("P"));
    const qint64 other = goods(QStringLiteral("O"));
    for (const qint64 id : {target, dup1, dup2}) {
        db().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位) VALUES (?, 1, 1, 1, 1, '2004-01-01 00:00:00', 'A')"), {id});
        db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位) VALUES (?, 1, 1, 1, 1, '2004-01-01 00:00:00', 'A')"), {id});
        db().exec(QStringLiteral("INSERT INTO 调拨记录表 (ID, 调拨单号, 数量, 时间, 当前货位, 目的货位) VALUES (?, 1, 1, '2004-01-01 00:00:00', 'A', 'B')"), {id});
        db().exec(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, 货位, 单价, 数量, 价值, 时间) VALUES (?, 1, 'A', 1, 1, 1, '2004-01-01 00:00:00')"), {id});
    }
    // A kit holding the target and a duplicate; a duplicate that is a kit; a plan naming both.
    db().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, 1, 5), (?, ?, 2, 6), (?, ?, 4, 0)"),
              {kit, target, kit, dup1, dup2, part});
    db().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, 3, 0)"), {kit, other});
    db().exec(QStringLiteral("INSERT INTO 计划项目表 (ID, GID, Amount) VALUES (1, ?, 4), (1, ?, 1), (2, ?, 7)"),
              {target, dup1, dup2});
    db().exec(QStringLiteral("INSERT INTO 计划差额表 (ID, GID, Amount, Stock, Plan) VALUES (1, ?, 1, 2, 3), (1, ?, 10, 20, 30)"),
              {target, dup2});
    const qint64 c = check(QStringLiteral("2004-01-01 00:00:00"));
    db().exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量) VALUES (?, ?, 'A', 1), (?, ?, 'A', 2)"),
              {c, dup1, c, target});

    const MergeOutcome out = merge(MergeKind::Goods, target, {dup1, target, dup2});
    ASSERT_EQ(out.result, MergeOutcome::Merged) << out.error.toStdString();

    for (const char *table : {"入库记录表", "出库记录表", "调拨记录表", "处理记录表"})
        EXPECT_EQ(rows(QStringLiteral("SELECT ID, COUNT(*) FROM %1 GROUP BY ID").arg(QString::fromUtf8(table))),
                  QStringList{QStringLiteral("%1|3").arg(target)})
            << table;
    EXPECT_EQ(rows(QStringLiteral("SELECT CID, GID, Qty, Price FROM 套件配置表 ORDER BY CID, GID")),
              (QStringList{QStringLiteral("%1|%2|4|0").arg(target).arg(part), QStringLiteral("%1|%2|3|5.6667").arg(kit).arg(target),
                           QStringLiteral("%1|%2|3|0").arg(kit).arg(other)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, GID, Amount FROM 计划项目表 ORDER BY ID")),
              (QStringList{QStringLiteral("1|%1|5").arg(target), QStringLiteral("2|%1|7").arg(target)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, GID, Amount, Stock, Plan FROM 计划差额表")),
              QStringList{QStringLiteral("1|%1|11|22|33").arg(target)});
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT Goods_ID FROM 盘库记录表")), QStringList{QString::number(target)});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码 FROM 货品信息表 ORDER BY ID")),
              (QStringList{QStringLiteral("T"), QStringLiteral("K"), QStringLiteral("P"), QStringLiteral("O")}));
}

struct KitFoldCase
{
    const char *name;
    double targetQty, targetPrice, duplicateQty, duplicatePrice;
    QString component;   // the kit's one component row afterwards, "Qty|Price"
};

// A kit holding a goods item and its duplicate keeps its worth: the folded component takes the price
// that carries the value of both rows.
TEST_F(MergeItemsTest, KitComponentFoldedFromTwoPricesKeepsTheKitValue)
{
    const QList<KitFoldCase> cases = {
        {"a third of a cent", 1, 5, 2, 6, QStringLiteral("3|5.6667")},
        {"prices that divide", 2, 10, 1, 0.01, QStringLiteral("3|6.67")},
        {"one row without a price", 3, 0, 1, 8, QStringLiteral("4|2")},
        {"quantities adding up to nothing", 1, 5, -1, 7, QStringLiteral("0|5")},
    };
    for (const KitFoldCase &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM 套件配置表"));
        db().exec(QStringLiteral("DELETE FROM 货品信息表"));
        const qint64 kit = goods(QStringLiteral("K"));
        const qint64 target = goods(QStringLiteral("T"));
        const qint64 duplicate = goods(QStringLiteral("D"));
        db().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, ?, ?), (?, ?, ?, ?)"),
                  {kit, target, c.targetQty, c.targetPrice, kit, duplicate, c.duplicateQty, c.duplicatePrice});
        ASSERT_EQ(merge(MergeKind::Goods, target, {duplicate}).result, MergeOutcome::Merged);
        EXPECT_EQ(rows(QStringLiteral("SELECT GID, Qty, Price FROM 套件配置表 WHERE CID=?"), {kit}),
                  QStringList{QString::number(target) + QLatin1Char('|') + c.component});
    }
}

// Merging a kit registered twice keeps the target's components once; a target without components
// takes the duplicate's.
TEST_F(MergeItemsTest, DuplicateKitLeavesTheTargetKitsComponentsAsTheyWere)
{
    const qint64 target = goods(QStringLiteral("K1"));
    const qint64 duplicate = goods(QStringLiteral("K2"));
    const qint64 bare = goods(QStringLiteral("K3"));
    const qint64 x = goods(QStringLiteral("X"));
    const qint64 y = goods(QStringLiteral("Y"));
    db().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, 1, 5), (?, ?, 2, 3), (?, ?, 1, 5), (?, ?, 2, 3)"),
              {target, x, target, y, duplicate, x, duplicate, y});

    ASSERT_EQ(merge(MergeKind::Goods, target, {duplicate}).result, MergeOutcome::Merged);
    const QStringList kit1{QStringLiteral("%1|%2|1|5").arg(target).arg(x), QStringLiteral("%1|%2|2|3").arg(target).arg(y)};
    EXPECT_EQ(rows(QStringLiteral("SELECT CID, GID, Qty, Price FROM 套件配置表 ORDER BY CID, GID")), kit1);

    ASSERT_EQ(merge(MergeKind::Goods, bare, {target}).result, MergeOutcome::Merged);
    EXPECT_EQ(rows(QStringLiteral("SELECT CID, GID, Qty, Price FROM 套件配置表 ORDER BY CID, GID")),
              (QStringList{QStringLiteral("%1|%2|1|5").arg(bare).arg(x), QStringLiteral("%1|%2|2|3").arg(bare).arg(y)}));
}

TEST_F(MergeItemsTest, KitThatWouldHoldItselfIsRefusedAndNothingChanges)
{
    const qint64 kit = goods(QStringLiteral("K"));
    const qint64 part = goods(QStringLiteral("P"));
    db().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, 1, 0)"), {kit, part});
    db().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位) VALUES (?, 1, 1, 1, 1, '2004-01-01 00:00:00', 'A')"), {part});
    const MergeOutcome out = merge(MergeKind::Goods, kit, {part});
    EXPECT_EQ(out.result, MergeOutcome::Failed);
    EXPECT_EQ(out.error, QStringLiteral("对不起!合并后套件将包含其自身,不能合并!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM 入库记录表")), QStringList{QString::number(part)});
}

// A kit and an ordinary goods item are never one item registered twice. Merged, the kit would take
// the item's stock and cost layers, which no document can ever issue (a kit line is posted as its
// components), and a kit holding the item as a component would hold a kit. Either way round the
// merge is refused and nothing changes; two kits, or two ordinary items, still merge.
TEST_F(MergeItemsTest, AKitAndAnOrdinaryItemAreNotMerged)
{
    struct Case
    {
        const char *name;
        QVariant targetComplex, duplicateComplex;
        bool merged;
    };
    const QList<Case> cases = {
        {"ordinary item into a kit", 1, 0, false},
        {"kit into an ordinary item", 0, 1, false},
        {"kit marked as an older build marks it, into an ordinary item", 0, QStringLiteral("True"), false},
        {"kit marked -1 into a kit marked 1", 1, -1, true},
        {"two ordinary items", 0, 0, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const qint64 target = goods(QStringLiteral("T%1").arg(n));
        const qint64 duplicate = goods(QStringLiteral("D%1").arg(n));
        const qint64 part = goods(QStringLiteral("P%1").arg(n));
        const qint64 other = goods(QStringLiteral("K%1").arg(n));
        db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex=? WHERE ID=?"), {c.targetComplex, target});
        db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex=? WHERE ID=?"), {c.duplicateComplex, duplicate});
        db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex=1 WHERE ID=?"), {other});
        stock(duplicate, QStringLiteral("A"), 5);
        layer(duplicate, 5, 2);
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=10, 平均单价=2 WHERE ID=?"), {duplicate});
        db().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, 1, 0), (?, ?, 2, 0)"),
                  {target, part, other, duplicate});
        const auto state = [&] {
            return rows(QStringLiteral("SELECT * FROM 货品信息表 ORDER BY ID")) + rows(QStringLiteral("SELECT * FROM 当前库存表 ORDER BY rowid"))
                   + rows(QStringLiteral("SELECT * FROM 库存序列表 ORDER BY rowid"))
                   + rows(QStringLiteral("SELECT * FROM 套件配置表 ORDER BY rowid"));
        };
        const QStringList before = state();
        const MergeOutcome out = merge(MergeKind::Goods, target, {duplicate});
        if (c.merged) {
            EXPECT_EQ(out.result, MergeOutcome::Merged) << out.error.toStdString();
            EXPECT_EQ(stockOf(target), QStringList{QStringLiteral("A|5")});
        } else {
            EXPECT_EQ(out.result, MergeOutcome::Failed);
            EXPECT_EQ(out.error, QStringLiteral("对不起!套件与普通货品不能合并!"));
            EXPECT_EQ(state(), before);
        }
    }
}

TEST_F(MergeItemsTest, CustomersAndEmployeesAreRepointedAndDeleted)
{
    const qint64 goodsId = goods(QStringLiteral("G"));
    const qint64 c1 = partner(QStringLiteral("甲公司"));
    const qint64 c2 = partner(QStringLiteral("甲公司(重复)"));
    const qint64 e1 = employee(QStringLiteral("张三"));
    const qint64 e2 = employee(QStringLiteral("张三二"));
    db().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID) VALUES (?, 1, 1, 1, 1, '2004-01-01 00:00:00', 'A', ?, ?)"),
              {goodsId, e2, c2});
    db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID) VALUES (?, 1, 1, 1, 1, '2004-01-01 00:00:00', 'A', ?, ?)"),
              {goodsId, e2, c2});
    db().exec(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, 货位, 单价, 数量, 价值, 时间, 经办人ID, RalUnit_ID) VALUES (?, 1, 'A', 1, 1, 1, '2004-01-01 00:00:00', ?, ?)"),
              {goodsId, e2, c2});
    db().exec(QStringLiteral("UPDATE 货品信息表 SET Sup_ID=?, Cus_ID=?, Ral_ID=?, ITrans_ID=?, DTrans_ID=?"), {c2, c2, c2, e2, e2});

    ASSERT_EQ(merge(MergeKind::Customers, c1, {c2}).result, MergeOutcome::Merged);
    EXPECT_EQ(rows(QStringLiteral("SELECT Cus_ID FROM 客户信息表")), QStringList{QString::number(c1)});
    EXPECT_EQ(rows(QStringLiteral("SELECT Sup_ID FROM 入库记录表 UNION ALL SELECT Cus_ID FROM 出库记录表 UNION ALL "
                                  "SELECT RalUnit_ID FROM 处理记录表 UNION ALL SELECT Sup_ID FROM 货品信息表 UNION ALL "
                                  "SELECT Ral_ID FROM 货品信息表")),
              QStringList(5, QString::number(c1)));
    // Customers are not employees: the handlers stay.
    EXPECT_EQ(rows(QStringLiteral("SELECT 经办人ID FROM 入库记录表")), QStringList{QString::number(e2)});

    ASSERT_EQ(merge(MergeKind::Employees, e1, {e2}).result, MergeOutcome::Merged);
    EXPECT_EQ(rows(QStringLiteral("SELECT Emp_ID FROM 雇员信息表")), QStringList{QString::number(e1)});
    EXPECT_EQ(rows(QStringLiteral("SELECT 经办人ID FROM 入库记录表 UNION ALL SELECT 经办人ID FROM 出库记录表 UNION ALL "
                                  "SELECT 经办人ID FROM 处理记录表 UNION ALL SELECT ITrans_ID FROM 货品信息表 UNION ALL "
                                  "SELECT DTrans_ID FROM 货品信息表")),
              QStringList(5, QString::number(e1)));
}

TEST_F(MergeItemsTest, RefusedWhileAStockCheckRunsInTheAccountSet)
{
    const qint64 a = goods(QStringLiteral("A"));
    const qint64 b = goods(QStringLiteral("B"));
    stock(b, QStringLiteral("X"), 1);
    // Another workstation started the check: this one's copy still says none runs.
    setSys(QStringLiteral("CheckMode"), QStringLiteral("6"));
    ASSERT_NE(ws->settings.StockViewKind, 6);
    EXPECT_EQ(merge(MergeKind::Goods, a, {b}).result, MergeOutcome::CheckRunning);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM 当前库存表")), QStringList{QString::number(b)});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringList{QStringLiteral("2")});
}

// The target was deleted at another workstation after it was put into the list: the duplicates keep
// their rows and their records, nothing is moved to a key that no longer exists.
TEST_F(MergeItemsTest, ATargetDeletedMeanwhileIsRefusedAndTheDuplicatesStay)
{
    struct Case
    {
        MergeKind kind;
        const char *master;
        const char *key;
        const char *recordColumn;
    };
    const Case cases[] = {{MergeKind::Goods, "货品信息表", "ID", "ID"},
                          {MergeKind::Customers, "客户信息表", "Cus_ID", "Sup_ID"},
                          {MergeKind::Employees, "雇员信息表", "Emp_ID", "经办人ID"}};
    for (const Case &c : cases) {
        const QString master = QString::fromUtf8(c.master);
        const QString key = QString::fromUtf8(c.key);
        qint64 target = 0, duplicate = 0;
        switch (c.kind) {
        case MergeKind::Goods:
            target = goods(QStringLiteral("T%1").arg(int(c.kind)));
            duplicate = goods(QStringLiteral("D%1").arg(int(c.kind)));
            stock(duplicate, QStringLiteral("A"), 2);
            layer(duplicate, 2, 3);
            break;
        case MergeKind::Customers:
            target = partner(QStringLiteral("目标客户"));
            duplicate = partner(QStringLiteral("重复客户"));
            break;
        case MergeKind::Employees:
            target = employee(QStringLiteral("目标雇员"));
            duplicate = employee(QStringLiteral("重复雇员"));
            break;
        }
        // A record of the duplicate: its goods, its supplier or its handler.
        db().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间) VALUES (1, 7, 2, 3, 6, '2004-01-01 08:00:00')"));
        db().exec(QStringLiteral("UPDATE 入库记录表 SET %1 = ?").arg(QString::fromUtf8(c.recordColumn)), {duplicate});
        // Another workstation deletes the target.
        db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(master, key), {target});

        const MergeOutcome out = merge(c.kind, target, {duplicate});
        EXPECT_EQ(out.result, MergeOutcome::Failed) << c.master;
        EXPECT_EQ(out.error, QStringLiteral("对不起!合并目标已不存在,不能合并!")) << c.master;
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(master, key), {duplicate}),
                  QStringList{QStringLiteral("1")})
            << c.master;
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM 入库记录表 WHERE 入库单号 = 7").arg(QString::fromUtf8(c.recordColumn))),
                  QStringList{QString::number(duplicate)})
            << c.master;
        if (c.kind == MergeKind::Goods) {
            EXPECT_EQ(stockOf(duplicate), QStringList{QStringLiteral("A|2")});
        }
        db().exec(QStringLiteral("DELETE FROM 入库记录表"));
    }
}

TEST_F(MergeItemsTest, LockHeldElsewhereRollsBackWithTheDatabaseMessage)
{
    const qint64 a = goods(QStringLiteral("A"));
    const qint64 b = goods(QStringLiteral("B"));
    OpenOptions options;
    options.password = kTestPassword;
    auto other = Database::open(db().path(), options);
    other->beginTrans();
    other->execAffected(QStringLiteral("UPDATE 系统信息表 SET No = No WHERE ID = 1"));
    auto mine = Database::open(db().path(), [&] {
        OpenOptions o;
        o.password = kTestPassword;
        o.lockWait = std::chrono::milliseconds(200);
        return o;
    }());
    const MergeOutcome out = MergeItems(*mine, ui, MergeKind::Goods, a, {b});
    EXPECT_NE(out.result, MergeOutcome::Merged);
    other->rollback();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringList{QStringLiteral("2")});
}

// Two goods each worth 600,000,000,000,000.00 in their layers would make one worth more than an
// amount holds: the merge is refused as the goods' stock value column refuses such a number, and
// neither goods item, its stock nor its layers change. It was made with the largest amount as the
// stock value and half of it as the average price.
TEST_F(MergeItemsTest, GoodsWorthMoreTogetherThanAnAmountHoldsAreNotMerged)
{
    const qint64 a = goods(QStringLiteral("A"), 600000000000000.0, 600000000000000.0);
    const qint64 b = goods(QStringLiteral("B"), 600000000000000.0, 600000000000000.0);
    stock(a, QStringLiteral("X"), 1);
    stock(b, QStringLiteral("X"), 1);
    layer(a, 1, 600000000000000.0);
    layer(b, 1, 600000000000000.0);
    const MergeOutcome out = merge(MergeKind::Goods, a, {b});
    EXPECT_EQ(out.result, MergeOutcome::Failed);
    EXPECT_EQ(out.error, QStringLiteral("数值字段溢出: [库存总额]"));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 库存总额, 平均单价 FROM 货品信息表 ORDER BY ID")),
              (QStringList{QStringLiteral("%1|600000000000000|600000000000000").arg(a),
                           QStringLiteral("%1|600000000000000|600000000000000").arg(b)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY ID")),
              (QStringList{QStringLiteral("%1|X|1").arg(a), QStringLiteral("%1|X|1").arg(b)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量, 单价 FROM 库存序列表 ORDER BY ID")),
              (QStringList{QStringLiteral("%1|1|600000000000000").arg(a), QStringLiteral("%1|1|600000000000000").arg(b)}));
}

// A kit holding a goods item and its duplicate at prices an amount holds keeps one component at the
// price that keeps the value of both, also when that value is more than an amount holds (ten at
// 100,000,000,000,000.00 and ten at 300,000,000,000,000.00 are twenty at 200,000,000,000,000.00): the
// merge was refused with the English text "amount out of range". A price no amount holds refuses
// the merge as the price column refuses it, and nothing changes.
TEST_F(MergeItemsTest, KitComponentsWorthMoreThanAnAmountHoldsFoldAtTheirPrice)
{
    struct Case
    {
        const char *name;
        double targetQty, targetPrice, duplicateQty, duplicatePrice;
        QString component;   // the kit's one row afterwards, Qty|Price; empty when refused
    };
    const QList<Case> cases = {
        {"a value beyond an amount, a price within", 10, 100000000000000.0, 10, 300000000000000.0,
         QStringLiteral("20|200000000000000")},
        {"a price beyond an amount", 1, 900000000000000.0, -0.5, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM 套件配置表"));
        db().exec(QStringLiteral("DELETE FROM 货品信息表"));
        const qint64 kit = goods(QStringLiteral("K"));
        const qint64 target = goods(QStringLiteral("T"));
        const qint64 duplicate = goods(QStringLiteral("D"));
        db().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, ?, ?), (?, ?, ?, ?)"),
                  {kit, target, c.targetQty, c.targetPrice, kit, duplicate, c.duplicateQty, c.duplicatePrice});
        const QStringList before = rows(QStringLiteral("SELECT GID, Qty, Price FROM 套件配置表 ORDER BY GID"));
        const MergeOutcome out = merge(MergeKind::Goods, target, {duplicate});
        if (c.component.isEmpty()) {
            EXPECT_EQ(out.result, MergeOutcome::Failed);
            EXPECT_EQ(out.error, QStringLiteral("数值字段溢出: [Price]"));
            EXPECT_EQ(rows(QStringLiteral("SELECT GID, Qty, Price FROM 套件配置表 ORDER BY GID")), before);
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringList{QStringLiteral("3")});
        } else {
            EXPECT_EQ(out.result, MergeOutcome::Merged) << out.error.toStdString();
            EXPECT_EQ(rows(QStringLiteral("SELECT GID, Qty, Price FROM 套件配置表 WHERE CID=?"), {kit}),
                      QStringList{QString::number(target) + QLatin1Char('|') + c.component});
        }
    }
}

} // namespace
} // namespace kv::test
