#include "mainwin/ui/MainPostingViews.h"

#include "core/SchemaViews.h"
#include "mainwin/MainViews.h"
#include "mainwin/frmMain.h"
#include "platform/Recordset.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"
#include "workspace/MainViewState.h"

#include <QTimer>

namespace kv {

namespace {

// The saved query the record view of a kind shows its rows from.
QString recordQueryOf(int goodDir)
{
    return goodDir == 4 ? kProfitQuery : RegisterQueryName(goodDir);
}

// The saved query the stock view of a kind shows its rows from (a running check shows its lines).
QString stockQueryOf(int kind)
{
    switch (kind) {
    case 0: return kStockQuantityQuery;
    case 1: return kLayerQuery;
    case 2:
    case 6: return QStringLiteral("盘库登记表");
    case 3: return QStringLiteral("盘库盈亏表");
    default: return {};
    }
}

} // namespace

MainPostingViews::MainPostingViews(frmMain &window) : m_window(window)
{
}

MainPostingViews::~MainPostingViews() = default;

Recordset *MainPostingViews::currentRowOf(int index, const QString &query, std::unique_ptr<Recordset> &row)
{
    DataSource *grid = m_window.Data(index);
    if (!grid->isOpen() || m_window.views().viewSql(index).isEmpty() || !grid->database()
        || m_window.viewState().SummaryMode > 0 || query.isEmpty()) {
        row.reset();
        return nullptr;
    }
    // The row is read afresh each time: the grid may have moved, been reloaded or edited since.
    // Without a current row the result is empty, so nothing gets cancelled.
    const QVariant key = grid->hasCurrentRow() ? grid->currentKey() : QVariant();
    row = std::make_unique<Recordset>(
        *grid->database(),
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(query, QueryTableModel::kRowKey),
        QVariantList{key.isValid() && !key.isNull() ? key : QVariant(qlonglong(-1))});
    return row.get();
}

Recordset *MainPostingViews::recordView()
{
    m_rowBefore = m_window.Data(0)->currentRow();
    return currentRowOf(0, recordQueryOf(m_window.viewState().GoodDir), m_record);
}

int MainPostingViews::goodDir() const
{
    return m_window.viewState().GoodDir;
}

int MainPostingViews::summaryMode() const
{
    return m_window.viewState().SummaryMode;
}

void MainPostingViews::requeryRecordView()
{
    MainViewState &state = m_window.viewState();
    m_record.reset();
    m_window.views().LoadRecordView(state.TimeStep, state.SortColumn[0], state.ViewDates);
}

bool MainPostingViews::showPosted(const PostedRecord &posted)
{
    DataSource *grid = m_window.Data(0);
    if (!grid->isOpen())
        return true;
    if (!posted.cancelled && grid->gotoBookmark(posted.rowKey))
        return true;
    // The cancelled row is gone (or the posted one is outside the view): the grid stays at the
    // place it stood, on the row that took it.
    if (m_rowBefore >= 0) {
        if (!grid->model()->showRow(m_rowBefore))
            grid->model()->fetchAll();
        const int rows = grid->model()->rowCount();
        if (rows > 0)
            grid->setCurrentRow(qMin(m_rowBefore, rows - 1));
    }
    return true;
}

void MainPostingViews::requeryStockView()
{
    MainViewState &state = m_window.viewState();
    m_window.views().LoadStockView(state.SortColumn[1]);
}

Recordset *MainPostingViews::stockView()
{
    return currentRowOf(1, stockQueryOf(m_window.viewState().StockViewKind), m_stock);
}

QString MainPostingViews::viewStatement(int index) const
{
    return index == 0 || index == 1 ? m_window.views().viewSql(index) : QString();
}

bool MainPostingViews::showStockRow(const QVariant &rowKey)
{
    DataSource *grid = m_window.Data(1);
    return grid->isOpen() && grid->gotoBookmark(rowKey);
}

void MainPostingViews::showViewTotals(int which)
{
    // The engine counts the views from 1; the window's totals from 0, with 3 for both.
    switch (which) {
    case 1: m_window.views().ShowViewTotals(0); break;
    case 2: m_window.views().ShowViewTotals(1); break;
    case 3: m_window.views().ShowViewTotals(3); break;
    default: break;
    }
}

void MainPostingViews::setHeartbeat(bool enabled)
{
    if (enabled)
        m_window.Timer1()->start();
    else
        m_window.Timer1()->stop();
}

} // namespace kv
