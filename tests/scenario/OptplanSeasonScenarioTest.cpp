// A standing purchase plan kept through a season of one shop: the month's documents with a kit sold,
// the costing method changed in the options, a stock check with a gain and a loss, a backup taken
// and restored over later work, and the records purged. After every step the plan is analysed in
// the plans window from the stock and from the movement, and the stock, the cost layers and the
// goods' values are checked to agree. Every figure is worked out by hand.
#include "PlanScenarioFixture.h"

#include "core/frmDateRange.h"
#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "planning/frmPlans.h"
#include "planning/frmRefers.h"
#include "planning/frmShort.h"

#include <QComboBox>
#include <QMenu>
#include <QTabBar>
#include <QTreeWidget>

namespace kv::test {
namespace {

class OptplanSeason : public PlanScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        PlanScenarioFixture::registerMoreWindows(ws);
        registerOptionsWindows(ws);
    }
    // The kit K01: one bolt and two nuts.
    void prepare(Database &db) override { addBoltKit(db); }

    static QStringList detail(frmPlans &w)
    {
        return shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("需求数量"), QStringLiteral("库存数量"),
                             QStringLiteral("数量差额")});
    }

    // The standing plan 常备: 12 bolts and 2 kits, so 14 bolts and 4 nuts are needed.
    void makeThePlan()
    {
        bool made = false;
        whenModal<frmPlans>([&](frmPlans &w) {
            ui.answerInput(QStringLiteral("常备"));
            QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
            pickNext(QStringLiteral("A01"));
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
            pickNext(QStringLiteral("K01"));
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
            typeIntoGridCell(w.DBGrid, 0, gridColumnCaptioned(w.DBGrid, QStringLiteral("数量")), QStringLiteral("12"));
            typeIntoGridCell(w.DBGrid, 1, gridColumnCaptioned(w.DBGrid, QStringLiteral("数量")), QStringLiteral("2"));
            made = shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("数量")})
                == QStringList{QStringLiteral("A01|12"), QStringLiteral("K01|2")};
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));
        ASSERT_TRUE(made);
    }

    // The plan's detail analysed from the current stock, then from the movement of the season so far
    // (from a month ago to tomorrow), each replacing the detail after its question.
    void analysePlan(QStringList &fromStock, QStringList &fromMovement)
    {
        const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        const QString lastMonth = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM-dd"));
        whenModal<frmPlans>([&](frmPlans &w) {
            clickTab(w.tbsStyle, 1);
            if (!detail(w).isEmpty())
                ui.answer(MsgAnswer::Yes);   // 您确实要重新分析计划项目的构成细目吗?
            analyse(w, w.mnuAnalyzeOnStock);
            fromStock = detail(w);
            ui.answer(MsgAnswer::Yes);
            analyseMovement(w, lastMonth + QStringLiteral(" 00:00"), tomorrow + QStringLiteral(" 00:00"));
            fromMovement = detail(w);
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));
    }

    // What must hold after every step: each goods' stock over its stores is what its cost layers hold,
    // and its stock value is what they are worth.
    void expectStockAgreesWithLayers()
    {
        EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, SUM(s.数量) FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID "
                                      "GROUP BY g.货品编码 HAVING SUM(s.数量) <> 0 ORDER BY g.货品编码")),
                  rows(QStringLiteral("SELECT g.货品编码, SUM(l.数量) FROM 库存序列表 l JOIN 货品信息表 g ON g.ID = l.ID "
                                      "GROUP BY g.货品编码 HAVING SUM(l.数量) <> 0 ORDER BY g.货品编码")));
        EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额 FROM 货品信息表 WHERE Complex = 0 ORDER BY 货品编码")),
                  rows(QStringLiteral("SELECT g.货品编码, COALESCE((SELECT SUM(l.总额) FROM 库存序列表 l WHERE l.ID = g.ID), 0) "
                                      "FROM 货品信息表 g WHERE g.Complex = 0 ORDER BY g.货品编码")));
    }

};

