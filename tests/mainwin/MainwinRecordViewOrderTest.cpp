// The record view's detail rows are read by their row keys (the keys sorted first, the rows of a
// screen read by key). On a month of many rows with heavy ties in every sort column, the grid must
// show exactly the rows of the plain ordered statement, row by row, however it is read: first
// screen, page by page, to the end, or jumping to a row far down.
#include "support/TempAccountSet.h"

#include "core/CurrentDB.h"
#include "core/WorkingSettings.h"
#include "mainwin/MainViewState.h"
#include "mainwin/MainViews.h"
#include "platform/Database.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <random>

using namespace kv;
using namespace kv::test;

namespace {

// The window's side of the loaders, with the real data controls.
class GridHost : public MainViewHost
{
public:
    void setTimerEnabled(bool) override {}
    void setViewTitle(int, const QString &) override {}
    QList<ViewColumn> gridColumns(int index) const override { return columns[index]; }
    void setGridColumns(int index, const QList<ViewColumn> &c) override { columns[index] = c; }
    void clearGridColumns(int index) override { columns[index].clear(); }
    void setGridShown(int, bool) override {}
    void closeView(int index) override { data[index].close(); }
    void openView(int index, Database &db, const QString &sql, const QString &baseTable) override
    {
        data[index].open(db, sql, {}, baseTable);
    }
    void setReadByKeys(int index, bool on, const QString &keySql) override
    {
        data[index].setReadByKeys(on, keySql);
        keys[index] = keySql;
    }
    bool showsEveryKey(int index) const override { return data[index].model()->showsEveryKey(); }
    void setViewTally(int index, const QString &units) override { data[index].model()->setTallyUnits(units); }
    std::optional<std::pair<qint64, qint64>> viewTally(int index) const override
    {
        const auto tally = data[index].model()->tally();
        return tally ? std::optional(std::pair{tally->rows, tally->units}) : std::nullopt;
    }
    void requeryView(int index) override { data[index].requery(); }
    void setTotalsText(int index, const QString &text) override { totals[index] = text; }
    int focusedGrid() const override { return -1; }
    void privateControl(bool) override {}
    void reloadCurrentUser() override {}

