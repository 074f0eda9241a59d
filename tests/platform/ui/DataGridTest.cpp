// The grid widget driven as a user would: header clicks, typing into cells, button cells, column
// selection and widths.
#include "GridFixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

namespace kv::test {
namespace {

class PlatformGrid : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        grid = std::make_unique<DataGrid>();
        grid->setObjectName(QStringLiteral("DBGrid_0"));
        grid->setUserService(&ui);
        grid->setDataSource(&source);
        grid->resize(800, 400);
    }
    void TearDown() override
    {
        grid.reset();
        GridFixture::TearDown();
    }

    static GridColumn column(const QString &field, int widthTwips = 1200)
    {
        GridColumn c;
        c.caption = field;
        c.field = field;
        c.widthTwips = widthTwips;
        return c;
    }

    void show()
    {
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }

    void clickHeader(int column, Qt::KeyboardModifiers modifiers = {})
    {
        QHeaderView *header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    }

    QStringList shown(int column) const
    {
        QStringList texts;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            texts << grid->model()->index(r, column).data().toString();
        return texts;
    }

    // Types text into the current cell: the first key opens the editor, Enter commits.
    void typeIntoCurrentCell(const QString &text)
    {
        QTest::keyClick(grid.get(), text.at(0).toLatin1());
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        if (!editor)
            return;
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes the editor from the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The grid's pixels as the screen has them (what was drawn again and what was kept) once the
    // event loop has nothing left to do: a change is drawn in the pass after the one that made it.
    QImage shownOnScreen() const
    {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        return grid->screen()->grabWindow(grid->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage freshRendering() const { return grid->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    DataSource source;
    std::unique_ptr<DataGrid> grid;
};

TEST_F(PlatformGrid, OpensWithOnlyTheFirstRowsRead)
{
    addRows(5000);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID"));
    show();
    EXPECT_LT(grid->model()->rowCount(), 5000);
    EXPECT_TRUE(grid->model()->canFetchMore({}));
    // Scrolling to the end reads on.
    const int before = grid->model()->rowCount();
    grid->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(grid->model()->rowCount(), before);
}

TEST_F(PlatformGrid, HeaderClickSortsAndASecondClickReverses)
{
    addRow(QStringLiteral("b"), 2, 0);
    addRow(QStringLiteral("a"), 3, 0);
    addRow(QStringLiteral("c"), 1, 0);
    grid->setColumns({column(QStringLiteral("名称")), column(QStringLiteral("数量"))});
    source.open(*db, kView);
    show();
    QSignalSpy clicks(grid.get(), &DataGrid::headClick);

    clickHeader(0);
    EXPECT_EQ(shown(0), (QStringList{"a", "b", "c"}));
    clickHeader(0);
    EXPECT_EQ(shown(0), (QStringList{"c", "b", "a"}));
    // Another column is ordered in the current direction; a second click on it reverses.
    clickHeader(1);
    EXPECT_EQ(shown(1), (QStringList{"3", "2", "1"}));
    clickHeader(1);
    EXPECT_EQ(shown(1), (QStringList{"1", "2", "3"}));

    EXPECT_EQ(clicks.count(), 4);
    EXPECT_EQ(clicks.last().at(0).toInt(), 1);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(grid->selStartCol(), -1);   // the click leaves no column selected
}

TEST_F(PlatformGrid, HeaderClickWithoutAutoSortOnlyTellsTheWindow)
{
    addRow(QStringLiteral("b"), 2, 0);
    addRow(QStringLiteral("a"), 3, 0);
    source.open(*db, kView + QStringLiteral(" ORDER BY 数量"));
    grid->setAutoSort(false);
    show();
    QSignalSpy clicks(grid.get(), &DataGrid::headClick);
    clickHeader(1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(shown(1), (QStringList{"b", "a"}));
}

TEST_F(PlatformGrid, CtrlAndShiftHeaderClicksSelectColumnsWithoutSorting)
{
    addRows(3);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID DESC"));
    show();
    QSignalSpy clicks(grid.get(), &DataGrid::headClick);
    clickHeader(1, Qt::ControlModifier);
    clickHeader(3, Qt::ShiftModifier);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(grid->selStartCol(), 1);
    EXPECT_EQ(grid->selEndCol(), 3);
    EXPECT_EQ(shown(1).first(), QStringLiteral("N0003"));

    grid->clearColumnSelection();
    EXPECT_EQ(grid->selStartCol(), -1);
    EXPECT_EQ(grid->selEndCol(), -1);
    grid->selectColumns(2, 2);
    EXPECT_EQ(grid->selStartCol(), 2);
    EXPECT_EQ(grid->selEndCol(), 2);
}

TEST_F(PlatformGrid, RefusedEditBeepsAndWritesNothing)
{
    addRow(QStringLiteral("甲"), 1, 0);
    grid->setColumns({column(QStringLiteral("名称")), column(QStringLiteral("数量"))});
    source.open(*db, kView, {}, QStringLiteral("货品表"));
    grid->setAllowUpdate(true);
    grid->setEditFilter([this](int c) { return grid->columnCaption(c) == QStringLiteral("数量"); });
    show();
    QSignalSpy refused(grid.get(), &DataGrid::editRefused);

    grid->setCurrentIndex(grid->model()->index(0, 0));
    typeIntoCurrentCell(QStringLiteral("X"));
    EXPECT_EQ(ui.beeps, 1);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.first().at(0).toInt(), 0);
    EXPECT_FALSE(grid->viewport()->findChild<QLineEdit *>());
    EXPECT_EQ(stored(QStringLiteral("名称"), QStringLiteral("甲")).toString(), QStringLiteral("甲"));
    // The refused key did not move the current row either.
    EXPECT_EQ(grid->currentRow(), 0);
}

TEST_F(PlatformGrid, ColumnMarkedNotEditableIsRefusedEvenWhenTheWindowAllows)
{
    addRow(QStringLiteral("甲"), 1, 0);
    GridColumn qty = column(QStringLiteral("数量"));
    qty.editable = false;
    grid->setColumns({qty});
    source.open(*db, kView, {}, QStringLiteral("货品表"));
    grid->setAllowUpdate(true);
    show();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    typeIntoCurrentCell(QStringLiteral("5"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 1.0);
}

TEST_F(PlatformGrid, GridThatTakesNoEditsIgnoresTypingSilently)
{
    addRow(QStringLiteral("甲"), 1, 0);
    source.open(*db, kView, {}, QStringLiteral("货品表"));
    show();
    grid->setCurrentIndex(grid->model()->index(0, 2));
    typeIntoCurrentCell(QStringLiteral("5"));
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 1.0);
}

TEST_F(PlatformGrid, AllowedEditWritesThroughTheBaseTableByRowKey)
{
    addRow(QStringLiteral("甲"), 1, 0);
    addRow(QStringLiteral("乙"), 2, 0);
    addRow(QStringLiteral("丙"), 3, 0);
    GridColumn qty = column(QStringLiteral("数量"));
    qty.format = QStringLiteral("0.00");
    grid->setColumns({column(QStringLiteral("名称")), qty});
    source.open(*db, kView + QStringLiteral(" ORDER BY 数量 DESC"), {}, QStringLiteral("货品表"));
    grid->setAllowUpdate(true);
    grid->setEditFilter([this](int c) { return grid->columnCaption(c) == QStringLiteral("数量"); });
    show();

    grid->setCurrentIndex(grid->model()->index(1, 1));   // 乙
    typeIntoCurrentCell(QStringLiteral("12.5"));
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("乙")).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("丙")).toDouble(), 3.0);
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("12.50"));
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(PlatformGrid, FailedEditIsReportedAndWritesNothing)
{
    addRow(QStringLiteral("甲"), 1, 0);
    grid->setColumns({column(QStringLiteral("数量"))});
    source.open(*db, kView, {}, QStringLiteral("货品表"));
    grid->setAllowUpdate(true);
    show();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    typeIntoCurrentCell(QStringLiteral("x1"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 1.0);
}

// A stock table deletes a row at zero stock, and SQLite gives a deleted last row's key to the next
// row written. When another workstation deleted the row the grid shows and wrote another since, a
// value typed in the grid must not land in the row that now holds the key (another goods item's
// stock): the edit is refused as the write to a row another user changed or deleted, and the grid
// shows what the table holds.
TEST_F(PlatformGrid, EditOfARowAnotherWorkstationDeletedOrReplacedWritesNothing)
{
    struct Case
    {
        const char *name;
        bool replaced;      // another row written after the deletion takes the key
        int number;
        QString message;
        QString shownAfter; // the name the grid's row shows then
    };
    const QList<Case> cases{
        {"replaced", true, DbErr::WriteConflict, QStringLiteral("您和其他用户正在同时更改同一数据，此次更改未保存。"),
         QStringLiteral("丙")},
        {"deleted", false, DbErr::RecordDeleted, QStringLiteral("记录已被删除。"), QStringLiteral("乙")},
    };
    db->createTable(QStringLiteral("库存表"), {FieldDef::text(QStringLiteral("名称"), 20),
                                               FieldDef::of(QStringLiteral("数量"), FieldType::Double)});
    db->createView(QStringLiteral("库存视图"), QStringLiteral("SELECT 名称, 数量 FROM 库存表"), QStringLiteral("库存表"));
    OpenOptions options;
    options.password = QStringLiteral("MORDWIX");
    std::unique_ptr<Database> other = Database::open(dir.filePath(QStringLiteral("grid.dat")), options);
    const auto quantityOf = [this](const QString &name) {
        return db->scalar(QStringLiteral("SELECT 数量 FROM 库存表 WHERE 名称 = ?"), {name});
    };
    grid->setColumns({column(QStringLiteral("名称")), column(QStringLiteral("数量"))});
    grid->setAllowUpdate(true);
    show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(QStringLiteral("DELETE FROM 库存表"));
        db->exec(QStringLiteral("INSERT INTO 库存表 (名称, 数量) VALUES ('甲', 1), ('乙', 2)"));
        source.open(*db, QStringLiteral("SELECT * FROM 库存视图 ORDER BY 名称"), {}, QStringLiteral("库存表"));
        ui.clear();

        const QVariant key = other->scalar(QStringLiteral("SELECT rowid FROM 库存表 WHERE 名称 = '乙'"));
        other->exec(QStringLiteral("DELETE FROM 库存表 WHERE 名称 = '乙'"));
        if (c.replaced) {
            other->exec(QStringLiteral("INSERT INTO 库存表 (名称, 数量) VALUES ('丙', 7)"));
            ASSERT_EQ(other->scalar(QStringLiteral("SELECT rowid FROM 库存表 WHERE 名称 = '丙'")), key);
        }

        QSignalSpy failed(source.model(), &QueryTableModel::writeFailed);
        grid->setCurrentIndex(grid->model()->index(1, 1));   // 乙, as the grid still shows it
        typeIntoCurrentCell(QStringLiteral("5"));
        if (c.replaced) {
            EXPECT_DOUBLE_EQ(quantityOf(QStringLiteral("丙")).toDouble(), 7.0);
        }
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 库存表 WHERE 数量 = 5")).toInt(), 0);
        EXPECT_DOUBLE_EQ(quantityOf(QStringLiteral("甲")).toDouble(), 1.0);
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.at(0).at(2).toInt(), c.number);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.first().text, c.message);
        EXPECT_EQ(grid->model()->index(1, 0).data().toString(), c.shownAfter);
        EXPECT_FALSE(db->inTransaction());
    }
    // A row no one else touched still takes the edit.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    typeIntoCurrentCell(QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(quantityOf(QStringLiteral("甲")).toDouble(), 4.0);
}

