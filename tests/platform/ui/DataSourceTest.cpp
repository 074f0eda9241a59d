// The data source and its query model: lazy reading, columns, finds, bookmarks, requery, aggregates.
#include "GridFixture.h"

#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"

#include <QSignalSpy>

namespace kv::test {
namespace {

using PlatformGridModel = GridFixture;
using PlatformGridSource = GridFixture;

// Reads no further than rowCount(), so on a paged model the list ends with the last page read.
// Tests that need the whole result call fetchAll() first.
QStringList namesOf(const QueryTableModel &model)
{
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names << model.value(r, QStringLiteral("名称")).toString();
    return names;
}

// With a page size of 100 the counts go 100, 200, 400: the second fetchMore() brings 200 rows, not
// another 100. A change to the growth rule has to change these numbers too.
TEST_F(PlatformGridModel, ReadsRowsPageByPageNotAllAtOnce)
{
    addRows(1000);
    QueryTableModel model;
    model.setPageSize(100);
    model.setQuery(*db, kView + QStringLiteral(" ORDER BY ID"));

    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_TRUE(model.canFetchMore());
    model.fetchMore();
    EXPECT_EQ(model.rowCount(), 200);
    model.fetchMore();                      // later pages grow with what was read
    EXPECT_EQ(model.rowCount(), 400);
    EXPECT_FALSE(model.allFetched());

    model.fetchAll();
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_FALSE(model.canFetchMore());
    // Every row once, in the statement's order, across the page boundaries.
    const QStringList names = namesOf(model);
    // The names are zero-padded to four digits, so index 0 is N0001 and index 999 is N1000. ASSERT
    // stops at the first wrong row, and the streamed index tells which one it was.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(names.at(i), QStringLiteral("N%1").arg(i + 1, 4, 10, QLatin1Char('0'))) << i;
}

// Paging must carry on from the last row read and not from a row offset, because the table changes
// between two pages.
TEST_F(PlatformGridModel, RowsAddedOrRemovedBeforeThePageEndNeitherRepeatNorSkipRows)
{
    addRows(300);
    QueryTableModel model;
    model.setPageSize(100);
    model.setQuery(*db, kView + QStringLiteral(" ORDER BY 名称"));
    ASSERT_EQ(model.rowCount(), 100);

    // Another workstation adds rows that sort first and removes some of those already shown.
    addRow(QStringLiteral("A1"), 0, 0);
    addRow(QStringLiteral("A2"), 0, 0);
    db->exec(QStringLiteral("DELETE FROM 货品表 WHERE 名称 IN ('N0002', 'N0003', 'N0004')"));
    // The first page held N0001 to N0100. Two rows were added and three removed ahead of N0101, so
    // 99 rows now precede it in the table. An offset of 100 would start at N0102 and lose N0101.
    model.fetchMore();
    ASSERT_EQ(model.rowCount(), 200);
    EXPECT_EQ(model.value(99, QStringLiteral("名称")).toString(), QStringLiteral("N0100"));
    EXPECT_EQ(model.value(100, QStringLiteral("名称")).toString(), QStringLiteral("N0101"));

    // The last row read is gone itself: reading goes on from the same count.
    db->exec(QStringLiteral("DELETE FROM 货品表 WHERE 名称 = 'N0200'"));
    model.fetchAll();
    QStringList names = namesOf(model);
    // removeDuplicates() returns how many entries it took out, so 0 means that no row was read
    // twice. It edits the list in place, which is why names is not const.
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_EQ(names.at(199), QStringLiteral("N0200"));   // as it was read
    // 198 rows now sort before N0201 in the table, while the model has already read 200. Skipping
    // 200 rows would resume at N0203, so N0201 here shows that the place was found by the row's
    // own values.
    EXPECT_EQ(names.at(200), QStringLiteral("N0201"));
    EXPECT_EQ(names.last(), QStringLiteral("N0300"));
}

// A full page must not be taken as a sign that more follows. If it were, a view would ask once
// more and get nothing.
TEST_F(PlatformGridModel, ResultOfExactlyOnePageHasNothingMoreToFetch)
{
    addRows(100);
    QueryTableModel model;
    model.setPageSize(100);
    model.setQuery(*db, kView);
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_FALSE(model.canFetchMore());

    QueryTableModel empty;
    // WHERE 0 is false for each row, so the statement is valid and has its columns but returns no
    // rows.
    empty.setQuery(*db, kView + QStringLiteral(" WHERE 0"));
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_FALSE(empty.canFetchMore());
    EXPECT_EQ(empty.columnCount(), 5);   // the columns are known without rows
}

TEST_F(PlatformGridModel, FetchesUpToARowOnDemand)
{
    addRows(1000);
    QueryTableModel model;
    model.setPageSize(50);
    model.setQuery(*db, kView + QStringLiteral(" ORDER BY ID"));
    // Row numbers start at 0, so reaching row 730 takes 731 rows. The read stops there and does
    // not round up to 750, the next multiple of the page size.
    EXPECT_TRUE(model.fetchUpTo(730));
    EXPECT_EQ(model.rowCount(), 731);
    EXPECT_EQ(model.value(730, QStringLiteral("名称")).toString(), QStringLiteral("N0731"));
    // The last row is 999, so row 1000 does not exist and the call returns false. The rows passed
    // on the way stay read, which leaves the model complete at 1000.
    EXPECT_FALSE(model.fetchUpTo(1000));
    EXPECT_EQ(model.rowCount(), 1000);
}

// The view carries a row key of its own besides ID. That key must not turn up in fieldNames(), yet
// rowKey() still returns it.
TEST_F(PlatformGridModel, RowKeyIsHiddenAndColumnsFollowTheResult)
{
    addRows(3);
    QueryTableModel model;
    model.setQuery(*db, kView);
    EXPECT_EQ(model.fieldNames(),
              (QStringList{"ID", "名称", "数量", "金额", "时间"}));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    // The statement has no ORDER BY, so the check compares two values of the same row and does not
    // expect a certain ID.
    EXPECT_EQ(model.rowKey(0).toLongLong(), model.value(0, QStringLiteral("ID")).toLongLong());
}

// The column set decides which columns appear and in what order: 数量 comes before 名称 here, though
// the view has them the other way round, and the ID is left out.
TEST_F(PlatformGridModel, ColumnSetGivesCaptionsFormatsAndAlignment)
{
    addRow(QStringLiteral("甲"), 12.5, 3);
    QueryTableModel model;
    GridColumn qty;
    qty.caption = QStringLiteral("数量");
    qty.field = QStringLiteral("数量");
    qty.format = QStringLiteral("0.00");
    // Alignment 1 comes out as right and 2 as centred, both centred vertically, as the role checks
    // below show.
    qty.alignment = 1;
    GridColumn name;
    name.caption = QStringLiteral("名称");
    name.field = QStringLiteral("名称");
    name.alignment = 2;
    GridColumn missing;
    missing.caption = QStringLiteral("备注");
    missing.field = QStringLiteral("备注");
    model.setColumns({qty, name, missing});
    model.setQuery(*db, kView);

    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("12.50"));
    // The format applies to the display text alone. An editor gets 12.5 and not 12.50, so opening
    // and closing a cell does not feed formatted text back into the field.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toString(), QStringLiteral("12.5"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("甲"));
    // A column whose field the view lacks shows nothing and cannot be written.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString());
    EXPECT_FALSE(model.canWrite(2));
}

// A good query comes first so that there are five old rows to lose. After the failure the model
// must not go on showing rows that belong to a statement it no longer has.
TEST_F(PlatformGridModel, RejectedStatementRaisesAndLeavesTheModelEmpty)
{
    addRows(5);
    QueryTableModel model;
    model.setQuery(*db, kView);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_THROW(model.setQuery(*db, kView + QStringLiteral(" WHERE 没有的列 = 1")), DbError);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore());
    EXPECT_FALSE(model.hasQuery());
}

