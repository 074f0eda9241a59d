#pragma once
// The two views of the main window as the engine sees them: building each view's statement from the
// view state and handing it to its grid, the bad-filter retry, the column sets, the summary and sort
// modes, and the status-bar totals counted by SQL aggregates of the view's own statement. What it
// needs of the window goes through MainViewHost, so the engine runs and is tested without widgets.
#include "core/ViewSql.h"
#include "mainwin/ColumnSets.h"
#include "mainwin/PeriodTitles.h"
#include "platform/Currency.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kv {

class BackgroundRow;
class CurrentDB;
class Database;
class UserService;
struct MainViewState;
struct WorkingSettings;

// What the loaders need of the main window. Index 0 is the record view, 1 the stock view.
class MainViewHost
{
public:
    virtual ~MainViewHost() = default;
    virtual void setTimerEnabled(bool on) = 0;                      // the heartbeat (Timer1)
    virtual void setViewTitle(int index, const QString &caption) = 0;  // lblTitle(index)
    virtual QList<ViewColumn> gridColumns(int index) const = 0;     // with the widths shown now
    virtual void setGridColumns(int index, const QList<ViewColumn> &columns) = 0;
    virtual void clearGridColumns(int index) = 0;
    virtual void setGridShown(int index, bool shown) = 0;           // hidden while its columns are rebuilt
    // Closes the view's recordset and empties its data control.
    virtual void closeView(int index) = 0;
    // Opens the statement as the view's recordset; writes go to baseTable (empty: read only).
    // Raises DbError; the view is then empty.
    virtual void openView(int index, Database &db, const QString &sql, const QString &baseTable) = 0;
    // Whether the next open reads the view's rows by their row keys (the statement's order is total),
    // and the cheaper statement of candidate keys (see QueryTableModel::setReadByKeys), if any.
    virtual void setReadByKeys(int index, bool on, const QString &keySql)
    {
        Q_UNUSED(index);
        Q_UNUSED(on);
        Q_UNUSED(keySql);
    }
    // Whether the view was read to its end by the keys of its key statement, every key showed a
    // row and nothing was written since (see QueryTableModel::showsEveryKey).
    virtual bool showsEveryKey(int index) const
    {
        Q_UNUSED(index);
        return false;
    }
    // An amount per row (an SQL expression over the view's columns giving whole ten-thousandths)
    // that the view sums as it counts its rows to settle which keys show; empty counts only (see
    // QueryTableModel::setTallyUnits). Takes effect at the next open.
    virtual void setViewTally(int index, const QString &unitsExpression)
    {
        Q_UNUSED(index);
        Q_UNUSED(unitsExpression);
    }
    // The view's rows and summed ten-thousandths from that count, while nothing was written since
    // (see QueryTableModel::tally); none otherwise.
    virtual std::optional<std::pair<qint64, qint64>> viewTally(int index) const
    {
        Q_UNUSED(index);
        return std::nullopt;
    }
    // Runs the view's statement again (same columns, current row kept by its key).
    virtual void requeryView(int index) = 0;
    // Status-bar panel 3 (index 0) or 4 (index 1): text and tooltip.
    virtual void setTotalsText(int index, const QString &text) = 0;
    // The grid that has the focus: 0 or 1, -1 for another control.
    virtual int focusedGrid() const = 0;
    // The rights of the current user applied to the window (full or short pass).
    virtual void privateControl(bool enhanced) = 0;
    // The current user's account and rights read again.
    virtual void reloadCurrentUser() = 0;
    // Lets pending window messages run.
    virtual void processEvents() {}
};

class MainViews
{
public:
    MainViews(MainViewState &state, CurrentDB &currentDB, WorkingSettings &settings, UserService &ui,
              MainViewHost &host);
    ~MainViews();

    MainViewState &state() const { return m_state; }
    // The per-user "UserReportName" of the program folder (user-defined period reports); empty = none.
    void setUserReportName(const QString &name) { m_userReportName = name; }
    // The present moment for the titles; tests fix it. Empty = the clock.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Told each new summary level, for the state objects that keep a copy of it (the posting state).
    std::function<void(int)> summaryModeChanged;

    // --- loading ---
    void LoadRecordView(int &lPeriod, int column, kv::ViewDates &dates);
    void LoadStockView(int column);
    void DataReload(bool &bSimplified);
    void SetSummaryMode(int mode);
    // Closes a view and forgets its statement and columns, so the next load lays the grid out again.
    void DropView(int index);
    int ActiveGridIndex() const;
    // The statement a view shows now (empty when it has none) and the table its edits go to.
    QString viewSql(int index) const { return m_sql.at(index); }

    // --- summary and sort modes (the window keeps the check marks) ---
    // Summary level i + 1 (0 none); nothing when it is the current level.
    void SummaryCommand(int mode);
    // Enhanced sort 1..3 (0 single column); both views reload.
    void SortCommand(int mode);

    // --- column sets ---
    void LoadItem(int GoodOper, int TabIndex, bool bRefresh);
    void SaveColumnWidths(int index);
    // The same write, a failure thrown to the caller.
    void WriteShownColumnWidths(int index);
    // The view template 0..2: saves the widths, switches the columns of both grids, requeries.
    void MapCommand(int index);
    QString layoutKey(int index) const { return m_layoutKey.at(index); }

