// The figures a user reads off the running program over stock-out lines with cents and tax rates:
// the record view's panel for stock-out, profit and summary views, the tax and profit totals window,
// and the receiving-party and document summaries, for a month and for a range that starts and ends
// inside a month. Every expected figure is worked out by hand from the lines below.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "core/SysValues.h"
#include "ReportProgramFixture.h"
#include "platform/ui/DataGrid.h"
#include "query/frmDataGrid.h"
#include "query/frmTotalMan.h"
#include "query/ui/QueryWindows.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"
#include "workspace/Workspace.h"
#include "support/ui/ShownRows.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace kv::test {
namespace {

std::string text(const QString &s) { return s.toStdString(); }
// A result's heading line and its rows, sorted as summary() sorts them.
std::string lines(QStringList rows)
{
    std::sort(rows.begin() + 1, rows.end());
    return rows.join(QLatin1Char('\n')).toStdString();
}

// March 2024 holds four stock-out lines (documents 1 to 3) to 华东公司 and 城西商店, one of them
// without a tax rate; February and April hold one line each that no March figure may count.
//
//   line  goods        doc  party     总额      进货价    ‰    毛利润    增值税     纯利润
//   1     电视 (电器)   1    华东公司  2599.98   2000.00  170  599.98    87.1766    512.8034
//   2     锤子 (五金)   1    华东公司    45.15     30.30  130   14.85     1.7084     13.1416
//   3     冰箱 (电器)   2    城西商店  1000.01   1100.00  170  -99.99   -14.5285    -85.4615
//   4     钳子 (五金)   3    城西商店    12.50     10.00  -     2.50     (none)     (none)
//
// Tax is 毛利润 × ‰ / (‰ + 1000), each rounded to four decimals.
class FiguresInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        accountSet = marchAccountSet(1);
        ASSERT_TRUE(accountSet);
        Database *db = accountSet.get();
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                "(1, 'A1', '电器', '电视', 'T1', '台', 0), (2, 'A2', '五金', '锤子', 'H1', '把', 0), "
                                "(3, 'A3', '电器', '冰箱', 'F1', '台', 0), (4, 'A4', '五金', '钳子', 'P1', '把', 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司'), (2, '城西商店')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        const auto out = [db](int goods, int no, double qty, double total, double cost, const QVariant &rate,
                               const char *time, int party) {
            db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, "
                                    "\"增值税率(‰)\", 进货价, BID) VALUES (?, ?, ?, ?, ?, ?, '甲', 1, ?, ?, ?, 0)"),
                     {goods, no, qty, total / qty, total, QString::fromUtf8(time), party, rate, cost});
        };
        out(1, 1, 2, 2599.98, 2000.00, 170, "2024-03-05 09:00:00", 1);
        out(2, 1, 3, 45.15, 30.30, 130, "2024-03-05 09:00:00", 1);
        out(3, 2, 1, 1000.01, 1100.00, 170, "2024-03-20 15:30:00", 2);
        out(4, 3, 5, 12.50, 10.00, QVariant(), "2024-03-31 23:59:59", 2);
        out(1, 4, 1, 1300.00, 1000.00, 170, "2024-04-02 10:00:00", 1);
        out(2, 5, 1, 15.00, 10.00, 170, "2024-02-29 18:00:00", 2);
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '甲', 3)"));
    }
    // Adds a stock-out line before the program starts.
    void addLine(int goods, int no, double total, double cost, const char *time, int party)
    {
        accountSet->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, "
                                        "\"增值税率(‰)\", 进货价, BID) VALUES (?, ?, 1, ?, ?, ?, '甲', 1, ?, 170, ?, 0)"),
                         {goods, no, total, total, QString::fromUtf8(time), party, cost});
    }
    void start()
    {
        accountSet.reset();
        startProgram([](Workspace &ws) {
            registerReportsWindows(ws);
            registerQueryWindows(ws);
        });
    }
    // The record view's panel once its count has been made (the start leaves it for the event loop).
    std::string recordPanel() const
    {
        const auto *panel = program->mainWindow()->statusPanel(3);
        EXPECT_TRUE(QTest::qWaitFor([panel] { return !panel->text().isEmpty(); }, 5000));
        return panel->text().toStdString();
    }

    // Runs a summary command, answers 执行查询吗? and reads the result window's caption, column
    // names and rows as shown, sorted.
    std::string summary(const QString &command, QString &caption)
    {
        QStringList rows;
        ui.answer(MsgAnswer::Yes);
        whenModal<frmDataGrid>([&caption, &rows](frmDataGrid &w) {
            caption = w.windowTitle();
            rows = headingsAndSortedRows(*w.grid()->model());
            w.close();
        });
        click(command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000)) << ui.lastMessage().toStdString();
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    std::unique_ptr<Database> accountSet;
};