TEST_F(PlatformGridModel, WritesThroughTheBaseTableByRowKey)
{
    addRow(QStringLiteral("甲"), 1, 1);
    addRow(QStringLiteral("乙"), 2, 2);
    QueryTableModel model;
    // The third argument holds the bound values, none here, and the fourth names the table that
    // edits are written to. Without that name the model is read-only.
    model.setQuery(*db, kView + QStringLiteral(" ORDER BY 名称"), {}, QStringLiteral("货品表"));
    // The row is looked up by name because the test does not rely on how the database sorts these
    // two characters.
    const int row = model.value(0, QStringLiteral("名称")).toString() == QStringLiteral("乙") ? 0 : 1;
    const int qty = model.fieldNames().indexOf(QStringLiteral("数量"));

    EXPECT_TRUE(model.setData(model.index(row, qty), QStringLiteral("7.25")));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("乙")).toDouble(), 7.25);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 1.0);
    // The new value shows without a requery, so setData() has to update the held row as well as
    // the table.
    EXPECT_EQ(model.data(model.index(row, qty)).toString(), QStringLiteral("7.25"));
    // The write must end its own transaction. One left open would keep the writer lock and block
    // other connections.
    EXPECT_FALSE(db->inTransaction());
}

// The edit names a view column, 库存数量, but the update has to name the table's column, 数量. A
// computed column has no single column behind it and so cannot be written.
TEST_F(PlatformGridModel, RenamedViewColumnWritesItsBaseColumnAndExpressionsStayReadOnly)
{
    addRow(QStringLiteral("甲"), 1, 2);
    db->createView(QStringLiteral("库存视图"),
                   QStringLiteral("SELECT 名称 AS 货名, 数量 AS 库存数量, 数量 * 金额 AS 价值 FROM 货品表"),
                   QStringLiteral("货品表"));
    QueryTableModel model;
    // The row starts with 价值 = 1 * 2 = 2 and so passes the filter. After the edit it is 4 * 2 = 8,
    // so the row still belongs to the result.
    model.setQuery(*db, QStringLiteral("SELECT * FROM 库存视图 WHERE 价值 > 0"), {}, QStringLiteral("货品表"));
    ASSERT_EQ(model.fieldNames(), (QStringList{"货名", "库存数量", "价值"}));
    EXPECT_TRUE(model.canWrite(1));
    EXPECT_FALSE(model.canWrite(2));
    EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("9")));
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("4")));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 4.0);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("4"));
}

