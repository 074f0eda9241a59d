#include "QueryFixture.h"

#include "core/SysValues.h"
#include "query/frmTotalMan.h"
#include "support/TextPrinting.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kv;

namespace {
class TotalsTest : public kv::test::QueryFixture
{
protected:
    QString totals(frmTotalMan &w) { return w.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"))->text(); }
};
} // namespace

TEST_F(TotalsTest, StartsWhenAskedAndStoresTheChoice)
{
    ws->view.GoodDir = 4;
    ws->view.TimeStep = 4;
    ws->view.ShowAll = true;
    {
        frmTotalMan w(*ws);
        EXPECT_TRUE(w.findChild<QLabel *>(QStringLiteral("lblTitle"))->text().startsWith(QStringLiteral("年税费")));
        w.startIfWanted();
        EXPECT_TRUE(totals(w).isEmpty()) << "no TotalStart: nothing until 开始";
        w.show();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
        EXPECT_EQ(totals(w).count(QStringLiteral("0.00")), 5) << totals(w).toStdString();
        QTest::mouseClick(w.findChild<QCheckBox *>(QStringLiteral("chkDoRight")), Qt::LeftButton);
        EXPECT_EQ(GetSysValue(QStringLiteral("TotalStart"), QStringLiteral("0"), db(), ui), QStringLiteral("-1"));
    }
    frmTotalMan again(*ws);
    again.startIfWanted();
    EXPECT_TRUE(again.findChild<QCheckBox *>(QStringLiteral("chkDoRight"))->isChecked());
    EXPECT_EQ(totals(again).count(QStringLiteral("0.00")), 5);
}

TEST_F(TotalsTest, TheStartSettingIsReadAsABoolean)
{
    ws->view.GoodDir = 4;
    ws->view.ShowAll = true;
    const struct
    {
        const char *stored;
        bool starts;
    } cases[] = {{"-1", true}, {"True", true}, {"1", true}, {"0", false}, {"False", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(SetSysValue(QStringLiteral("TotalStart"), QString::fromUtf8(c.stored), db(), ui));
        frmTotalMan w(*ws);
        w.startIfWanted();
        EXPECT_EQ(w.findChild<QCheckBox *>(QStringLiteral("chkDoRight"))->isChecked(), c.starts);
        EXPECT_EQ(totals(w).count(QStringLiteral("0.00")), c.starts ? 5 : 0) << totals(w).toStdString();
    }
}

TEST_F(TotalsTest, AFailureClearsTheTotals)
{
    ws->view.GoodDir = 4;
    ws->view.ShowAll = true;
    frmTotalMan w(*ws);
    w.show();
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
    ASSERT_FALSE(totals(w).isEmpty());
    ws->view.ViewFilter[0] = QStringLiteral("[no such column] > 1");
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
    EXPECT_TRUE(totals(w).isEmpty());
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("统计失败")));
    EXPECT_TRUE(w.findChild<QPushButton *>(QStringLiteral("cmdStart"))->isEnabled());
}

// A calculation stopped half-way (停止, or 关闭, Esc or the close box while it runs) shows no half sum: the totals of the
// last completed calculation stay, and the buttons are back for the next one.
TEST_F(TotalsTest, AStoppedCalculationKeepsTheLastCompletedTotals)
{
    ws->view.GoodDir = 4;
    ws->view.ShowAll = true;
    const QVariant goods = db().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='A1'"));
    db().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('张三')"));
    db().exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称) VALUES ('甲')"));
    const QVariant handler = db().scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表 WHERE 姓名='张三'"));
    const QVariant partner = db().scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称='甲'"));
    // Enough issues that the calculation lets the window's buttons through before its end.
    const auto issue = [&](int rows) {
        db().beginTrans();
        for (int i = 0; i < rows; ++i)
            db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID) "
                                     "VALUES (?, 1, 1, 2, 2, '2004-01-01 00:00:00', '默认', ?, ?)"),
                      {goods, handler, partner});
        db().commitTrans();
    };
    issue(1200);
    frmTotalMan w(*ws);
    w.show();
    auto *start = w.findChild<QPushButton *>(QStringLiteral("cmdStart"));
    auto *stop = w.findChild<QPushButton *>(QStringLiteral("cmdEnd"));
    QTest::mouseClick(start, Qt::LeftButton);
    const QString completed = totals(w);
    ASSERT_TRUE(completed.contains(QStringLiteral("2,400.00"))) << completed.toStdString();

    issue(1200);
    // 停止, 关闭, and the two ways of closing a window that mean 关闭 (its cancel button): Esc and the
    // close box.
    const struct
    {
        const char *name;
        std::function<void()> press;
    } stops[] = {
        {"停止", [&] { QTest::mouseClick(stop, Qt::LeftButton); }},
        {"关闭", [&] { QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton); }},
        {"Esc", [&] { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", [&] { w.close(); }},
    };
    for (const auto &c : stops) {
        SCOPED_TRACE(c.name);
        w.show();
        bool pressed = false;
        QTimer presser;
        presser.setInterval(0);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            if (pressed || !stop->isEnabled())
                return;
            pressed = true;
            c.press();
        });
        presser.start();
        QTest::mouseClick(start, Qt::LeftButton);
        presser.stop();
        ASSERT_TRUE(pressed);
        EXPECT_EQ(totals(w), completed);
        EXPECT_TRUE(start->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
    }
    EXPECT_FALSE(w.isVisible()) << "关闭 hides the window";
    w.show();
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_TRUE(totals(w).contains(QStringLiteral("4,800.00"))) << "a calculation run to its end shows the new totals";
}