TEST_F(PlatformGrid, UpdateCheckCanDiscardTheChange)
{
    addRow(QStringLiteral("甲"), 1, 0);
    grid->setColumns({column(QStringLiteral("数量"))});
    source.open(*db, kView, {}, QStringLiteral("货品表"));
    grid->setAllowUpdate(true);
    bool accept = false;
    int asked = 0;
    grid->setBeforeUpdate([&](int, int) { ++asked; return accept; });
    show();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    typeIntoCurrentCell(QStringLiteral("5"));
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 1.0);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    accept = true;
    typeIntoCurrentCell(QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 6.0);
}

TEST_F(PlatformGrid, DeleteKeyOnASelectedRowDeletesItWhenAllowedAndConfirmed)
{
    addRow(QStringLiteral("甲"), 1, 0);
    addRow(QStringLiteral("乙"), 2, 0);
    addRow(QStringLiteral("丙"), 3, 0);
    source.open(*db, kView + QStringLiteral(" ORDER BY 数量"), {}, QStringLiteral("货品表"));
    show();
    auto count = [this] { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品表")).toInt(); };

    grid->selectRow(1);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(count(), 3);   // the grid takes no deletions by default

    grid->setAllowDelete(true);
    bool confirm = false;
    grid->setBeforeDelete([&] { return confirm; });
    grid->selectRow(1);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(count(), 3);

    confirm = true;
    grid->selectRow(1);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(stored(QStringLiteral("名称"), QStringLiteral("乙")), QVariant());
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("丙"));

    // Del in a single cell is not a row deletion.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(count(), 2);
}

