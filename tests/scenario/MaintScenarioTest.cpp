// A month of a small business's documents carried through the account-set commands of the file
// menu: a part of the goods split off into a set of its own and worked on there, every figure the
// user reads along the way worked out by hand.
#include "ScenarioFixture.h"

#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "maintenance/frmDevider.h"
#include "maintenance/frmImports.h"
#include "maintenance/ui/MergeWindows.h"
#include "maintenance/ui/SplitWindows.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSqlDatabase>
#include <QTabBar>

namespace kv::test {
namespace {

class MaintScenario : public ScenarioFixture
{
protected:
    bool viewsFollowWindows() const override { return true; }
    void registerMoreWindows(Workspace &ws) override
    {
        registerSplitWindows(ws);
        registerMergeWindows(ws);
    }

    // The month: 10 A01 at 5.35 and 10 at 6.27 in one delivery, 8 B01 at 2.50, and 15 A01 issued at
    // their cost, first in first out: 10 × 5.35 + 5 × 6.27 = 53.50 + 31.35 = 84.85. Left: A01 5 at
    // 6.27 (31.35), B01 8 at 2.50 (20.00).
    void postTheMonth()
    {
        ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.35"), {}},
                                         Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("6.27"), {}}}));
        ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5")));
        ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("15"), QString()));
        EXPECT_EQ(rows(QStringLiteral("SELECT 进货价 FROM 出库记录表")), QStringList{"84.85"});
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
        EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("5"));
        EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("8"));
        EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥51.35元"))) << stockTotals().toStdString();
        EXPECT_EQ(goodsTotals(), (QStringList{"A01|6.27|31.35", "B01|2.5|20"}));
    }
    // A delivery of one line whose total is typed over the proposed one, as an invoice gives it.
    void receiveInvoiced(const QString &code, const QString &quantity, const QString &price, const QString &total)
    {
        entryAction = [&](frmInOut &w) {
            w.txtGoodInf[4]->setFocus();
            QTest::keyClicks(w.txtGoodInf[4], code);
            QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
            typeOverBox(w, 1, quantity);
            typeOverBox(w, 2, price);
            typeOverBox(w, 3, total);
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            if (w.isVisible())
                ADD_FAILURE() << "the delivery was not posted: " << ui.lastMessage().toStdString();
        };
        const bool clicked = clickEntry(QStringLiteral("mnuSubOperate_0"));
        entryAction = {};
        ASSERT_TRUE(clicked);
    }
    QStringList goodsTotals()
    {
        return rows(QStringLiteral("SELECT 货品编码, 平均单价, 库存总额 FROM 货品信息表 ORDER BY 货品编码"));
    }
    // 文件 → 拆分帐套: the goods codes added on the second tab, 保留冗余货品 as given, the new set
    // written to target.
    void splitOff(const QString &code, bool keepGoods, const QString &target, bool reverse = false)
    {
        whenModal<frmDevider>([&](frmDevider &w) {
            QTest::mouseClick(w.tbsOption, Qt::LeftButton, {}, w.tbsOption->tabRect(1).center());
            ui.answerInput(code);
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
            if (w.chkRemain->isChecked() != keepGoods)
                QTest::mouseClick(w.chkRemain, Qt::LeftButton, {}, QPoint(w.chkRemain->height() / 2, w.chkRemain->height() / 2));
            EXPECT_EQ(w.chkRemain->isChecked(), keepGoods);
            if (w.chkReverse->isChecked() != reverse)
                QTest::mouseClick(w.chkReverse, Qt::LeftButton, {}, QPoint(w.chkReverse->height() / 2, w.chkReverse->height() / 2));
            EXPECT_EQ(w.chkReverse->isChecked(), reverse);
            answerFileDialog(target);
            QTest::mouseClick(w.cmdExcute, Qt::LeftButton);
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileSplit")));
        ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));
    }
};

