// Month reports printed again for a past month after later corrections: March is printed, then
// another workstation dates one of its lines back into February, enters a line late on the first
// moment of February and one on the last second of January, and deletes another March line. The
// user then prints February, runs its summaries, and prints March twice more (the second time after
// one more deletion, the same month chosen again). Then a business year that begins in April, printed
// and summed for the year that holds 29 February and for the next. Every figure is the hand-worked
// one below.
#include "ReportProgramFixture.h"

#include "core/SysValues.h"
#include "core/frmSearch.h"
#include "platform/ui/DataGrid.h"
#include "query/frmDataGrid.h"
#include "query/ui/QueryWindows.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"
#include "support/ui/ShownRows.h"
#include "support/ui/Typing.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kv::test {
namespace {

// Stock-in lines of 扳手 from 华东公司 handled by 张三, one document each (unit price = 总额):
//
//   doc  entered at start       then                         March (1st)  February  March (2nd)  March (3rd)
//   1    2024-03-01 00:00:00    100.01                         x                        x
//   2    2024-03-15 10:00:00    200.02, dated 2024-02-29 12:00 x            x
//   3    2024-03-31 23:59:59    300.03                         x                        x            x
//   4    2024-02-29 23:59:59     50.05                                      x
//   5    (late) 2024-02-01 00:00:00  7.77                                   x
//   6    (late) 2024-01-31 23:59:59  9.99
//   7    2024-03-20 08:00:00     40.04, deleted before February x
//   doc 1 is deleted before the third March print.
//
//   March (1st): 4 lines, 640.10; February: 3 lines, 257.84; March (2nd): 2 lines, 400.04;
//   March (3rd): 1 line, 300.03.
class ReportPastPeriodInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchSetWithTheWrench(0);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        add(*db, 1, "2024-03-01 00:00:00", 100.01);
        add(*db, 2, "2024-03-15 10:00:00", 200.02);
        add(*db, 3, "2024-03-31 23:59:59", 300.03);
        add(*db, 4, "2024-02-29 23:59:59", 50.05);
        add(*db, 7, "2024-03-20 08:00:00", 40.04);
        db.reset();
        startProgram([](Workspace &ws) {
            registerReportsWindows(ws);
            registerQueryWindows(ws);
        });
    }
    static void add(Database &db, int no, const char *time, double total)
    {
        db.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                               "VALUES (1, ?, 1, ?, ?, ?, '甲', 1, 1, 0)"),
                {no, total, total, QString::fromLatin1(time)});
    }
    // Another workstation, on its own connection to the account set.
    std::unique_ptr<Database> otherWorkstation()
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        return Database::open(folder.filePath(QStringLiteral("storage.dat")), options);
    }
    // 打印月报表 for the month typed, read back without blanks and line ends.
    QString printMonth(int year, int month)
    {
        printInto(QStringLiteral("month%1.pdf").arg(++prints));
        whenModal<frmSearch>([=](frmSearch &d) {
            retypeBox(d.txtSearch[0], QString::number(year));
            retypeBox(d.txtSearch[1], QString::number(month));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        click(QStringLiteral("mnuSubPrint_1"));
        if (!QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QStringLiteral("not printed: ") + ui.lastMessage();
        return pdfText(pdf).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\f'));
    }
    // A summary of the tools menu: its caption, headings and sorted rows.
    QStringList summary(const QString &command, QString &caption)
    {
        QStringList rows;
        caption.clear();
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        whenModal<frmDataGrid>([&caption, &rows](frmDataGrid &w) {
            caption = w.windowTitle();
            rows = headingsAndSortedRows(*w.grid()->model());
            w.close();
        });
        click(command);
        if (!QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000))
            return {QStringLiteral("no result: ") + ui.lastMessage()};
        return rows;
    }
    static void expectAmounts(const QString &printed, const QStringList &in, const QStringList &out)
    {
        for (const QString &a : in)
            EXPECT_TRUE(printed.contains(a)) << a.toStdString() << "\n" << printed.toStdString();
        for (const QString &a : out)
            EXPECT_FALSE(printed.contains(a)) << a.toStdString() << "\n" << printed.toStdString();
    }
    int prints = 0;
};

TEST_F(ReportPastPeriodInProgram, APastMonthPrintedAfterLateCorrectionsHoldsItsOwnLinesAndMarchLosesThem)
{
    QString printed = printMonth(2024, 3);
    EXPECT_TRUE(printed.contains(QStringLiteral("2024年3月"))) << printed.toStdString();
    expectAmounts(printed, {"100.01", "200.02", "300.03", "40.04"}, {"50.05"});
    EXPECT_TRUE(printed.contains(QStringLiteral("入库4次总额:￥640.10元"))) << printed.toStdString();

    {
        auto other = otherWorkstation();
        ASSERT_TRUE(other);
        other->exec(QStringLiteral("UPDATE 入库记录表 SET 时间 = '2024-02-29 12:00:00' WHERE 入库单号 = 2"));
        add(*other, 5, "2024-02-01 00:00:00", 7.77);
        add(*other, 6, "2024-01-31 23:59:59", 9.99);
        other->exec(QStringLiteral("DELETE FROM 入库记录表 WHERE 入库单号 = 7"));
    }

    printed = printMonth(2024, 2);
    EXPECT_TRUE(printed.contains(QStringLiteral("入库登记月报表"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("2024年2月"))) << printed.toStdString();
    expectAmounts(printed, {"200.02", "50.05", "7.77"}, {"100.01", "300.03", "9.99", "40.04"});
    EXPECT_TRUE(printed.contains(QStringLiteral("入库3次总额:￥257.84元"))) << printed.toStdString();
    // The view stays on the month printed.
    EXPECT_EQ(workspace->view.ViewDates.start, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));

    QString caption;
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_0"), caption),
              (QStringList{QStringLiteral("供货单位(小计)|类别|名称|型号|数量|单位|总金额"),
                           QStringLiteral("华东公司 小计:￥257.84|五金|扳手|L|3.00|把|￥257.84")}));
    EXPECT_EQ(caption, QStringLiteral("入库登记月供货单位汇总"));
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
              (QStringList{QStringLiteral("入库单号|笔数|小计金额"), QStringLiteral("0000002|1|￥200.02"),
                           QStringLiteral("0000004|1|￥50.05"), QStringLiteral("0000005|1|￥7.77")}));
    EXPECT_EQ(caption, QStringLiteral("入库登记月单据汇总"));

    printed = printMonth(2024, 3);
    expectAmounts(printed, {"100.01", "300.03"}, {"200.02", "50.05", "7.77", "40.04"});
    EXPECT_TRUE(printed.contains(QStringLiteral("入库2次总额:￥400.04元"))) << printed.toStdString();

    // One more line goes meanwhile; March is chosen again and printed as it stands now.
    otherWorkstation()->exec(QStringLiteral("DELETE FROM 入库记录表 WHERE 入库单号 = 1"));
    printed = printMonth(2024, 3);
    expectAmounts(printed, {"300.03"}, {"100.01", "200.02"});
    EXPECT_TRUE(printed.contains(QStringLiteral("入库1次总额:￥300.03元"))) << printed.toStdString();
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A business year that begins in April: the year 2023 runs from 1 April 2023 to the last second of
// 31 March 2024, 29 February 2024 within it.
//
//   doc  time                  总额     year 2023   year 2024
//   1    2023-03-31 23:59:59    11.11
//   2    2023-04-01 00:00:00    22.22    x
//   3    2024-02-29 12:00:00    33.33    x
//   4    2024-03-31 23:59:59    44.44    x
//   5    2024-04-01 00:00:00    55.55               x
//
//   year 2023: 3 lines, 99.99; year 2024: 1 line, 55.55.
class ReportBusinessYearInProgram : public ReportPastPeriodInProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchSetWithTheWrench(0);
        ASSERT_TRUE(db);
        setSetting(QStringLiteral("TimeStep"), QStringLiteral("0"));
        ASSERT_TRUE(SetSysValue(QStringLiteral("MDivider"), QStringLiteral("4"), *db, ui));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        add(*db, 1, "2023-03-31 23:59:59", 11.11);
        add(*db, 2, "2023-04-01 00:00:00", 22.22);
        add(*db, 3, "2024-02-29 12:00:00", 33.33);
        add(*db, 4, "2024-03-31 23:59:59", 44.44);
        add(*db, 5, "2024-04-01 00:00:00", 55.55);
        db.reset();
        startProgram([](Workspace &ws) {
            registerReportsWindows(ws);
            registerQueryWindows(ws);
        });
    }
    // 打印年报表 for the year typed.
    QString printYear(int year)
    {
        printInto(QStringLiteral("year%1.pdf").arg(++prints));
        whenModal<frmSearch>([=](frmSearch &d) {
            retypeBox(d.txtSearch[0], QString::number(year));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        click(QStringLiteral("mnuSubPrint_0"));
        if (!QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QStringLiteral("not printed: ") + ui.lastMessage();
        return pdfText(pdf).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\f'));
    }
};

TEST_F(ReportBusinessYearInProgram, AYearFromAprilPrintsAndSumsItsOwnLinesFromItsFirstMomentToItsLastSecond)
{
    ASSERT_EQ(workspace->view.ViewDates.start, QDateTime(QDate(2023, 4, 1), QTime(0, 0)));
    QString printed = printYear(2023);
    EXPECT_TRUE(printed.contains(QStringLiteral("入库登记年报表"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("2023年"))) << printed.toStdString();
    expectAmounts(printed, {"22.22", "33.33", "44.44"}, {"11.11", "55.55"});
    EXPECT_TRUE(printed.contains(QStringLiteral("入库3次总额:￥99.99元"))) << printed.toStdString();

    QString caption;
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
              (QStringList{QStringLiteral("入库单号|笔数|小计金额"), QStringLiteral("0000002|1|￥22.22"),
                           QStringLiteral("0000003|1|￥33.33"), QStringLiteral("0000004|1|￥44.44")}));
    EXPECT_EQ(caption, QStringLiteral("入库登记年单据汇总"));

    printed = printYear(2024);
    EXPECT_TRUE(printed.contains(QStringLiteral("2024年"))) << printed.toStdString();
    expectAmounts(printed, {"55.55"}, {"22.22", "33.33", "44.44"});
    EXPECT_TRUE(printed.contains(QStringLiteral("入库1次总额:￥55.55元"))) << printed.toStdString();
    EXPECT_EQ(workspace->view.ViewDates.start, QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_0"), caption),
              (QStringList{QStringLiteral("供货单位(小计)|类别|名称|型号|数量|单位|总金额"),
                           QStringLiteral("华东公司 小计:￥55.55|五金|扳手|L|1.00|把|￥55.55")}));
}

} // namespace
} // namespace kv::test