// Both refusals are reported by return value and signal, not by an exception. The cell and the
// table keep the old value.
TEST_F(PlatformGridModel, BadValueIsRefusedAndNothingIsWritten)
{
    addRow(QStringLiteral("甲"), 1, 1);
    QueryTableModel model;
    model.setQuery(*db, kView, {}, QStringLiteral("货品表"));
    QSignalSpy failed(&model, &QueryTableModel::writeFailed);
    const int qty = model.fieldNames().indexOf(QStringLiteral("数量"));
    const int name = model.fieldNames().indexOf(QStringLiteral("名称"));

    EXPECT_FALSE(model.setData(model.index(0, qty), QStringLiteral("abc")));
    EXPECT_EQ(model.lastWriteError()->number(), DbErr::TypeMismatch);
    // 名称 holds at most 20 bytes: the data layer refuses a longer text.
    EXPECT_FALSE(model.setData(model.index(0, name), QStringLiteral("一二三四五六七八九十一")));
    // One signal for each refused edit, whether the value had the wrong type or was too long.
    EXPECT_EQ(failed.count(), 2);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 1.0);
    EXPECT_EQ(model.data(model.index(0, qty)).toString(), QStringLiteral("1"));
    EXPECT_FALSE(db->inTransaction());
}

// Writing needs two things: a base table to write to and a row key to say which row is meant. Each
// half of this test leaves out one of them.
TEST_F(PlatformGridModel, WithoutBaseTableOrKeyNothingIsWritable)
{
    addRow(QStringLiteral("甲"), 1, 1);
    QueryTableModel readOnly;
    readOnly.setQuery(*db, kView);   // no base table
    EXPECT_FALSE(readOnly.flags(readOnly.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(readOnly.setData(readOnly.index(0, 1), QStringLiteral("乙")));

    QueryTableModel noKey;
    // The base table is named, but the statement selects just two plain columns and brings no key,
    // so an update could not tell which row to change.
    noKey.setQuery(*db, QStringLiteral("SELECT 名称, 数量 FROM 货品表"), {}, QStringLiteral("货品表"));
    EXPECT_FALSE(noKey.canWrite(0));
    EXPECT_EQ(stored(QStringLiteral("名称"), QStringLiteral("甲")).toString(), QStringLiteral("甲"));
}

// The fixture sets a lock wait of 300 ms, so the refused edit comes back after a short wait and
// does not hang the test.
TEST_F(PlatformGridModel, EditWaitsForTheWriterLockAndFailsWithoutWriting)
{
    addRow(QStringLiteral("甲"), 1, 1);
    QueryTableModel model;
    model.setQuery(*db, kView, {}, QStringLiteral("货品表"));
    const int qty = model.fieldNames().indexOf(QStringLiteral("数量"));

    // Another workstation holds the writer lock.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gridOther"));
        other.setDatabaseName(db->path());
        ASSERT_TRUE(other.open());
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without having to change any row. A
        // plain BEGIN would take no lock until the first statement that needs one.
        QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE"));
        EXPECT_FALSE(model.setData(model.index(0, qty), QStringLiteral("5")));
        ASSERT_TRUE(model.lastWriteError().has_value());
        EXPECT_EQ(model.lastWriteError()->number(), DbErr::RecordLocked);
        QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gridOther"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 1.0);
    // The same edit goes through once the lock is released, so the failed attempt left nothing
    // behind in the model that blocks later writes.
    EXPECT_TRUE(model.setData(model.index(0, qty), QStringLiteral("5")));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 5.0);
}

TEST_F(PlatformGridModel, NoStatementStaysOpenBetweenPages)
{
    // Six pages' worth of rows leaves most of the result unread after the first page. A cursor
    // kept for the rest would then still be active when the table is dropped.
    addRows(600);
    QueryTableModel model;
    model.setPageSize(100);
    model.setQuery(*db, kView + QStringLiteral(" ORDER BY ID"));
    // A statement left open would keep the table from being dropped on this connection.
    db->exec(QStringLiteral("CREATE TABLE 临时表 (a INTEGER)"));
    EXPECT_NO_THROW(db->exec(QStringLiteral("DROP TABLE 临时表")));
    model.fetchMore();
    EXPECT_EQ(model.rowCount(), 200);
}

// Also covers the ends of the row range: moving past the last row stays on it, and an empty result
// has current row -1.
TEST_F(PlatformGridSource, OpenMakesTheFirstRowCurrentAndAnnouncesIt)
{
    addRows(10);
    DataSource source;
    QSignalSpy moved(&source, &DataSource::reposition);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID"), {}, QStringLiteral("货品表"));
    EXPECT_EQ(source.currentRow(), 0);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), 0);
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("N0001"));

    source.moveNext();
    source.moveNext();
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("N0003"));
    source.moveLast();
    EXPECT_EQ(source.currentRow(), 9);
    source.moveNext();
    EXPECT_EQ(source.currentRow(), 9);
    EXPECT_THROW(source.value(QStringLiteral("没有")), DbError);

    // Opening again on the same object replaces the old result, and the current row must not
    // survive from it.
    source.open(*db, kView + QStringLiteral(" WHERE 0"));
    EXPECT_EQ(source.currentRow(), -1);
    EXPECT_FALSE(source.hasCurrentRow());
    try {
        source.value(QStringLiteral("名称"));
        // Reached only if value() did not throw. The try block is used in place of EXPECT_THROW
        // because the error number is checked too.
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbErr::NoCurrentRecord);
    }
}

