// The sales receipt and the document print of the running program list the lines of a document that
// tie in the record view's sort column (every line of a document has its number and its time) in
// the order the record view shows them: the order in which they were entered.
#include "ReportProgramFixture.h"
#include "core/frmSearch.h"
#include "support/ui/WhenModal.h"
#include "platform/ui/DataGrid.h"
#include "reports/ui/ReportsWindows.h"
#include "workspace/Workspace.h"

#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QTest>

namespace kv::test {
namespace {

// March 2024 holds the stock-out document 7, whose lines were entered as 锤子 (goods 3), 扳手 (goods 1)
// and 钳子 (goods 2), all at one time; goods and lines are numbered so that no other order (by goods,
// by code, by name) gives that one.
class ReportTiedLinesInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchAccountSet(1);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把', 0), (2, 'A02', '五金', '钳子', 'S', '把', 0), "
                                "(3, 'A00', '五金', '锤子', 'M', '把', 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '城西商店')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, BID) "
                                "VALUES (3, 7, 2, 40, 80, '2024-03-10 09:00:00', '', 1, 1, 60, 0), "
                                "(1, 7, 1, 15, 15, '2024-03-10 09:00:00', '', 1, 1, 10, 0), "
                                "(2, 7, 1, 20, 20, '2024-03-10 09:00:00', '', 1, 1, 10, 0)"));
        // In stock: 锤子 2 and 扳手 5 at 甲, 钳子 5 at 乙, written in that order.
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (3, '甲', 2), (1, '甲', 5), (2, '乙', 5)"));
        // April holds document 9 with the same goods, entered 扳手, 锤子, 钳子.
        db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, BID) "
                                "VALUES (1, 9, 1, 15, 15, '2024-04-05 09:00:00', '', 1, 1, 10, 0), "
                                "(3, 9, 2, 40, 80, '2024-04-05 09:00:00', '', 1, 1, 60, 0), "
                                "(2, 9, 1, 20, 20, '2024-04-05 09:00:00', '', 1, 1, 10, 0)"));
        startProgram([](Workspace &ws) { registerReportsWindows(ws); });
        printInto(QStringLiteral("tied.pdf"));
    }
    QString pdfText()
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int gridColumn(const QString &field, int index = 0)
    {
        DataGrid *grid = program->mainWindow()->DBGrid(index);
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) == field)
                return c;
        return -1;
    }
    // Clicks the heading of the column that shows field, in the record grid or the stock grid.
    void clickHeading(const QString &field, int index = 0)
    {
        DataGrid *grid = program->mainWindow()->DBGrid(index);
        const int column = gridColumn(field, index);
        ASSERT_GE(column, 0) << field.toStdString();
        grid->scrollTo(grid->model()->index(0, column));
        QHeaderView *header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->view.SortColumn[index] == column; }, 5000));
    }
    // Sorts a grid by field in the given direction, clicking its heading as often as it takes.
    void sortBy(const QString &field, const QString &order, int index = 0)
    {
        clickHeading(field, index);
        if (workspace->view.SortOrder[index] != order) {
            QTest::qWait(QApplication::doubleClickInterval() + 50);   // two clicks, not a double click
            clickHeading(field, index);
            ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->view.SortOrder[index] == order; }, 5000));
        }
    }
    // The goods names of the record view (or the stock view), top down.
    QStringList shownOrder(int index = 0)
    {
        DataGrid *grid = program->mainWindow()->DBGrid(index);
        const int name = gridColumn(QStringLiteral("名称"), index);
        QStringList names;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            names << grid->model()->index(r, name).data().toString();
        return names;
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

TEST_F(ReportTiedLinesInProgram, LinesTiedInTheSortColumnPrintInTheOrderTheViewShows)
{
    const QStringList entered{QStringLiteral("锤子"), QStringLiteral("扳手"), QStringLiteral("钳子")};
    for (const QString &sortField : {QStringLiteral("出库单号"), QStringLiteral("时间"), QStringLiteral("货位"), QStringLiteral("类别"), QStringLiteral("领料单位"), QStringLiteral("单位")}) {
        SCOPED_TRACE(sortField.toStdString());
        clickHeading(sortField);
        if (workspace->view.SortOrder[0] != QStringLiteral("ASC")) {
            QTest::qWait(QApplication::doubleClickInterval() + 50);   // two clicks, not a double click
            clickHeading(sortField);
            ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->view.SortOrder[0] == QStringLiteral("ASC"); }, 5000));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownOrder() == entered; }, 5000)) << shownOrder().join(',').toStdString();

        QFile::remove(pdf);
        click(QStringLiteral("mnuSubPrnTiny"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
        EXPECT_EQ(printedOrder(), entered);

        QFile::remove(pdf);
        click(QStringLiteral("mnuSubPrnBill"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
        EXPECT_EQ(printedOrder(), entered);
    }
}

// The month report prints the rows of the record view in the order the view shows them, rows tied
// in the sort column included, whichever way round the user sorted.
TEST_F(ReportTiedLinesInProgram, TheMonthReportPrintsTheRowsInTheOrderTheViewShows)
{
    for (const QString &sortField : {QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("单价")}) {
        for (const QString &order : {QStringLiteral("ASC"), QStringLiteral("DESC")}) {
            SCOPED_TRACE((sortField + QLatin1Char(' ') + order).toStdString());
            clickHeading(sortField);
            if (workspace->view.SortOrder[0] != order) {
                QTest::qWait(QApplication::doubleClickInterval() + 50);   // two clicks, not a double click
                clickHeading(sortField);
                ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->view.SortOrder[0] == order; }, 5000));
            }
            QStringList shown;
            ASSERT_TRUE(QTest::qWaitFor([&] { shown = shownOrder(); return shown.size() == 3; }, 5000));
            QFile::remove(pdf);
            whenModal<frmSearch>([](frmSearch &d) {
                d.txtSearch[0]->setText(QStringLiteral("2024"));
                d.txtSearch[1]->setText(QStringLiteral("3"));
                QTest::mouseClick(d.cmdOK, Qt::LeftButton);
            });
            click(QStringLiteral("mnuSubPrint_1"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
            EXPECT_EQ(printedOrder(), shown);
            EXPECT_EQ(shownOrder(), shown);   // the view keeps its order through the print
        }
    }
}

// A month report of another month moves the record view there with the order the user chose: the
// view shows April sorted as March was, and the report prints April in that order.
TEST_F(ReportTiedLinesInProgram, AReportOfAnotherMonthKeepsTheViewsOrder)
{
    clickHeading(QStringLiteral("名称"));
    if (workspace->view.SortOrder[0] != QStringLiteral("DESC")) {
        QTest::qWait(QApplication::doubleClickInterval() + 50);   // two clicks, not a double click
        clickHeading(QStringLiteral("名称"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->view.SortOrder[0] == QStringLiteral("DESC"); }, 5000));
    }
    const int column = workspace->view.SortColumn[0];
    QStringList march;
    ASSERT_TRUE(QTest::qWaitFor([&] { march = shownOrder(); return march.size() == 3; }, 5000));
    whenModal<frmSearch>([](frmSearch &d) {
        d.txtSearch[0]->setText(QStringLiteral("2024"));
        d.txtSearch[1]->setText(QStringLiteral("4"));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    click(QStringLiteral("mnuSubPrint_1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_EQ(workspace->view.ViewDates.start, QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    EXPECT_EQ(workspace->view.SortColumn[0], column);
    EXPECT_EQ(workspace->view.SortOrder[0], QStringLiteral("DESC"));
    // The same goods, so sorted by name the same way as March was, not in April's entry order.
    QStringList april;
    ASSERT_TRUE(QTest::qWaitFor([&] { april = shownOrder(); return april == march; }, 5000)) << april.join(',').toStdString();
    EXPECT_EQ(printedOrder(), april);
    EXPECT_TRUE(pdfText().contains(QStringLiteral("2024年4月")));
}

// The stock report prints the stock view's rows in the order the view shows them, rows tied in the
// sort column included, and the view keeps that order after the report read it again.
TEST_F(ReportTiedLinesInProgram, TheStockReportPrintsTheRowsInTheOrderTheViewShows)
{
    for (const QString &sortField : {QStringLiteral("类别"), QStringLiteral("数量"), QStringLiteral("货位")}) {
        for (const QString &order : {QStringLiteral("ASC"), QStringLiteral("DESC")}) {
            SCOPED_TRACE((sortField + QLatin1Char(' ') + order).toStdString());
            sortBy(sortField, order, 1);
            QStringList shown;
            ASSERT_TRUE(QTest::qWaitFor([&] { shown = shownOrder(1); return shown.size() == 3; }, 5000));
            QFile::remove(pdf);
            ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'库存数量细目表'吗?
            click(QStringLiteral("mnuPrintStore"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
            EXPECT_EQ(printedOrder(), shown);
            EXPECT_EQ(shownOrder(1), shown);
            EXPECT_EQ(workspace->view.SortOrder[1], order);
        }
    }
}

} // namespace
} // namespace kv::test