// Clearing the box takes effect at once: the setting is stored as "0" while the window stays open,
// and the next window waits for 开始.
TEST_F(TotalsTest, ClearingTheBoxStoresTheChoiceAtOnce)
{
    ws->view.GoodDir = 4;
    ws->view.ShowAll = true;
    ASSERT_TRUE(SetSysValue(QStringLiteral("TotalStart"), QStringLiteral("-1"), db(), ui));
    {
        frmTotalMan w(*ws);
        w.show();
        w.startIfWanted();
        auto *box = w.findChild<QCheckBox *>(QStringLiteral("chkDoRight"));
        ASSERT_TRUE(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(GetSysValue(QStringLiteral("TotalStart"), QStringLiteral("-1"), db(), ui), QStringLiteral("0"));
        EXPECT_TRUE(w.isVisible());
    }
    frmTotalMan again(*ws);
    again.startIfWanted();
    EXPECT_FALSE(again.findChild<QCheckBox *>(QStringLiteral("chkDoRight"))->isChecked());
    EXPECT_TRUE(totals(again).isEmpty());
}

// A month that begins on the 26th: the totals hold the sales from the 26th at midnight up to the
// last second before the next 26th, one cent each way beyond it left out.
TEST_F(TotalsTest, AMonthBeginningOnThe26thHoldsItsOwnSalesOnly)
{
    const qlonglong tv = db().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = 'A1'")).toLongLong();
    db().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('王五')"));
    const qlonglong clerk = db().lastInsertRowId();
    struct Sale { int number; const char *time; const char *total; const char *cost; };
    const Sale sales[] = {{1, "2003-11-25 23:59:59", "1000", "1"},   {2, "2003-11-26 00:00:00", "10.005", "3.3333"},
                          {3, "2003-12-25 23:59:59", "0.125", "0.12"}, {4, "2003-12-26 00:00:00", "2000", "2"}};
    for (const Sale &s : sales)
        db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 进货价, [增值税率(‰)], 时间, 货位, 经办人ID, Cus_ID, BID) "
                                 "VALUES (?, ?, 1, ?, ?, ?, 0, ?, '', ?, 0, 0)"),
                  {tv, s.number, QString::fromUtf8(s.total).toDouble(), QString::fromUtf8(s.total).toDouble(),
                   QString::fromUtf8(s.cost).toDouble(), QString::fromUtf8(s.time), clerk});
    ws->view.GoodDir = 4;
    ws->view.TimeStep = 1;
    ws->view.ShowAll = false;
    ws->view.ViewDates.start = QDateTime(QDate(2003, 11, 26), QTime(0, 0));
    frmTotalMan w(*ws);
    w.show();
    EXPECT_TRUE(w.findChild<QLabel *>(QStringLiteral("lblTitle"))->text().startsWith(QStringLiteral("月税费")));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
    // cost 3.3333 + 0.12 = 3.4533, sales 10.005 + 0.125 = 10.13, gross 6.6717 + 0.005 = 6.6767, no tax
    EXPECT_EQ(totals(w), QStringLiteral("￥3.45\n\n￥10.13\n\n￥6.68\n\n￥0.00\n\n￥6.68\n\n"));
}

