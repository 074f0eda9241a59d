// Column widths dragged in the main window's grids over a day that opens another account set and
// comes back: each set keeps the widths the user gave its own grids, and no set takes the other's.
#include "ScenarioFixture.h"

#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"

#include <QDir>
#include <QHeaderView>

namespace kv::test {
namespace {

class MainwinWidthsOverSets : public ScenarioFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeBranch());
        ASSERT_NO_FATAL_FAILURE(ScenarioFixture::SetUp());
    }
    // The stored width of the column of that caption in the plain column set of the item.
    QString storedWidth(const QString &item, const QString &caption)
    {
        return rows(QStringLiteral("SELECT i.宽度 FROM 项目信息表 AS i INNER JOIN 系统信息表 AS s ON s.ID = i.ID "
                                   "WHERE s.Type = 'Item' AND s.Value = '%1' AND s.Demo = 'Normal' AND i.主题 = '%2'")
                        .arg(item, caption))
            .join(u'|');
    }
    int shownWidth(int gridIndex, const QString &caption)
    {
        DataGrid *grid = window()->DBGrid(gridIndex);
        const int c = gridColumnCaptioned(grid, caption);
        return c < 0 ? -1 : grid->columnWidthTwips(c);
    }
    // Drags the right edge of the column's header by the pixels given, as the mouse does.
    void dragEdge(int gridIndex, const QString &caption, int pixels)
    {
        DataGrid *grid = window()->DBGrid(gridIndex);
        const int c = gridColumnCaptioned(grid, caption);
        ASSERT_GE(c, 0) << caption.toStdString();
        QHeaderView *header = grid->horizontalHeader();
        QWidget *area = header->viewport();
        const int edge = header->sectionViewportPosition(header->logicalIndex(header->visualIndex(c)))
                         + header->sectionSize(c) - 1;
        const int y = area->height() / 2;
        QTest::mouseMove(area, QPoint(edge, y));
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(area, QPoint(edge + pixels / 2, y));
        QTest::mouseMove(area, QPoint(edge + pixels, y));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(edge + pixels, y));
    }
};

// The head office's record and stock grids get wider 名称 columns; the branch is opened from the
// file menu and the head office again from the recent list. The branch shows and keeps its own
// widths, and the head office comes back with the widths the user gave it.
TEST_F(MainwinWidthsOverSets, WidthsDraggedInOneSetAreThereWhenTheUserComesBack)
{
    const QString name = QStringLiteral("名称");
    struct Grid
    {
        int index;
        QString item;
        int before = 0, dragged = 0;
        QString branchStored;
    };
    Grid grids[] = {{0, QStringLiteral("InItem"), 0, 0, {}}, {1, QStringLiteral("StoreItem"), 0, 0, {}}};
    ASSERT_EQ(program->view.GoodDir, 0);
    ASSERT_EQ(program->view.StockViewKind, 0);
    for (Grid &g : grids) {
        g.before = shownWidth(g.index, name);
        ASSERT_GT(g.before, 0) << g.item.toStdString();
        ASSERT_NO_FATAL_FAILURE(dragEdge(g.index, name, 60));
        g.dragged = shownWidth(g.index, name);
        ASSERT_GT(g.dragged, g.before + 300) << g.item.toStdString() << ": the drag did not widen the column";
    }

    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    for (Grid &g : grids) {
        g.branchStored = storedWidth(g.item, name);
        EXPECT_EQ(QString::number(shownWidth(g.index, name)), g.branchStored)
            << g.item.toStdString() << ": the branch shows its own width";
        EXPECT_NE(g.branchStored, QString::number(g.dragged)) << g.item.toStdString();
    }

    ASSERT_TRUE(action(QStringLiteral("mnuFileMRU_1"))->text().contains(QStringLiteral("storage.dat")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    for (const Grid &g : grids) {
        EXPECT_EQ(storedWidth(g.item, name), QString::number(g.dragged)) << g.item.toStdString();
        EXPECT_EQ(shownWidth(g.index, name), g.dragged)
            << g.item.toStdString() << ": the head office comes back with the widths of before the drag";
    }

    // The branch again: what the head office's grids showed went into the head office alone.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("branch.KVD"));
    for (const Grid &g : grids) {
        EXPECT_EQ(storedWidth(g.item, name), g.branchStored) << g.item.toStdString();
        EXPECT_EQ(QString::number(shownWidth(g.index, name)), g.branchStored) << g.item.toStdString();
    }
}

} // namespace
} // namespace kv::test