// A01 split off into a set of its own that keeps the whole goods list. B01 is listed there without
// any stock, as a goods item whose stock was all issued: it holds no stock value, and the first
// delivery of it costs what it was bought for. The split leaves the month's set as it was.
TEST_F(MaintScenario, GoodsKeptWithoutTheirStockInASplitOffSetHoldNoStockValue)
{
    ASSERT_NO_FATAL_FAILURE(postTheMonth());
    const QString branch = folder.filePath(QStringLiteral("branch.KVD"));
    ASSERT_NO_FATAL_FAILURE(splitOff(QStringLiteral("A01"), true, branch));

    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("5"));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QString());
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥31.35元"))) << stockTotals().toStdString();
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|6.27|31.35", "B01|2.5|0"}));

    // 4 B01 at 3.00 in the new set: 12.00 of stock at 3.00 apiece, beside the 31.35 of A01.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("4"), QStringLiteral("3")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("4"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥43.35元"))) << stockTotals().toStdString();
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|6.27|31.35", "B01|3|12"}));

    // 3 of them issued at their cost, 9.00: 1 left, worth 3.00.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("3"), QString()));
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货价 FROM 出库记录表 WHERE ID = (SELECT ID FROM 货品信息表 WHERE 货品编码 = 'B01')")),
              QStringList{"9"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥34.35元"))) << stockTotals().toStdString();
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|6.27|31.35", "B01|3|3"}));

    // The month's own set is as it was.
    ASSERT_NO_FATAL_FAILURE(openSet(folder.filePath(QStringLiteral("storage.dat"))));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("8"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥51.35元"))) << stockTotals().toStdString();
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|6.27|31.35", "B01|2.5|20"}));
}

// The month, with part of each goods item moved to 二号库, split in two by goods: A01 with its
// records, stock and layers in one set, everything else in the other. Each part shows its own
// share, the two add up to the month's figures, and the second part merged into the first gives
// the month back: the same stock at each store, the same value, the same records.
TEST_F(MaintScenario, TheTwoPartsOfASplitAddUpToTheWholeAndMergeBackIntoIt)
{
    ASSERT_NO_FATAL_FAILURE(postTheMonth());
    // 2 A01 and 3 B01 moved to 二号库: the stock and its value stay, spread over two stores.
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("2"), {}, QStringLiteral("二号库")},
                                     {QStringLiteral("B01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    const QStringList wholeStock{"A01|一号库|3", "A01|二号库|2", "B01|一号库|5", "B01|二号库|3"};
    ASSERT_EQ(stockRows(), wholeStock);
    ASSERT_EQ(goodsTotals(), (QStringList{"A01|6.27|31.35", "B01|2.5|20"}));

    const QString first = folder.filePath(QStringLiteral("a01.KVD"));
    const QString second = folder.filePath(QStringLiteral("others.KVD"));
    ASSERT_NO_FATAL_FAILURE(splitOff(QStringLiteral("A01"), false, first));
    ASSERT_NO_FATAL_FAILURE(splitOff(QStringLiteral("A01"), false, second, true));

    // The month's own set is as it was.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockRows(), wholeStock);
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存4项 估价:￥51.35元"))) << stockTotals().toStdString();

    // A01: 5 left at 6.27, 31.35, at two stores; received 53.50 + 62.70 = 116.20, issued 84.85.
    ASSERT_NO_FATAL_FAILURE(openSet(first));
    EXPECT_EQ(goodsTotals(), QStringList{"A01|6.27|31.35"});
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|3", "A01|二号库|2"}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QString());
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥31.35元"))) << stockTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥116.20元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥84.85元"))) << recordTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM 调拨记录表")), QStringList{"1"});

    // B01: 8 at 2.50, 20.00, at two stores; received 20.00, nothing issued.
    ASSERT_NO_FATAL_FAILURE(openSet(second));
    EXPECT_EQ(goodsTotals(), QStringList{"B01|2.5|20"});
    EXPECT_EQ(stockRows(), (QStringList{"B01|一号库|5", "B01|二号库|3"}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥20.00元"))) << stockTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥20.00元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库0次 总额:￥0.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM 调拨记录表")), QStringList{"1"});

    // The second part merged into the first: the month again.
    ASSERT_NO_FATAL_FAILURE(openSet(first));
    ui.clear();
    answerFileDialog(second);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileCombine")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|6.27|31.35", "B01|2.5|20"}));
    EXPECT_EQ(stockRows(), wholeStock);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存4项 估价:￥51.35元"))) << stockTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥136.20元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥84.85元"))) << recordTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM 调拨记录表")), QStringList{"2"});

    // 3 A01 issued from the merged set at their cost, 3 × 6.27 = 18.81: 2 left, worth 12.54.
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("A01"), QStringLiteral("3"), {}, {}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货价 FROM 出库记录表 WHERE 数量 = 3")), QStringList{"18.81"});
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|6.27|12.54", "B01|2.5|20"}));
}