// Totals near the top of the amount range: a total of fifteen digits before the point keeps its last
// cent, and a total beyond the largest amount shows no figure but says it overflowed, in the user's
// words.
TEST_F(TotalsTest, TotalsAtTheTopOfTheAmountRange)
{
    const qlonglong tv = db().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = 'A1'")).toLongLong();
    db().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('王五')"));
    const qlonglong clerk = db().lastInsertRowId();
    int number = 0;
    const auto sell = [&](int rows, double total) {
        db().beginTrans();
        for (int i = 0; i < rows; ++i)
            db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 进货价, [增值税率(‰)], 时间, 货位, 经办人ID, Cus_ID, BID) "
                                     "VALUES (?, ?, 1, ?, ?, 0, 0, '2004-01-01 00:00:00', '', ?, 0, 0)"),
                      {tv, ++number, total, total, clerk});
        db().commitTrans();
    };
    // 199 sales of 500,000,000,000.00 and one of 500,000,000,000.01: 100,000,000,000,000.01 in all.
    sell(199, 500000000000.0);
    sell(1, 500000000000.01);
    ws->view.GoodDir = 4;
    ws->view.ShowAll = true;
    frmTotalMan w(*ws);
    w.show();
    auto *start = w.findChild<QPushButton *>(QStringLiteral("cmdStart"));
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(totals(w), QStringLiteral("￥0.00\n\n￥100,000,000,000,000.01\n\n￥100,000,000,000,000.01\n\n￥0.00\n\n"
                                        "￥100,000,000,000,000.01\n\n"));
    for (int mode : {1, 2, 3}) {
        ws->view.SummaryMode = mode;
        QTest::mouseClick(start, Qt::LeftButton);
        EXPECT_EQ(totals(w), QStringLiteral("￥0.00\n\n￥100,000,000,000,000.01\n\n￥100,000,000,000,000.01\n\n￥0.00\n\n"
                                            "￥100,000,000,000,000.01\n\n")) << "summary mode " << mode;
    }
    ws->view.SummaryMode = 0;

    // Ten more of 90,000,000,000,000: beyond 922,337,203,685,477.5807.
    sell(10, 90000000000000.0);
    ui.clear();
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_TRUE(totals(w).isEmpty()) << totals(w).toStdString();
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("统计失败,结果已清除: 溢出"));
    EXPECT_TRUE(start->isEnabled());
}

// In a summary mode the totals add up the records of the groups the view shows, each as the amount it
// is: a group's sum as the database adds it is a floating total that holds 100,000,000,000,000.01 only
// as ...000.02. Records grouped together by the view's text order (kg and KG, an empty unit) count
// with their group, and the view's filter still chooses among the groups.
TEST_F(TotalsTest, SummaryTotalsAddTheRecordsOfTheGroupsShownToTheCent)
{
    db().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('王五')"));
    const qlonglong clerk = db().lastInsertRowId();
    const char *goods[][5] = {{"A5", "电器", "灯", "a", "kg"}, {"A6", "电器", "灯", "b", "KG"}, {"A7", "五金", "钉", "c", nullptr}};
    for (const auto &g : goods)
        db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES (?, ?, ?, ?, ?)"),
                  {QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromUtf8(g[2]), QString::fromUtf8(g[3]),
                   g[4] ? QVariant(QString::fromUtf8(g[4])) : QVariant()});
    int number = 0;
    const auto sell = [&](const char *code, int rows, double total, double cost) {
        const qlonglong id = db().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = ?"), {QString::fromUtf8(code)})
                                 .toLongLong();
        db().beginTrans();
        for (int i = 0; i < rows; ++i)
            db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 进货价, [增值税率(‰)], 时间, 货位, 经办人ID, Cus_ID, BID) "
                                     "VALUES (?, ?, 1, ?, ?, ?, 0, '2004-01-01 00:00:00', '', ?, 0, 0)"),
                      {id, ++number, total, total, cost, clerk});
        db().commitTrans();
    };
    // 电器: 100,000,000,000,000.01 for 电视, 0.07 (cost 0.03) and 0.05 (cost 0.01) for the two 灯;
    // 五金: 1.23 for 钉 at no cost.
    sell("A1", 199, 500000000000.0, 0);
    sell("A1", 1, 500000000000.01, 0);
    sell("A5", 1, 0.07, 0.03);
    sell("A6", 1, 0.05, 0.01);
    sell("A7", 1, 1.23, 0);
    ws->view.GoodDir = 4;
    ws->view.ShowAll = true;
    frmTotalMan w(*ws);
    w.show();
    auto *start = w.findChild<QPushButton *>(QStringLiteral("cmdStart"));
    // Costs 0.04; sales 100,000,000,000,001.36; gross and net profit 100,000,000,000,001.32; no VAT.
    const QString all = QStringLiteral("￥0.04\n\n￥100,000,000,000,001.36\n\n￥100,000,000,000,001.32\n\n￥0.00\n\n"
                                       "￥100,000,000,000,001.32\n\n");
    // 电器 alone: sales 100,000,000,000,000.13, profit 100,000,000,000,000.09.
    const QString appliances = QStringLiteral("￥0.04\n\n￥100,000,000,000,000.13\n\n￥100,000,000,000,000.09\n\n￥0.00\n\n"
                                              "￥100,000,000,000,000.09\n\n");
    for (int mode : {0, 1, 2, 3}) {
        for (const auto &[filter, shown] : {std::pair{QString(), all}, std::pair{QStringLiteral("[类别] = '电器'"), appliances}}) {
            SCOPED_TRACE(QStringLiteral("summary mode %1, filter %2").arg(mode).arg(filter).toStdString());
            ws->view.SummaryMode = mode;
            ws->view.ViewFilter[0] = filter;
            ui.clear();
            QTest::mouseClick(start, Qt::LeftButton);
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            EXPECT_EQ(totals(w), shown);
        }
    }
}
