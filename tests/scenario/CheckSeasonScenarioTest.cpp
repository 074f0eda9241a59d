// A season of one small store around its stock checks, driven through the running program: goods
// delivered at two prices, sold and moved; a check kept with a gain and a loss; the loss cancelled
// and a second check begun and thrown away while it is open; the loss posted again from the
// differences view; a backup taken after the first check brought back; and a third check counted
// as booked. After every step the stock, the cost layers, the goods totals, the records and the
// check lines are held against each other: every stock row is what its records add up to, every
// goods item's layers hold its stock and its stock value, and every check line marked done has
// exactly one processing record of its worth, every open one none.
#include "ScenarioFixture.h"
#include "platform/ui/DataGrid.h"

#include "masterdata/frmCusEmp.h"
#include "masterdata/frmGoodMan.h"
#include "masterdata/ui/GoodsWindows.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "platform/Values.h"
#include "stockcheck/frmCheckMan.h"

#include <QListWidget>
#include <QPushButton>

namespace kv::test {
namespace {

class CheckSeasonScenario : public ScenarioFixture
{
protected:
    bool viewsFollowWindows() const override { return true; }
    void registerMoreWindows(Workspace &ws) override
    {
        registerGoodsWindows(ws);
        registerPartnerKitWindows(ws);
    }

    QString value(const QString &sql)
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

