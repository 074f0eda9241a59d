// An account set that an older program was switched off in the middle of a summary: its temporary
// queries qdfTmp1 and qdfTmp2 are still stored in the set, one a query over a table gone since, the
// other a table of rows. The supplier summary clicked in the tools menu shows the period's figures
// all the same, to the cent, and leaves neither behind.
#include "ReportProgramFixture.h"
#include "platform/Format.h"
#include "platform/ui/DataGrid.h"
#include "query/frmDataGrid.h"
#include "reports/ui/ReportsWindows.h"

#include <QAbstractItemModel>
#include <QTest>

namespace kv::test {
namespace {

class ReportSummaryLeftoversInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchAccountSet(0);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把', 0), (3, 'A02', '五金', '锤子', 'M', '把', 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司'), (2, '城西商店')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) VALUES "
                                "(1, 4, 2, 10.05, 20.10, '2024-03-07 10:00:00', '', 1, 1, 0), "
                                "(3, 4, 1, 30.33, 30.33, '2024-03-07 10:00:00', '', 1, 1, 0), "
                                "(1, 5, 1, 10.05, 10.05, '2024-03-20 10:00:00', '', 1, 2, 0), "
                                "(1, 6, 9, 1, 9, '2024-04-02 10:00:00', '', 1, 2, 0)"));
        // What the older program left: its two temporary queries, stored in the set.
        db->exec(QStringLiteral("CREATE TABLE 旧表 (x)"));
        db->exec(QStringLiteral("CREATE VIEW qdfTmp1 AS SELECT x AS 供货单位, 1 AS 小计金额 FROM 旧表"));
        db->exec(QStringLiteral("DROP TABLE 旧表"));
        db->exec(QStringLiteral("CREATE TABLE qdfTmp2 (供货单位 TEXT, 类别 TEXT, 名称 TEXT, 型号 TEXT, 数量 REAL, 单位 TEXT, "
                                "总金额 REAL)"));
        db->exec(QStringLiteral("INSERT INTO qdfTmp2 VALUES ('华东公司', '五金', '扳手', 'L', 99, '把', 999)"));
    }
    void start()
    {
        startProgram([](Workspace &ws) { registerReportsWindows(ws); });
    }
};

TEST_F(ReportSummaryLeftoversInProgram, TheSupplierSummaryShowsThePeriodAndLeavesNoTemporaryQuery)
{
    start();
    QString caption;
    QStringList rows;
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    whenModal<frmDataGrid>([&caption, &rows](frmDataGrid &w) {
        caption = w.windowTitle();
        const QAbstractItemModel *m = w.grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data(Qt::DisplayRole).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        w.close();
    });
    click(QStringLiteral("mnuSubTotal_0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_EQ(caption, QStringLiteral("入库登记月供货单位汇总"));
    // March alone: 华东公司 20.10 + 30.33 = 50.43 over two goods, 城西商店 10.05; April's 9 is not in it.
    const auto money = [](double v) { return FormatValue(QVariant(v), QStringLiteral("Currency")); };
    rows.sort();
    ASSERT_EQ(rows.size(), 3) << rows.join(QLatin1Char('\n')).toStdString();
    // The grid shows quantities with two decimals and amounts in the currency form.
    EXPECT_EQ(rows[0], QStringLiteral("华东公司 小计:") + money(50.43) + QStringLiteral("|五金|扳手|L|2.00|把|") + money(20.10));
    EXPECT_EQ(rows[1], QStringLiteral("华东公司 小计:") + money(50.43) + QStringLiteral("|五金|锤子|M|1.00|把|") + money(30.33));
    EXPECT_EQ(rows[2], QStringLiteral("城西商店 小计:") + money(10.05) + QStringLiteral("|五金|扳手|L|1.00|把|") + money(10.05));
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    // Neither the older program's queries nor this run's are left in the set.
    Database &db = workspace->core.CurrentDB.get();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'qdfTmp%'")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'qdfTmp%'")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")).toInt(), 4);
}

} // namespace
} // namespace kv::test