// A row typed into the line for a new row is written when Down leaves that line, also where no row
// lies above it to go to (the first row of an empty table), with the cell's editor still open or
// closed by Enter; the line then stands ready for the next row.
TEST_F(PlatformGrid, DownLeavesTheNewRowLineAndWritesTheRowTypedThere)
{
    struct Case
    {
        const char *name;
        int rowsBefore;
        bool closeWithEnter;   // Enter closes the cell's editor before Down; else Down leaves it open
    };
    const Case cases[] = {
        {"empty table, editor closed by Enter", 0, true},
        {"empty table, editor open", 0, false},
        {"table with rows, editor closed by Enter", 2, true},
        {"table with rows, editor open", 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(QStringLiteral("DELETE FROM 货品表"));
        for (int i = 0; i < c.rowsBefore; ++i)
            addRow(QStringLiteral("旧%1").arg(i), i, 0);
        grid->setColumns({column(QStringLiteral("名称")), column(QStringLiteral("数量"))});
        source.open(*db, kView + QStringLiteral(" ORDER BY ID"), {}, QStringLiteral("货品表"));
        grid->setAllowUpdate(true);
        grid->setAllowAddNew(true);
        ASSERT_NO_FATAL_FAILURE(show());
        grid->setFocus();
        const auto count = [this] { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品表")).toInt(); };

        for (const QString &name : {QStringLiteral("Qa"), QStringLiteral("Qb")}) {
            const int line = grid->rowCount() - 1;
            ASSERT_TRUE(grid->isNewRowLine(line));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(line, 0).center());
            ASSERT_EQ(grid->currentRow(), line);
            QTest::keyClick(grid.get(), name.at(0).toLatin1());
            auto *editor = grid->viewport()->findChild<QLineEdit *>();
            ASSERT_TRUE(editor);
            QTest::keyClicks(editor, name.mid(1));
            if (c.closeWithEnter) {
                QTest::keyClick(editor, Qt::Key_Return);
                QCoreApplication::processEvents();
                QTest::keyClick(grid.get(), Qt::Key_Down);
            } else {
                QTest::keyClick(editor, Qt::Key_Down);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品表 WHERE 名称=?"), {name}).toInt() == 1; }, 2000))
                << name.toStdString();
            // The closed editor goes from the event loop.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(grid->isNewRowLine(grid->currentRow()));
            EXPECT_EQ(grid->rowCount(), count() + 1);
        }
        EXPECT_EQ(count(), c.rowsBefore + 2);
        EXPECT_EQ(shown(0).mid(c.rowsBefore), (QStringList{"Qa", "Qb", ""}));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        grid->hide();
    }
}

// A row typed into the line for a new row and left for another row (clicked, or reached by keys) is
// written, and the grid stands on the row the user went to: what is typed next goes into that row,
// not into the one just added.
TEST_F(PlatformGrid, LeavingTheNewRowLineForARowStandsOnThatRow)
{
    struct Case
    {
        const char *name;
        int row;        // the row gone to
        bool byKeys;    // Ctrl+Home (the first row) instead of a click
    };
    const Case cases[] = {
        {"first row clicked", 0, false},
        {"middle row clicked", 1, false},
        {"first row by Ctrl+Home", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(QStringLiteral("DELETE FROM 货品表"));
        for (const char *name : {"甲", "乙", "丙"})
            addRow(QString::fromUtf8(name), 1, 0);
        grid->setColumns({column(QStringLiteral("名称")), column(QStringLiteral("数量"))});
        source.open(*db, kView + QStringLiteral(" ORDER BY ID"), {}, QStringLiteral("货品表"));
        grid->setAllowUpdate(true);
        grid->setAllowAddNew(true);
        ASSERT_NO_FATAL_FAILURE(show());
        grid->setFocus();
        const QString goneTo = shown(0).at(c.row);

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(3, 0).center());
        ASSERT_TRUE(grid->isNewRowLine(grid->currentRow()));
        typeIntoCurrentCell(QStringLiteral("Q"));
        if (c.byKeys)
            QTest::keyClick(grid.get(), Qt::Key_Home, Qt::ControlModifier);
        else
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(c.row, 0).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品表")).toInt() == 4; }, 2000));
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->currentRow(), c.row);
        EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), goneTo);

        typeIntoCurrentCell(QStringLiteral("R"));
        EXPECT_EQ(stored(QStringLiteral("名称"), QStringLiteral("R")).isValid(), true);
        EXPECT_EQ(stored(QStringLiteral("名称"), goneTo), QVariant());
        EXPECT_EQ(stored(QStringLiteral("名称"), QStringLiteral("Q")).toString(), QStringLiteral("Q"));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        grid->hide();
    }
}