    QList<ViewColumn> columns[2];
    DataSource data[2];
    QString keys[2];
    QString totals[2];
};

constexpr int kRows = 12000;   // in November 2003, more than two chunks of keys
constexpr int kGoods = 400;

class MainwinRecordViewOrder : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        fill(*db);
        current.replace(std::move(db));
        state.TimeStep = 1;
        state.ViewDates.start = QDateTime(QDate(2003, 11, 1), QTime(0, 0));
        views = std::make_unique<MainViews>(state, current, settings, ui, host);
        views->LoadItem(0, 0, false);
    }
    void TearDown() override
    {
        views.reset();
        host.data[0].close();
        current.close();
    }

    // Random goods, handlers, partners and locations per row; few distinct quantities, four rows per
    // document and many rows per second, so every sort column has long runs of ties. Some kits and
    // rows of other months, and rows whose handler is unknown (the view's join leaves them out).
    static void fill(Database &d)
    {
        std::mt19937 random(36);
        const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        Transaction transaction(d);
        for (int i = 1; i <= 20; ++i)
            d.exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (?, ?)"), {i, QStringLiteral("经办%1").arg(i % 7)
                                                                                         + QString::number(i)});
        for (int i = 1; i <= 60; ++i)
            d.exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (?, ?)"), {i, QStringLiteral("单位%1").arg(i)});
        for (int i = 1; i <= kGoods; ++i)
            d.exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES (?, ?, ?, ?, ?, '个', ?)"),
                   {i, QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("类%1").arg(i % 6),
                    QStringLiteral("名%1").arg(i % 23), QStringLiteral("型%1").arg(i), i % 50 == 0 ? 1 : 0});
        QSqlQuery insert(d.connection());
        insert.prepare(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < kRows + 600; ++i) {
            const bool otherMonth = i % 21 == 0;
            const int quantity = 1 + pick(5);
            insert.addBindValue(1 + pick(kGoods));
            insert.addBindValue(i / 4 + 1);
            insert.addBindValue(quantity);
            insert.addBindValue(2.5);
            insert.addBindValue(2.5 * quantity);
            insert.addBindValue(QStringLiteral("2003-%1-%2 %3:00:00")
                                    .arg(otherMonth ? 12 : 11)
                                    .arg(1 + pick(28), 2, 10, QLatin1Char('0'))
                                    .arg(8 + pick(3), 2, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("仓%1").arg(pick(4)));
            insert.addBindValue(i % 97 == 0 ? 99 : 1 + pick(20));
            insert.addBindValue(1 + pick(60));
            insert.addBindValue(pick(10) == 0 ? 1 : 0);
            ASSERT_TRUE(insert.exec());
        }
        transaction.commit();
    }

    int columnOf(const QString &field) const
    {
        for (int c = 0; c < host.columns[0].size(); ++c)
            if (host.columns[0].at(c).field == field)
                return c;
        return -1;
    }

    // Every value of every row of the statement, in its order.
    QList<QVariantList> plainRows(const QString &sql)
    {
        QList<QVariantList> rows;
        QSqlQuery q = current->exec(sql);
        const QSqlRecord record = q.record();
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < record.count(); ++c)
                if (record.fieldName(c) != QueryTableModel::kRowKey)
                    row << q.value(c);
            rows << row;
        }
        return rows;
    }

    // The row keys of the statement, in its order.
    QList<qint64> plainKeys(const QString &sql)
    {
        QList<qint64> keys;
        QSqlQuery q = current->exec(QStringLiteral("SELECT %1 FROM (%2)").arg(quoteSqlName(QueryTableModel::kRowKey), sql));
        while (q.next())
            keys << q.value(0).toLongLong();
        return keys;
    }

    static QVariantList modelRow(QueryTableModel &model, int row)
    {
        QVariantList values;
        for (int f = 0; f < model.fieldNames().size(); ++f)
            values << model.value(row, f);
        return values;
    }

    // Reads the view to its end, straight from the first screen or after a jump far down, and holds
    // it against the plain statement row by row.
    void expectReadToTheEndInPlainOrder(QueryTableModel &model, bool jumpFirst)
    {
        if (jumpFirst) {
            ASSERT_TRUE(model.showRow(model.rowCount() + 1000));
        }
        model.fetchAll();
        const QList<QVariantList> expected = plainRows(views->viewSql(0));
        ASSERT_EQ(model.rowCount(), expected.size());
        for (int r = 0; r < model.rowCount(); ++r)
            ASSERT_EQ(modelRow(model, r), expected.at(r)) << "row " << r;
    }

    CurrentDB current;
    WorkingSettings settings;
    MainViewState state;
    GridHost host;
    std::unique_ptr<MainViews> views;
};

} // namespace