TEST_F(PlatformGridSource, RequeryKeepsTheCurrentRowByItsKey)
{
    addRow(QStringLiteral("B"), 2, 0);
    addRow(QStringLiteral("D"), 4, 0);
    addRow(QStringLiteral("F"), 6, 0);
    DataSource source;
    source.open(*db, kView + QStringLiteral(" ORDER BY 名称"), {}, QStringLiteral("货品表"));
    source.setCurrentRow(1);
    ASSERT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("D"));

    addRow(QStringLiteral("A"), 1, 0);
    addRow(QStringLiteral("C"), 3, 0);
    QSignalSpy moved(&source, &DataSource::reposition);
    source.requery();
    // The order is now A, B, C, D, F, so D has moved from row 1 to row 3. Keeping the row number
    // would have landed on B.
    EXPECT_EQ(source.currentRow(), 3);
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("D"));
    // The requery announces the final row once. Listeners do not see a stop at row 0 on the way to
    // the old key.
    EXPECT_EQ(moved.count(), 1);

    // The current row gone: the same position holds the row that followed it.
    db->exec(QStringLiteral("DELETE FROM 货品表 WHERE 名称 = 'D'"));
    source.requery();
    EXPECT_EQ(source.currentRow(), 3);
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("F"));
    db->exec(QStringLiteral("DELETE FROM 货品表 WHERE 名称 = 'F'"));
    source.requery();
    // Just A, B and C are left, so row 3 is past the end and the last row, C, becomes current.
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("C"));
}