TEST_F(PlatformGrid, CurrentCellAndDataSourceMoveTogether)
{
    addRows(50);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID"));
    show();
    QSignalSpy moved(&source, &DataSource::reposition);
    QSignalSpy rowCol(grid.get(), &DataGrid::rowColChange);

    grid->setCurrentIndex(grid->model()->index(4, 1));
    EXPECT_EQ(source.currentRow(), 4);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), 4);
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("N0005"));
    ASSERT_GE(rowCol.count(), 1);

    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(source.currentRow(), 5);

    source.setCurrentRow(9);
    EXPECT_EQ(grid->currentRow(), 9);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_TRUE(source.findFirst(QStringLiteral("名称 = 'N0030'")));
    EXPECT_EQ(grid->currentRow(), 29);
}

// What the screen shows after rows are put in place (a posting's rows) is what a fresh rendering of
// the grid shows: the rows they moved are drawn again, wherever they lie.
TEST_F(PlatformGrid, RowsPutInPlaceShowWhatAFreshRenderingShows)
{
    struct Case
    {
        const char *name;
        int firstShown;       // the row at the top of the grid before the new row comes
        QString newName;      // sorts the new row into its place
        bool standOnNewRow;   // the grid moves to it, as after a posting
    };
    const Case cases[] = {
        {"among the rows shown", 0, QStringLiteral("N0005a"), false},
        {"above the rows shown", 60, QStringLiteral("N0002a"), false},
        {"below the rows shown", 0, QStringLiteral("N0100a"), false},
        {"after the last row", 1000, QStringLiteral("N9998"), false},
        {"after the last row, standing on it", 1000, QStringLiteral("N9999"), true},
        {"among the rows shown, standing on it", 10, QStringLiteral("N0015a"), true},
    };
    addRows(120);
    show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        source.setReadByKeys(true);
        source.open(*db, kView + QStringLiteral(" ORDER BY 名称, \"_RowKey\""));
        source.model()->fetchAll();
        const int lastRow = grid->model()->rowCount() - 1;
        grid->scrollTo(grid->model()->index(qMin(c.firstShown, lastRow), 0), QAbstractItemView::PositionAtTop);
        source.setCurrentRow(qMin(c.firstShown + 2, lastRow));
        const QImage before = shownOnScreen();
        ASSERT_EQ(before, freshRendering());

        addRow(c.newName, 7, 0.7);
        const int placed = source.model()->insertKeyInOrder(db->scalar(QStringLiteral("SELECT max(ID) FROM 货品表")));
        ASSERT_GE(placed, 0);
        if (c.standOnNewRow)
            source.setCurrentRow(placed);
        const QImage shown = shownOnScreen();
        EXPECT_EQ(shown, freshRendering());
    }
}

