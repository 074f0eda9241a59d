// The month report clicked in the print menu, over a column set whose 型号 column carries a text
// format of its own (@"型", as the column settings or another tool store it) and a width the user
// keeps: every line prints its model in that form, and the width stays, where the report used to end in
// "发生错误: Colum is thin even for a charactor!" with nothing printed.
#include "ReportProgramFixture.h"
#include "core/frmSearch.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kv::test {
namespace {

class ReportTextFormatsInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchAccountSet(0);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把', 0), (3, 'A02', '五金', '锤子', 'M', '把', 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) VALUES "
                                "(1, 4, 2, 10, 20, '2024-03-07 10:00:00', '', 1, 1, 0), "
                                "(3, 4, 1, 30, 30, '2024-03-07 10:00:00', '', 1, 1, 0)"));
        const QString set = QStringLiteral("(SELECT ID FROM 系统信息表 WHERE Type = 'Item' AND Demo = 'Normal' AND Value = 'InItem')");
        db->exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = (主题 IN ('入库单号', '名称', '型号', '数量')) WHERE ID = ") + set);
        db->exec(QStringLiteral("UPDATE 项目信息表 SET 格式 = '@\"型\"', PrnWidth = 20 WHERE 主题 = '型号' AND ID = ") + set);
    }
};

TEST_F(ReportTextFormatsInProgram, TheMonthReportPrintsTheModelsInTheirFormAndKeepsTheWidths)
{
    startProgram([](Workspace &ws) { registerReportsWindows(ws); });
    printInto(QStringLiteral("月报表.pdf"));
    whenModal<frmSearch>([](frmSearch &d) {
        d.txtSearch[0]->setText(QStringLiteral("2024"));
        d.txtSearch[1]->setText(QStringLiteral("3"));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    ASSERT_TRUE(action(QStringLiteral("mnuSubPrint_1"))->isEnabled());
    click(QStringLiteral("mnuSubPrint_1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("入库登记月报表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("L型"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("M型"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("扳手")) && text.contains(QStringLiteral("锤子"))) << text.toStdString();
    // The model column's width is kept for the next print: the user's 20 mm.
    Database &db = workspace->core.CurrentDB.get();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PrnWidth FROM 项目信息表 WHERE 主题 = '型号' AND ID = (SELECT ID FROM 系统信息表 "
                                       "WHERE Type = 'Item' AND Demo = 'Normal' AND Value = 'InItem')")).toDouble(),
              20);
}

} // namespace
} // namespace kv::test