// After the requery the first page covers rows 0 to 99, so the kept key lies far outside it and
// has to be searched for in the whole result.
TEST_F(PlatformGridSource, RequeryFindsAKeyBeyondTheFirstPage)
{
    addRows(2000);
    DataSource source;
    source.model()->setPageSize(100);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID"), {}, QStringLiteral("货品表"));
    source.setCurrentRow(1500);
    const QVariant key = source.currentKey();
    db->exec(QStringLiteral("DELETE FROM 货品表 WHERE ID <= 10"));
    source.requery();
    EXPECT_EQ(source.currentKey().toLongLong(), key.toLongLong());
    // The ten deleted rows all sorted before the current one, so it moves from 1500 to 1490.
    EXPECT_EQ(source.currentRow(), 1490);
}

// The criteria use the old dialect: ? for one character, double quotes around text and # around
// dates. First and next follow the statement's descending order, so N1000 is row 0.
TEST_F(PlatformGridSource, FindsByOldDialectCriterionInTheShownOrder)
{
    addRows(1000);
    DataSource source;
    source.model()->setPageSize(100);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID DESC"));

    struct Case { DataSource::Find which; QString criterion; bool found; QString name; };
    // The cases share one source and build on each other, so their order matters: a next or
    // previous find starts from the row the case before it left. A find without a match leaves
    // that row current. For the date case, the day is 1 + i % 28, so day 28 needs i = 27 + 28k,
    // and the largest up to 1000 is 979.
    const Case cases[] = {
        {DataSource::Find::First, QStringLiteral("名称 Like 'N00?5'"), true, QStringLiteral("N0095")},
        {DataSource::Find::Next, QStringLiteral("名称 Like 'N00?5'"), true, QStringLiteral("N0085")},
        {DataSource::Find::Previous, QStringLiteral("名称 Like 'N00?5'"), true, QStringLiteral("N0095")},
        {DataSource::Find::Previous, QStringLiteral("名称 Like 'N00?5'"), false, QStringLiteral("N0095")},
        {DataSource::Find::Last, QStringLiteral("数量 > 3 And 数量 <= 7"), true, QStringLiteral("N0004")},
        {DataSource::Find::First, QStringLiteral("名称 = \"N0100\""), true, QStringLiteral("N0100")},
        {DataSource::Find::Next, QStringLiteral("名称 = 'N0100'"), false, QStringLiteral("N0100")},
        {DataSource::Find::First, QStringLiteral("时间 >= #2024-01-28#"), true, QStringLiteral("N0979")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(source.find(c.which, c.criterion), c.found) << c.criterion.toStdString();
        EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), c.name) << c.criterion.toStdString();
    }
    // A match far past the rows read so far is read up to and made current.
    EXPECT_TRUE(source.findFirst(QStringLiteral("ID = 3")));
    // In descending order ID 3 of 1000 stands at row 1000 - 3 = 997, which needs at least 998 rows
    // read.
    EXPECT_EQ(source.currentRow(), 997);
    EXPECT_GE(source.model()->rowCount(), 998);
}