TEST_F(FiguresInProgram, RecordPanelOfStockOutProfitAndTheirSummariesToTheCent)
{
    start();
    EXPECT_EQ(recordPanel(), text(QStringLiteral("出库4次 总额:￥3,657.64元")));

    click(QStringLiteral("mnuDir_4"));
    EXPECT_EQ(recordPanel(), text(QStringLiteral("出货4次 毛利:￥517.34元")));

    // By 类别: 电器 599.98 − 99.99 and 五金 14.85 + 2.50.
    click(QStringLiteral("mnuSubSum_0"));
    EXPECT_EQ(recordPanel(), text(QStringLiteral("出货2类 毛利:￥517.34元")));
    click(QStringLiteral("mnuSubSum_1"));
    EXPECT_EQ(recordPanel(), text(QStringLiteral("出货4类 毛利:￥517.34元")));
    click(QStringLiteral("mnuNoneSum"));
    EXPECT_EQ(recordPanel(), text(QStringLiteral("出货4次 毛利:￥517.34元")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(FiguresInProgram, TaxAndProfitTotalsOfTheMonthInDetailAndByCategory)
{
    start();
    // 进货价 3140.30, 出货价 3657.64, 毛利润 517.34; the line without a rate adds no tax and no net
    // profit: 增值税 87.1766 + 1.7084 − 14.5285 = 74.3565, 纯利润 512.8034 + 13.1416 − 85.4615 =
    // 440.4835.
    const QString expected = QStringLiteral("￥3,140.30\n\n￥3,657.64\n\n￥517.34\n\n￥74.36\n\n￥440.48\n\n");
    for (const char *level : {"mnuNoneSum", "mnuSubSum_0"}) {
        SCOPED_TRACE(level);
        if (QLatin1String(level) != QLatin1String("mnuNoneSum"))
            click(QString::fromUtf8(level));
        QString totals;
        QString title;
        whenModal<frmTotalMan>([&totals, &title](frmTotalMan &w) {
            title = w.findChild<QLabel *>(QStringLiteral("lblTitle"))->text();
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
            totals = w.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"))->text();
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        click(QStringLiteral("mnuTotal"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty(); }, 10000));
        EXPECT_EQ(title, QStringLiteral("月税费及利润统计..."));
        EXPECT_EQ(workspace->view.GoodDir, 4);   // the command shows the profit view first
        EXPECT_EQ(totals, expected);
    }
}

TEST_F(FiguresInProgram, ReceivingPartyAndDocumentSummariesOfTheMonth)
{
    start();
    QString caption;
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_1"), caption),
              (lines({QStringLiteral("领料单位(小计)|类别|名称|型号|数量|单位|总金额"),
                           QStringLiteral("城西商店 小计:￥1,012.51|电器|冰箱|F1|1.00|台|￥1,000.01"),
                           QStringLiteral("城西商店 小计:￥1,012.51|五金|钳子|P1|5.00|把|￥12.50"),
                           QStringLiteral("华东公司 小计:￥2,645.13|电器|电视|T1|2.00|台|￥2,599.98"),
                           QStringLiteral("华东公司 小计:￥2,645.13|五金|锤子|H1|3.00|把|￥45.15")})));
    EXPECT_EQ(caption, QStringLiteral("出库登记月领料单位汇总"));

    caption.clear();
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
              (lines({QStringLiteral("出库单号|笔数|小计金额"), QStringLiteral("0000001|2|￥2,645.13"),
                           QStringLiteral("0000002|1|￥1,000.01"), QStringLiteral("0000003|1|￥12.50")})));
    EXPECT_EQ(caption, QStringLiteral("出库登记月单据汇总"));

    // The profit view's document summary sums the margin, 总额 − 进货价, per document.
    click(QStringLiteral("mnuDir_4"));
    caption.clear();
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
              (lines({QStringLiteral("出库单号|笔数|毛利小计"), QStringLiteral("0000001|2|￥614.83"),
                           QStringLiteral("0000002|1|-￥99.99"), QStringLiteral("0000003|1|￥2.50")})));
    EXPECT_EQ(caption, QStringLiteral("利润核算月单据汇总"));
}

// A range from 5 March 12:00 to 25 March: the two lines of the morning of 5 March, line 4 of
// 31 March and those of the other months stay out, so every figure is that of line 3.
TEST_F(FiguresInProgram, ARangeInsideTheMonthCountsOnlyItsOwnLines)
{
    setSetting(QStringLiteral("TimeStep"), QStringLiteral("4"));
    setSetting(QStringLiteral("StartDate"), QStringLiteral("2024-03-05 12:00:00"));
    setSetting(QStringLiteral("EndDate"), QStringLiteral("2024-03-25 00:00:00"));
    start();
    EXPECT_EQ(recordPanel(), text(QStringLiteral("出库1次 总额:￥1,000.01元")));

    QString caption;
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_1"), caption),
              (lines({QStringLiteral("领料单位(小计)|类别|名称|型号|数量|单位|总金额"),
                           QStringLiteral("城西商店 小计:￥1,000.01|电器|冰箱|F1|1.00|台|￥1,000.01")})));
    EXPECT_EQ(caption, QStringLiteral("出库登记领料单位汇总"));
    // The range is the user's: the summary leaves it as it was.
    EXPECT_EQ(workspace->view.ViewDates.end, QDateTime(QDate(2024, 3, 25), QTime(0, 0)));

    click(QStringLiteral("mnuDir_4"));
    EXPECT_EQ(recordPanel(), text(QStringLiteral("出货1次 毛利:-￥99.99元")));
}