    // What breaks the rules the stock data keep, one text per break; the processing documents
    // numbered as in `gains` bring goods in, the others take them out.
    QStringList invariantBreaks(const QStringList &gains)
    {
        QStringList breaks;
        const QString gainList = QStringLiteral("'") + gains.join(QStringLiteral("','")) + QStringLiteral("'");
        // Each stock row is what the records of its goods and location add up to.
        const QString booked = QStringLiteral(
            "SELECT ID, 货位, ROUND(SUM(q), 4) AS q FROM ("
            " SELECT ID, 货位, 数量 AS q FROM 入库记录表"
            " UNION ALL SELECT ID, 货位, -数量 FROM 出库记录表"
            " UNION ALL SELECT ID, 目的货位, 数量 FROM 调拨记录表"
            " UNION ALL SELECT ID, 当前货位, -数量 FROM 调拨记录表"
            " UNION ALL SELECT ID, 货位, CASE WHEN CAST(处理单号 AS TEXT) IN (%1) THEN 数量 ELSE -数量 END FROM 处理记录表)"
            " GROUP BY ID, 货位").arg(gainList);
        const QStringList fromRecords = rows(QStringLiteral("SELECT g.货品编码, b.货位, b.q FROM (%1) b JOIN 货品信息表 g ON g.ID = b.ID "
                                                            "WHERE b.q <> 0 ORDER BY g.货品编码, b.货位").arg(booked));
        const QStringList stock = rows(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID "
                                                      "WHERE s.数量 <> 0 ORDER BY g.货品编码, s.货位"));
        if (fromRecords != stock)
            breaks << QStringLiteral("records %1 stock %2").arg(fromRecords.join(QLatin1Char(',')), stock.join(QLatin1Char(',')));
        // Each goods item's layers hold its stock and its stock value.
        const QStringList goods = rows(QStringLiteral(
            "SELECT g.货品编码, ROUND(IFNULL((SELECT SUM(数量) FROM 当前库存表 WHERE ID = g.ID), 0), 4),"
            " ROUND(IFNULL((SELECT SUM(数量) FROM 库存序列表 WHERE ID = g.ID), 0), 4),"
            " ROUND(g.库存总额, 4), ROUND(IFNULL((SELECT SUM(总额) FROM 库存序列表 WHERE ID = g.ID), 0), 4)"
            " FROM 货品信息表 g ORDER BY g.货品编码"));
        for (const QString &line : goods) {
            const QStringList f = line.split(QLatin1Char('|'));
            if (f.value(1) != f.value(2) || f.value(3) != f.value(4))
                breaks << QStringLiteral("goods %1").arg(line);
        }
        // A line marked done has one processing record of its worth; an open line has none.
        const QStringList lines = rows(QStringLiteral(
            "SELECT l.ID, l.处理完毕, l.盈亏金额, (SELECT COUNT(*) FROM 处理记录表 r WHERE r.RalRecs_ID = l.ID),"
            " (SELECT SUM(价值) FROM 处理记录表 r WHERE r.RalRecs_ID = l.ID) FROM 盘库记录表 l ORDER BY l.ID"));
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char('|'));
            const bool done = f.value(1) == QStringLiteral("1");
            if (done ? (f.value(3) != QStringLiteral("1") || f.value(2) != f.value(4)) : f.value(3) != QStringLiteral("0"))
                breaks << QStringLiteral("line %1").arg(line);
        }
        // Every processing record of a check names a line that is there.
        const QString orphans = value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表 r WHERE r.RalRecs_ID > 0 AND NOT EXISTS "
                                                     "(SELECT 1 FROM 盘库记录表 l WHERE l.ID = r.RalRecs_ID)"));
        if (orphans != QStringLiteral("0"))
            breaks << QStringLiteral("%1 processing records of no line").arg(orphans);
        // The current check is one that is there, and the saved query shows its lines and no others.
        QString current = value(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='CheckID'"));
        if (current.isEmpty())
            current = QStringLiteral("-1");   // no check yet
        if (current.toLong() > 0) {
            if (value(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表 WHERE ID = %1").arg(current)) != QStringLiteral("1"))
                breaks << QStringLiteral("current check %1 is gone").arg(current);
            const QString shown = value(QStringLiteral("SELECT COUNT(*) FROM 盘库登记表"));
            const QString held = value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 l JOIN 货品信息表 g ON g.ID = l.Goods_ID "
                                                      "WHERE l.Date_ID = %1").arg(current));
            if (shown != held)
                breaks << QStringLiteral("the check view shows %1 lines of %2").arg(shown, held);
        }
        if (long(workspace->settings.CheckID) != current.toLong())
            breaks << QStringLiteral("the window's check %1, the set's %2").arg(workspace->settings.CheckID).arg(current);
        return breaks;
    }

    // Fails the step named when the rules are broken.
    void expectConsistent(const QStringList &gains, const char *step)
    {
        const QStringList breaks = invariantBreaks(gains);
        EXPECT_TRUE(breaks.isEmpty()) << step << ": " << breaks.join(QStringLiteral("; ")).toStdString();
    }

    // 新建盘库登记 answered yes.
    void startCheck()
    {
        ASSERT_NO_FATAL_FAILURE(beginCount());
    }
    // 结束盘库登记 with its question answered so, and the document numbers asked for typed.
    void endCheck(MsgAnswer answer, const QStringList &numbers = {})
    {
        ui.clear();
        ui.answer(answer);   // 现在可以结束盘库操作,保存盘库记录吗?
        for (const QString &n : numbers)
            ui.answerInput(n);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
        ASSERT_EQ(program->view.StockViewKind, 2) << ui.lastMessage().toStdString();
    }
    QStringList processingRecords()
    {
        return rows(QStringLiteral("SELECT r.处理单号, g.货品编码, r.货位, r.数量, r.价值 FROM 处理记录表 r "
                                   "JOIN 货品信息表 g ON g.ID = r.ID ORDER BY r.处理单号, r.M_ID"));
    }
    // 盘库记录管理 as it opens: its checks and the current one.
    QStringList checkRecordsWindow()
    {
        QStringList shown;
        whenModal<frmCheckMan>([&shown](frmCheckMan &w) {
            for (int i = 0; i < w.lstChecks->count(); ++i)
                shown << w.lstChecks->item(i)->text();
            shown << QStringLiteral("current ") + w.lblCurrent->text();
            QTest::mouseClick(w.cmbButton[3], Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuInfoMan_1")))
            return {QStringLiteral("not opened")};
        return shown;
    }
    QString checkLabel(long id)
    {
        return fromDbDate(db().scalar(QStringLiteral("SELECT 盘库日期 FROM 盘库索引表 WHERE ID = ?"), {qlonglong(id)}))
            .toString(QStringLiteral("yyyy年MM月dd日HH时mm分"));
    }
};

// A01: 10 at 5.00 and 10 at 6.00; 12 sold take the first layer and 2 of the second, leaving 8 at
// 6.00 (48.00). B01: 20 at 2.00 (40.00), 5 moved to 二号库. The first check finds one A01 short
// (a loss off the layer at 6.00: 6.00) and one B01 over in 一号库 (a gain at the average 2.00).
TEST_F(CheckSeasonScenario, ChecksKeptCancelledDiscardedAndRestoredKeepStockLayersRecordsAndLinesTogether)
{
    const QStringList gains{QStringLiteral("9001")};
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("6"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("A01"), QStringLiteral("12"), {}, {}}}));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("B01"), QStringLiteral("5"), {}, QStringLiteral("二号库")}}));
    ASSERT_EQ(stockRows(), (QStringList{"A01|一号库|8", "B01|一号库|15", "B01|二号库|5"}));
    ASSERT_EQ(goodsTotals(), (QStringList{"A01|48|6", "B01|40|2"}));
    expectConsistent(gains, "step 1");

    // The first check, kept.
    ASSERT_NO_FATAL_FAILURE(startCheck());
    const long first = workspace->settings.CheckID;
    expectConsistent(gains, "step 2");
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("7")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("16")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("二号库")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));   // as booked
    ASSERT_NO_FATAL_FAILURE(endCheck(MsgAnswer::Yes, {QStringLiteral("9001"), QStringLiteral("9002")}));
    EXPECT_EQ(processingRecords(), (QStringList{"9001|B01|一号库|1|2", "9002|A01|一号库|1|6"}));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|8|7|1|6", "B01|一号库|15|16|1|2", "B01|二号库|5|5|0|<null>"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|7", "B01|一号库|16", "B01|二号库|5"}));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|42|6", "B01|42|2"}));
    expectConsistent(gains, "step 3");

    // The set as it stands now is backed up.
    const QString volume = folder.filePath(QStringLiteral("season"));
    ASSERT_NO_FATAL_FAILURE(backupToVolume(volume));

    // The loss is cancelled: the A01 comes back and its line is open again.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_3")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("处理单号=9002")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(processingRecords(), QStringList{"9001|B01|一号库|1|2"});
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|8|7|0|<null>", "B01|一号库|15|16|1|2", "B01|二号库|5|5|0|<null>"}));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|48|6", "B01|42|2"}));
    expectConsistent(gains, "step 4");

    // A second check is begun, filled as booked and thrown away: the first is the current one again.
    ASSERT_NO_FATAL_FAILURE(startCheck());
    EXPECT_NE(workspace->settings.CheckID, first);
    expectConsistent(gains, "step 5");
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));
    ASSERT_NO_FATAL_FAILURE(endCheck(MsgAnswer::No));
    EXPECT_EQ(workspace->settings.CheckID, first);
    EXPECT_EQ(value(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='CheckMode'")), QStringLiteral("0"));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|8|7|0|<null>", "B01|一号库|15|16|1|2", "B01|二号库|5|5|0|<null>"}));
    EXPECT_EQ(checkRecordsWindow(), (QStringList{checkLabel(first), QStringLiteral("current ") + checkLabel(first)}));
    expectConsistent(gains, "step 6");

    // The open loss of the first check is posted again from its differences view.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    ASSERT_EQ(column(stock(), QStringLiteral("盈亏数量")), (QStringList{"-1", "1"}));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
    ui.answerInput(QStringLiteral("9003"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
    EXPECT_EQ(ui.prompts, QStringList{"请输入处理单号:"});
    EXPECT_EQ(processingRecords(), (QStringList{"9001|B01|一号库|1|2", "9003|A01|一号库|1|6"}));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|8|7|1|6", "B01|一号库|15|16|1|2", "B01|二号库|5|5|0|<null>"}));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|42|6", "B01|42|2"}));
    expectConsistent(gains, "step 7");
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));   // 结束盈亏修改

    // The backup comes back: the loss as first posted, the first check the current one.
    ASSERT_NO_FATAL_FAILURE(restoreFromVolume(volume));
    EXPECT_EQ(processingRecords(), (QStringList{"9001|B01|一号库|1|2", "9002|A01|一号库|1|6"}));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|8|7|1|6", "B01|一号库|15|16|1|2", "B01|二号库|5|5|0|<null>"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|7", "B01|一号库|16", "B01|二号库|5"}));
    expectConsistent(gains, "step 8");
    EXPECT_EQ(checkRecordsWindow(), (QStringList{checkLabel(first), QStringLiteral("current ") + checkLabel(first)}));

    // A third check counted as booked ends with nothing to post.
    ASSERT_NO_FATAL_FAILURE(startCheck());
    const long third = workspace->settings.CheckID;
    EXPECT_NE(third, first);
    expectConsistent(gains, "step 9");
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));
    ASSERT_NO_FATAL_FAILURE(endCheck(MsgAnswer::Yes));
    EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(processingRecords(), (QStringList{"9001|B01|一号库|1|2", "9002|A01|一号库|1|6"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, State FROM 盘库索引表 ORDER BY ID")),
              (QStringList{QStringLiteral("%1|1").arg(first), QStringLiteral("%1|1").arg(third)}));
    EXPECT_EQ(checkRecordsWindow(),
              (QStringList{checkLabel(first), checkLabel(third), QStringLiteral("current ") + checkLabel(third)}));
    expectConsistent(gains, "step 10");
}


// The goods window registers 垫片 (C01) and the customers window the supplier 南方五金; C01 comes
// in 5 at 3.00 from 南方五金 and A01 10 at 5.00 from 华东五金. The check finds one C01 short and is
// kept with the loss left open. C01 turns out to be A01 registered twice and is merged into it, and
// 南方五金 into 华东五金; the open loss, now of A01, is posted from the differences view and takes the
// oldest layer, C01's at 3.00. The partner and the goods still used by records are refused deletion.
TEST_F(CheckSeasonScenario, GoodsAndPartnersRegisteredMergedAndKeptAcrossACheck)
{
    const QStringList gains;
    // 增加 in the goods window, the editors typed, 保存 with F2.
    QStringList listed;
    whenModal<frmGoodMan>([&](frmGoodMan &w) {
        const auto editor = [&w](const QString &field) -> QLineEdit * {
            for (int k = 0; k < w.lblLabel.size(); ++k)
                if (w.lblLabel[k]->property("Tag").toString() == field)
                    return w.txtNewInf[k];
            return nullptr;
        };
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        for (const auto &[field, text] : {std::pair{"货品编码", "C01"}, {"类别", "五金"}, {"名称", "垫片"}, {"型号", "M8"},
                                          {"单位", "个"}, {"默认货位", "一号库"}}) {
            QLineEdit *e = editor(QString::fromUtf8(field));
            ASSERT_NE(e, nullptr) << field;
            e->setFocus();
            e->selectAll();
            typeText(e, QString::fromUtf8(text));
        }
        QTest::keyClick(&w, Qt::Key_F2);
        for (int r = 0; r < int(w.datData->recordCount()); ++r)
            listed << w.datData->model()->value(r, w.datData->model()->fieldIndex(QStringLiteral("货品编码"))).toString();
        QTest::mouseClick(w.cmdExit, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_0")));
    ASSERT_EQ(listed, (QStringList{"A01", "B01", "C01"})) << ui.lastMessage().toStdString();

    // 添加 on the suppliers' tab of the customers window.
    whenModal<frmCusEmp>([&](frmCusEmp &w) {
        ASSERT_EQ(w.tbsComments->tabText(0), QStringLiteral("供货单位"));
        QTest::mouseClick(w.tbsComments, Qt::LeftButton, {}, w.tbsComments->tabRect(0).center());
        ui.answerInput(QStringLiteral("南方五金"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_2")));
    ASSERT_EQ(rows(QStringLiteral("SELECT 客户名称, Supplier FROM 客户信息表 ORDER BY Cus_ID")),
              (QStringList{"华东五金|1", "城西工地|0", "南方五金|1"}));

    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("C01"), QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("南方五金"),
                                     QStringLiteral("张三")}}));
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("华东五金")}}));
    ASSERT_EQ(rows(QStringLiteral("SELECT g.货品编码, c.客户名称 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID = r.ID "
                                  "JOIN 客户信息表 c ON c.Cus_ID = r.Sup_ID ORDER BY r.rowid")),
              (QStringList{"C01|南方五金", "A01|华东五金"}));
    ASSERT_EQ(stockRows(), (QStringList{"A01|一号库|10", "C01|一号库|5"}));
    expectConsistent(gains, "delivered");

    // The check, kept with its loss left open.
    ASSERT_NO_FATAL_FAILURE(startCheck());
    ASSERT_TRUE(toLine(QStringLiteral("C01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("4")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));
    ASSERT_NO_FATAL_FAILURE(endCheck(MsgAnswer::Yes, {QString()}));
    ASSERT_EQ(checkLines(), (QStringList{"C01|一号库|5|4|0|<null>", "A01|一号库|10|10|0|<null>"}));
    expectConsistent(gains, "kept open");

    // 合并货品编码: C01 into A01.
    QStringList merged;
    whenModal<frmCheckMan>([&](frmCheckMan &w) {
        for (const char *code : {"C01", "A01"}) {
            pickNext(QString::fromUtf8(code));
            QTest::mouseClick(w.cmbButton[0], Qt::LeftButton);
        }
        const QRect r = w.lstChecks->visualItemRect(w.lstChecks->item(1));
        QTest::mouseClick(w.lstChecks->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmbButton[2], Qt::LeftButton);
        for (int i = 0; i < w.lstChecks->count(); ++i)
            merged << w.lstChecks->item(i)->text();
        QTest::mouseClick(w.cmbButton[3], Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOperCombine_0")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!货品编码合并成功!"));
    EXPECT_EQ(merged, QStringList{"A01"});
    EXPECT_EQ(stockRows(), QStringList{"A01|一号库|15"});
    // 15 + 50 over 15: 4.3333.
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|65|4.3333", "B01|0|0"}));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|5|4|0|<null>", "A01|一号库|10|10|0|<null>"}));
    expectConsistent(gains, "goods merged");

    // The open loss, posted from the differences view, takes the older layer.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    ASSERT_EQ(stock()->recordCount(), 1);
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
    EXPECT_EQ(processingRecords(), QStringList{"9002|A01|一号库|1|3"});
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|5|4|1|3", "A01|一号库|10|10|0|<null>"}));
    EXPECT_EQ(stockRows(), QStringList{"A01|一号库|14"});
    // 62 over 14: 4.428571…
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|62|4.4286", "B01|0|0"}));
    expectConsistent(gains, "loss posted");
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));

    // 合并客户信息: 南方五金 into 华东五金.
    whenModal<frmCheckMan>([&](frmCheckMan &w) {
        for (const char *name : {"南方五金", "华东五金"}) {
            pickNext(QString::fromUtf8(name));
            QTest::mouseClick(w.cmbButton[0], Qt::LeftButton);
        }
        const QRect r = w.lstChecks->visualItemRect(w.lstChecks->item(1));
        QTest::mouseClick(w.lstChecks->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmbButton[2], Qt::LeftButton);
        QTest::mouseClick(w.cmbButton[3], Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOperCombine_1")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!客户信息合并成功!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, c.客户名称 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID = r.ID "
                                  "JOIN 客户信息表 c ON c.Cus_ID = r.Sup_ID ORDER BY r.rowid")),
              (QStringList{"A01|华东五金", "A01|华东五金"}));
    // The check's processing record named its related unit 无, which the posting registered.
    EXPECT_EQ(rows(QStringLiteral("SELECT 客户名称 FROM 客户信息表 ORDER BY Cus_ID")), (QStringList{"华东五金", "城西工地", "无"}));
    expectConsistent(gains, "partners merged");

    // The supplier its deliveries name cannot go from the all tab; on the suppliers' tab it only
    // loses its role.
    QStringList said;
    whenModal<frmCusEmp>([&](frmCusEmp &w) {
        const int all = w.tbsComments->count() - 1;
        QTest::mouseClick(w.tbsComments, Qt::LeftButton, {}, w.tbsComments->tabRect(all).center());
        QTest::mouseClick(w.DBGrid->viewport(), Qt::LeftButton, {}, w.DBGrid->visualRect(w.DBGrid->model()->index(0, 1)).center());
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmdDel, Qt::LeftButton);
        said << ui.lastMessage();
        QTest::mouseClick(w.tbsComments, Qt::LeftButton, {}, w.tbsComments->tabRect(0).center());
        QTest::mouseClick(w.DBGrid->viewport(), Qt::LeftButton, {}, w.DBGrid->visualRect(w.DBGrid->model()->index(0, 1)).center());
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmdDel, Qt::LeftButton);
        said << QString::number(ui.messages.size());
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_2")));
    EXPECT_EQ(said, (QStringList{"禁止删除.指定信息尚与与下列数据表关联:\r\n[入库记录表]\r\n\r\n[错误1000]", "1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 客户名称, Supplier FROM 客户信息表 ORDER BY Cus_ID")),
              (QStringList{"华东五金|0", "城西工地|0", "无|0"}));

    // A01 cannot be deleted while its records stand.
    whenModal<frmGoodMan>([&](frmGoodMan &w) {
        ASSERT_TRUE(w.datData->findFirst(QStringLiteral("货品编码='A01'")));
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
        QTest::mouseClick(w.cmdExit, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_0")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("不能删除指定货品信息.原因是下列数据表尚与之关联:\r\n[入库记录表]"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码 FROM 货品信息表 ORDER BY 货品编码")), (QStringList{"A01", "B01"}));
    expectConsistent(gains, "refusals");
}