TEST_F(MainwinRecordViewOrder, RowsReadByKeyAreThePlainStatementsRowsRowByRow)
{
    // keyTable: the keys come from the record table alone (its column sorts first), else from the
    // view's statement itself.
    struct Case { const char *field; int sortMode; const char *order; bool batch; const char *filter; bool keyTable; };
    const Case cases[] = {
        {"入库单号", 0, "ASC", false, "", true},
        {"数量", 0, "DESC", false, "", true},
        {"时间", 0, "ASC", true, "", true},
        {"货位", 0, "DESC", false, "数量>2", true},
        // Few of the first keys show a row, so the first screen already needs the keys after them.
        {"入库单号", 0, "ASC", false, "入库单号>500 OR 数量>4", true},
        // Sorts by goods and name columns, and after the goods prefix.
        {"经办人", 0, "ASC", false, "", false},
        {"供货单位", 0, "DESC", true, "", false},
        {"数量", 2, "ASC", false, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const int column = columnOf(QString::fromUtf8(c.field));
        ASSERT_GE(column, 0);
        state.SortMode = c.sortMode;
        state.SortOrder[0] = QString::fromUtf8(c.order);
        state.BatchMode = c.batch ? 1 : 0;
        state.ViewFilter[0] = QString::fromUtf8(c.filter);
        views->LoadRecordView(state.TimeStep, column, state.ViewDates);
        ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ASSERT_EQ(state.SortColumn[0], column);

        QueryTableModel &model = *host.data[0].model();
        EXPECT_TRUE(model.readsByKeys());
        EXPECT_EQ(!host.keys[0].isEmpty(), c.keyTable) << host.keys[0].toStdString();
        const QList<QVariantList> expected = plainRows(views->viewSql(0));
        ASSERT_GT(expected.size(), 3000);
        // The fixture's ties are real: far fewer sort values than rows.
        const int sortField = model.fieldIndex(QString::fromUtf8(c.field));
        QSet<QString> sortValues;
        for (const QVariantList &row : expected)
            sortValues.insert(row.at(sortField).toString());
        EXPECT_LT(sortValues.size(), expected.size() / 2);

        // First screen, then page by page as the grid scrolls.
        for (int r = 0; r < model.rowCount(); ++r)
            ASSERT_EQ(modelRow(model, r), expected.at(r)) << "row " << r;
        while (model.canFetchMore())
            model.fetchMore();
        ASSERT_EQ(model.rowCount(), expected.size());
        for (int r = 0; r < model.rowCount(); ++r)
            ASSERT_EQ(modelRow(model, r), expected.at(r)) << "row " << r;

        // A fresh read straight to the end, in one pass of the statement.
        host.data[0].requery();
        model.fetchAll();
        ASSERT_EQ(model.rowCount(), expected.size());
        for (int r = 0; r < model.rowCount(); ++r)
            ASSERT_EQ(modelRow(model, r), expected.at(r)) << "row " << r;

        // A fresh read that jumps far down, then finds a row by its key, then reads to the end.
        host.data[0].requery();
        const int far = int(expected.size()) - 700;
        ASSERT_TRUE(model.showRow(far));
        EXPECT_EQ(modelRow(model, far), expected.at(far));
        const QVariant key = model.rowKey(far - 5000);
        host.data[0].requery();
        EXPECT_EQ(model.locateKey(key), far - 5000);
        model.fetchAll();
        ASSERT_EQ(model.rowCount(), expected.size());
        for (int r = expected.size() - 1; r >= 0; r -= 97)
            ASSERT_EQ(modelRow(model, r), expected.at(r)) << "row " << r;
    }
}

TEST_F(MainwinRecordViewOrder, TheStatementIsTheViewsOwnWithTiesByRowKey)
{
    // Only the ties are fixed: the statement is the record view's, with the row key sorted last.
    state.SortOrder[0] = QStringLiteral("DESC");
    views->LoadRecordView(state.TimeStep, columnOf(QStringLiteral("数量")), state.ViewDates);
    QString order = QStringLiteral("DESC");
    ViewDates dates = state.ViewDates;
    const QString own = BuildDocumentViewSQL(current.get(), 0, 1, dates, 0, 0, QStringLiteral("数量"), order, {},
                                             false, false);
    EXPECT_EQ(views->viewSql(0), own + QStringLiteral(", \"_RowKey\""));
    // A summary has no row keys and is read row by row.
    state.SummaryMode = 2;
    views->LoadItem(0, 0, false);
    views->LoadRecordView(state.TimeStep, 0, state.ViewDates);
    EXPECT_FALSE(host.data[0].model()->readsByKeys());
    EXPECT_FALSE(views->viewSql(0).contains(QStringLiteral("_RowKey")));
}

TEST_F(MainwinRecordViewOrder, RowsChangedAfterTheFirstScreenAreReadOnInOrderWithoutRepeats)
{
    // The first screen takes only the first keys; the others are taken when the grid scrolls on.
    // Rows deleted and added in between: the rows shown stay, the reading goes on after the last
    // of them in the order of the rows as they are now, and no row comes twice.
    const int column = columnOf(QStringLiteral("数量"));
    state.SortOrder[0] = QStringLiteral("ASC");
    views->LoadRecordView(state.TimeStep, column, state.ViewDates);
    QueryTableModel &model = *host.data[0].model();
    ASSERT_FALSE(host.keys[0].isEmpty());
    const int firstScreen = model.rowCount();
    ASSERT_GT(firstScreen, 100);
    ASSERT_FALSE(model.allFetched());
    QList<QVariantList> shown;
    QList<qint64> shownKeys;
    for (int r = 0; r < firstScreen; ++r) {
        shown << modelRow(model, r);
        shownKeys << model.rowKey(r).toLongLong();
    }

    // Two rows of the first screen and a row far down go; a row that sorts before everything shown
    // and one that sorts after it come.
    const QList<QVariantList> before = plainRows(views->viewSql(0));
    const QList<qint64> allKeys = plainKeys(views->viewSql(0));
    current->exec(QStringLiteral("DELETE FROM 入库记录表 WHERE rowid IN (?, ?, ?)"),
                  {shownKeys.at(10), shownKeys.at(20), allKeys.at(5000)});
    for (const int quantity : {0, 3})
        current->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                     "VALUES (1, 99999, ?, 2.5, 0, '2003-11-15 09:00:00', '仓1', 1, 1, 0)"),
                      {quantity});

    model.fetchAll();
    const QList<QVariantList> now = plainRows(views->viewSql(0));
    const QList<qint64> keysNow = plainKeys(views->viewSql(0));
    ASSERT_EQ(now.size(), before.size() - 1);   // three rows went, two came
    const int anchor = keysNow.indexOf(shownKeys.last());
    ASSERT_GE(anchor, 0);
    // The rows shown first are still there as shown, except those deleted.
    for (int r = 0; r < firstScreen; ++r) {
        if (r == 10 || r == 20)
            continue;
        ASSERT_EQ(modelRow(model, r), shown.at(r)) << "row " << r;
    }
    // Then the rows after the last of them, as the statement gives them now.
    ASSERT_EQ(model.rowCount(), firstScreen + (now.size() - anchor - 1));
    QSet<qint64> seen;
    for (int r = 0; r < model.rowCount(); ++r) {
        const qint64 key = model.rowKey(r).toLongLong();
        EXPECT_FALSE(seen.contains(key)) << "row " << r << " shown twice";
        seen.insert(key);
    }
    for (int r = firstScreen; r < model.rowCount(); ++r)
        ASSERT_EQ(modelRow(model, r), now.at(anchor + 1 + r - firstScreen)) << "row " << r;
}