// Lines posted at midnight on 1 March and on 1 April (as imported records with a date and no time
// are): each belongs to the month it opens. The March figures of the panel and of every summary
// count the first and not the second, and 下一月 moves both over to April.
TEST_F(FiguresInProgram, ALineAtMidnightOnTheFirstCountsInItsOwnMonthOnly)
{
    addLine(4, 6, 8.00, 6.00, "2024-03-01 00:00:00", 1);
    addLine(3, 7, 500.00, 450.00, "2024-04-01 00:00:00", 2);
    start();
    // 2599.98 + 45.15 + 1000.01 + 12.50 + 8.00.
    EXPECT_EQ(recordPanel(), text(QStringLiteral("出库5次 总额:￥3,665.64元")));

    QString caption;
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_1"), caption),
              (lines({QStringLiteral("领料单位(小计)|类别|名称|型号|数量|单位|总金额"),
                      QStringLiteral("城西商店 小计:￥1,012.51|电器|冰箱|F1|1.00|台|￥1,000.01"),
                      QStringLiteral("城西商店 小计:￥1,012.51|五金|钳子|P1|5.00|把|￥12.50"),
                      QStringLiteral("华东公司 小计:￥2,653.13|电器|电视|T1|2.00|台|￥2,599.98"),
                      QStringLiteral("华东公司 小计:￥2,653.13|五金|锤子|H1|3.00|把|￥45.15"),
                      QStringLiteral("华东公司 小计:￥2,653.13|五金|钳子|P1|1.00|把|￥8.00")})));
    caption.clear();
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_2"), caption),
              (lines({QStringLiteral("姓名|领料总额"), QStringLiteral("张三|￥3,665.64")})));
    caption.clear();
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
              (lines({QStringLiteral("出库单号|笔数|小计金额"), QStringLiteral("0000001|2|￥2,645.13"),
                      QStringLiteral("0000002|1|￥1,000.01"), QStringLiteral("0000003|1|￥12.50"),
                      QStringLiteral("0000006|1|￥8.00")})));

    click(QStringLiteral("mnuSubSearch_1"));   // 下一月
    EXPECT_EQ(workspace->view.ViewDates.start, QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    const auto *panel = program->mainWindow()->statusPanel(3);
    EXPECT_TRUE(QTest::qWaitFor([panel] { return panel->text() == QStringLiteral("出库2次 总额:￥1,800.00元"); }, 5000))
        << text(panel->text());
    caption.clear();
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
              (lines({QStringLiteral("出库单号|笔数|小计金额"), QStringLiteral("0000004|1|￥1,300.00"),
                      QStringLiteral("0000007|1|￥500.00")})));
    EXPECT_EQ(caption, QStringLiteral("出库登记月单据汇总"));
}

