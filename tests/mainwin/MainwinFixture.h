/*
 * Gives the tests of the view loaders a real database and a fake window to work between. Setting
 * up fills the database, hands it over to the shared connection holder and builds the loaders on
 * that holder, the settings, the view state and the fake window. A test then drives the loaders,
 * which call back into the fake window, and reads what arrived there from its public fields.
 * Per-view data sits in arrays of two, so a view index must be 0 or 1.
 */
#pragma once
// An account set with a few goods, stock, cost layers and posted records of November 2003, the view
// state of the main window, and a stand-in for the window that records what the loaders hand it.
#include "support/TempAccountSet.h"

#include "core/CurrentDB.h"
#include "core/WorkingSettings.h"
#include "mainwin/MainViewState.h"
#include "mainwin/MainViews.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kv::test {

class RecordingHost : public MainViewHost
{
public:
    // The history keeps the order of switching, which the flag alone loses: off and then on leaves
    // the flag as it began.
    void setTimerEnabled(bool on) override { timerOn = on; timerHistory << on; }
    void setViewTitle(int index, const QString &caption) override { titles[index] = caption; }
    QList<ViewColumn> gridColumns(int index) const override { return columns[index]; }
    // Only a newly set list counts as a build; clearing the columns leaves the count alone.
    void setGridColumns(int index, const QList<ViewColumn> &c) override { columns[index] = c; ++builds[index]; }
    void clearGridColumns(int index) override { columns[index].clear(); }
    void setGridShown(int index, bool shown) override { gridShown[index] = shown; }
    void closeView(int index) override { rows[index].clear(); sql[index].clear(); }
    // Runs the statement at once and copies the records, so they stay readable after the query has
    // ended. Rows are appended, so a view opened a second time needs closeView first to start from
    // an empty list.
    void openView(int index, Database &db, const QString &statement, const QString &baseTable) override
    {
        QSqlQuery q = db.exec(statement);
        while (q.next())
            rows[index] << q.record();
        sql[index] = statement;
        base[index] = baseTable;
    }
    // Only counted: the rows stay as openView read them, even if the tables have changed since.
    void requeryView(int index) override { ++requeries[index]; }
    void setTotalsText(int index, const QString &text) override { totals[index] = text; }
    int focusedGrid() const override { return focused; }
    void privateControl(bool enhanced) override { privateCalls << enhanced; }
    void reloadCurrentUser() override { ++userReloads; }

    // The values of one field of a view's rows, in order, as texts.
    QStringList values(int index, const QString &field) const
    {
        // A field the record lacks gives an empty text, just as a NULL does.
        QStringList texts;
        for (const QSqlRecord &r : rows[index])
            texts << r.value(field).toString();
        return texts;
    }
    QStringList captions(int index) const
    {
        QStringList texts;
        for (const ViewColumn &c : columns[index])
            texts << c.caption;
        return texts;
    }

    bool timerOn = true;
    QList<bool> timerHistory;
    QString titles[2];
    QList<ViewColumn> columns[2];
    int builds[2] = {0, 0};
    bool gridShown[2] = {true, true};
    QList<QSqlRecord> rows[2];
    QString sql[2];
    QString base[2];
    int requeries[2] = {0, 0};
    QString totals[2];
    // -1 matches neither grid; a test sets 0 or 1 to play the focus.
    int focused = -1;
    QList<bool> privateCalls;
    int userReloads = 0;
};

class MainwinFixture : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        // Must come before the move below, which leaves db empty; from then on the set is reached
        // through database().
        fillData(*db);
        current.replace(std::move(db));
        settings.MDivider = 1;
        settings.DDivider = 1;
        settings.WDivider = 2;
        state.TimeStep = PeriodMonth;
        state.ViewDates.start = QDateTime(QDate(2003, 11, 1), QTime(0, 0));
        views = std::make_unique<MainViews>(state, current, settings, ui, host);
        // A fixed clock inside the chosen month keeps results independent of the day the tests
        // run.
        views->setClock([] { return QDateTime(QDate(2003, 11, 5), QTime(10, 0)); });
    }
    void TearDown() override
    {
        // The loaders go before the connection they were built on is closed.
        views.reset();
        current.close();
    }

    Database &database() { return current.get(); }

    static void fillData(Database &d)
    {
        d.exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('张三')"));
        d.exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier, Customer) VALUES ('华联', 1, 1)"));
        const char *goods[][6] = {{"1", "A01", "五金", "螺丝", "M3", "1.5"},
                                  {"2", "A02", "五金", "螺母", "M3", "0.5"},
                                  {"3", "B01", "电器", "开关", "K1", "12.25"}};
        for (const auto &g : goods)
            d.exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) VALUES (?, ?, ?, ?, ?, '个', ?)"),
                   {QString::fromUtf8(g[0]).toInt(), QString::fromUtf8(g[1]), QString::fromUtf8(g[2]),
                    QString::fromUtf8(g[3]), QString::fromUtf8(g[4]), QString::fromUtf8(g[5]).toDouble()});
        // Goods 2 has stock but gets no row in the layers below, so the two stock tables differ in
        // their goods.
        d.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '仓一', 100), (2, '仓一', 50), (3, '仓二', 10)"));
        d.exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (1, 100, 1.5, 150, '2003-11-05 09:00:00'), "
                              "(3, 10, 12.25, 122.5, '2003-11-20 14:00:00')"));
        // The total is derived from quantity and price, so 2 at 12.25 is stored as 24.5.
        const auto in = [&d](int goods, int no, double qty, double price, const char *time) {
            d.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                  "VALUES (?, ?, ?, ?, ?, ?, '仓一', 1, 1, 0)"),
                   {goods, no, qty, price, qty * price, QString::fromUtf8(time)});
        };
        in(1, 1, 10, 1.5, "2003-11-05 09:00:00");
        in(2, 2, 4, 0.5, "2003-11-10 10:00:00");
        in(3, 3, 2, 12.25, "2003-11-20 14:00:00");
        // Dated before the period's start on 1 November, so a month view should leave it out and
        // keep the three above.
        in(1, 4, 1, 1.5, "2003-10-30 08:00:00");
        d.exec(QStringLiteral("INSERT INTO 调拨记录表 (ID, 调拨单号, 数量, 时间, 当前货位, 目的货位, 经办人ID, BID) "
                              "VALUES (1, 1, 5, '2003-11-06 09:00:00', '仓一', '仓二', 1, 0)"));
        d.exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, \"增值税率(‰)\", 进货价, BID) "
                              "VALUES (1, 1, 2, 3, 6, '2003-09-01 09:00:00', '仓一', 1, 1, 170, 3, 0)"));
    }

    CurrentDB current;
    WorkingSettings settings;
    MainViewState state;
    RecordingHost host;
    // Declared last and so destroyed first, ahead of the objects it was given.
    std::unique_ptr<MainViews> views;
};

} // namespace kv::test
