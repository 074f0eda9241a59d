// A column set that still names a field its view lost (a user field dropped after its column was added
// to the set): the views open with the other columns and an empty column of that name, without a
// message; a click on that column's header is the database's refusal of the order, and the next
// reload orders by the column that ordered the view before.
#include "RunningMainWindowFixture.h"

#include "mainwin/ColumnSets.h"
#include "platform/Database.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinDroppedColumn : public RunningMainWindowFixture
{
protected:
    DataGrid *grid(int i) const { return window()->DBGrid(i); }
    int columnOf(int i, const QString &caption) const
    {
        for (int c = 0; c < grid(i)->columnCount(); ++c)
            if (grid(i)->columnCaption(c) == caption)
                return c;
        return -1;
    }
    void clickHeader(int i, int column)
    {
        QHeaderView *header = grid(i)->horizontalHeader();
        grid(i)->horizontalScrollBar()->setValue(header->sectionPosition(column));
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
};

} // namespace

TEST_F(MainwinDroppedColumn, AColumnOfAFieldTheViewLacksOpensEmptyAndItsOrderIsRefusedOnce)
{
    Database &db = program->core.CurrentDB.get();
    for (const QString &item : {QStringLiteral("InItem"), QStringLiteral("StoreItem")}) {
        const int id = ColumnSetID(db, QStringLiteral("Normal"), item);
        db.exec(QStringLiteral("INSERT INTO 项目信息表 (ID, 主题, 显示, 序号, 对齐, 宽度) VALUES (?, '颜色', 1, 99, 0, 800)"), {id});
    }
    ui.clear();
    // Another template and back: both grids are built again from their sets.
    click(QStringLiteral("mnuMap_1"));
    click(QStringLiteral("mnuMap_0"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(grid(i)->isVisible());
        ASSERT_GE(columnOf(i, QStringLiteral("颜色")), 0);
        EXPECT_GE(columnOf(i, QStringLiteral("货品编码")), 0);
    }

    const int ordering = program->view.SortColumn[0];
    clickHeader(0, columnOf(0, QStringLiteral("颜色")));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("打开数据集时,发生错误!"));
    EXPECT_EQ(program->view.SortColumn[0], ordering);

    ui.clear();
    click(QStringLiteral("mnuViewRefresh"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(program->view.SortColumn[0], ordering);
    EXPECT_GE(columnOf(0, QStringLiteral("颜色")), 0);
}