// Another workstation puts in or takes out rows that sort before the ones the grid shows: a find
// lands on the row that matches, not on the row that now stands at the matching row's count, and a
// find of the next match goes on from the current row, wherever it has moved to.
TEST_F(PlatformGridSource, AFindAfterRowsMovedElsewhereLandsOnTheRowThatMatches)
{
    struct Case
    {
        const char *name;
        const char *change;
        const char *changeAgain;   // before the positioning by a value
    };
    const Case cases[] = {
        {"a row put in first", "INSERT INTO 货品表 (名称, 数量, 金额) VALUES ('A1', 0, 0)",
         "INSERT INTO 货品表 (名称, 数量, 金额) VALUES ('A2', 0, 0)"},
        {"the first row taken out", "DELETE FROM 货品表 WHERE 名称 = 'N0001'", "DELETE FROM 货品表 WHERE 名称 = 'N0002'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same database, so the table is emptied and filled again to undo what
        // the case before it changed.
        db->exec(QStringLiteral("DELETE FROM 货品表"));
        addRows(6);
        DataSource source;
        source.open(*db, kView + QStringLiteral(" ORDER BY 名称"), {}, QStringLiteral("货品表"));
        source.setCurrentRow(1);   // N0002
        OpenOptions options;
        options.password = QStringLiteral("MORDWIX");
        // Opens a second Database on the same file, runs one statement and closes it at the end of
        // that statement. The source under test gets no notice of the change.
        const auto elsewhere = [&](const char *sql) {
            Database::open(dir.filePath(QStringLiteral("grid.dat")), options)->exec(QString::fromUtf8(sql));
        };
        elsewhere(c.change);

        // With A1 put in, N0004 has four rows before it in the table, but row 4 of the grid as
        // loaded is N0005. With N0001 gone it has two before it, and row 2 as loaded is N0003.
        // Going by the count alone would miss in both cases.
        EXPECT_TRUE(source.findNext(QStringLiteral("名称 = 'N0004' Or 名称 = 'N0006'")));
        EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("N0004"));
        EXPECT_TRUE(source.findNext(QStringLiteral("名称 = 'N0004' Or 名称 = 'N0006'")));
        EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("N0006"));
        // The program's own positioning by a value goes the same way.
        elsewhere(c.changeAgain);
        EXPECT_TRUE(source.findWhere(DataSource::Find::First, QStringLiteral("名称 = ?"), {QStringLiteral("N0003")}));
        EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("N0003"));
    }
}

TEST_F(PlatformGridSource, BadCriterionRaisesAndKeepsTheRow)
{
    addRows(5);
    DataSource source;
    source.open(*db, kView);
    source.setCurrentRow(2);
    // The criterion fails when it reaches the database, so the current row may be changed only
    // after the search has succeeded.
    EXPECT_THROW(source.findFirst(QStringLiteral("没有的列 = 1")), DbError);
    EXPECT_EQ(source.currentRow(), 2);
}

TEST_F(PlatformGridSource, FindWithBoundValues)
{
    addRow(QStringLiteral("O'Brien"), 1, 0);
    addRow(QStringLiteral("甲"), 2, 0);
    DataSource source;
    source.open(*db, kView + QStringLiteral(" ORDER BY 数量 DESC"));
    // The apostrophe would end a quoted literal inside the criterion. Passed as a bound value, it
    // needs no escaping.
    EXPECT_TRUE(source.findWhere(DataSource::Find::First, QStringLiteral("名称 = ?"), {QStringLiteral("O'Brien")}));
    EXPECT_EQ(source.currentRow(), 1);
}

// A bookmark stands for the row's key and not for its position, so it outlives a requery and stops
// working once the row is deleted.
TEST_F(PlatformGridSource, BookmarksReturnToTheirRow)
{
    addRows(300);
    DataSource source;
    source.model()->setPageSize(50);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID"), {}, QStringLiteral("货品表"));
    source.setCurrentRow(42);
    const QVariant mark = source.bookmark();
    source.moveFirst();
    EXPECT_TRUE(source.gotoBookmark(mark));
    EXPECT_EQ(source.currentRow(), 42);

    // A bookmark of a row read only later is found by reading on.
    source.requery();
    source.moveLast();
    const QVariant late = source.bookmark();
    source.requery();
    source.moveFirst();
    EXPECT_TRUE(source.gotoBookmark(late));
    EXPECT_EQ(source.currentRow(), 299);

    source.deleteCurrent();
    EXPECT_FALSE(source.gotoBookmark(late));
    // Deleting the last row made the new last row, 298, current. The failed jump must not move it
    // from there.
    EXPECT_EQ(source.currentRow(), 298);
}

