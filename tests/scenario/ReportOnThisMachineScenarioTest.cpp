// Reports printed on desktops set up in other ways than the one the account set was kept on: another
// local time zone, with its summer time, prints the dates the account set holds as they stand.
#include "ScenarioFixture.h"

#include "core/WorkingSettings.h"
#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "stockcheck/CheckRecords.h"
#include "support/LocalTimeZone.h"
#include "support/PdfText.h"

#include <QFile>

namespace kv::test {
namespace {

// One count of A01 (booked 5, found 4), the current count when the program starts.
class ReportOnThisMachineScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override { registerReportsWindows(ws); }
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("INSERT INTO 盘库索引表 (ID, 盘库日期, State) VALUES (5, '2024-02-01 09:30:00', 0)"));
        db.exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量, 实际数量, 处理完毕, 盈亏金额) "
                               "SELECT 5, ID, '一号库', 5, 4, 0, 0 FROM 货品信息表 WHERE 货品编码 = 'A01'"));
        WorkingSettings settings;
        ASSERT_EQ(SetCurrentCheck(db, ui, settings, 5).result, CheckChange::Done);
    }
    static QString printedRun(const QString &pdf)
    {
        QString text = pdfText(pdf);
        text.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\f'));
        return text;
    }
};

// A count taken at half past two on the night this desktop's clocks skip that hour (entered at a
// workstation in a zone without summer time, or kept by another tool) is dated by that count here
// too, as on every other desktop. The report read such an hour as no time at all and dated the
// count's lines by the moment they were printed.
TEST_F(ReportOnThisMachineScenario, TheCheckReportIsDatedByItsCountInEveryTimeZone)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_2")));
    ASSERT_EQ(program->view.StockViewKind, 2);
    const struct
    {
        const char *zone, *checked, *dated;
    } cases[] = {
        {"Europe/Berlin", "2024-03-31 02:30:00", "2024年03月31日02时30分"},
        {"America/New_York", "2024-03-10 02:15:00", "2024年03月10日02时15分"},
        // The hour that comes twice in autumn, a zone without summer time, the last minute of a day.
        {"Europe/Berlin", "2024-10-27 02:30:00", "2024年10月27日02时30分"},
        {"Asia/Shanghai", "2024-03-31 02:30:00", "2024年03月31日02时30分"},
        {"UTC", "2024-03-31 23:59:00", "2024年03月31日23时59分"},
        // A date another tool kept without its time: the count's day, at its start.
        {"America/New_York", "2024-03-10", "2024年03月10日00时00分"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.checked);
        const LocalTimeZone zone(c.zone);
        db().exec(QStringLiteral("UPDATE 盘库索引表 SET 盘库日期 = ? WHERE ID = 5"), {QString::fromLatin1(c.checked)});
        const QString pdf = printInto(QStringLiteral("check.pdf"));
        ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'盘库记录细目表'吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
        const QString printed = printedRun(pdf);
        EXPECT_TRUE(printed.contains(QStringLiteral("盘库记录细目表"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("4.00"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QString::fromUtf8(c.dated))) << printed.toStdString();
    }
}

} // namespace
} // namespace kv::test