// An accounting month that begins on the 26th at 08:00: the month shown for 1 March runs from
// 26 February 08:00 to 26 March 08:00, so the line of 29 February counts and that of 31 March does
// not, nor one a second before the month begins; one a second before it ends does.
TEST_F(FiguresInProgram, AnAccountingMonthFromThe26thAt8CountsItsOwnLines)
{
    ASSERT_TRUE(SetSysValue(QStringLiteral("DDivider"), QStringLiteral("26"), *accountSet, ui));
    ASSERT_TRUE(SetSysValue(QStringLiteral("TDivider"), QStringLiteral("8:00"), *accountSet, ui));
    addLine(3, 6, 50.00, 40.00, "2024-02-26 07:59:59", 1);
    addLine(4, 7, 20.05, 10.00, "2024-03-26 07:59:59", 1);
    start();
    EXPECT_EQ(workspace->view.ViewDates.start, QDateTime(QDate(2024, 2, 26), QTime(8, 0)));
    // 2599.98 + 45.15 + 1000.01 + 15.00 (29 February) + 20.05 (26 March 07:59:59).
    EXPECT_EQ(recordPanel(), text(QStringLiteral("出库5次 总额:￥3,680.19元")));

    QString caption;
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_1"), caption),
              (lines({QStringLiteral("领料单位(小计)|类别|名称|型号|数量|单位|总金额"),
                      QStringLiteral("城西商店 小计:￥1,015.01|电器|冰箱|F1|1.00|台|￥1,000.01"),
                      QStringLiteral("城西商店 小计:￥1,015.01|五金|锤子|H1|1.00|把|￥15.00"),
                      QStringLiteral("华东公司 小计:￥2,665.18|电器|电视|T1|2.00|台|￥2,599.98"),
                      QStringLiteral("华东公司 小计:￥2,665.18|五金|锤子|H1|3.00|把|￥45.15"),
                      QStringLiteral("华东公司 小计:￥2,665.18|五金|钳子|P1|1.00|把|￥20.05")})));
    EXPECT_EQ(caption, QStringLiteral("出库登记月领料单位汇总"));

    // 毛利: 599.98 + 14.85 − 99.99 + 5.00 + 10.05.
    click(QStringLiteral("mnuDir_4"));
    EXPECT_EQ(recordPanel(), text(QStringLiteral("出货5次 毛利:￥529.89元")));
}

// The document summary printed from its result window: a document of 0.10 and 0.20, whose floating
// sum lies just beside 0.30, and one of a million print their sums as the amounts they are.
TEST_F(FiguresInProgram, APrintedDocumentSummaryShowsEverySumAsTheAmountItIs)
{
    addLine(4, 6, 0.10, 0.05, "2024-03-10 10:00:00", 1);
    addLine(2, 6, 0.20, 0.10, "2024-03-10 10:00:00", 1);
    addLine(1, 7, 1000000.00, 900000.00, "2024-03-11 10:00:00", 2);
    start();
    printInto(QStringLiteral("summary.pdf"));
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    ui.answer(MsgAnswer::Yes);   // 您确实要打印报表吗?
    bool shown = false;
    whenModal<frmDataGrid>([&shown](frmDataGrid &w) {
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
        shown = true;
        w.close();
    });
    click(QStringLiteral("mnuSubTotal_3"));
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return shown; }, 10000)) << ui.lastMessage().toStdString();
    const QStringList printed = pdfLines(pdf);
    const std::string all = printed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("出库登记月单据汇总"))) << all;
    EXPECT_TRUE(printed.contains(QStringLiteral("0000006 2 0.3"))) << all;
    EXPECT_TRUE(printed.contains(QStringLiteral("0000007 1 1000000"))) << all;
    // 2599.98 + 45.15 and 1000.01: sums that were exact already print as before.
    EXPECT_TRUE(printed.contains(QStringLiteral("0000001 2 2645.13"))) << all;
    EXPECT_TRUE(printed.contains(QStringLiteral("0000002 1 1000.01"))) << all;
}

} // namespace
} // namespace kv::test