// A jump far ahead gives the row its right number by counting the rows before it. rowCount() then
// covers rows that are not in memory, while heldCount() tells how many are.
TEST_F(PlatformGridSource, BookmarkFarBeyondTheReadRowsReadsOnlyThePageAroundIt)
{
    addRows(5000);
    DataSource source;
    source.model()->setPageSize(50);
    source.open(*db, kView + QStringLiteral(" ORDER BY 名称 DESC"), {}, QStringLiteral("货品表"));
    const QVariant key = db->scalar(QStringLiteral("SELECT ID FROM 货品表 WHERE 名称 = 'N0100'"));

    // A key read straight from the table serves as a bookmark. The descending order puts N0100 at
    // row 5000 - 100 = 4900.
    ASSERT_TRUE(source.gotoBookmark(key));
    QueryTableModel &model = *source.model();
    EXPECT_EQ(source.currentRow(), 4900);
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("N0100"));
    EXPECT_GE(model.rowCount(), 4901);
    EXPECT_LE(model.heldCount(), 200);   // the rows before it were counted, not read

    // The rows passed over are read when asked for, in the statement's order, and the row stays.
    EXPECT_EQ(model.value(10, QStringLiteral("名称")).toString(), QStringLiteral("N4990"));
    // Reading row 10 may have pushed the page around row 4900 out of memory, and asking for that
    // row again must still give the same key.
    EXPECT_EQ(model.rowKey(4900).toLongLong(), key.toLongLong());
    EXPECT_LE(model.heldCount(), 200);
    model.fetchAll();
    EXPECT_EQ(model.rowCount(), 5000);
    EXPECT_EQ(model.value(4999, QStringLiteral("名称")).toString(), QStringLiteral("N0001"));
    EXPECT_EQ(model.value(0, QStringLiteral("名称")).toString(), QStringLiteral("N5000"));

    // A key the statement does not show is not found and the row stays.
    db->exec(QStringLiteral("DELETE FROM 货品表 WHERE ID = ?"), {key});
    // The model has already read this row, so finding the key among its own rows is not enough.
    // The answer has to follow what the table holds now.
    EXPECT_FALSE(source.gotoBookmark(key));
    EXPECT_EQ(source.currentRow(), 4900);
}

// Two distant places are in play: the current row, 2499, and the edited row, 20. A write that used
// the current key or a stale page would change N2500, which the last check rules out.
TEST_F(PlatformGridSource, EditOfARowReadAgainWritesTheRightRow)
{
    addRows(3000);
    DataSource source;
    source.model()->setPageSize(50);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID"), {}, QStringLiteral("货品表"));
    const QVariant key = db->scalar(QStringLiteral("SELECT ID FROM 货品表 WHERE 名称 = 'N2500'"));
    ASSERT_TRUE(source.gotoBookmark(key));
    ASSERT_EQ(source.currentRow(), 2499);
    // Row 20 is outside the held page: it is read again, and the write goes to its own key.
    source.setValue(20, QStringLiteral("数量"), 77);
    EXPECT_EQ(stored(QStringLiteral("数量"), QStringLiteral("N0021")).toDouble(), 77.0);
    EXPECT_EQ(source.model()->value(20, QStringLiteral("数量")).toDouble(), 77.0);
    EXPECT_EQ(stored(QStringLiteral("数量"), QStringLiteral("N2500")).toDouble(), 2500.0);
}

TEST_F(PlatformGridSource, CountAndSumComeFromAggregatesOfTheWholeResult)
{
    addRows(1000);
    addRow(QStringLiteral("负"), -1, -12.3456);
    db->exec(QStringLiteral("INSERT INTO 货品表 (名称) VALUES ('空')"));
    DataSource source;
    // A page far smaller than the result makes any extra reading show up in rowCount().
    source.model()->setPageSize(64);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID"));
    ASSERT_EQ(source.model()->rowCount(), 64);

    // 1000 numbered rows, the negative one and the one without an amount. The null row counts as a
    // record but adds nothing to the sum.
    EXPECT_EQ(source.recordCount(), 1002);
    // 0.1 + 0.2 + ... + 100.0 is 50050 exactly; the negative amount and the null follow.
    EXPECT_EQ(source.sum(QStringLiteral("金额")), Currency::fromUnits(500500000 - 123456));
    EXPECT_EQ(source.model()->rowCount(), 64);   // no rows were read for it
    EXPECT_THROW(source.sum(QStringLiteral("没有")), DbError);

    source.open(*db, kView + QStringLiteral(" WHERE 0"));
    EXPECT_EQ(source.recordCount(), 0);
    // SQL's SUM over no rows is null, and the caller is to get a zero amount instead.
    EXPECT_EQ(source.sum(QStringLiteral("金额")), Currency());
}

