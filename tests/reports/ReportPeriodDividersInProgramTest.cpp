// The period options together: a month that begins on the 21st at 08:00 (分界日期 and the day's
// starting hour), a week that begins on Wednesday at 08:00 (分界周日 and that hour). The period report
// of the chosen period, its subtitle and closing count, and the document summary of the same period
// hold the same lines: those from the period's first moment up to, not including, the next period's.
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

struct DividedPeriod
{
    const char *name;
    int timeStep;               // 1 month, 2 week
    const char *dividers[2];    // key and value of the period's divider
    const char *times[4];       // stock-in documents 1..4, amounts 11.11, 22.22, 33.33, 44.44
    const char *typed[3];       // year, month, day typed into the date window (day for the week)
    const char *subtitle;
};

class ReportPeriodDividers : public ReportProgramFixture, public testing::WithParamInterface<DividedPeriod>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        const DividedPeriod &c = GetParam();
        auto db = marchSetWithTheWrench(0);
        ASSERT_TRUE(db);
        setSetting(QStringLiteral("TimeStep"), QString::number(c.timeStep));
        ASSERT_TRUE(SetSysValue(QString::fromUtf8(c.dividers[0]), QString::fromUtf8(c.dividers[1]), *db, ui));
        ASSERT_TRUE(SetSysValue(QStringLiteral("TDivider"), QStringLiteral("8:00"), *db, ui));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        const double amounts[] = {11.11, 22.22, 33.33, 44.44};
        for (int i = 0; i < 4; ++i)
            db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                    "VALUES (1, ?, 1, ?, ?, ?, '甲', 1, 1, 0)"),
                     {i + 1, amounts[i], amounts[i], QString::fromUtf8(c.times[i])});
        db.reset();
        startProgram([](Workspace &ws) {
            registerReportsWindows(ws);
            registerQueryWindows(ws);
        });
        printInto(QStringLiteral("period.pdf"));
    }
};

// By hand: documents 2 and 3 lie in the chosen period, 1 a second before it and 4 at the first
// moment of the next: the report prints 22.22 and 33.33, closes with 入库2次总额:￥55.55元, and the
// document summary of the period lists 2 and 3.
TEST_P(ReportPeriodDividers, TheReportAndTheSummaryHoldThePeriodFromItsFirstMoment)
{
    const DividedPeriod &c = GetParam();
    whenModal<frmSearch>([&c](frmSearch &d) {
        for (int i = 0; i < 3; ++i)
            if (d.txtSearch[i]->isEnabled())
                retypeBox(d.txtSearch[i], QString::fromUtf8(c.typed[i]));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    click(QStringLiteral("mnuSubPrint_%1").arg(c.timeStep));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    const QString printed = pdfText(pdf).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\f'));
    EXPECT_TRUE(printed.contains(QString::fromUtf8(c.subtitle))) << printed.toStdString();
    for (const char *in : {"22.22", "33.33"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(in))) << in << "\n" << printed.toStdString();
    for (const char *out : {"11.11", "44.44"})
        EXPECT_FALSE(printed.contains(QString::fromUtf8(out))) << out << "\n" << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("入库2次总额:￥55.55元"))) << printed.toStdString();

    QStringList rows;
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    whenModal<frmDataGrid>([&rows](frmDataGrid &w) {
        rows = headingsAndSortedRows(*w.grid()->model());
        w.close();
    });
    click(QStringLiteral("mnuSubTotal_3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.isEmpty(); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("入库单号|笔数|小计金额"), QStringLiteral("0000002|1|￥22.22"),
                                 QStringLiteral("0000003|1|￥33.33")}));
}

INSTANTIATE_TEST_SUITE_P(
    Dividers, ReportPeriodDividers,
    testing::Values(
        DividedPeriod{"MonthFromThe21stAt8", 1, {"DDivider", "21"},
                      {"2024-03-21 07:59:59", "2024-03-21 08:00:00", "2024-04-21 07:59:59", "2024-04-21 08:00:00"},
                      {"2024", "3", "25"}, "2024年3月"},
        DividedPeriod{"WeekFromWednesdayAt8", 2, {"WDivider", "4"},
                      {"2024-03-06 07:59:59", "2024-03-06 08:00:00", "2024-03-13 07:59:59", "2024-03-13 08:00:00"},
                      {"2024", "3", "8"}, "2024年3月6日至2024年3月12日"}),
    [](const testing::TestParamInfo<DividedPeriod> &i) { return std::string(i.param.name); });

} // namespace
} // namespace kv::test
