// A month of a small shop followed into its purchase plan: bolts received at two prices, nuts
// received, part of both issued, then a plan for the next purchase made in the plans window from
// the current stock and from the month's movement, the shortage of a line asked from the entry
// window, and the reference window's layers and partners read. Every figure is worked out by hand.
#include "PlanScenarioFixture.h"

#include "core/frmDateRange.h"
#include "core/frmTrack.h"
#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "planning/frmPlans.h"
#include "planning/frmRefers.h"
#include "planning/frmShort.h"
#include "planning/ui/PlanningWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

namespace kv::test {
namespace {

class OptplanScenario : public PlanScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        PlanScenarioFixture::registerMoreWindows(ws);
        registerOptionsWindows(ws);
    }

    // The month: A01 10 at 5 and 20 at 5.5, B01 100 at 0.35 received from 华东五金; A01 25 and B01 30
    // issued to 城西工地 at their cost, as materials are.
    void postTheMonth()
    {
        ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                         Line{QStringLiteral("A01"), QStringLiteral("20"), QStringLiteral("5.5"), {}},
                                         Line{QStringLiteral("B01"), QStringLiteral("100"), QStringLiteral("0.35"), {}}}));
        ASSERT_NO_FATAL_FAILURE(post(1, {Line{QStringLiteral("A01"), QStringLiteral("25"), {}, {}},
                                         Line{QStringLiteral("B01"), QStringLiteral("30"), {}, {}}}));
    }

    // 入库序列, 供货客户 and 提货客户 of a goods, read in the reference window opened from the menu.
    void readReference(const QString &code, QStringList &layers, QStringList &suppliers, QStringList &customers)
    {
        const QList<QStringList> lists = referenceLists(code, {{2, 1}, {3, 0}, {4, 0}});
        ASSERT_EQ(lists.size(), 3);
        layers = lists[0];
        suppliers = lists[1];
        customers = lists[2];
    }
};

TEST_F(OptplanScenario, PlanOfTheMonthFromStockAndMovement)
{
    ASSERT_NO_FATAL_FAILURE(postTheMonth());
    // Stock: A01 10 + 20 - 25 = 5, B01 100 - 30 = 70.
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("5"));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("70"));

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString lastMonth = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList detail{QStringLiteral("货品编码"), QStringLiteral("需求数量"), QStringLiteral("库存数量"),
                             QStringLiteral("数量差额")};
    bool done = false;
    whenModal<frmPlans>([&](frmPlans &w) {
        ui.answerInput(QStringLiteral("下月采购"));
        QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
        EXPECT_EQ(w.cmbPlans->currentText(), QStringLiteral("下月采购"));
        pickNext(QStringLiteral("A01"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        pickNext(QStringLiteral("B01"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        // Wanted: 12 bolts and 80.5 nuts.
        typeIntoGridCell(w.DBGrid, 0, gridColumnCaptioned(w.DBGrid, QStringLiteral("数量")), QStringLiteral("12"));
        typeIntoGridCell(w.DBGrid, 1, gridColumnCaptioned(w.DBGrid, QStringLiteral("数量")), QStringLiteral("80.5"));
        EXPECT_EQ(shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("数量")}),
                  (QStringList{QStringLiteral("A01|螺栓|12"), QStringLiteral("B01|螺母|80.5")}));

        // Against the current stock: 5 - 12 = -7 and 70 - 80.5 = -10.5.
        clickTab(w.tbsStyle, 1);
        analyse(w, w.mnuAnalyzeOnStock);
        EXPECT_EQ(shownRows(w, detail), (QStringList{QStringLiteral("A01|12|5|-7"), QStringLiteral("B01|80.5|70|-10.5")}));
        typeIntoGridCell(w.DBGrid, 0, gridColumnCaptioned(w.DBGrid, QStringLiteral("计划采购")), QStringLiteral("7"));
        typeIntoGridCell(w.DBGrid, 1, gridColumnCaptioned(w.DBGrid, QStringLiteral("计划采购")), QStringLiteral("10.5"));
        QTest::mouseClick(w.cmdRefresh, Qt::LeftButton);
        EXPECT_EQ(shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("计划采购")}),
                  (QStringList{QStringLiteral("A01|7"), QStringLiteral("B01|10.5")}));

        // Against the month's movement, which is the whole stock: in 30 - out 25 = 5, in 100 - out 30
        // = 70. The purchases typed go with the detail they belonged to.
        ui.answer(MsgAnswer::Yes);
        analyseMovement(w, lastMonth + QStringLiteral(" 00:00"), tomorrow + QStringLiteral(" 00:00"));
        EXPECT_EQ(shownRows(w, detail), (QStringList{QStringLiteral("A01|12|5|-7"), QStringLiteral("B01|80.5|70|-10.5")}));
        for (const QString &plan : shownRows(w, {QStringLiteral("计划采购")}))
            EXPECT_TRUE(plan.isEmpty() || plan == u"0") << plan.toStdString();

        // A range that ended yesterday saw nothing move: the whole need is short.
        ui.answer(MsgAnswer::Yes);
        analyseMovement(w, lastMonth + QStringLiteral(" 00:00"), yesterday + QStringLiteral(" 23:59"));
        EXPECT_EQ(shownRows(w, detail), (QStringList{QStringLiteral("A01|12|0|-12"), QStringLiteral("B01|80.5|0|-80.5")}));

        // Today's range from its first minute holds the whole month's documents again.
        ui.answer(MsgAnswer::Yes);
        analyseMovement(w, today + QStringLiteral(" 00:00"), tomorrow + QStringLiteral(" 00:00"));
        EXPECT_EQ(shownRows(w, detail), (QStringList{QStringLiteral("A01|12|5|-7"), QStringLiteral("B01|80.5|70|-10.5")}));

        // Wanting only 5 bolts leaves them out of the short goods.
        clickTab(w.tbsStyle, 0);
        typeIntoGridCell(w.DBGrid, 0, gridColumnCaptioned(w.DBGrid, QStringLiteral("数量")), QStringLiteral("5"));
        clickTab(w.tbsStyle, 1);
        ui.answer(MsgAnswer::Yes);
        analyse(w, w.mnuAnalyzeOnStock);
        QTest::mouseClick(w.chkShort, Qt::LeftButton);
        EXPECT_EQ(shownRows(w, detail), QStringList{QStringLiteral("B01|80.5|70|-10.5")});
        QTest::mouseClick(w.chkShort, Qt::LeftButton);
        EXPECT_EQ(shownRows(w, detail), (QStringList{QStringLiteral("A01|5|5|0"), QStringLiteral("B01|80.5|70|-10.5")}));
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        done = true;
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));
    ASSERT_TRUE(done);
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, d.Amount, d.Stock FROM 计划差额表 d JOIN 货品信息表 g ON g.ID = d.GID ORDER BY g.货品编码")),
              (QStringList{QStringLiteral("A01|5|5"), QStringLiteral("B01|80.5|70")}));
}

