#include "mainwin/MainViews.h"

#include "core/CurrentDB.h"
#include "core/SchemaViews.h"
#include "core/StatusLine.h"
#include "core/WorkingSettings.h"
#include "mainwin/MainViewState.h"
#include "platform/BackgroundRow.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/UserService.h"
#include "core/DocKind.h"

#include <QScopeGuard>

namespace kv {

namespace {

constexpr int kObjectInvalid = 3420;   // the object is invalid or no longer set

// The errors of a filter the database cannot use: a name that is no field of the view, an aggregate
// in a WHERE clause, an expression outside the aggregate, a type mismatch in the criteria.
bool isBadFilterError(int number)
{
    return number == DbErr::TooFewParameters || number == DbErr::AggregateInCriteria || number == 3122
           || number == DbErr::TypeMismatch;
}

} // namespace

MainViews::MainViews(MainViewState &state, CurrentDB &currentDB, WorkingSettings &settings, UserService &ui,
                     MainViewHost &host)
    : m_state(state), m_currentDB(currentDB), m_settings(settings), m_ui(ui), m_host(host)
{
}

MainViews::~MainViews() = default;

ViewTitleContext MainViews::titleContext() const
{
    ViewTitleContext context = MakeTitleContext(m_state, m_settings, &m_ui, m_userReportName);
    if (m_clock)
        context.now = m_clock();
    return context;
}

QString MainViews::baseTableOf(int index) const
{
    if (m_state.SummaryMode > 0)
        return {};
    QString view;
    if (index == 0)
        view = m_state.GoodDir == DocKind::ProfitView ? kProfitQuery : RegisterQueryName(m_state.GoodDir);
    else
        switch (m_state.StockViewKind % 4) {
        case 0: view = kStockQuantityQuery; break;
        case 1: view = kLayerQuery; break;
        case 2: view = QStringLiteral("盘库登记表"); break;
        default: view = QStringLiteral("盘库盈亏表"); break;
        }
    return view.isEmpty() ? QString() : m_currentDB.get().viewBaseTable(view);
}

QString MainViews::buildStatement(int index, const QString &sortField)
{
    Database &db = m_currentDB.get();
    if (index == 0)
        return BuildDocumentViewSQL(db, m_state.GoodDir, m_state.TimeStep, m_state.ViewDates, m_state.SummaryMode,
                                    m_state.SortMode, sortField, m_state.SortOrder[0], m_state.ViewFilter[0],
                                    m_state.ShowAll, m_state.BatchMode != 0);
    return BuildStockViewSQL(m_state.StockViewKind, m_state.SummaryMode, m_state.SortMode, sortField,
                             m_state.SortOrder[1], m_state.ViewFilter[1]);
}

QString MainViews::screenTitle(int index) const
{
    const ViewTitleContext context = titleContext();
    return index == 0 ? GetViewTitle(context, false, 0, m_state.SummaryMode, m_state.GoodDir, m_state.TimeStep,
                                     m_state.ViewDates.start)
                      : GetViewTitle(context, false, 1, m_state.SummaryMode, 0, 0, QDateTime());
}

// The statement of view index sorted by its grid column `column`, as its loader opens it.
MainViews::ViewStatement MainViews::viewStatement(int index, const QList<ViewColumn> &columns, int column)
{
    ViewStatement s;
    s.sortField = column >= 0 && column < columns.size() ? columns.at(column).field : QString();
    s.sql = buildStatement(index, s.sortField);
    s.base = baseTableOf(index);
    // The detail rows of the record view break the ties of their sort column by the row key:
    // their order is then total, and the grid can sort the keys alone and read the rows of a
    // screen by key (a month of a large account set would otherwise sort every joined row
    // before its first screen).
    s.byKeys = index == 0 && m_state.SummaryMode == 0 && !s.sortField.isEmpty() && !s.base.isEmpty();
    if (s.byKeys) {
        s.sql += QStringLiteral(", \"%1\"").arg(detail::kRowKey);
        // Sorted by a column of the record table, the keys come from that table alone.
        s.keySql = BuildDocumentKeySQL(m_currentDB.get(), m_state.GoodDir, m_state.ViewDates, m_state.SortMode,
                                       s.sortField, m_state.SortOrder[0], m_state.ShowAll);
    }
    return s;
}

// The grid column a loader sorts view index by (one out of range: the first); an order not chosen
// yet becomes ascending.
int MainViews::loaderSortColumn(int index, const QList<ViewColumn> &columns, int column)
{
    if (m_state.SortOrder[index].isEmpty())
        m_state.SortOrder[index] = QStringLiteral("ASC");
    return column < 0 || column >= columns.size() ? 0 : column;
}

void MainViews::countAhead(int recordColumn, int stockColumn)
{
    if (!m_totalsHeld || !m_currentDB.isOpen())
        return;
    const int columns[2] = {recordColumn, stockColumn};
    for (int index = 0; index < 2; ++index) {
        try {
            // A toggled order is settled by the loader itself.
            if (m_state.SortToggle[index])
                continue;
            const QList<ViewColumn> shown = m_host.gridColumns(index);
            countInBackground(index, viewStatement(index, shown, loaderSortColumn(index, shown, columns[index])).sql);
        } catch (const DbError &) {
            // The loader reports what is wrong with the view.
        }
    }
}

// One pass of a loader; returns true when the load must start again without the filter.
bool MainViews::loadView(int index, int column)
{
    m_host.setTimerEnabled(false);
    m_ui.setWaitCursor(true);
    ShowStatus(m_ui, QStringLiteral("正在处理数据,"), true);
    try {
        if (index == 0)
            LoadItem(m_state.GoodDir, 0, false);
        else
            LoadItem(m_state.StockViewKind, 1, false);

        QString title = screenTitle(index);
        if (!m_state.ViewFilter[index].isEmpty())
            title += QStringLiteral("(过滤)");
        m_host.setViewTitle(index, title);

        const QList<ViewColumn> columns = m_host.gridColumns(index);
        column = loaderSortColumn(index, columns, column);
        QString &order = m_state.SortOrder[index];
        if (m_state.SortToggle[index] && column == m_state.SortColumn[index])
            order = order.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DESC")
                                                                                   : QStringLiteral("ASC");
        m_state.SortToggle[index] = false;
        const ViewStatement statement = viewStatement(index, columns, column);
        const QString &sql = statement.sql;
        const QString &base = statement.base;
        const bool byKeys = statement.byKeys;
        const QString &keySql = statement.keySql;
        m_host.setReadByKeys(index, byKeys, keySql);
        if (index == 0) {
            const QString money = RecordMoneyField(m_state.GoodDir);
            // The amounts the totals sum, summed along when the reading settles which rows show.
            m_host.setViewTally(index, money.isEmpty() ? QString() : MoneyUnitsSql(money));
            m_keyTotalsSql = keySql.isEmpty() ? QString()
                                              : BuildDocumentKeyTotalsSQL(m_currentDB.get(), m_state.GoodDir, m_state.ViewDates,
                                                                          money, m_state.ShowAll);
        }
        m_host.closeView(index);
        m_sql[index].clear();
        // While the start-up holds the totals back, the view's count runs beside its first screen,
        // or goes on from the one started ahead of the load. A summary computes all its groups
        // before its first row, and its count computes them again: that count runs beside the
        // view's own reading too, and is taken when the view is counted right after the load.
        if (m_totalsHeld || m_state.SummaryMode > 0)
            countInBackground(index, sql);
        else
            m_background[index].reset();
        m_host.openView(index, m_currentDB.get(), sql, base);
        m_sql[index] = sql;
        m_state.SortColumn[index] = column;
        totalsAfterLoad(index);
    } catch (const DbError &e) {
        if (isBadFilterError(e.number())) {
            if (!m_state.ViewFilter[index].isEmpty()) {
                m_state.ViewFilter[index].clear();
                return true;
            }
            // The stock view said nothing here before, which looked like an empty stock.
            m_ui.setWaitCursor(false);
            m_ui.message(QStringLiteral("打开数据集时,发生错误!"), MsgIcon::Information);
        } else {
            m_ui.setWaitCursor(false);
            // A rejected order (3138) used to pass silently and leave an empty view; it is reported
            // like every other failure now.
            m_ui.message(QStringLiteral("发生错误: ") + e.message(), MsgIcon::Warning);
        }
    }
    ShowStatus(m_ui, QString(), false);
    m_host.setTimerEnabled(true);
    return false;
}

void MainViews::LoadRecordView(int &lPeriod, int column, kv::ViewDates &dates)
{
    // The callers hand in the state's own period; a copy given by another caller is used and
    // written back, as the dates are passed by reference.
    const int savedStep = m_state.TimeStep;
    const kv::ViewDates savedDates = m_state.ViewDates;
    const bool own = &lPeriod == &m_state.TimeStep && &dates == &m_state.ViewDates;
    if (!own) {
        m_state.TimeStep = lPeriod;
        m_state.ViewDates = dates;
    }
    while (loadView(0, column)) {
    }
    if (!own) {
        dates = m_state.ViewDates;
        m_state.TimeStep = savedStep;
        m_state.ViewDates = savedDates;
    }
}

void MainViews::LoadStockView(int column)
{
    while (loadView(1, column)) {
    }
}

void MainViews::DataReload(bool &bSimplified)
{
    m_ui.setWaitCursor(true);
    ShowStatus(m_ui, QStringLiteral("正在刷新数据,"), true);
    try {
        if (!bSimplified) {
            m_host.reloadCurrentUser();
            // The rights just reloaded may have lost a record kind, the stock views or a command of
            // the login (taken at another workstation): the full pass moves the views off what the
            // user may no longer see before they are read again, and sets those commands anew. The
            // light pass left both views reading the records and the stock they showed before.
            m_host.privateControl(true);
            LoadItem(m_state.GoodDir, 0, true);
            LoadItem(m_state.StockViewKind, 1, true);
        }
        {
            // Both views are counted right after their loads, so the loads themselves do not count.
            m_inReload = true;
            const auto reloaded = qScopeGuard([this] { m_inReload = false; });
            LoadRecordView(m_state.TimeStep, m_state.SortColumn[0], m_state.ViewDates);
            LoadStockView(m_state.SortColumn[1]);
        }
        totalsAfterLoad(3);
    } catch (const std::exception &e) {
        const DbError *db = dynamic_cast<const DbError *>(&e);
        m_ui.message(db ? db->message() : QString::fromUtf8(e.what()), MsgIcon::Warning);
        m_host.processEvents();
    }
    m_ui.setWaitCursor(false);
    ShowStatus(m_ui, QString(), false);
}

void MainViews::SetSummaryMode(int mode)
{
    try {
        for (int i = 0; i < 2; ++i) {
            SaveColumnWidths(i);
            DropView(i);
        }
        m_state.SummaryMode = mode;
        if (summaryModeChanged)
            summaryModeChanged(mode);
        LoadRecordView(m_state.TimeStep, m_state.SortColumn[0], m_state.ViewDates);
        LoadStockView(m_state.SortColumn[1]);
        m_host.privateControl(false);
    } catch (const std::exception &e) {
        const DbError *db = dynamic_cast<const DbError *>(&e);
        m_ui.message(db ? db->message() : QString::fromUtf8(e.what()), MsgIcon::Warning);
        m_host.processEvents();
    }
}

void MainViews::DropView(int index)
{
    m_background[index].reset();
    m_host.closeView(index);
    m_sql[index].clear();
    if (index == 0)
        m_keyTotalsSql.clear();
    m_host.clearGridColumns(index);
    m_layoutKey[index].clear();
}

int MainViews::ActiveGridIndex() const
{
    if (m_state.ViewTab == 0)
        return 0;
    if (m_state.ViewTab == 1)
        return 1;
    const int focused = m_host.focusedGrid();
    return focused == 1 ? 1 : 0;
}

void MainViews::SummaryCommand(int mode)
{
    if (mode == m_state.SummaryMode)
        return;
    SetSummaryMode(mode);
}

void MainViews::SortCommand(int mode)
{
    if (mode == m_state.SortMode)
        return;
    m_state.SortMode = mode;
    // A step whose object is gone (3420) is passed over; any other failure is reported with its
    // number and ends the command.
    const auto step = [this](const auto &run) {
        try {
            run();
        } catch (const DbError &e) {
            if (e.number() == kObjectInvalid)
                return true;
            m_ui.message(e.message() + QStringLiteral("\n\n[错误:") + QString::number(e.number()) + u']',
                         MsgIcon::Warning);
            return false;
        }
        return true;
    };
    step([this] { LoadRecordView(m_state.TimeStep, m_state.SortColumn[0], m_state.ViewDates); })
        && step([this] { LoadStockView(m_state.SortColumn[1]); })
        && step([this] { m_host.privateControl(false); });
}

bool ViewColumnEditable(const MainViewState &state, int index, const QString &field)
{
    if (index == 0)
        return state.RateEditMode && field == QStringLiteral("增值税率(‰)");
    static const QStringList stockCells{QStringLiteral("数量"), QStringLiteral("实际数量"), QStringLiteral("入库数量"),
                                        QStringLiteral("盈亏金额")};
    return state.StockEditMode && stockCells.contains(field);
}

} // namespace kv