TEST_F(OptplanSeason, AStandingPlanReadsTheStockThroughASeason)
{
    // The month: A01 10 at 5 and 20 at 5.5, B01 100 at 0.35 received; A01 25 and B01 30 issued, first
    // in, first out (A01 keeps 5 at 5.5, B01 70 at 0.35); 3 bolts moved to 二号库.
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     Line{QStringLiteral("A01"), QStringLiteral("20"), QStringLiteral("5.5"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("100"), QStringLiteral("0.35"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(1, {Line{QStringLiteral("A01"), QStringLiteral("25"), {}, {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("30"), {}, {}}}));
    ASSERT_NO_FATAL_FAILURE(post(2, {Line{QStringLiteral("A01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    ASSERT_EQ(stockRows(), (QStringList{"A01|一号库|2", "A01|二号库|3", "B01|一号库|70"}));
    expectStockAgreesWithLayers();
    ASSERT_NO_FATAL_FAILURE(makeThePlan());
    QStringList fromStock, fromMovement;
    ASSERT_NO_FATAL_FAILURE(analysePlan(fromStock, fromMovement));
    EXPECT_EQ(fromStock, (QStringList{"A01|14|5|-9", "B01|4|70|66"}));
    EXPECT_EQ(fromMovement, (QStringList{"A01|14|5|-9", "B01|4|70|66"}));

    // One kit issued from 一号库 to 城西工地 for 20: a bolt and two nuts leave it (A01 4 at 5.5 = 22, B01 68 at 0.35 =
    // 23.8). The kit's own record is no movement of a goods; its components' records are.
    ASSERT_NO_FATAL_FAILURE(
        post(1, {Line{QStringLiteral("K01"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("城西工地")}}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|1", "A01|二号库|3", "B01|一号库|68"}));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|22|5.5", "B01|23.8|0.35", "K01|0|0"}));
    expectStockAgreesWithLayers();
    ASSERT_NO_FATAL_FAILURE(analysePlan(fromStock, fromMovement));
    EXPECT_EQ(fromStock, (QStringList{"A01|14|4|-10", "B01|4|68|64"}));
    EXPECT_EQ(fromMovement, (QStringList{"A01|14|4|-10", "B01|4|68|64"}));

    // 后进先出法 chosen in the options; 50 nuts at 0.4 received and 20 issued take the newest layer:
    // B01 keeps 68 at 0.35 and 30 at 0.4, 23.8 + 12 = 35.8.
    ASSERT_NO_FATAL_FAILURE(chooseLastInFirstOut());
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("50"), QStringLiteral("0.4")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("20"), QString()));
    EXPECT_EQ(rows(QStringLiteral("SELECT l.数量, l.单价 FROM 库存序列表 l JOIN 货品信息表 g ON g.ID = l.ID "
                                  "WHERE g.货品编码 = 'B01' ORDER BY l.单价")),
              (QStringList{"68|0.35", "30|0.4"}));
    expectStockAgreesWithLayers();
    ASSERT_NO_FATAL_FAILURE(analysePlan(fromStock, fromMovement));
    EXPECT_EQ(fromStock, (QStringList{"A01|14|4|-10", "B01|4|98|94"}));
    EXPECT_EQ(fromMovement, (QStringList{"A01|14|4|-10", "B01|4|98|94"}));

    // The stock check finds half a bolt missing in 二号库 and half a nut over in 一号库. The current
    // stock holds both; the movement of stock-ins and stock-outs does not count the processing
    // records the check posts.
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("二号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("2.5")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("98.5")));
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));   // as booked
    ui.clear();
    ui.answer(MsgAnswer::Yes);                 // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9101"));    // the gains' number
    ui.answerInput(QStringLiteral("9102"));    // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|1", "A01|二号库|2.5", "B01|一号库|98.5"}));
    expectStockAgreesWithLayers();
    ASSERT_NO_FATAL_FAILURE(analysePlan(fromStock, fromMovement));
    EXPECT_EQ(fromStock, (QStringList{"A01|14|3.5|-10.5", "B01|4|98.5|94.5"}));
    EXPECT_EQ(fromMovement, (QStringList{"A01|14|4|-10", "B01|4|98|94"}));

    // A backup; then a nut added to the plan, a purchase typed into its detail and a bolt issued. The
    // restore brings back the plan, its detail and the stock as they were backed up.
    const QString volume = folder.filePath(QStringLiteral("season"));
    ASSERT_NO_FATAL_FAILURE(backupToVolume(volume));
    whenModal<frmPlans>([&](frmPlans &w) {
        pickNext(QStringLiteral("B01"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        clickTab(w.tbsStyle, 1);
        typeIntoGridCell(w.DBGrid, 0, gridColumnCaptioned(w.DBGrid, QStringLiteral("计划采购")), QStringLiteral("11"));
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));
    // The check's loss left its own handler and unit as the bolts' last issue: both are chosen.
    ASSERT_NO_FATAL_FAILURE(post(1, {Line{QStringLiteral("A01"), QStringLiteral("1"), {}, QStringLiteral("城西工地"),
                                          QStringLiteral("张三")}}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|二号库|2.5", "B01|一号库|98.5"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 计划项目表")), QStringList{"3"});
    ASSERT_NO_FATAL_FAILURE(restoreFromVolume(volume));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|1", "A01|二号库|2.5", "B01|一号库|98.5"}));
    expectStockAgreesWithLayers();
    whenModal<frmPlans>([&](frmPlans &w) {
        EXPECT_EQ(shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("数量")}),
                  (QStringList{"A01|12", "K01|2"}));
        clickTab(w.tbsStyle, 1);
        EXPECT_EQ(detail(w), (QStringList{"A01|14|4|-10", "B01|4|98|94"}));
        for (const QString &plan : shownRows(w, {QStringLiteral("计划采购")}))
            EXPECT_TRUE(plan.isEmpty() || plan == u"0") << plan.toStdString();
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));
    ASSERT_NO_FATAL_FAILURE(analysePlan(fromStock, fromMovement));
    EXPECT_EQ(fromStock, (QStringList{"A01|14|3.5|-10.5", "B01|4|98.5|94.5"}));
    EXPECT_EQ(fromMovement, (QStringList{"A01|14|4|-10", "B01|4|98|94"}));

    // The records purged up to today: the stock stays, the movement is gone.
    const QDate today = QDate::currentDate();
    ASSERT_NO_FATAL_FAILURE(purgeUpTo(today));
    EXPECT_EQ(rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM 入库记录表) + (SELECT COUNT(*) FROM 出库记录表)")),
              QStringList{"0"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|1", "A01|二号库|2.5", "B01|一号库|98.5"}));
    expectStockAgreesWithLayers();
    ASSERT_NO_FATAL_FAILURE(analysePlan(fromStock, fromMovement));
    EXPECT_EQ(fromStock, (QStringList{"A01|14|3.5|-10.5", "B01|4|98.5|94.5"}));
    EXPECT_EQ(fromMovement, (QStringList{"A01|14|0|-14", "B01|4|0|-4"}));

    // The reference reads the same stock: the bolts by store (二 er before 一 yi, as the set sorts
    // names) at their average 5.5, their one layer of 3.5 at 5.5 (its date left aside), and no
    // supplier left in the records;
    // the kit can be made once from 一号库, none from 二号库 (no nuts there), 3.5 times from all.
    EXPECT_EQ(referenceLists(QStringLiteral("A01"), {{1, 0}, {2, 1}, {3, 0}}),
              (QList<QStringList>{{"二号库|2.5|13.75", "一号库|1|5.5", "| | ", "合计:|3.5|19.25"},
                                  {"3.5|5.5|19.25", " | | ", "3.5| |19.25"},
                                  {"| | | ", "合计:|0|0| "}}));
    EXPECT_EQ(referenceLists(QStringLiteral("K01"), {{1, 0}}),
              (QList<QStringList>{{"一号库|1|N/A", " | | ", "全部|3.5|N/A", " | | ", "备注:|参考套件配置| "}}));

    // Ten kits wanted against the stock left: 10 bolts against 3.5, 20 nuts against 98.5.
    QString total;
    QStringList shortRows;
    ASSERT_NO_FATAL_FAILURE(shortage(QStringLiteral("K01"), QStringLiteral("10"), total, shortRows));
    EXPECT_EQ(total, QStringLiteral("Total:1"));
    EXPECT_EQ(shortRows, QStringList{"A01|-6.5"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Plans'")), QStringList{"1"});
}

} // namespace
} // namespace kv::test