// The branch's own month merged into the head office's: the stock of both sets at the same store
// taken together, each goods item's value and average price from the layers of both, the records
// of both in the views; the stock merged in is issued at the cost it came with.
TEST_F(MaintScenario, ABranchsMonthMergedInAddsItsStockAtItsOwnCost)
{
    const QString branch = folder.filePath(QStringLiteral("branch.KVD"));
    {
        std::unique_ptr<Database> other = CreateAccountSet(branch, AccountSetPassword());
        ASSERT_TRUE(other);
        fill(*other);
    }
    ASSERT_NO_FATAL_FAILURE(postTheMonth());

    // The branch: 6 A01 at 5.10 and 4 B01 at 2.65 received, 1 B01 issued at its cost, 2.65. Left
    // there: A01 6 at 5.10 (30.60), B01 3 at 2.65 (7.95).
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("6"), QStringLiteral("5.1"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("4"), QStringLiteral("2.65"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("1"), QString()));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥38.55元"))) << stockTotals().toStdString();

    ASSERT_NO_FATAL_FAILURE(openSet(folder.filePath(QStringLiteral("storage.dat"))));
    ui.clear();
    answerFileDialog(branch);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileCombine")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));

    // A01: 5 at 6.27 and 6 at 5.10, 31.35 + 30.60 = 61.95 for 11, 5.6318 apiece (61.95 / 11 =
    // 5.631818...). B01: 8 at 2.50 and 3 at 2.65, 20.00 + 7.95 = 27.95 for 11, 2.5409 apiece
    // (2.540909...). Together 89.90. Received in both sets: 53.50 + 62.70 + 20.00 here and 30.60 +
    // 10.60 there, 177.40; issued: 84.85 here and 2.65 there, 87.50.
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|5.6318|61.95", "B01|2.5409|27.95"}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("11"));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("11"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥89.90元"))) << stockTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库5次 总额:￥177.40元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库2次 总额:￥87.50元"))) << recordTotals().toStdString();

    // All 11 A01 issued at their cost, both sets' layers: 61.95; none left, and no value.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("11"), QString()));
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货价 FROM 出库记录表 WHERE 数量 = 11")), QStringList{"61.95"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库3次 总额:￥149.45元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QString());
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥27.95元"))) << stockTotals().toStdString();
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|5.6318|0", "B01|2.5409|27.95"}));
}

// The month backed up to a volume, purged up to its last day and restored: the purge takes every
// record of the month and leaves the stock, its value and the goods' totals as they were; the
// restore brings the records back with the figures they had.
TEST_F(MaintScenario, AMonthPurgedAfterItsBackupComesBackWhole)
{
    ASSERT_NO_FATAL_FAILURE(postTheMonth());
    const QString volume = folder.filePath(QStringLiteral("month"));
    ASSERT_NO_FATAL_FAILURE(backupToVolume(volume));
    ASSERT_TRUE(QFileInfo::exists(volume + QStringLiteral(".KVB")));

    // Up to the end of today, the day the documents were posted, to its last second.
    const QDate today = QDate::currentDate();
    ASSERT_NO_FATAL_FAILURE(purgeUpTo(today));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库0次 总额:￥0.00元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("5"));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("8"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥51.35元"))) << stockTotals().toStdString();
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|6.27|31.35", "B01|2.5|20"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, s.数量, s.单价 FROM 库存序列表 s JOIN 货品信息表 g ON g.ID = s.ID "
                                  "ORDER BY g.货品编码")),
              (QStringList{"A01|5|6.27", "B01|8|2.5"}));

    ASSERT_NO_FATAL_FAILURE(restoreFromVolume(volume));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥136.20元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥84.85元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥51.35元"))) << stockTotals().toStdString();
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|6.27|31.35", "B01|2.5|20"}));
}

// A delivery whose invoice total is not its price times its quantity, as the entry window lets the
// user correct it: 3000 B01 at 3.33 for 10000.00, not 9990.00. The layer holds 10000.00, and so
// does the goods' stock value, 3.3333 apiece, also after another set was merged in: the issue of
// the whole delivery costs 10000.00 and leaves nothing behind, not 10.00 less than nothing. A
// corrected delivery of the other set arrives at its own value the same way.
TEST_F(MaintScenario, AMergeKeepsTheValueOfADeliveryWhoseTotalWasCorrected)
{
    const QString branch = folder.filePath(QStringLiteral("branch.KVD"));
    {
        std::unique_ptr<Database> other = CreateAccountSet(branch, AccountSetPassword());
        ASSERT_TRUE(other);
        fill(*other);
    }
    // The branch's delivery of 6 A01 at 5.10 was invoiced at 30.00.
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    ASSERT_NO_FATAL_FAILURE(receiveInvoiced(QStringLiteral("A01"), QStringLiteral("6"), QStringLiteral("5.1"), QStringLiteral("30")));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|5|30", "B01|0|0"}));
    ASSERT_NO_FATAL_FAILURE(openSet(folder.filePath(QStringLiteral("storage.dat"))));

    ASSERT_NO_FATAL_FAILURE(receiveInvoiced(QStringLiteral("B01"), QStringLiteral("3000"), QStringLiteral("3.33"), QStringLiteral("10000")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥10,000.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表")), QStringList{"3000|3.33|10000"});
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|0|0", "B01|3.3333|10000"}));

    ui.clear();
    answerFileDialog(branch);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileCombine")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
    // A01 comes with the branch's 6 for 30.00, 5.00 apiece; B01 keeps the value of its layer.
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|5|30", "B01|3.3333|10000"}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_1")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("入库序列2项 总额:￥10,030.00元"))) << stockTotals().toStdString();

    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("3000"), QString()));
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货价 FROM 出库记录表")), QStringList{"10000"});
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|5|30", "B01|3.3333|0"}));
}

