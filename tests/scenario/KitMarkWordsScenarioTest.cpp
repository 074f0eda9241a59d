// Goods whose kit mark a spreadsheet import left as the words 是 and 否 instead of a yes/no number,
// taken through the running program: posted, shown by components and by kit names, and offered by
// the kit window's picker. The posting reads 是 as a kit and 否 as plain goods; every view and list
// must read the mark the same way.
#include "ScenarioFixture.h"

#include "core/frmTrack.h"
#include "masterdata/frmGGroups.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "query/frmDataGrid.h"
#include "reports/ui/ReportsWindows.h"

namespace kv::test {
namespace {

class KitMarkWordsScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerPartnerKitWindows(ws);
        registerReportsWindows(ws);
    }
    // K01 a kit of two A01 at 5.00 and one B01 at 2.00 marked 是, P01 plain goods marked 否.
    void prepare(Database &db) override
    {
        const QString goods = QStringLiteral(
            "INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 默认货位, Complex, ITrans_ID, OTrans_ID, "
            "MTrans_ID, DTrans_ID, Sup_ID, Cus_ID) VALUES (?, ?, ?, 'M8', ?, '一号库', ?, 1, 1, 1, 1, 1, 2)");
        db.exec(goods, {QStringLiteral("K01"), QStringLiteral("套装"), QStringLiteral("螺栓套装"), QStringLiteral("套"),
                        QStringLiteral("是")});
        db.exec(goods, {QStringLiteral("P01"), QStringLiteral("五金"), QStringLiteral("垫片"), QStringLiteral("个"),
                        QStringLiteral("否")});
        db.exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) SELECT k.ID, g.ID, ?, ? "
                               "FROM 货品信息表 k, 货品信息表 g WHERE k.货品编码 = 'K01' AND g.货品编码 = ?"),
                {2, 5, QStringLiteral("A01")});
        db.exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) SELECT k.ID, g.ID, ?, ? "
                               "FROM 货品信息表 k, 货品信息表 g WHERE k.货品编码 = 'K01' AND g.货品编码 = ?"),
                {1, 2, QStringLiteral("B01")});
        // Plain goods without stock whose mark came as the word False, or as nothing at all.
        db.exec(goods, {QStringLiteral("F01"), QStringLiteral("五金"), QStringLiteral("垫圈"), QStringLiteral("个"),
                        QStringLiteral("False")});
        db.exec(goods, {QStringLiteral("N01"), QStringLiteral("五金"), QStringLiteral("弹簧"), QStringLiteral("个"),
                        QVariant()});
    }
    // The goods codes and batch numbers of the record view's rows, in the view's order.
    QStringList shownLines()
    {
        const QStringList codes = column(records(), QStringLiteral("货品编码"));
        const QStringList batches = column(records(), QStringLiteral("BID"));
        QStringList lines;
        for (int i = 0; i < codes.size(); ++i)
            lines << codes.at(i) + QLatin1Char('|') + batches.value(i);
        return lines;
    }
    void showKits(int mode)
    {
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuBatchMode_%1").arg(mode)));
        ASSERT_EQ(program->view.BatchMode, mode);
    }
};

TEST_F(KitMarkWordsScenario, TheWordsOfAnImportedKitMarkReadAlikeInPostingViewsAndPicker)
{
    // One kit at 12.00 and three P01 at 1.50 in one stock-in.
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("K01"), QStringLiteral("1"), QStringLiteral("12"), {}},
                                     {QStringLiteral("P01"), QStringLiteral("3"), QStringLiteral("1.5"), {}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.BID, r.数量, r.总额 FROM 入库记录表 r "
                                  "JOIN 货品信息表 g ON g.ID = r.ID ORDER BY r.rowid")),
              (QStringList{"A01|1|2|10", "B01|1|1|2", "K01|1|1|12", "P01|0|3|4.5"}));

    // By components the kit's own row stays out of the view; by kit names its components do.
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_NO_FATAL_FAILURE(showKits(0));
    EXPECT_EQ(shownLines(), (QStringList{"A01|1", "B01|1", "P01|0"}));
    ASSERT_NO_FATAL_FAILURE(showKits(1));
    EXPECT_EQ(shownLines(), (QStringList{"K01|1", "P01|0"}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // The kit window's picker of kits offers K01 and not P01.
    QStringList offered;
    whenModal<frmGGroups>([&offered](frmGGroups &w) {
        whenModal<frmTrack>([&offered](frmTrack &d) {
            QAbstractItemModel *m = d.dbgTrack->model();
            for (int r = 0; r < m->rowCount(); ++r)
                offered << m->index(r, 0).data().toString();
            QTest::mouseClick(d.CancelButton, Qt::LeftButton);
        });
        QTest::mouseClick(w.cmdTrack, Qt::LeftButton);
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_5")));
    EXPECT_EQ(offered, QStringList{QStringLiteral("K01")});
}

// 零库存量查询 lists the plain goods without stock, whatever word their mark holds, and no kit.
TEST_F(KitMarkWordsScenario, TheZeroStockListTakesPlainGoodsByTheirMarkAsThePostingDoes)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("5")));
    QStringList listed;
    bool opened = false;
    whenModal<frmDataGrid>([&](frmDataGrid &w) {
        opened = true;
        for (const QString &row : resultRows(w))
            listed << row.section(QLatin1Char('|'), 0, 0);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuToolZeros")));
    ASSERT_TRUE(opened) << ui.lastMessage().toStdString();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"B01", "F01", "N01", "P01"}));
}

} // namespace
} // namespace kv::test