// Rows read again by key after another command changed them repaint every cell that changed (and
// the grid then shows what a fresh rendering shows), whichever of their columns changed.
TEST_F(PlatformGrid, RowsReadAgainShowWhatAFreshRenderingShows)
{
    struct Case
    {
        const char *name;
        QString change;   // an UPDATE of rows N0003 and N0005 (N0004 keeps its values)
    };
    const Case cases[] = {
        {"one column", QStringLiteral("UPDATE 货品表 SET 数量 = 333 WHERE 名称 IN ('N0003', 'N0005')")},
        {"two columns apart", QStringLiteral("UPDATE 货品表 SET 数量 = 444, 时间 = '2030-12-31 00:00:00' "
                                             "WHERE 名称 IN ('N0003', 'N0005')")},
        {"neighbouring columns, one to Null",
         QStringLiteral("UPDATE 货品表 SET 数量 = 555, 金额 = NULL WHERE 名称 IN ('N0003', 'N0005')")},
        {"the first column and the last", QStringLiteral("UPDATE 货品表 SET 名称 = 名称 || 'x', 时间 = NULL "
                                                         "WHERE 名称 IN ('N0003', 'N0005')")},
        {"nothing shown", QStringLiteral("UPDATE 货品表 SET 数量 = 数量 WHERE 名称 IN ('N0003', 'N0005')")},
    };
    addRows(40);
    show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(QStringLiteral("UPDATE 货品表 SET 名称 = substr(名称, 1, 5), 数量 = ID, 金额 = ID / 10.0, "
                                "时间 = '2024-01-02 08:00:00'"));
        source.setReadByKeys(true);
        source.open(*db, kView + QStringLiteral(" ORDER BY ID"));
        const QImage before = shownOnScreen();
        ASSERT_EQ(before, freshRendering());

        db->exec(c.change);
        QVector<qint64> keys;
        db->forEachRow(QStringLiteral("SELECT ID FROM 货品表 WHERE substr(名称, 1, 5) IN ('N0003', 'N0004', 'N0005')"),
                       {}, [&keys](const QVariantList &row) {
                           keys << row.at(0).toLongLong();
                           return true;
                       });
        ASSERT_EQ(keys.size(), 3);
        ASSERT_TRUE(source.model()->refreshKeys(keys));
        const QImage shown = shownOnScreen();
        EXPECT_EQ(shown, freshRendering());
    }
}