    // --- totals: 0 the record view, 1 the stock view, 3 both ---
    // Counts now; a count the loaders left for later is then no longer due.
    void ShowViewTotals(int which);
    // Rows a posting added to a view (`rows` more, `amount` more money; a changed row counts 0 rows
    // and its change of amount) are added to the panel's last count of the statement the view shows,
    // instead of counting the view again. Without such a count the view is counted now; while a count
    // is still due, that count takes them in.
    void AddToViewTotals(int index, qint64 rows, const Currency &amount);
    // Whether the loaders left a count for after the first screen (bit 0 the record view, bit 1 the
    // stock view); it runs as soon as the event loop gets control.
    int deferredTotals() const { return m_pendingTotals; }
    // While held, every count the loaders make is left for later (the start-up fills both views
    // before its window is up; counting them there would keep the window from showing). Releasing
    // counts what was left once the event loop gets control.
    void holdTotals() { m_totalsHeld = true; }
    void releaseTotals();
    // While held, starts the counts of both views as their loaders will open them (sorted by the
    // grid columns given), so that they run while the window is being put up. A count whose
    // statement the loader then builds otherwise is dropped.
    void countAhead(int recordColumn, int stockColumn);
    // Stops the counts that run beside the window (the account set is about to close); the counts
    // still due then run on the window's connection.
    void dropBackgroundCounts();
    // The account set is about to close or be replaced: the counts beside the window stop and those
    // still due are dropped, since their statements belong to the set left (the views are loaded and
    // counted again once a set is open).
    void dropDueTotals();

    // The title context of the current state (printing and export use it too).
    ViewTitleContext titleContext() const;
    // The title of view index (0 records, 1 stock) as the screen shows it, without "(过滤)".
    QString screenTitle(int index) const;

private:
    bool loadView(int index, int column);
    struct ViewStatement
    {
        QString sql;
        QString base;
        QString sortField;
        QString keySql;
        bool byKeys = false;
    };
    int loaderSortColumn(int index, const QList<ViewColumn> &columns, int column);
    ViewStatement viewStatement(int index, const QList<ViewColumn> &columns, int column);
    QString buildStatement(int index, const QString &sortField);
    QString baseTableOf(int index) const;
    bool countView(int index);
    QString totalsStatement(int index, const QString &viewSql) const;
    void countInBackground(int index, const QString &viewSql);
    void showCount(int index, qint64 count, const Currency &sum);
    void totalsAfterLoad(int which);
    bool countLater(int index);
    void runDeferredTotals();

    MainViewState &m_state;
    CurrentDB &m_currentDB;
    WorkingSettings &m_settings;
    UserService &m_ui;
    MainViewHost &m_host;
    QString m_userReportName;
    std::function<QDateTime()> m_clock;
    std::array<QString, 2> m_sql;
    // The record view's totals statement on the record table alone, for when its key statement's
    // keys all show (empty: none).
    QString m_keyTotalsSql;
    std::array<QString, 2> m_layoutKey;
    int m_pendingTotals = 0;
    // The last count of each panel and the statement it counted.
    struct Counted
    {
        QString sql;
        qint64 rows = 0;
        Currency sum;
    };
    std::array<Counted, 2> m_counted;
    bool m_totalsTimerArmed = false;
    bool m_inReload = false;
    bool m_totalsHeld = false;
    // The deferred counts already running on connections of their own.
    std::array<std::unique_ptr<BackgroundRow>, 2> m_background;
    QObject m_timerContext;   // ends the deferred counts with the views
};

// The money column summed for the totals: of the record view by GoodDir, of the stock view by kind
// And 3; empty when the view has none.
QString RecordMoneyField(int goodDir);
QString StockMoneyField(int stockViewKind);
// The texts of status-bar panels 3 and 4.
QString RecordTotalsText(int goodDir, int summaryMode, qint64 count, const Currency &sum);
QString StockTotalsText(int stockViewKind, int summaryMode, qint64 count, const Currency &sum);
// A row's amount in a money column as the totals sum it: whole ten-thousandths, rounded half away
// from zero; Null stays Null.
QString MoneyUnitsSql(const QString &moneyField);
// Count and exact sum (to four decimals) of one field over the rows of a statement; an empty field
// counts only. Raises DbError.
std::pair<qint64, Currency> CountAndSum(Database &db, const QString &sql, const QString &moneyField,
                                        const QVariantList &params = {});
// The same with each row's amount given as an SQL expression over the statement's columns that
// yields whole ten-thousandths (an integer); a Null amount is skipped. Raises DbError.
std::pair<qint64, Currency> CountAndSumUnits(Database &db, const QString &sql, const QString &unitsExpression);
// The stock value of a row of 库存数量表, CCur(数量 * 平均单价), in whole ten-thousandths: the product of
// the two amounts as integers, rounded half to even to four decimals, with no function called per row.
QString StockValueUnitsSql();
// The statements of CountAndSum and CountAndSumUnits, and the count and sum of their first row.
QString CountAndSumSql(const QString &sql, const QString &moneyField);
QString CountAndSumUnitsSql(const QString &sql, const QString &unitsExpression);
std::pair<qint64, Currency> CountAndSumRow(const QVariantList &row);

// Whether a grid column may take in-cell edits in the current edit modes: the record view's
// 增值税率(‰) while RateEditMode, the stock view's 数量, 实际数量, 入库数量 and 盈亏金额 while StockEditMode.
bool ViewColumnEditable(const MainViewState &state, int index, const QString &field);

} // namespace kv