TEST_F(MainwinRecordViewOrder, AViewReadToItsEndThatShowsEveryRowOfItsPeriodIsCountedWithoutItsJoins)
{
    const int column = columnOf(QStringLiteral("入库单号"));
    const auto expectTotalsOfTheView = [&] {
        const auto [count, sum] = CountAndSum(current.get(), views->viewSql(0), RecordMoneyField(0));
        views->ShowViewTotals(0);
        EXPECT_EQ(host.totals[0], RecordTotalsText(0, 0, count, sum));
    };
    // Kits and rows of unknown handlers are left out: their rows are counted by the view itself.
    views->LoadRecordView(state.TimeStep, column, state.ViewDates);
    QueryTableModel &model = *host.data[0].model();
    model.fetchAll();
    EXPECT_FALSE(model.showsEveryKey());
    expectTotalsOfTheView();

    // Without them the view shows every row of the month, read to the end in the plain order.
    current->exec(QStringLiteral("DELETE FROM 入库记录表 WHERE ID IN (SELECT ID FROM 货品信息表 WHERE Complex <> 0) "
                                 "OR 经办人ID NOT IN (SELECT Emp_ID FROM 雇员信息表)"));
    views->LoadRecordView(state.TimeStep, column, state.ViewDates);
    model.fetchAll();
    const QList<QVariantList> expected = plainRows(views->viewSql(0));
    ASSERT_EQ(model.rowCount(), expected.size());
    for (int r = 0; r < model.rowCount(); ++r)
        ASSERT_EQ(modelRow(model, r), expected.at(r)) << "row " << r;
    EXPECT_TRUE(model.showsEveryKey());
    expectTotalsOfTheView();

    // A kit's row written afterwards is no row of the view: the totals are the view's own again.
    current->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                 "VALUES (50, 1, 7, 2.5, 17.5, '2003-11-15 09:00:00', '仓1', 1, 1, 0)"));
    EXPECT_FALSE(model.showsEveryKey());
    expectTotalsOfTheView();
}

TEST_F(MainwinRecordViewOrder, AKeyTheViewDoesNotShowIsNotFoundAndReadsNoRows)
{
    views->LoadRecordView(state.TimeStep, columnOf(QStringLiteral("数量")), state.ViewDates);
    QueryTableModel &model = *host.data[0].model();
    const int firstScreen = model.rowCount();
    // A row of another month is no key of the period: nothing more is read to find that out.
    const QVariant december = current->scalar(QStringLiteral("SELECT rowid FROM 入库记录表 WHERE 时间 >= '2003-12-01' LIMIT 1"));
    ASSERT_FALSE(december.isNull());
    EXPECT_EQ(model.locateKey(december), -1);
    EXPECT_EQ(model.rowCount(), firstScreen);
    EXPECT_FALSE(model.allFetched());
    // A kit's row of the month is a key of the period the view leaves out.
    const QVariant kit = current->scalar(QStringLiteral("SELECT r.rowid FROM 入库记录表 r JOIN 货品信息表 g ON g.ID = r.ID "
                                                        "WHERE g.Complex <> 0 AND r.时间 < '2003-12-01' LIMIT 1"));
    ASSERT_FALSE(kit.isNull());
    EXPECT_EQ(model.locateKey(kit), -1);
    // A row the view shows far down is found where the plain statement has it.
    const QList<qint64> keys = plainKeys(views->viewSql(0));
    host.data[0].requery();
    EXPECT_EQ(model.locateKey(keys.at(keys.size() - 3)), keys.size() - 3);
    EXPECT_EQ(modelRow(model, int(keys.size()) - 3), plainRows(views->viewSql(0)).at(keys.size() - 3));
}