TEST_F(PlatformGridSource, SortReloadsOrderedByTheField)
{
    addRow(QStringLiteral("b"), 2, 0);
    addRow(QStringLiteral("A"), 3, 0);
    addRow(QStringLiteral("c"), 1, 0);
    DataSource source;
    source.open(*db, kView);
    source.sortBy(QStringLiteral("名称"), Qt::AscendingOrder);
    EXPECT_EQ(namesOf(*source.model()), (QStringList{"A", "b", "c"}));
    source.sortBy(QStringLiteral("数量"), Qt::DescendingOrder);
    // Quantities 3, 2, 1 happen to give the same list as the sort by name. The ascending sort that
    // follows is the one that proves the order changes.
    EXPECT_EQ(namesOf(*source.model()), (QStringList{"A", "b", "c"}));
    source.sortBy(QStringLiteral("数量"), Qt::AscendingOrder);
    EXPECT_EQ(namesOf(*source.model()), (QStringList{"c", "b", "A"}));
    // A sort loads the result anew and starts at its first row.
    EXPECT_EQ(source.currentRow(), 0);
    EXPECT_EQ(source.recordCount(), 3);
}

TEST_F(PlatformGridSource, AddAndDeleteGoThroughTheBaseTable)
{
    addRow(QStringLiteral("甲"), 1, 0);
    addRow(QStringLiteral("乙"), 2, 0);
    addRow(QStringLiteral("丙"), 3, 0);
    DataSource source;
    source.open(*db, kView + QStringLiteral(" ORDER BY 数量"), {}, QStringLiteral("货品表"));
    source.setCurrentRow(1);
    source.deleteCurrent();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品表 WHERE 名称 = '乙'")).toInt(), 0);
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("丙"));

    const QVariant key = source.addNew({{QStringLiteral("名称"), QStringLiteral("丁")}, {QStringLiteral("数量"), 2.5}});
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), QStringLiteral("丁"));
    // The new row has quantity 2.5 and so sorts between 甲 with 1 and 丙 with 3. It is found at its
    // sorted place, not at the end.
    EXPECT_EQ(source.currentRow(), 1);
    EXPECT_EQ(source.currentKey().toLongLong(), key.toLongLong());

    DataSource readOnly;
    readOnly.open(*db, kView);
    EXPECT_THROW(readOnly.deleteCurrent(), DbError);
    // Three rows, less one deleted, plus one added. The refused delete on the read-only source
    // took nothing away.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品表")).toInt(), 3);
}

// TOP, the * wildcard and the closing semicolon all have to be translated before SQLite can run
// the statement as meant.
TEST_F(PlatformGridSource, OldDialectStatementIsAdaptedBeforeItRuns)
{
    addRows(20);
    DataSource source;
    source.openLegacy(*db, QStringLiteral("SELECT TOP 2 * FROM 货品视图 WHERE 名称 Like 'N000*' ORDER BY ID DESC;"));
    EXPECT_EQ(namesOf(*source.model()), (QStringList{"N0009", "N0008"}));
    // N000* matches nine rows, N0001 to N0009. The count has to respect TOP 2 and so gives 2, not
    // 9.
    EXPECT_EQ(source.recordCount(), 2);
}

// Opens the table itself, with no view to bring a key along. The rows can still be edited, and the
// first field listed is the table's own ID.
TEST_F(PlatformGridSource, OpenTableWritesByRowid)
{
    addRow(QStringLiteral("甲"), 1, 0);
    DataSource source;
    source.openTable(*db, QStringLiteral("货品表"));
    EXPECT_EQ(source.model()->fieldNames().first(), QStringLiteral("ID"));
    source.setValue(0, QStringLiteral("数量"), 9);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("数量"), QStringLiteral("甲")).toDouble(), 9.0);
}

} // namespace
} // namespace kv::test
