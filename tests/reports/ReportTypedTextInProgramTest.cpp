// The document print of the running program for a document whose goods were named as users name
// them: a name pasted from a spreadsheet with its line break, full-width letters and digits, an
// ideographic blank, quotes. Each name prints whole and its lines one under the other.
#include "ReportProgramFixture.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"
#include "workspace/Workspace.h"

#include <QFile>
#include <QTest>

namespace kv::test {
namespace {

class ReportTypedTextInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchAccountSet(1);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                "(1, 'A01', '五金', ?, 'Ｍ８　长', '把', 0), (2, 'A02', '五金', ?, 'L', '把', 0)"),
                 {QStringLiteral("扳手\n加长款"), QStringLiteral("“钳子”'大号'")});
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '城西商店')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, BID) "
                                "VALUES (1, 7, 1, 15, 15, '2024-03-10 09:00:00', '', 1, 1, 10, 0), "
                                "(2, 7, 1, 20, 20, '2024-03-10 09:00:00', '', 1, 1, 10, 0)"));
        startProgram([](Workspace &ws) { registerReportsWindows(ws); });
        printInto(QStringLiteral("typed.pdf"));
    }
};

TEST_F(ReportTypedTextInProgram, TheDocumentPrintShowsEveryNameWholeAndItsLinesApart)
{
    click(QStringLiteral("mnuSubPrnBill"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    const QStringList lines = pdfLines(pdf);
    const QString all = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("“钳子”'大号'"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Ｍ８"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("扳手"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("加长款"))) << all.toStdString();
    for (const QString &l : lines)
        EXPECT_FALSE(l.contains(QStringLiteral("扳手加长")) || l.contains(QStringLiteral("扳手 加长"))) << l.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("记录数:2"))) << all.toStdString();
}

} // namespace
} // namespace kv::test