// The processing entry window proposes 0000001 for the first processing document. The user gives
// the check's loss that number instead; the next processing document is then proposed 0000002, not
// 0000001 a second time, which would make it one document with the loss.
TEST_F(CheckSeasonScenario, TheNumberACheckPostsUnderIsNotProposedAgain)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}}}));
    documentNumbers.clear();
    entryAction = [](frmInOut &w) { cancelEntry(w); };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_3")));
    ASSERT_EQ(documentNumbers, QStringList{"0000001"});

    ASSERT_NO_FATAL_FAILURE(startCheck());
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("9")));
    ASSERT_NO_FATAL_FAILURE(endCheck(MsgAnswer::Yes, {QStringLiteral("0000001")}));
    ASSERT_EQ(processingRecords(), QStringList{"1|A01|一号库|1|5"});

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_3")));
    EXPECT_EQ(documentNumbers, (QStringList{"0000001", "0000002"}));
    entryAction = {};
}


// Three A01 at 1.67 invoiced at 5.00 in all, not 5.01. Two checks find first one, then the other two
// missing: the two losses are worth the 5.00 the three came in at, to the cent, and nothing of A01's
// value is left over or owed once none is left.
TEST_F(CheckSeasonScenario, LossesOfADeliveryInvoicedWholeAddUpToItsInvoice)
{
    const QStringList gains;
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("1.67"), QStringLiteral("5"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        if (w.isVisible())
            ADD_FAILURE() << "the delivery was not posted: " << ui.lastMessage().toStdString();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    entryAction = {};
    ASSERT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表")), QStringList{"3|1.67|5"});
    ASSERT_EQ(goodsTotals(), (QStringList{"A01|5|1.6667", "B01|0|0"}));
    expectConsistent(gains, "delivered");

    ASSERT_NO_FATAL_FAILURE(startCheck());
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(endCheck(MsgAnswer::Yes, {QStringLiteral("9001")}));
    expectConsistent(gains, "first loss");
    // The loss takes one at the layer's price; the layer keeps the rest of the invoice.
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表")), QStringList{"2|1.67|3.33"});
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|3.33|1.665", "B01|0|0"}));

    ASSERT_NO_FATAL_FAILURE(startCheck());
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("0")));
    ASSERT_NO_FATAL_FAILURE(endCheck(MsgAnswer::Yes, {QStringLiteral("9002")}));
    expectConsistent(gains, "second loss");
    EXPECT_EQ(processingRecords(), (QStringList{"9001|A01|一号库|1|1.67", "9002|A01|一号库|2|3.33"}));
    // The average price stays as it was when the stock empties.
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|0|1.665", "B01|0|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 库存序列表")), QStringList{"0"});
}

} // namespace
} // namespace kv::test
