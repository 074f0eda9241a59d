// The two grids of the running program used with the mouse: columns picked by Ctrl and a click on
// their headers and sized by 最佳列宽 from the 视图 menu, a plain header click that orders the view
// and makes its column the current one, and one grid's column selection given up when the other grid
// takes the focus.
#include "MenuDriver.h"

#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/Database.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QHeaderView>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinGridUse : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        {
            auto db = makeAccountSet();
            ASSERT_TRUE(db);
            db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
            db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称, Supplier) VALUES (1, '华联', 1)"));
            const char *names[] = {"螺丝", "一个名字相当长的货品", "开关"};
            for (int i = 1; i <= 3; ++i) {
                db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) "
                                        "VALUES (?, ?, '五金', ?, 'M', '个', ?)"),
                         {i, QStringLiteral("G%1").arg(i), QString::fromUtf8(names[i - 1]), 1.25 * i});
                db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'W1', ?)"), {i, 40 - 10 * i});
                // A stock-in of today, so the record view of the day shows rows as well.
                db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                        "VALUES (?, ?, 1, 1, 1, ?, 'W1', 1, 1, 0)"),
                         {i, i, QDateTime(QDate::currentDate(), QTime(0, 0, i)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
            }
        }
        program = std::make_unique<MainProgram>(ui, folder.path());
        commands = new MainCommands(*program, ui);
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
        window()->showNormal();
        window()->resize(1000, 600);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        ui.clear();
    }
    void TearDown() override
    {
        closeMenus();
        closeProgram(program.get());
    }
    frmMain *window() const { return program->mainWindow(); }
    DataGrid *grid(int i) const { return window()->DBGrid(i); }
    int columnOf(int i, const QString &caption) const
    {
        for (int c = 0; c < grid(i)->columnCount(); ++c)
            if (grid(i)->columnCaption(c) == caption)
                return c;
        return -1;
    }
    // A click on a column's header, with the keys held.
    void clickHeader(int i, int column, Qt::KeyboardModifiers keys = {})
    {
        grid(i)->scrollTo(grid(i)->model()->index(0, column));
        QHeaderView *header = grid(i)->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, keys, at);
        // The next click is another click, not the second half of a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    void bestWidths()
    {
        ASSERT_TRUE(clickMenuEntry(window(), program->menus()->action(QStringLiteral("mnuViewWidth"))));
    }
    QList<int> widths(int i) const
    {
        QList<int> list;
        for (int c = 0; c < grid(i)->columnCount(); ++c)
            list << grid(i)->columnWidthTwips(c);
        return list;
    }
    void widen(int i)
    {
        for (int c = 0; c < grid(i)->columnCount(); ++c)
            grid(i)->setColumnWidthTwips(c, 4000);
    }

    std::unique_ptr<MainProgram> program;
    MainCommands *commands = nullptr;
};

} // namespace

// Columns 1 and 3 of the stock grid picked with Ctrl: the command sizes the columns from the first
// picked to the last, the one between included, and nothing of the record grid beside it.
TEST_F(MainwinGridUse, BestWidthsSizeThePickedColumnsOfTheGridThatHasThem)
{
    ASSERT_EQ(program->view.ViewTab, 2);
    ASSERT_EQ(grid(1)->model()->rowCount(), 3);
    widen(0);
    widen(1);
    const QList<int> recordWidths = widths(0);
    clickHeader(1, 1, Qt::ControlModifier);
    clickHeader(1, 3, Qt::ControlModifier);
    ASSERT_EQ(grid(1)->selStartCol(), 1);
    ASSERT_EQ(grid(1)->selEndCol(), 3);

    bestWidths();
    for (int c = 0; c < grid(1)->columnCount(); ++c) {
        if (c >= 1 && c <= 3)
            EXPECT_LT(grid(1)->columnWidthTwips(c), 4000) << grid(1)->columnCaption(c).toStdString();
        else
            EXPECT_EQ(grid(1)->columnWidthTwips(c), 4000) << grid(1)->columnCaption(c).toStdString();
    }
    EXPECT_EQ(widths(0), recordWidths);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A plain header click orders the view by that column, gives up the picked columns and makes the
// clicked column the current one, so the command then sizes that column alone.
TEST_F(MainwinGridUse, AHeaderClickOrdersTheViewAndMakesItsColumnCurrent)
{
    const int quantity = columnOf(1, QStringLiteral("数量"));
    const int name = columnOf(1, QStringLiteral("名称"));
    ASSERT_GE(quantity, 0);
    ASSERT_GE(name, 0);
    clickHeader(1, 1, Qt::ControlModifier);
    clickHeader(1, 2, Qt::ControlModifier);
    ASSERT_EQ(grid(1)->selEndCol(), 2);

    clickHeader(1, quantity);
    EXPECT_EQ(program->view.SortColumn[1], quantity);
    EXPECT_EQ(grid(1)->currentColumn(), quantity);
    EXPECT_EQ(grid(1)->selStartCol(), -1);
    EXPECT_EQ(grid(1)->model()->index(0, quantity).data().toString(), QStringLiteral("10.00"));
    clickHeader(1, quantity);
    EXPECT_EQ(program->view.SortOrder[1], QStringLiteral("DESC"));
    EXPECT_EQ(grid(1)->model()->index(0, quantity).data().toString(), QStringLiteral("30.00"));
    EXPECT_EQ(grid(1)->currentColumn(), quantity);

    widen(1);
    bestWidths();
    for (int c = 0; c < grid(1)->columnCount(); ++c) {
        if (c == quantity)
            EXPECT_LT(grid(1)->columnWidthTwips(c), 4000);
        else
            EXPECT_EQ(grid(1)->columnWidthTwips(c), 4000) << grid(1)->columnCaption(c).toStdString();
    }
}

// Picking columns of one grid clears those picked in the other: the command sizes the grid the user
// worked in last.
TEST_F(MainwinGridUse, PickingColumnsInOneGridClearsThoseOfTheOther)
{
    clickHeader(1, 1, Qt::ControlModifier);
    ASSERT_EQ(grid(1)->selStartCol(), 1);
    ASSERT_GT(grid(0)->columnCount(), 2);
    ASSERT_GT(grid(0)->model()->rowCount(), 0);
    clickHeader(0, 2, Qt::ControlModifier);
    EXPECT_EQ(grid(1)->selStartCol(), -1);
    EXPECT_TRUE(grid(0)->hasFocus());
}
