// One short run of documents read in every window of the plans and the reference information: the
// stock view, a purchase plan analysed from the stock and from the movement, the shortage of a kit
// asked from the entry window and the reference window's stock, partners and kit count, then the
// same after the account set is opened again. Every figure is worked out by hand.
#include "PlanScenarioFixture.h"

#include "core/WorkingSettings.h"
#include "core/frmDateRange.h"
#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "planning/frmPlans.h"
#include "planning/frmRefers.h"
#include "planning/frmShort.h"
#include "planning/ui/PlanningWindows.h"

#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace kv::test {
namespace {

class OptplanFigures : public PlanScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        PlanScenarioFixture::registerMoreWindows(ws);
        registerOptionsWindows(ws);
    }
    // The kit K01: one bolt and two nuts.
    void prepare(Database &db) override { addBoltKit(db); }

    // The run: A01 10 at 5 and 20 at 5.5 and B01 100 at 0.35 received; A01 25 and B01 30 issued at
    // cost (first in, first out: A01 10 x 5 + 15 x 5.5 = 132.5, B01 30 x 0.35 = 10.5); 40 more nuts
    // at 0.4 received; 3 bolts moved to 二号库; then the 40 nuts cancelled.
    void postTheRun()
    {
        ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                         Line{QStringLiteral("A01"), QStringLiteral("20"), QStringLiteral("5.5"), {}},
                                         Line{QStringLiteral("B01"), QStringLiteral("100"), QStringLiteral("0.35"), {}}}));
        ASSERT_NO_FATAL_FAILURE(post(1, {Line{QStringLiteral("A01"), QStringLiteral("25"), {}, {}},
                                         Line{QStringLiteral("B01"), QStringLiteral("30"), {}, {}}}));
        ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("40"), QStringLiteral("0.4")));
        ASSERT_NO_FATAL_FAILURE(post(2, {Line{QStringLiteral("A01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
        ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='B01' AND 数量=40")));
        ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
        ASSERT_FALSE(records()->findFirst(QStringLiteral("货品编码='B01' AND 数量=40")));
    }

    // Closes the set by opening another one, then opens it again.
    void reopen()
    {
        const QString path = db().path();
        const QString other = folder.filePath(QStringLiteral("other.dat"));
        if (!QFileInfo::exists(other))
            CreateAccountSet(other, AccountSetPassword()).reset();
        ASSERT_NO_FATAL_FAILURE(openSet(other));
        ASSERT_NO_FATAL_FAILURE(openSet(path));
    }

    // 库存状况 and, for goods, 供货客户 and 提货客户 of a code in the reference window.
    void readReference(const QString &code, QStringList &stock, QStringList &suppliers, QStringList &customers)
    {
        const QList<QStringList> lists = referenceLists(code, {{1, 0}, {3, 0}, {4, 0}});
        ASSERT_EQ(lists.size(), 3);
        stock = lists[0];
        suppliers = lists[1];
        customers = lists[2];
    }
    // The plan's detail as 货品编码|需求数量|库存数量|数量差额, read in the plans window.
    QStringList planDetail()
    {
        QStringList shown;
        whenModal<frmPlans>([&](frmPlans &w) {
            clickTab(w.tbsStyle, 1);
            shown = shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("需求数量"), QStringLiteral("库存数量"),
                                  QStringLiteral("数量差额")});
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuInfoMan_6")))
            ADD_FAILURE() << "the plans window did not open";
        return shown;
    }
};

TEST_F(OptplanFigures, ARunReadInThePlanTheShortageAndTheReference)
{
    ASSERT_NO_FATAL_FAILURE(postTheRun());
    // Stock: A01 30 - 25 = 5 (2 kept in 一号库, 3 moved to 二号库), all at 5.5; B01 100 - 30 = 70 at 0.35.
    EXPECT_EQ(stockRows(), (QStringList{QStringLiteral("A01|一号库|2"), QStringLiteral("A01|二号库|3"),
                                        QStringLiteral("B01|一号库|70")}));

    // A plan of 12 bolts and 2 kits: bolts 12 + 2 x 1 = 14, nuts 2 x 2 = 4.
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString lastMonth = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM-dd"));
    whenModal<frmPlans>([&](frmPlans &w) {
        ui.answerInput(QStringLiteral("补货"));
        QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
        pickNext(QStringLiteral("A01"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        pickNext(QStringLiteral("K01"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        ASSERT_EQ(shownRows(w, {QStringLiteral("货品编码")}), (QStringList{QStringLiteral("A01"), QStringLiteral("K01")}));
        typeIntoGridCell(w.DBGrid, 0, gridColumnCaptioned(w.DBGrid, QStringLiteral("数量")), QStringLiteral("12"));
        typeIntoGridCell(w.DBGrid, 1, gridColumnCaptioned(w.DBGrid, QStringLiteral("数量")), QStringLiteral("2"));
        clickTab(w.tbsStyle, 1);
        // The month's movement: bolts in 30 - out 25 = 5; nuts in 100 (the 40 were cancelled) - out 30 = 70;
        // the move is no stock-in or stock-out.
        whenModal<frmDateRange>([&](frmDateRange &d) {
            d.txtDateStart->setText(lastMonth + QStringLiteral(" 00:00"));
            d.txtDateEnd->setText(tomorrow + QStringLiteral(" 00:00"));
            QTest::mouseClick(d.OKButton, Qt::LeftButton);
        });
        analyse(w, w.mnuAnalyzeOnDynamic);
        EXPECT_EQ(shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("需求数量"), QStringLiteral("库存数量"),
                                QStringLiteral("数量差额")}),
                  (QStringList{QStringLiteral("A01|14|5|-9"), QStringLiteral("B01|4|70|66")}));
        // The current stock, over both stores: the same figures.
        ui.answer(MsgAnswer::Yes);
        analyse(w, w.mnuAnalyzeOnStock);
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));
    const QStringList detail{QStringLiteral("A01|14|5|-9"), QStringLiteral("B01|4|70|66")};
    EXPECT_EQ(planDetail(), detail);

    // 10 kits wanted: bolts 10 against 5, 5 short; nuts 20 against 70.
    QString total;
    QStringList shortRows;
    ASSERT_NO_FATAL_FAILURE(shortage(QStringLiteral("K01"), QStringLiteral("10"), total, shortRows));
    EXPECT_EQ(total, QStringLiteral("Total:1"));
    EXPECT_EQ(shortRows, QStringList{QStringLiteral("A01|-5")});

    // The reference: bolts in two stores (by name as the set sorts it, 二 er before 一 yi) valued at 5.5 (2 x 5.5 = 11, 3 x 5.5 = 16.5); one supplier of
    // 30, the last 20 at 5.5; one unit that took 25, the last at its cost 132.5 / 25 = 5.3. The nuts'
    // supplier delivered 100: the cancelled 40 are no delivery. The kit: one store makes
    // min(2 / 1, 70 / 2) = 2 kits, 二号库 none, all stores min(5 / 1, 70 / 2) = 5.
    const QStringList boltStock{QStringLiteral("二号库|3|16.5"), QStringLiteral("一号库|2|11"), QStringLiteral("| | "),
                                QStringLiteral("合计:|5|27.5")};
    const QStringList boltSuppliers{QStringLiteral("华东五金|30|20|5.5"), QStringLiteral("| | | "),
                                    QStringLiteral("合计:|30|20| ")};
    const QStringList boltCustomers{QStringLiteral("城西工地|25|25|5.3"), QStringLiteral("| | | "),
                                    QStringLiteral("合计:|25|25| ")};
    const QStringList nutSuppliers{QStringLiteral("华东五金|100|100|0.35"), QStringLiteral("| | | "),
                                   QStringLiteral("合计:|100|100| ")};
    const QStringList kitStock{QStringLiteral("一号库|2|N/A"), QStringLiteral(" | | "), QStringLiteral("全部|5|N/A"),
                               QStringLiteral(" | | "), QStringLiteral("备注:|参考套件配置| ")};
    QStringList stock, suppliers, customers;
    ASSERT_NO_FATAL_FAILURE(readReference(QStringLiteral("A01"), stock, suppliers, customers));
    EXPECT_EQ(stock, boltStock);
    EXPECT_EQ(suppliers, boltSuppliers);
    EXPECT_EQ(customers, boltCustomers);
    ASSERT_NO_FATAL_FAILURE(readReference(QStringLiteral("B01"), stock, suppliers, customers));
    EXPECT_EQ(stock, (QStringList{QStringLiteral("一号库|70|24.5"), QStringLiteral("| | "), QStringLiteral("合计:|70|24.5")}));
    EXPECT_EQ(suppliers, nutSuppliers);
    ASSERT_NO_FATAL_FAILURE(readReference(QStringLiteral("K01"), stock, suppliers, customers));
    EXPECT_EQ(stock, kitStock);

    // The set opened again reads the same.
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(planDetail(), detail);
    ASSERT_NO_FATAL_FAILURE(readReference(QStringLiteral("A01"), stock, suppliers, customers));
    EXPECT_EQ(stock, boltStock);
    EXPECT_EQ(suppliers, boltSuppliers);
    EXPECT_EQ(customers, boltCustomers);
    ASSERT_NO_FATAL_FAILURE(readReference(QStringLiteral("K01"), stock, suppliers, customers));
    EXPECT_EQ(stock, kitStock);
    shortRows.clear();
    ASSERT_NO_FATAL_FAILURE(shortage(QStringLiteral("K01"), QStringLiteral("10"), total, shortRows));
    EXPECT_EQ(total, QStringLiteral("Total:1"));
    EXPECT_EQ(shortRows, QStringList{QStringLiteral("A01|-5")});
}

// Whole quantities chosen in the options ("数量样式: 0") hold the same before and after the set is
// opened again: a quantity typed into the entry window is posted as the set reads the style when it
// opens, and the working settings are those an opening reads.
TEST_F(OptplanFigures, QuantityStyleChosenInTheOptionsIsTheOneTheSetOpensWith)
{
    bool saved = false;
    whenModal<frmOptions>([&](frmOptions &o) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
        o.findChild<QTabWidget *>(QStringLiteral("tbsOptions"))->setCurrentIndex(4);
        auto *style = o.findChild<QComboBox *>(QStringLiteral("cboDecimals"));
        style->setFocus();
        QTest::keyClick(style, Qt::Key_Home);
        ASSERT_EQ(style->currentText(), QStringLiteral("0"));
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        saved = !o.isVisible();
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
    ASSERT_TRUE(saved) << ui.lastMessage().toStdString();
    const WorkingSettings chosen = workspace->settings;
    EXPECT_EQ(chosen.Decimals, 0);

    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2.5"), QStringLiteral("4")));
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(workspace->settings.Decimals, 0);
    EXPECT_EQ(workspace->settings.QuantityFormat, chosen.QuantityFormat);
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2.5"), QStringLiteral("4")));
    // Both deliveries were typed alike and are booked alike, and the stock view shows their sum as the
    // entry window took them: 2.5 + 2.5 = 5.
    const QStringList booked = rows(QStringLiteral("SELECT 数量 FROM 入库记录表 ORDER BY rowid"));
    ASSERT_EQ(booked.size(), 2);
    EXPECT_EQ(booked.at(0), booked.at(1));
    ASSERT_TRUE(stock()->findFirst(QStringLiteral("货品编码='A01'")));
    DataGrid *grid = window()->DBGrid(1);
    EXPECT_EQ(grid->model()->index(stock()->currentRow(), gridColumnCaptioned(grid, QStringLiteral("数量"))).data().toString(),
              QStringLiteral("5"));
}


// An issue corrected after a later delivery: the bolts' issue of 25 becomes 20. Cancelled, it gives
// its layers back (10 at 5 and 15 at 5.5); posted again it takes 10 at 5 and 10 at 5.5 (105, 5.25
// each), so 10 at 5.5 (55) stay. The plan's movement, the shortage and the reference read 20 issued
// and 10 kept.
TEST_F(OptplanFigures, ACorrectedIssueReadsAsCorrectedEverywhere)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     Line{QStringLiteral("A01"), QStringLiteral("20"), QStringLiteral("5.5"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("25"), QString()));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("10"), QStringLiteral("0.35")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    ASSERT_NO_FATAL_FAILURE(correctCurrentLine({{1, QStringLiteral("20")}}));
    EXPECT_EQ(stockRows(), (QStringList{QStringLiteral("A01|一号库|10"), QStringLiteral("B01|一号库|10")}));

    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString lastMonth = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM-dd"));
    whenModal<frmPlans>([&](frmPlans &w) {
        ui.answerInput(QStringLiteral("补货"));
        QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
        pickNext(QStringLiteral("A01"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        typeIntoGridCell(w.DBGrid, 0, gridColumnCaptioned(w.DBGrid, QStringLiteral("数量")), QStringLiteral("12"));
        clickTab(w.tbsStyle, 1);
        whenModal<frmDateRange>([&](frmDateRange &d) {
            d.txtDateStart->setText(lastMonth + QStringLiteral(" 00:00"));
            d.txtDateEnd->setText(tomorrow + QStringLiteral(" 00:00"));
            QTest::mouseClick(d.OKButton, Qt::LeftButton);
        });
        analyse(w, w.mnuAnalyzeOnDynamic);
        // In 30 - out 20 = 10 against 12 wanted.
        EXPECT_EQ(shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("需求数量"), QStringLiteral("库存数量"),
                                QStringLiteral("数量差额")}),
                  QStringList{QStringLiteral("A01|12|10|-2")});
        ui.answer(MsgAnswer::Yes);
        analyse(w, w.mnuAnalyzeOnStock);
        EXPECT_EQ(shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("需求数量"), QStringLiteral("库存数量"),
                                QStringLiteral("数量差额")}),
                  QStringList{QStringLiteral("A01|12|10|-2")});
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));

    QStringList stock, suppliers, customers;
    ASSERT_NO_FATAL_FAILURE(readReference(QStringLiteral("A01"), stock, suppliers, customers));
    EXPECT_EQ(stock, (QStringList{QStringLiteral("一号库|10|55"), QStringLiteral("| | "), QStringLiteral("合计:|10|55")}));
    EXPECT_EQ(suppliers, (QStringList{QStringLiteral("华东五金|30|20|5.5"), QStringLiteral("| | | "),
                                      QStringLiteral("合计:|30|20| ")}));
    EXPECT_EQ(customers, (QStringList{QStringLiteral("城西工地|20|20|5.25"), QStringLiteral("| | | "),
                                      QStringLiteral("合计:|20|20| ")}));

    QString total;
    QStringList shortRows;
    ASSERT_NO_FATAL_FAILURE(shortage(QStringLiteral("A01"), QStringLiteral("12"), total, shortRows));
    EXPECT_EQ(total, QStringLiteral("Total:1"));
    EXPECT_EQ(shortRows, QStringList{QStringLiteral("A01|-2")});
}

} // namespace
} // namespace kv::test