TEST_F(MainwinRecordViewOrder, AViewReadToItsEndBringsItsTotalsAlong)
{
    // Read to the end straight from the first screen (one pass in the statement's own order) or
    // after a jump far down has taken every key (a pass that counts the rows the keys show): either
    // way the count and sum of the view come along, as exact as the view's own aggregates.
    struct Case { const char *field; const char *order; const char *filter; bool jumpFirst; };
    const Case cases[] = {
        {"入库单号", "ASC", "", false},
        {"入库单号", "ASC", "", true},
        {"数量", "DESC", "数量>2", false},
        {"货位", "ASC", "", true},
    };
    // Kits and rows of unknown handlers first (the view leaves some keys out), then without them.
    for (const bool leftOut : {true, false}) {
        if (!leftOut)
            current->exec(QStringLiteral("DELETE FROM 入库记录表 WHERE ID IN (SELECT ID FROM 货品信息表 WHERE Complex <> 0) "
                                         "OR 经办人ID NOT IN (SELECT Emp_ID FROM 雇员信息表)"));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.field) + (c.jumpFirst ? " after a jump" : "") + (leftOut ? " with rows left out" : ""));
            state.SortOrder[0] = QString::fromUtf8(c.order);
            state.ViewFilter[0] = QString::fromUtf8(c.filter);
            views->LoadRecordView(state.TimeStep, columnOf(QString::fromUtf8(c.field)), state.ViewDates);
            ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            QueryTableModel &model = *host.data[0].model();
            ASSERT_FALSE(host.keys[0].isEmpty());
            expectReadToTheEndInPlainOrder(model, c.jumpFirst);
            if (HasFatalFailure())
                return;

            const auto [count, sum] = CountAndSum(current.get(), views->viewSql(0), RecordMoneyField(0));
            ASSERT_TRUE(model.tally().has_value());
            EXPECT_EQ(model.tally()->rows, count);
            EXPECT_EQ(model.tally()->units, sum.units());
            views->ShowViewTotals(0);
            EXPECT_EQ(host.totals[0], RecordTotalsText(0, 0, count, sum));

            // A row written afterwards: the view is counted again.
            current->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                         "VALUES (3, 1, 3, 2.5, 7.5, '2003-11-15 09:00:00', '仓1', 1, 1, 0)"));
            EXPECT_FALSE(model.tally().has_value());
            const auto [countNow, sumNow] = CountAndSum(current.get(), views->viewSql(0), RecordMoneyField(0));
            views->ShowViewTotals(0);
            EXPECT_EQ(host.totals[0], RecordTotalsText(0, 0, countNow, sumNow));
        }
    }
}

TEST_F(MainwinRecordViewOrder, AnAmountThatCannotBeSummedLeavesTheRowsAndTheTotalsAsTheyWere)
{
    // A tally naming no column, or one whose sum overflows: the rows are read to the end in the
    // plain order all the same, and the totals panel counts the view itself.
    for (const char *units : {"NoSuchColumn", "9223372036854775807"}) {
        for (const bool jumpFirst : {false, true}) {
            SCOPED_TRACE(std::string(units) + (jumpFirst ? " after a jump" : ""));
            views->LoadRecordView(state.TimeStep, columnOf(QStringLiteral("数量")), state.ViewDates);
            QueryTableModel &model = *host.data[0].model();
            model.setTallyUnits(QString::fromUtf8(units));
            host.data[0].requery();
            expectReadToTheEndInPlainOrder(model, jumpFirst);
            if (HasFatalFailure())
                return;
            EXPECT_FALSE(model.tally().has_value());
            const auto [count, sum] = CountAndSum(current.get(), views->viewSql(0), RecordMoneyField(0));
            views->ShowViewTotals(0);
            EXPECT_EQ(host.totals[0], RecordTotalsText(0, 0, count, sum));
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        }
    }
}