// The record selectors take the width a plain table view gives them, as rows come and go, after a
// change of font and a reload; a model that numbers its rows widens them as its numbers grow.
TEST_F(PlatformGrid, RecordSelectorsAreAsWideAsAPlainTableViewMakesThem)
{
    addRows(40);
    source.setReadByKeys(true);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID"));
    QTableView plain;
    plain.setModel(source.model());
    show();
    const auto expectPlainWidth = [&](const char *when) {
        plain.setFont(grid->font());
        EXPECT_EQ(grid->verticalHeader()->sizeHint().width(), plain.verticalHeader()->sizeHint().width()) << when;
    };
    expectPlainWidth("opened");
    addRow(QStringLiteral("N9999"), 1, 1);
    ASSERT_GE(source.model()->insertKeyInOrder(db->scalar(QStringLiteral("SELECT max(ID) FROM 货品表"))), 0);
    expectPlainWidth("a row put in place");
    QFont large = grid->font();
    large.setPointSize(large.pointSize() * 3);
    grid->setFont(large);
    expectPlainWidth("a larger font");
    source.requery();
    expectPlainWidth("reloaded");

    DataGrid numbered;
    QStandardItemModel rows(3, 2);
    numbered.setModel(&rows);
    plain.setModel(&rows);
    plain.setFont(numbered.font());
    EXPECT_EQ(numbered.verticalHeader()->sizeHint().width(), plain.verticalHeader()->sizeHint().width());
    const int narrow = numbered.verticalHeader()->sizeHint().width();
    rows.insertRows(3, 200000);
    EXPECT_EQ(numbered.verticalHeader()->sizeHint().width(), plain.verticalHeader()->sizeHint().width());
    EXPECT_GT(numbered.verticalHeader()->sizeHint().width(), narrow);
}