TEST_F(OptplanScenario, ShortageOfALineAndTheReferenceOfTheMonth)
{
    ASSERT_NO_FATAL_FAILURE(postTheMonth());

    // 缺货清单 of an issue of 12 bolts while 5 are kept: 7 short.
    QString total;
    QStringList shortRows;
    ASSERT_NO_FATAL_FAILURE(shortage(QStringLiteral("A01"), QStringLiteral("12"), total, shortRows));
    EXPECT_EQ(total, QStringLiteral("Total:1"));
    EXPECT_EQ(shortRows, QStringList{QStringLiteral("A01|-7")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Plans'")), QStringList{QStringLiteral("0")});

    // The reference of A01: first in, first out took the 10 at 5 and 15 of the 20 at 5.5, so one
    // layer of 5 at 5.5 (27.5) is left; one supplier with 30 in all, last 20 at 5.5; one unit that
    // took 25, last 25 at the cost of what it took, as materials are issued at cost:
    // (10 x 5 + 15 x 5.5) / 25 = 132.5 / 25 = 5.3.
    QStringList layers, suppliers, customers;
    ASSERT_NO_FATAL_FAILURE(readReference(QStringLiteral("A01"), layers, suppliers, customers));
    EXPECT_EQ(layers, (QStringList{QStringLiteral("5|5.5|27.5"), QStringLiteral(" | | "), QStringLiteral("5| |27.5")}));
    EXPECT_EQ(suppliers, (QStringList{QStringLiteral("华东五金|30|20|5.5"), QStringLiteral("| | | "),
                                      QStringLiteral("合计:|30|20| ")}));
    EXPECT_EQ(customers, (QStringList{QStringLiteral("城西工地|25|25|5.3"), QStringLiteral("| | | "),
                                      QStringLiteral("合计:|25|25| ")}));
}

// 后进先出法 chosen in 系统选项 holds for the next issue at once: the 25 bolts take the 20 at 5.5
// and 5 of the 10 at 5, so 5 at 5 (25) are left and the issue costs (110 + 25) / 25 = 5.4; the 30
// nuts cost 30 x 0.35 = 10.5, 0.35 each, and 70 at 0.35 (24.5) are left.
TEST_F(OptplanScenario, LastInFirstOutChosenInTheOptionsHoldsForTheMonth)
{
    ASSERT_NO_FATAL_FAILURE(chooseLastInFirstOut());
    ASSERT_NO_FATAL_FAILURE(postTheMonth());

    QStringList layers, suppliers, customers;
    ASSERT_NO_FATAL_FAILURE(readReference(QStringLiteral("A01"), layers, suppliers, customers));
    EXPECT_EQ(layers, (QStringList{QStringLiteral("5|5|25"), QStringLiteral(" | | "), QStringLiteral("5| |25")}));
    EXPECT_EQ(customers, (QStringList{QStringLiteral("城西工地|25|25|5.4"), QStringLiteral("| | | "),
                                      QStringLiteral("合计:|25|25| ")}));
    ASSERT_NO_FATAL_FAILURE(readReference(QStringLiteral("B01"), layers, suppliers, customers));
    EXPECT_EQ(layers, (QStringList{QStringLiteral("70|0.35|24.5"), QStringLiteral(" | | "), QStringLiteral("70| |24.5")}));
    EXPECT_EQ(suppliers, (QStringList{QStringLiteral("华东五金|100|100|0.35"), QStringLiteral("| | | "),
                                      QStringLiteral("合计:|100|100| ")}));
    EXPECT_EQ(customers, (QStringList{QStringLiteral("城西工地|30|30|0.35"), QStringLiteral("| | | "),
                                      QStringLiteral("合计:|30|30| ")}));
}

} // namespace
} // namespace kv::test
