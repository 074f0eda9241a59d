// Period reports at the turn of a year, printed from the running program: the year, a week that
// runs from December into January, December, and the February of a leap year. Each holds the lines
// from its first moment up to its last second and no other, and closes with their count and sum.
#include "ReportProgramFixture.h"

#include "core/frmSearch.h"
#include "platform/ui/DataGrid.h"
#include "query/frmDataGrid.h"
#include "query/ui/QueryWindows.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kv::test {
namespace {

// Stock-in lines of 扳手 from 华东公司, one document each:
//
//   doc  time                  总额          year 2024   week 30 Dec–5 Jan   Dec 2024   Feb 2024
//   1    2023-12-31 23:59:59    1,000.00
//   2    2024-01-01 00:00:00        0.02       x
//   3    2024-02-29 12:00:00       99.99       x                                          x
//   4    2024-12-29 23:59:59        5.05       x                               x
//   5    2024-12-30 00:00:00        6.06       x              x                x
//   6    2024-12-31 23:59:59   99,999.99       x              x                x
//   7    2025-01-01 00:00:00        7.77                      x
//   8    2025-01-05 23:59:59        8.08                      x
//   9    2025-01-06 00:00:00        9.19
//
//   year: 5 lines, 100,111.11; week: 4 lines, 100,021.90; December: 3 lines, 100,011.10;
//   February: 1 line, 99.99.
class YearEndReports : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchAccountSet(0);
        ASSERT_TRUE(db);
        setSetting(QStringLiteral("TimeStep"), QStringLiteral("0"));
        setSetting(QStringLiteral("StartDate"), QStringLiteral("2024-01-01 00:00:00"));
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把', 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        const struct { int no; const char *time; double qty, price, total; } lines[] = {
            {1, "2023-12-31 23:59:59", 1, 1000.00, 1000.00}, {2, "2024-01-01 00:00:00", 2, 0.01, 0.02},
            {3, "2024-02-29 12:00:00", 3, 33.33, 99.99},     {4, "2024-12-29 23:59:59", 1, 5.05, 5.05},
            {5, "2024-12-30 00:00:00", 1, 6.06, 6.06},       {6, "2024-12-31 23:59:59", 1, 99999.99, 99999.99},
            {7, "2025-01-01 00:00:00", 1, 7.77, 7.77},       {8, "2025-01-05 23:59:59", 1, 8.08, 8.08},
            {9, "2025-01-06 00:00:00", 1, 9.19, 9.19},
        };
        for (const auto &l : lines)
            db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                    "VALUES (1, ?, ?, ?, ?, ?, '甲', 1, 1, 0)"),
                     {l.no, l.qty, l.price, l.total, QString::fromLatin1(l.time)});
        startProgram([](Workspace &ws) {
            registerReportsWindows(ws);
            registerQueryWindows(ws);
        });
    }
    // Prints the report of the current period kind for the date typed (day 0: none typed) and
    // reads it back without its blanks and line ends.
    QString printFor(int kind, int year, int month, int day)
    {
        printInto(QStringLiteral("report%1.pdf").arg(++prints));
        whenModal<frmSearch>([=](frmSearch &d) {
            d.txtSearch[0]->setText(QString::number(year));
            if (month > 0)
                d.txtSearch[1]->setText(QString::number(month));
            if (day > 0)
                d.txtSearch[2]->setText(QString::number(day));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        click(QStringLiteral("mnuSubPrint_%1").arg(kind));
        if (!QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QStringLiteral("not printed: ") + ui.lastMessage();
        return pdfText(pdf).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\f'));
    }
    // Amounts as printed; doc 3 is told by its unit price 33.33, as 99.99 is a part of 99,999.99.
    static void expectAmounts(const QString &printed, const QStringList &in, const QStringList &out)
    {
        for (const QString &a : in)
            EXPECT_TRUE(printed.contains(a)) << a.toStdString() << "\n" << printed.toStdString();
        for (const QString &a : out)
            EXPECT_FALSE(printed.contains(a)) << a.toStdString() << "\n" << printed.toStdString();
    }
    int prints = 0;
};

TEST_F(YearEndReports, EachPeriodAroundTheTurnOfTheYearPrintsItsOwnLinesToItsLastSecond)
{
    QString printed = printFor(0, 2024, 0, 0);
    EXPECT_TRUE(printed.contains(QStringLiteral("入库登记年报表"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("2024年"))) << printed.toStdString();
    expectAmounts(printed, {"0.02", "33.33", "5.05", "6.06", "99,999.99"}, {"1,000.00", "7.77", "8.08", "9.19"});
    EXPECT_TRUE(printed.contains(QStringLiteral("入库5次总额:￥100,111.11元"))) << printed.toStdString();

    // The year's supplier summary sums the same lines.
    QString caption;
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    QString first;
    whenModal<frmDataGrid>([&](frmDataGrid &w) {
        caption = w.windowTitle();
        const QAbstractItemModel *m = w.grid()->model();
        first = m->rowCount() > 0 ? m->data(m->index(0, 0)).toString() : QStringLiteral("no rows");
        w.close();
    });
    click(QStringLiteral("mnuSubTotal_0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_EQ(caption, QStringLiteral("入库登记年供货单位汇总"));
    EXPECT_EQ(first, QStringLiteral("华东公司 小计:￥100,111.11"));

    click(QStringLiteral("mnuTimeRange_2"));   // 按周
    printed = printFor(2, 2024, 12, 31);
    EXPECT_TRUE(printed.contains(QStringLiteral("入库登记周报表"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("2024年12月30日至2025年1月5日"))) << printed.toStdString();
    expectAmounts(printed, {"6.06", "99,999.99", "7.77", "8.08"}, {"5.05", "9.19", "33.33"});
    EXPECT_TRUE(printed.contains(QStringLiteral("入库4次总额:￥100,021.90元"))) << printed.toStdString();

    click(QStringLiteral("mnuTimeRange_1"));   // 按月
    printed = printFor(1, 2024, 12, 0);
    EXPECT_TRUE(printed.contains(QStringLiteral("2024年12月"))) << printed.toStdString();
    expectAmounts(printed, {"5.05", "6.06", "99,999.99"}, {"7.77", "0.02", "33.33"});
    EXPECT_TRUE(printed.contains(QStringLiteral("入库3次总额:￥100,011.10元"))) << printed.toStdString();

    printed = printFor(1, 2024, 2, 0);
    EXPECT_TRUE(printed.contains(QStringLiteral("2024年2月"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("2024-02-2912:00"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("入库1次总额:￥99.99元"))) << printed.toStdString();
    EXPECT_TRUE(ui.messages.isEmpty() || ui.messages.last().text.startsWith(QStringLiteral("执行查询吗")))
        << ui.lastMessage().toStdString();
}

} // namespace
} // namespace kv::test