// The pages read while the user pages down, by the keyboard or by clicking the scroll bar below its
// thumb, join the grid drawn as a fresh rendering draws it, scroll bar included.
TEST_F(PlatformGrid, PagesReadWhilePagingDownShowWhatAFreshRenderingShows)
{
    addRows(300);
    source.model()->setPageSize(16);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID"));
    show();
    grid->setFocus();
    QScrollBar *bar = grid->verticalScrollBar();
    const auto expectAsRendered = [this](const char *how, int step) {
        const QImage shown = shownOnScreen();
        EXPECT_EQ(shown, freshRendering()) << how << " " << step;
    };
    const int readAtFirst = source.model()->fetchedCount();
    for (int step = 0; step < 10; ++step) {
        QTest::keyClick(grid.get(), Qt::Key_PageDown);
        expectAsRendered("page down", step);
    }
    const int readByKeys = source.model()->fetchedCount();
    EXPECT_GT(readByKeys, readAtFirst);
    for (int step = 0; step < 30 && bar->value() < bar->maximum(); ++step) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() - 3));
        expectAsRendered("click below the thumb", step);
    }
    // At the end of the rows read the grid reads on.
    EXPECT_GT(source.model()->fetchedCount(), readByKeys);
}

TEST_F(PlatformGrid, WidthsInTwipsRoundTripByCaption)
{
    addRows(2);
    grid->setColumns({column(QStringLiteral("名称"), 1500), column(QStringLiteral("数量"), 720),
                      column(QStringLiteral("金额"), 2000)});
    source.open(*db, kView);
    show();
    const double dpi = grid->logicalDpiX();
    EXPECT_EQ(grid->columnWidth(0), DataGrid::twipsToPixels(1500, dpi));
    EXPECT_EQ(DataGrid::twipsToPixels(1500, 96), 100);
    EXPECT_EQ(DataGrid::pixelsToTwips(100, 96), 1500);
    EXPECT_EQ(DataGrid::twipsToPixels(1500, 144), 150);

    // The user drags a column wider; the width survives a reload of the same view.
    grid->horizontalHeader()->resizeSection(1, DataGrid::twipsToPixels(3000, dpi));
    source.requery();
    EXPECT_EQ(grid->columnWidthTwips(1), 3000);
    EXPECT_EQ(grid->columnWidth(1), DataGrid::twipsToPixels(3000, dpi));
    const QString saved = grid->columnWidthsText();
    EXPECT_EQ(saved, QStringLiteral("名称=1500;数量=3000;金额=2000"));

    // Another layout with the columns in another order and one new caption, built before the grid
    // has its data source.
    DataGrid other;
    DataSource otherSource;
    other.setColumns({column(QStringLiteral("金额"), 500), column(QStringLiteral("时间"), 500),
                      column(QStringLiteral("名称"), 500)});
    other.setDataSource(&otherSource);
    otherSource.open(*db, kView);
    other.applyColumnWidthsText(QStringLiteral("名称=1500;数量=3000;金额=2000").toUpper(), 800);
    EXPECT_EQ(other.columnWidthTwips(0), 2000);
    EXPECT_EQ(other.columnWidthTwips(1), 800);
    EXPECT_EQ(other.columnWidthTwips(2), 1500);
    EXPECT_EQ(other.columnWidth(2), DataGrid::twipsToPixels(1500, other.logicalDpiX()));
}

