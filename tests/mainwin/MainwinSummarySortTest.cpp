// The summary levels and enhanced sorts of the main window chosen from their menu entries, with the
// view ordered by a header click: which keys order the summed rows, the sort column carried through
// a change of columns, and the marks of the two groups.
#include "MainWindowFixture.h"

#include "mainwin/frmMain.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinSummarySort : public MainWindowFixture
{
protected:
    // A click on the header of the column with that caption.
    void clickHeader(int i, const QString &caption)
    {
        const int c = columnOf(i, caption);
        ASSERT_GE(c, 0) << caption.toStdString();
        grid(i)->scrollTo(grid(i)->model()->index(0, c));
        QHeaderView *header = grid(i)->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        // The next click is another click, not the second half of a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    QStringList column(int i, const QString &caption) const
    {
        QStringList texts;
        const int c = columnOf(i, caption);
        for (int r = 0; r < grid(i)->model()->rowCount(); ++r)
            texts << grid(i)->model()->index(r, c).data().toString();
        return texts;
    }
};

} // namespace

// A summary finer than the enhanced sort orders by 类别 and 名称 before the grid's column; a summary
// coarser than the sort orders by the grid's column alone.
TEST_F(MainwinSummarySort, EnhancedSortUnderASummaryByTheLevelsBoth)
{
    loadBoth();
    window->mnuSubSum[1]->trigger();   // 按名称汇总
    ASSERT_EQ(state.SummaryMode, 2);
    clickHeader(0, QStringLiteral("总额"));
    clickHeader(0, QStringLiteral("总额"));
    ASSERT_EQ(state.SortOrder[0], QStringLiteral("DESC"));
    EXPECT_EQ(column(0, QStringLiteral("名称")), (QStringList{"开关", "螺丝", "螺母"}));

    window->mnuSubSort[2]->trigger();   // 类别/名称/型号: coarser summary, the column alone
    EXPECT_EQ(state.SortMode, 3);
    EXPECT_EQ(column(0, QStringLiteral("名称")), (QStringList{"开关", "螺丝", "螺母"}));
    EXPECT_EQ(column(0, QStringLiteral("总额")), (QStringList{"24.50", "15.00", "2.00"}));

    window->mnuSubSum[2]->trigger();    // 按型号汇总
    window->mnuSubSort[1]->trigger();   // 类别/名称, then 总额 descending
    ASSERT_EQ(state.SummaryMode, 3);
    ASSERT_EQ(state.SortMode, 2);
    // The sort column keeps its place, which is 数量 among the finer summary's columns.
    EXPECT_EQ(state.SortOrder[0], QStringLiteral("DESC"));
    EXPECT_EQ(grid(0)->columnCaption(state.SortColumn[0]), QStringLiteral("数量"));
    EXPECT_EQ(column(0, QStringLiteral("类别")), (QStringList{"电器", "五金", "五金"}));
    EXPECT_EQ(column(0, QStringLiteral("名称")), (QStringList{"开关", "螺母", "螺丝"}));
    EXPECT_EQ(column(0, QStringLiteral("型号")), (QStringList{"K1", "M3", "M3"}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// The sort column is a place in the grid: a place the summary's columns do not have sorts by the first
// column and is kept as 0, so leaving the summary sorts the detail rows by their first column.
TEST_F(MainwinSummarySort, ASortColumnBeyondTheSummarysColumnsFallsBackToTheFirst)
{
    loadBoth();
    clickHeader(0, QStringLiteral("时间"));
    const int time = columnOf(0, QStringLiteral("时间"));
    ASSERT_EQ(state.SortColumn[0], time);
    ASSERT_GE(time, 3);

    window->mnuSubSum[0]->trigger();   // 类别, 数量, 总额
    EXPECT_EQ(state.SortColumn[0], 0);
    EXPECT_EQ(column(0, QStringLiteral("类别")), (QStringList{"电器", "五金"}));
    EXPECT_EQ(window->lblTitle(0)->text(), QStringLiteral("本月入库登记类别汇总表"));

    window->mnuNoneSum->trigger();
    EXPECT_EQ(state.SortColumn[0], 0);
    EXPECT_EQ(grid(0)->model()->rowCount(), 3);
    EXPECT_EQ(column(0, QStringLiteral("入库单号")), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// Choosing a level or a sort that carries its mark already reloads nothing: the widths on screen
// stay as they are and the mark stays on.
TEST_F(MainwinSummarySort, TheCheckedLevelOrSortAgainChangesNothing)
{
    loadBoth();
    window->mnuSubSum[0]->trigger();
    const int quantity = columnOf(0, QStringLiteral("数量"));
    grid(0)->setColumnWidthTwips(quantity, 2500);
    ui.clear();
    window->mnuSubSum[0]->trigger();
    EXPECT_TRUE(window->mnuSubSum[0]->isChecked());
    EXPECT_FALSE(window->mnuNoneSum->isChecked());
    EXPECT_EQ(grid(0)->columnWidthTwips(quantity), 2500);
    EXPECT_TRUE(ui.statusHistory.isEmpty());

    window->mnuComSort->trigger();
    EXPECT_TRUE(window->mnuComSort->isChecked());
    EXPECT_EQ(grid(0)->columnWidthTwips(quantity), 2500);
    EXPECT_TRUE(ui.statusHistory.isEmpty());
}
