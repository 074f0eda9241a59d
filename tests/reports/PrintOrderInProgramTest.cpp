// The sales receipt and the document print of the running program list a document's lines in the
// ascending order of the record view's sort column, even while the view itself is sorted the other
// way round by a second click on that column's heading.
#include "ReportProgramFixture.h"
#include "core/SysValues.h"
#include "platform/ui/DataGrid.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "workspace/Workspace.h"

#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QTest>

namespace kv::test {
namespace {

// March 2024 holds the stock-out document 7 with the goods A01 扳手, A03 钳子 and A02 锤子, written in
// that order; the record view opens on that month of stock-out records.
class PrintOrderInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchAccountSet(1);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把', 0), (2, 'A03', '五金', '钳子', 'S', '把', 0), "
                                "(3, 'A02', '五金', '锤子', 'M', '把', 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '城西商店')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, BID) "
                                "VALUES (1, 7, 1, 15, 15, '2024-03-10 09:00:00', '', 1, 1, 10, 0), "
                                "(2, 7, 1, 20, 20, '2024-03-10 09:00:00', '', 1, 1, 10, 0), "
                                "(3, 7, 2, 40, 80, '2024-03-10 09:00:00', '', 1, 1, 60, 0)"));
        startProgram([](Workspace &ws) { registerReportsWindows(ws); });
        printInto(QStringLiteral("order.pdf"));
    }
    QString pdfText()
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Clicks the heading of the record grid's column that shows field.
    void clickHeading(const QString &field)
    {
        DataGrid *grid = program->mainWindow()->DBGrid(0);
        int column = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) == field)
                column = c;
        ASSERT_GE(column, 0);
        grid->scrollTo(grid->model()->index(0, column));
        QHeaderView *header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->view.SortColumn[0] == column; }, 5000));
    }
    // The goods names in the order the document prints them, top down.
    QStringList printedOrder()
    {
        const QString text = pdfText();
        QList<std::pair<qsizetype, QString>> at;
        for (const QString &name : {QStringLiteral("扳手"), QStringLiteral("钳子"), QStringLiteral("锤子")})
            at.append({text.indexOf(name), name});
        std::sort(at.begin(), at.end());
        QStringList names;
        for (const auto &[position, name] : at)
            names << (position < 0 ? QStringLiteral("?") : name);
        return names;
    }
};

TEST_F(PrintOrderInProgram, ReceiptAndBillFollowTheSortColumnAscendingWhileTheViewIsSortedDescending)
{
    clickHeading(QStringLiteral("货品编码"));
    if (workspace->view.SortOrder[0] != QStringLiteral("DESC")) {
        QTest::qWait(QApplication::doubleClickInterval() + 50);   // two clicks, not a double click
        clickHeading(QStringLiteral("货品编码"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->view.SortOrder[0] == QStringLiteral("DESC"); }, 5000));
    }
    // The view itself shows 钳子 (A03) first.
    DataGrid *grid = program->mainWindow()->DBGrid(0);
    int name = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnField(c) == QStringLiteral("名称"))
            name = c;
    ASSERT_GE(name, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->model()->index(0, name).data().toString() == QStringLiteral("钳子"); }, 5000));

    const QStringList ascending{QStringLiteral("扳手"), QStringLiteral("锤子"), QStringLiteral("钳子")};
    click(QStringLiteral("mnuSubPrnTiny"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_EQ(printedOrder(), ascending);

    QFile::remove(pdf);
    click(QStringLiteral("mnuSubPrnBill"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_EQ(printedOrder(), ascending);
    EXPECT_TRUE(pdfText().contains(QStringLiteral("记录数:3"))) << pdfText().toStdString();
}

} // namespace
} // namespace kv::test