TEST_F(PlatformGrid, HiddenColumnsStayHiddenAcrossReloads)
{
    addRows(2);
    GridColumn hidden = column(QStringLiteral("ID"));
    hidden.visible = false;
    grid->setColumns({hidden, column(QStringLiteral("名称"))});
    source.open(*db, kView);
    show();
    EXPECT_TRUE(grid->isColumnHidden(0));
    source.requery();
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->currentColumn(), 1);

    grid->clearColumns();   // back to one column per field
    EXPECT_EQ(grid->columnCount(), 5);
    EXPECT_FALSE(grid->isColumnHidden(0));
}

TEST_F(PlatformGrid, ButtonCellRaisesButtonClick)
{
    addRows(3);
    GridColumn place = column(QStringLiteral("名称"));
    place.button = true;
    grid->setColumns({column(QStringLiteral("ID")), place});
    source.open(*db, kView);
    show();
    QSignalSpy buttons(grid.get(), &DataGrid::buttonClick);

    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons.first().at(0).toInt(), 1);
    EXPECT_EQ(grid->currentRow(), 1);

    // Elsewhere in the cell, and in a column without a button, a click only moves the current cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4, cell.center().y()));
    const QRect plain = grid->visualRect(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(plain.right() - 4, plain.center().y()));
    EXPECT_EQ(buttons.count(), 1);
    EXPECT_EQ(grid->currentRow(), 2);
}

// Tab leaves the grid for the window's next control and Shift+Tab for the one before, so the controls
// around a grid are in reach of the keyboard; while a cell is being edited, Tab keeps the edit and
// goes on to the next cell. Tab used to walk the cells for ever.
TEST_F(PlatformGrid, TabLeavesTheGridButMovesOnFromACellBeingEdited)
{
    addRows(3);
    grid->setColumns({column(QStringLiteral("名称")), column(QStringLiteral("数量"))});
    source.open(*db, kView, {}, QStringLiteral("货品表"));
    grid->setAllowUpdate(true);

    QWidget window;
    auto *before = new QLineEdit(&window);
    before->setObjectName(QStringLiteral("before"));
    auto *after = new QLineEdit(&window);
    after->setObjectName(QStringLiteral("after"));
    grid->setParent(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(grid.get());
    layout->addWidget(after);
    QWidget::setTabOrder(before, grid.get());
    QWidget::setTabOrder(grid.get(), after);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const auto press = [](Qt::KeyboardModifiers modifiers) {
        if (!QApplication::focusWidget())
            return QString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QCoreApplication::processEvents();
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    before->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QStringList walked;
    for (int i = 0; i < 2; ++i)
        walked << press(Qt::NoModifier);
    for (int i = 0; i < 2; ++i)
        walked << press(Qt::ShiftModifier);
    EXPECT_EQ(walked, (QStringList{QStringLiteral("DBGrid_0"), QStringLiteral("after"), QStringLiteral("DBGrid_0"),
                                   QStringLiteral("before")}));

    // Typing into a cell and pressing Tab writes the cell and goes on along the row.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid.get(), 'X');
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    EXPECT_TRUE(grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(stored(QStringLiteral("名称"), QStringLiteral("X")).toString(), QStringLiteral("X"));
    grid->setParent(nullptr);
}

} // namespace
} // namespace kv::test
