// The main window frame driven through its widgets: the two grids bound to their data controls, the
// titles and totals panels, period, summary and template commands, header clicks, edit modes and
// best widths.
#include "MainWindowFixture.h"

#include "core/frmSearch.h"
#include "mainwin/BestWidths.h"
#include "mainwin/frmMain.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/WhenModal.h"

#include <QAction>
#include <QFontMetrics>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kv::test;

namespace {

// Drives one main window over the fixture's database and compares what its grids, labels, status
// panels and menu entries show with the shared state object and the stored rows. A typical test
// calls loadBoth, works a control or a command handler, then reads the outcome back from the
// widgets, from state, from the recording ui or by SQL. Grid 0 holds the stock-in or stock-out
// records and grid 1 the stock on hand. Settings that shape a load, such as edit modes, the
// visible tab or the date range, are put into state before loadBoth, and a later change of an edit
// mode needs ApplyEditModes.
class MainwinWindow : public MainWindowFixture
{
protected:
    // Searches the window's descendants by object name. The check is an EXPECT because gtest's
    // ASSERT macros need a function returning void, so a wrong name is reported here and null
    // still goes back to the caller.
    template <typename T> T *child(const QString &name) const
    {
        T *found = window->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // The grid as the window names it.
    DataGrid *grid(int i) const { return child<DataGrid>(QStringLiteral("DBGrid_%1").arg(i)); }
    // Edits a cell by keyboard: the first character goes to the grid to open the editor, the rest
    // to the editor itself. For "77" the grid gets one 7, the editor the other, and Return
    // commits. The text must not be empty, since its first character is read unconditionally.
    void typeInto(DataGrid *g, int row, int column, const QString &text)
    {
        g->setFocus();
        g->setCurrentIndex(g->model()->index(row, column));
        QTest::keyClick(g, text.at(0).toLatin1());
        // An item view creates its cell editor as a child of the viewport. A cell that refuses the
        // key has none, and the remaining characters are then not sent at all.
        if (auto *editor = g->viewport()->findChild<QLineEdit *>()) {
            QTest::keyClicks(editor, text.mid(1));
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        // processEvents does not carry out deleteLater, so the closed editor is destroyed
        // explicitly; otherwise the next call could find the old one and type into it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reads the table rather than the grid, so a test sees whether an edit was really written.
    double stockQuantity(int goods)
    {
        return database().scalar(QStringLiteral("SELECT 数量 FROM 当前库存表 WHERE ID = ?"), {goods}).toDouble();
    }
};

} // namespace

// These object names are the keys by which child, grid and the other lookups here find their
// widgets, so renaming a control breaks more than this test.
TEST_F(MainwinWindow, ControlsCarryTheirNames)
{
    for (const char *name : {"DBGrid_0", "DBGrid_1", "lblTitle_0", "lblTitle_1", "picTitles", "imgSplitter"})
        EXPECT_NE(window->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    for (const char *name : {"Data_0", "Data_1"})
        EXPECT_NE(window->findChild<DataSource *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(window->findChild<QStatusBar *>(QStringLiteral("sbStatusBar")), nullptr);
    // The status panels are numbered from 1, unlike the grids, titles and menu entries, which
    // start at 0.
    for (int p = 1; p <= 5; ++p)
        EXPECT_NE(window->findChild<StatusPanel *>(QStringLiteral("Panel_%1").arg(p)), nullptr) << p;
    EXPECT_NE(window->findChild<QTimer *>(QStringLiteral("Timer1")), nullptr);
    for (const char *name : {"mnuSubSearch_0", "mnuTimeRange_4", "mnuViewAll", "mnuSubPrint_2", "mnuSubSum_2",
                             "mnuNoneSum", "mnuSubSort_0", "mnuComSort", "mnuMap_1", "mnuViewRefresh", "mnuViewWidth"})
        EXPECT_NE(window->findChild<QAction *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(child<QAction>(QStringLiteral("mnuViewRefresh"))->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(child<QAction>(QStringLiteral("mnuSubSearch_1"))->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F2));
}

TEST_F(MainwinWindow, BothViewsShowTheirRowsTitlesAndTotals)
{
    loadBoth();
    EXPECT_EQ(grid(0)->model()->rowCount(), 3);
    EXPECT_EQ(grid(1)->model()->rowCount(), 3);
    EXPECT_EQ(child<QLabel>(QStringLiteral("lblTitle_0"))->text(), QStringLiteral("本月入库登记记录"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("lblTitle_1"))->text(), QStringLiteral("库存数量细目表"));
    auto *panel3 = child<StatusPanel>(QStringLiteral("Panel_3"));
    EXPECT_EQ(panel3->text(), QStringLiteral("入库3次 总额:￥41.50元"));
    EXPECT_EQ(panel3->toolTip(), panel3->text());
    EXPECT_EQ(child<StatusPanel>(QStringLiteral("Panel_4"))->text(), QStringLiteral("库存3项 估价:￥297.50元"));
    EXPECT_TRUE(window->Timer1()->isActive());
    const int price = columnOf(0, QStringLiteral("单价"));
    // The cell index below is built from this column, so a negative result has to end the test
    // here.
    ASSERT_GE(price, 0);
    // The displayed text is compared, not the number, which also fixes the two decimals: 1.5 must
    // appear as 1.50.
    EXPECT_EQ(grid(0)->model()->index(0, price).data().toString(), QStringLiteral("1.50"));
}

TEST_F(MainwinWindow, HeaderClicksSortByReloading)
{
    loadBoth();
    const int quantity = columnOf(0, QStringLiteral("数量"));
    ASSERT_GE(quantity, 0);
    // Clicks the quantity header as a user would. The column is scrolled into view first because
    // the click position is in viewport coordinates, and a section off screen could not be hit.
    const auto click = [&] {
        grid(0)->scrollTo(grid(0)->model()->index(0, quantity));
        QHeaderView *header = grid(0)->horizontalHeader();
        // The middle of the section is used because a press near its edge would start a column
        // resize instead of a sort.
        const QPoint at(header->sectionViewportPosition(quantity) + header->sectionSize(quantity) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        // Waiting longer than the double-click interval keeps the second call of this lambda from
        // being taken as the second half of a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    };
    click();
    EXPECT_EQ(state.SortColumn[0], quantity);
    EXPECT_EQ(state.SortOrder[0], QStringLiteral("ASC"));
    // 2.00 on top shows that the order is numeric: compared as text, 10.00 would come before 2.00.
    EXPECT_EQ(grid(0)->model()->index(0, quantity).data().toString(), QStringLiteral("2.00"));
    click();
    EXPECT_EQ(state.SortOrder[0], QStringLiteral("DESC"));
    EXPECT_EQ(grid(0)->model()->index(0, quantity).data().toString(), QStringLiteral("10.00"));
}

TEST_F(MainwinWindow, StockCellsTakeEditsOnlyInTheStockEditMode)
{
    state.StockEditMode = true;
    loadBoth();
    const int quantity = columnOf(1, QStringLiteral("数量"));
    const int name = columnOf(1, QStringLiteral("名称"));
    ASSERT_GE(quantity, 0);
    ASSERT_GE(name, 0);
    // Row 0 of the stock view is goods 1, which is why the stored quantity is then read for that
    // ID.
    typeInto(grid(1), 0, quantity, QStringLiteral("77"));
    EXPECT_EQ(stockQuantity(1), 77.0);
    EXPECT_EQ(ui.beeps, 0);

    // The name lives in the goods table, not in the stock table, and stays closed even in the
    // stock edit mode: the key only beeps and the stored name is unchanged.
    typeInto(grid(1), 0, name, QStringLiteral("X"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE ID = 1")).toString(), QStringLiteral("螺丝"));

    state.StockEditMode = false;
    // The grids are already loaded, so the changed flag has to be applied to them; the 5 typed
    // next must leave the 77 in place.
    window->ApplyEditModes();
    typeInto(grid(1), 0, quantity, QStringLiteral("5"));
    EXPECT_EQ(stockQuantity(1), 77.0);
}

TEST_F(MainwinWindow, TheTaxRateTakesEditsInTheRateEditMode)
{
    // Direction 1 shows the stock-out records, and ShowAll lifts the period limit so that the row
    // to edit is shown whatever its date.
    state.GoodDir = 1;
    state.ShowAll = true;
    state.RateEditMode = true;
    loadBoth();
    const int rate = columnOf(0, QStringLiteral("增值税率(‰)"));
    const int amount = columnOf(0, QStringLiteral("总额"));
    ASSERT_GE(rate, 0);
    typeInto(grid(0), 0, rate, QStringLiteral("130"));
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT \"增值税率(‰)\" FROM 出库记录表")).toInt(), 130);
    typeInto(grid(0), 0, amount, QStringLiteral("9"));
    // A count of exactly one also shows that the rate edit before it was accepted without a beep.
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT 总额 FROM 出库记录表")).toDouble(), 6.0);
}

TEST_F(MainwinWindow, PeriodCommandCaptionsFollowTheKind)
{
    // Without a report printer no period report entry is on.
    window->UpdatePeriodCommands(state.TimeStep);
    // The entries depend on the printPeriodReport callback. It is set below, and
    // UpdatePeriodCommands has to run again before the entry for the active period is enabled.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(window->mnuSubPrint[i]->isEnabled()) << i;
    QList<int> printed;
    window->printPeriodReport = [&printed](int kind) { printed << kind; };

    window->UpdatePeriodCommands(state.TimeStep);   // month
    EXPECT_EQ(window->mnuSubSearch[0]->text(), QStringLiteral("上一月(&L)"));
    EXPECT_EQ(window->mnuSubSearch[1]->text(), QStringLiteral("下一月(&N)"));
    EXPECT_EQ(window->mnuSubSearch[2]->text(), QStringLiteral("快速检索(&Q)"));
    EXPECT_EQ(window->mnuSubSearch[3]->text(), QStringLiteral("返回本月(&B)"));
    EXPECT_EQ(window->toolButton(QStringLiteral("Back"))->toolTip(), QStringLiteral("上一月"));
    EXPECT_EQ(window->toolButton(QStringLiteral("Current"))->toolTip(), QStringLiteral("返回本月"));
    EXPECT_TRUE(window->mnuTimeRange[1]->isChecked());
    EXPECT_TRUE(window->mnuSubPrint[1]->isEnabled());
    EXPECT_FALSE(window->mnuSubPrint[0]->isEnabled());
    // The position of the menu entry reaches the callback as the report kind, so entry 1 must
    // record a single 1.
    window->mnuSubPrint[1]->trigger();
    EXPECT_EQ(printed, QList<int>{1});

    // Kind 4 is the user-defined range: the captions change from month to stage wording and the
    // check mark moves from entry 1 to entry 4.
    window->mnuTimeRange_Click(4);
    EXPECT_EQ(state.TimeStep, 4);
    EXPECT_EQ(window->mnuSubSearch[0]->text(), QStringLiteral("上一阶段(&L)"));
    EXPECT_EQ(window->mnuSubSearch[3]->text(), QStringLiteral("返回近阶段(&B)"));
    EXPECT_TRUE(window->mnuTimeRange[4]->isChecked());
    EXPECT_FALSE(window->mnuTimeRange[1]->isChecked());

    window->mnuViewAll_Click();
    EXPECT_TRUE(state.ShowAll);
    EXPECT_TRUE(window->mnuViewAll->isChecked());
    // With all records shown there is no period to step through, so the navigation, period kind
    // and report entries are all disabled, as is the toolbar button.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(window->mnuSubSearch[i]->isEnabled()) << i;
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(window->mnuTimeRange[i]->isEnabled()) << i;
        EXPECT_FALSE(window->mnuSubPrint[i]->isEnabled()) << i;
    }
    EXPECT_FALSE(window->toolButton(QStringLiteral("Back"))->isEnabled());
    EXPECT_EQ(window->mnuSubSearch[0]->text(), QStringLiteral("上一阶段(&L)"));   // keeps its last text
    EXPECT_TRUE(child<QLabel>(QStringLiteral("lblTitle_0"))->text().startsWith(QStringLiteral("全部")));
}

TEST_F(MainwinWindow, PeriodNavigation)
{
    // No loadBoth comes first: the command itself loads the view, as the panel and the title below
    // show. The title says last month because October is the month before the fixture's current
    // one.
    window->mnuSubSearch_Click(0);   // previous month
    EXPECT_EQ(state.ViewDates.start, QDateTime(QDate(2003, 10, 1), QTime(0, 0)));
    EXPECT_EQ(child<StatusPanel>(QStringLiteral("Panel_3"))->text(), QStringLiteral("入库1次 总额:￥1.50元"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("lblTitle_0"))->text(), QStringLiteral("上月入库登记记录"));
    window->mnuSubSearch_Click(1);
    EXPECT_EQ(state.ViewDates.start, QDateTime(QDate(2003, 11, 1), QTime(0, 0)));

    // The kind that is already active changes nothing.
    const QDateTime before = state.ViewDates.start;
    window->mnuTimeRange_Click(1);
    EXPECT_EQ(state.ViewDates.start, before);

    // Returning false stands for a cancelled date dialog, after which the range must be the one
    // from before.
    window->askSearchDate = [](const QString &, QDateTime &, int) { return false; };
    window->mnuSubSearch_Click(2);
    EXPECT_EQ(state.ViewDates.start, before);
}

TEST_F(MainwinWindow, UserDefinedRangeCommands)
{
    loadBoth();
    window->mnuTimeRange_Click(4);   // keeps the month as the range
    EXPECT_EQ(state.ViewDates.start, QDateTime(QDate(2003, 11, 1), QTime(0, 0)));
    EXPECT_EQ(state.ViewDates.end, QDateTime(QDate(2003, 12, 1), QTime(0, 0)));
    EXPECT_EQ(child<QLabel>(QStringLiteral("lblTitle_0"))->text(),
              QStringLiteral("2003年11月1日0:00至2003年12月1日0:00入库登记记录"));

    QList<QDateTime> answers;
    QStringList prompts;
    // Hands out the prepared dates in order, one per prompt. takeFirst needs a non-empty list, so
    // answers must hold as many dates as the command asks for: one for the next stage, two for the
    // quick search.
    window->askSearchDate = [&](const QString &prompt, QDateTime &date, int) {
        prompts << prompt;
        date = answers.takeFirst();
        return true;
    };
    state.ViewDates = {QDateTime(QDate(2003, 11, 1), QTime(0, 0)), QDateTime(QDate(2003, 11, 15), QTime(0, 0))};
    answers = {QDateTime(QDate(2003, 11, 30), QTime(0, 0))};
    window->mnuSubSearch_Click(1);   // 下一阶段
    EXPECT_EQ(prompts.last(), QStringLiteral("请输入检索结束日期"));
    // The new stage begins where the old one ended, on 15 November, so only the end is asked for.
    EXPECT_EQ(state.ViewDates.start, QDateTime(QDate(2003, 11, 15), QTime(0, 0)));
    // The answer of 30 November is stored as 1 December 0:00, a day later, whereas the quick
    // search below keeps the same answer unchanged.
    EXPECT_EQ(state.ViewDates.end, QDateTime(QDate(2003, 12, 1), QTime(0, 0)));

    answers = {QDateTime(QDate(2003, 11, 20), QTime(0, 0)), QDateTime(QDate(2003, 11, 30), QTime(0, 0))};
    window->mnuSubSearch_Click(2);   // 快速检索
    EXPECT_EQ(state.ViewDates.start, QDateTime(QDate(2003, 11, 20), QTime(0, 0)));
    EXPECT_EQ(state.ViewDates.end, QDateTime(QDate(2003, 11, 30), QTime(0, 0)));

    answers = {QDateTime(QDate(2003, 12, 20), QTime(0, 0)), QDateTime(QDate(2003, 11, 6), QTime(0, 0))};
    window->mnuSubSearch_Click(2);   // a start after the end is ordered
    EXPECT_EQ(state.ViewDates.start, QDateTime(QDate(2003, 11, 6), QTime(0, 0)));
    EXPECT_EQ(state.ViewDates.end, QDateTime(QDate(2003, 12, 20), QTime(0, 0)));
    // The reordered range starts on 6 November and so leaves out the first days of the month: two
    // receipts worth 26.50 remain, against three worth 41.50 for all of November.
    EXPECT_EQ(child<StatusPanel>(QStringLiteral("Panel_3"))->text(), QStringLiteral("入库2次 总额:￥26.50元"));
}

TEST_F(MainwinWindow, SummaryAndSortMarksStayExclusive)
{
    loadBoth();
    window->mnuSubSum_Click(1);
    // The mode is the menu index plus one, because 0 means no summary: entry 1 gives mode 2, and
    // sort entry 2 below gives sort mode 3.
    EXPECT_EQ(state.SummaryMode, 2);
    EXPECT_TRUE(window->mnuSubSum[1]->isChecked());
    EXPECT_FALSE(window->mnuSubSum[0]->isChecked());
    EXPECT_FALSE(window->mnuNoneSum->isChecked());
    EXPECT_EQ(child<QLabel>(QStringLiteral("lblTitle_0"))->text(), QStringLiteral("本月入库登记名称汇总表"));
    EXPECT_EQ(grid(0)->columnCaption(0), QStringLiteral("类别"));

    window->mnuNoneSum_Click();
    EXPECT_EQ(state.SummaryMode, 0);
    EXPECT_TRUE(window->mnuNoneSum->isChecked());
    EXPECT_FALSE(window->mnuSubSum[1]->isChecked());
    EXPECT_EQ(grid(0)->model()->rowCount(), 3);

    window->mnuSubSort_Click(2);
    EXPECT_EQ(state.SortMode, 3);
    EXPECT_TRUE(window->mnuSubSort[2]->isChecked());
    EXPECT_FALSE(window->mnuComSort->isChecked());
    window->mnuComSort_Click();
    EXPECT_EQ(state.SortMode, 0);
    EXPECT_TRUE(window->mnuComSort->isChecked());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(MainwinWindow, TemplateCommandSwitchesTheColumns)
{
    loadBoth();
    window->mnuMap_Click(1);
    EXPECT_EQ(state.MapMode, 1);
    EXPECT_TRUE(window->mnuMap[1]->isChecked());
    EXPECT_FALSE(window->mnuMap[0]->isChecked());
    EXPECT_EQ(grid(0)->columnCaption(0), QStringLiteral("名称"));
    // The row count stays at 3, since a template changes which columns are shown and not which
    // records.
    EXPECT_EQ(grid(0)->model()->rowCount(), 3);
}

TEST_F(MainwinWindow, BestWidthSizesOnlyTheCurrentColumn)
{
    loadBoth();
    const int name = columnOf(0, QStringLiteral("名称"));
    const int code = columnOf(0, QStringLiteral("货品编码"));
    // Focus and the current cell tell the command which grid and which column to size.
    grid(0)->setFocus();
    grid(0)->setCurrentIndex(grid(0)->model()->index(0, name));
    const int codeWidth = grid(0)->columnWidthTwips(code);
    // A width far beyond what the names need makes the shrinking visible, while the code column's
    // saved width shows that its neighbour is left alone.
    grid(0)->setColumnWidthTwips(name, 5000);
    window->mnuViewWidth_Click();
    EXPECT_LT(grid(0)->columnWidthTwips(name), 5000);
    EXPECT_GE(grid(0)->columnWidthTwips(name), 460);
    EXPECT_EQ(grid(0)->columnWidthTwips(code), codeWidth);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("正在计算最佳列宽-[名称],请稍候...")));
}

TEST_F(MainwinWindow, BestWidthSizesTheSelectedColumnsAndCountsNegativeNumbers)
{
    // Printed as -12345.00, this value is the smallest in the column but the longest text, so a
    // width taken from the largest number would be too narrow.
    database().exec(QStringLiteral("UPDATE 当前库存表 SET 数量 = -12345 WHERE ID = 3"));
    state.ViewTab = 1;   // the stock view alone: the command works on it
    loadBoth();
    DataGrid *g = grid(1);
    const int quantity = columnOf(1, QStringLiteral("数量"));
    // The selection below starts two columns to the left of the quantity, so at least two must
    // precede it.
    ASSERT_GE(quantity, 2);
    QList<int> before;
    for (int c = 0; c < g->columnCount(); ++c) {
        g->setColumnWidthTwips(c, 4000);
        before << 4000;
    }
    g->selectColumns(quantity - 2, quantity);
    g->setCurrentIndex(g->model()->index(0, quantity));
    // Making a cell current can replace the selection, so the three columns are selected again
    // afterwards.
    g->selectColumns(quantity - 2, quantity);
    window->mnuViewWidth_Click();
    for (int c = 0; c < g->columnCount(); ++c) {
        // With the quantity at column 4, for example, columns 2 to 4 must have been resized and
        // the others must still be at 4000.
        if (c >= quantity - 2 && c <= quantity)
            EXPECT_NE(g->columnWidthTwips(c), 4000) << c;
        else
            EXPECT_EQ(g->columnWidthTwips(c), 4000) << c;
    }
    // The widest printed quantity is the negative one, not the largest value (100.00).
    const QFontMetrics metrics(g->font());
    // Measures a text in the grid's font and converts pixels to twips, 1440 to the inch, with the
    // window's own resolution, so that the expected width holds on any screen.
    const auto twips = [&](const QString &text) {
        return DataGrid::pixelsToTwips(metrics.horizontalAdvance(text), window->picTitles()->logicalDpiX());
    };
    const int expected = BestColumnWidth(twips(QStringLiteral("-12345.00")), twips(QStringLiteral("[数量]")));
    // The tolerance of 15 twips is one pixel at 96 dpi (1440 / 96), which absorbs rounding between
    // pixels and twips.
    EXPECT_NEAR(g->columnWidthTwips(quantity), expected, 15);
    // Guards the test itself: if both texts gave the same width, the check above could not tell
    // which value had been measured.
    EXPECT_GT(expected, BestColumnWidth(twips(QStringLiteral("100.00")), twips(QStringLiteral("[数量]"))));
}

TEST_F(MainwinWindow, BestWidthOnAnEmptyViewChangesNothing)
{
    // The fixture has no receipts in January 2001; the row count is asserted before the command
    // runs so that the test cannot pass on a filled view.
    state.ViewDates.start = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
    loadBoth();
    ASSERT_EQ(grid(0)->model()->rowCount(), 0);
    grid(0)->setFocus();
    // An empty grid has no cell to make current, so the column is set directly.
    grid(0)->setCurrentColumn(1);
    const int width = grid(0)->columnWidthTwips(1);
    window->mnuViewWidth_Click();
    EXPECT_EQ(grid(0)->columnWidthTwips(1), width);
    EXPECT_TRUE(ui.messages.isEmpty());
}

// With AutoJump on, Enter in a box of the date dialog moves on to the next field, as in the entry
// window, instead of confirming a date typed only in part.
TEST_F(MainwinWindow, QuickSearchWithAutoJumpMovesOnFromBoxToBoxWithEnter)
{
    settings.AutoJump = true;
    bool openAfterEnter = false, onOk = false;
    // The steps are registered before the command is triggered, because the trigger returns only
    // once the modal dialog has closed.
    whenModal<frmSearch>([&](frmSearch &d) {
        activate(&d);
        d.txtSearch[1]->setFocus();
        d.txtSearch[1]->selectAll();
        QTest::keyClicks(d.txtSearch[1], QStringLiteral("1"));   // 1 waits for a second digit
        QTest::keyClick(d.txtSearch[1], Qt::Key_Return);
        // Still visible means that the first Enter did not confirm the dialog.
        openAfterEnter = d.isVisible();
        onOk = d.cmdOK->hasFocus();   // the day and the time are shut in a month view
        // The second Enter goes to whatever has the focus, here the OK button, and closes the
        // dialog. It is skipped if the first one had already closed it.
        if (d.isVisible())
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    window->mnuSubSearch[2]->trigger();   // 快速检索
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(onOk);
    // The single digit 1 was taken as January and the year was left at 2003, so the view starts on
    // 1 January 2003.
    EXPECT_EQ(state.ViewDates.start, QDateTime(QDate(2003, 1, 1), QTime(0, 0)));
}