// The import window looked into and closed, or a run that was committed without a record to add
// (its one line of no quantity filtered out), leaves the record view on the line the user stood on:
// nothing changed, and the views are not read again (a reload put the grid back on its first line).
// A run that brings a stock line shows it in the stock view as soon as the window closes.
TEST_F(MaintScenario, TheViewsAreReadAgainAfterTheImportWindowOnlyWhenSomethingWasImported)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("3"), QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("5")));
    ASSERT_EQ(records()->recordCount(), 3);
    DataGrid *grid = window()->DBGrid(0);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(records()->currentRow(), 1);
    ASSERT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("3"));

    // Another program's tables of stock lines: 7 B01 in 二号库, and a line of no quantity.
    const QString file = folder.filePath(QStringLiteral("stock.db"));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stock-source"));
        other.setDatabaseName(file);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        for (const char *table : {"库存", "零库存"})
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE %1 (货品编码 TEXT, 货位 TEXT, 数量 REAL)").arg(QString::fromUtf8(table))));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO 库存 VALUES ('B01', '二号库', 7)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO 零库存 VALUES ('A01', '三号库', 0)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stock-source"));

    const struct
    {
        const char *sourceTable;   // nullptr: the window is closed without an import
        const char *reported;
        int row;                   // the record view's line afterwards
        QStringList stock;
    } cases[] = {
        {nullptr, nullptr, 1, {"A01|一号库|14", "B01|一号库|3"}},
        {"零库存", "恭喜!数据导入成功!\r\n新增记录:\t0\r\n非法零值记录:\t1", 1, {"A01|一号库|14", "B01|一号库|3"}},
        {"库存", "恭喜!数据导入成功!\r\n新增记录:\t1", 0, {"A01|一号库|14", "B01|一号库|3", "B01|二号库|7"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sourceTable ? c.sourceTable : "closed");
        ui.clear();
        whenModal<frmImports>([&](frmImports &w) {
            if (c.sourceTable) {
                auto *target = w.findChild<QComboBox *>(QStringLiteral("cboTarget"));
                target->setCurrentIndex(target->findText(QStringLiteral("库存数量表")));
                answerFileDialog(file);
                QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdCmd_0")), Qt::LeftButton);
                auto *tables = w.findChild<QComboBox *>(QStringLiteral("cboSource"));
                tables->setCurrentIndex(tables->findText(QString::fromUtf8(c.sourceTable)));
                auto *targets = w.findChild<QListWidget *>(QStringLiteral("lstTarget"));
                auto *sources = w.findChild<QListWidget *>(QStringLiteral("lstSource"));
                // Each target field takes the source field of its name, which its click makes current.
                for (int row = 0; row < targets->count(); ++row) {
                    QTest::mouseClick(targets->viewport(), Qt::LeftButton, {},
                                      targets->visualItemRect(targets->item(row)).center());
                    QTest::keyClick(sources, Qt::Key_Space);
                    EXPECT_EQ(targets->item(row)->text(), sources->currentItem()->text() + QStringLiteral(" [1]"));
                }
                QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdCmd_3")), Qt::LeftButton);
            }
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdCmd_5")), Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileImport")));
        EXPECT_EQ(ui.lastMessage(), c.reported ? QString::fromUtf8(c.reported) : QString());
        EXPECT_EQ(stockRows(), c.stock);
        EXPECT_EQ(records()->currentRow(), c.row);
        EXPECT_EQ(grid->currentIndex().row(), c.row);
        // The stock view shows what the set holds.
        EXPECT_EQ(stock()->recordCount(), c.stock.size());
    }
    EXPECT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("二号库")));
}

} // namespace
} // namespace kv::test
