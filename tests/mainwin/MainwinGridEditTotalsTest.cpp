// Stock rows changed by hand in the stock grid: the status bar's totals and the row's own amounts
// follow what was typed, as the printed stock report's closing line does.
#include "ProgramFixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/StatusPanel.h"
#include "support/ui/GridTyping.h"

using namespace kv;
using namespace kv::test;

namespace {

class MainwinGridEditTotals : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) VALUES "
                                "(1, 'A01', '五金', '螺丝', 'M3', '个', 2.5), (2, 'B01', '电器', '开关', 'K1', '个', 4)"));
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '仓一', 10), (2, '仓一', 3)"));
        // A sale: 100 received for goods that cost 60, at 0 per mille.
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('张三')"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier, Customer) VALUES ('华联', 1, 1)"));
        db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, "
                                "\"增值税率(‰)\", 进货价, BID) "
                                "VALUES (1, 1, 2, 50, 100, '2003-11-05 09:00:00', '仓一', 1, 1, 0, 60, 0)"));
        db.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram({}));
        window()->showNormal();
        window()->resize(900, 600);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        QCoreApplication::processEvents();
    }
    frmMain *window() const { return program->mainWindow(); }
    DataGrid *stockGrid() const { return window()->DBGrid(1); }
    DataGrid *recordGrid() const { return window()->DBGrid(0); }
    QString stockTotals() const { return window()->statusPanel(4)->text(); }
    // The shown text of a cell of the grid's row that holds the goods code.
    QString cell(const QString &code, const QString &caption, const DataGrid *grid = nullptr) const
    {
        grid = grid ? grid : stockGrid();
        const int codeColumn = gridColumnCaptioned(grid, QStringLiteral("货品编码"));
        const int column = gridColumnCaptioned(grid, caption);
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->rowsModel()->index(row, codeColumn).data().toString() == code)
                return grid->rowsModel()->index(row, column).data().toString();
        return QStringLiteral("<no row>");
    }
    int rowOf(const QString &code, const DataGrid *grid = nullptr) const
    {
        grid = grid ? grid : stockGrid();
        const int codeColumn = gridColumnCaptioned(grid, QStringLiteral("货品编码"));
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->rowsModel()->index(row, codeColumn).data().toString() == code)
                return row;
        return -1;
    }
};

} // namespace

TEST_F(MainwinGridEditTotals, AQuantityTypedIntoTheStockGridIsCountedInItsTotals)
{
    ASSERT_EQ(program->view.StockViewKind, 0);
    ASSERT_EQ(stockTotals(), QStringLiteral("库存2项 估价:￥37.00元"));
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    click(QStringLiteral("mnuSubModify_1"));
    ASSERT_TRUE(program->view.StockViewKind == 0 && program->view.StockEditMode) << ui.lastMessage().toStdString();

    const int row = rowOf(QStringLiteral("A01"));
    ASSERT_GE(row, 0);
    ASSERT_NO_FATAL_FAILURE(typeIntoGridCell(stockGrid(), row, gridColumnCaptioned(stockGrid(), QStringLiteral("数量")),
                                             QStringLiteral("4")));
    ASSERT_EQ(program->workspace().core.CurrentDB.get()
                  .scalar(QStringLiteral("SELECT 数量 FROM 当前库存表 WHERE ID = 1"))
                  .toDouble(),
              4.0);
    // 4 x 2.50 beside the other goods' 3 x 4.00.
    EXPECT_EQ(stockTotals(), QStringLiteral("库存2项 估价:￥22.00元"));
    EXPECT_EQ(window()->statusPanel(4)->toolTip(), stockTotals());
    EXPECT_EQ(QString::number(cell(QStringLiteral("A01"), QStringLiteral("价值总额")).remove(u'￥').remove(u',').toDouble()),
              QStringLiteral("10"));
    EXPECT_EQ(cell(QStringLiteral("B01"), QStringLiteral("数量")).toDouble(), 3.0);
}

// The tax rate of a sale typed into the profit view: the sale's tax and net profit are worked out
// again at once.
TEST_F(MainwinGridEditTotals, ARateTypedIntoTheProfitViewShowsItsTaxAndNetProfit)
{
    click(QStringLiteral("mnuDir_4"));
    ASSERT_EQ(program->view.GoodDir, 4);
    click(QStringLiteral("mnuViewAll"));
    ASSERT_TRUE(program->view.ShowAll);
    click(QStringLiteral("mnuRateModi"));
    ASSERT_TRUE(program->view.RateEditMode) << ui.lastMessage().toStdString();
    const int row = rowOf(QStringLiteral("A01"), recordGrid());
    ASSERT_GE(row, 0);
    const QString totals = window()->statusPanel(3)->text();
    ASSERT_NO_FATAL_FAILURE(typeIntoGridCell(recordGrid(), row,
                                             gridColumnCaptioned(recordGrid(), QStringLiteral("增值税率(‰)")),
                                             QStringLiteral("250")));
    const auto amount = [this](const QString &caption) {
        return cell(QStringLiteral("A01"), caption, recordGrid()).remove(u'￥').remove(u',').toDouble();
    };
    // Profit 40, of which 250/1250 is tax.
    EXPECT_EQ(amount(QStringLiteral("增值税率(‰)")), 250.0);
    EXPECT_EQ(amount(QStringLiteral("增值税")), 8.0);
    EXPECT_EQ(amount(QStringLiteral("纯利润")), 32.0);
    EXPECT_EQ(window()->statusPanel(3)->text(), totals);   // the gross profit stays 40
}

// A quantity typed into the stock grid and left with Esc: the stock, the row and the totals stay.
TEST_F(MainwinGridEditTotals, AQuantityTypedAndLeftWithEscapeChangesNothing)
{
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    click(QStringLiteral("mnuSubModify_1"));
    ASSERT_TRUE(program->view.StockEditMode) << ui.lastMessage().toStdString();
    const int row = rowOf(QStringLiteral("A01"));
    ASSERT_GE(row, 0);
    DataGrid *grid = stockGrid();
    grid->setFocus();
    grid->setCurrentCell(row, gridColumnCaptioned(grid, QStringLiteral("数量")));
    QTest::keyClick(grid, '4');
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Moving on to another row writes no edit either.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(program->workspace().core.CurrentDB.get().scalar(QStringLiteral("SELECT 数量 FROM 当前库存表 WHERE ID = 1")).toDouble(),
              10.0);
    EXPECT_EQ(cell(QStringLiteral("A01"), QStringLiteral("数量")).toDouble(), 10.0);
    EXPECT_EQ(stockTotals(), QStringLiteral("库存2项 估价:￥37.00元"));
}
