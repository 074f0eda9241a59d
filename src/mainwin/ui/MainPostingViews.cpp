#include "mainwin/ui/MainPostingViews.h"

#include "core/DocKind.h"
#include "core/SchemaViews.h"
#include "mainwin/MainViews.h"
#include "mainwin/frmMain.h"
#include "platform/Database.h"
#include "platform/KeyMarkers.h"
#include "platform/Recordset.h"
#include "platform/ui/DataGrid.h"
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

// Whether a row read afresh by a grid's current key is the row the grid shows: the values the row
// keeps for life agree wherever the grid holds them. A record keeps its document number, goods,
// quantity and time; a stock row, a cost layer or a check line keeps its goods, location and time
// stamp, while postings change its quantity.
bool sameRecord(const DataSource &grid, const Recordset &fresh, const QStringList &identity)
{
    const QStringList freshFields = fresh.fieldNames();
    for (const QString &field : identity) {
        if (grid.model()->fieldIndex(field) < 0 || !freshFields.contains(field, Qt::CaseInsensitive))
            continue;
        const QVariant shown = grid.value(field);
        const QVariant now = fresh.value(field);
        if (shown.isNull() != now.isNull() || shown.toString() != now.toString())
            return false;
    }
    return true;
}

const QStringList &identityOf(int index)
{
    static const QStringList record{QStringLiteral("入库单号"), QStringLiteral("出库单号"), QStringLiteral("调拨单号"),
                                    QStringLiteral("处理单号"), QStringLiteral("ID"), QStringLiteral("数量"),
                                    QStringLiteral("时间")};
    static const QStringList stock{QStringLiteral("ID"), QStringLiteral("货位"), QStringLiteral("时标")};
    return index == 0 ? record : stock;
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
    for (int i = 0; i < 2; ++i) {
        noteRead(i);
        QObject::connect(m_window.Data(i), &DataSource::reloaded, &m_readWatch, [this, i] { noteRead(i); });
    }
}

void MainPostingViews::noteRead(int index)
{
    m_readVersion[index] = -1;
    DataSource *grid = m_window.Data(index);
    if (!grid->isOpen() || !grid->database())
        return;
    try {
        m_readVersion[index] = grid->database()->scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    } catch (const DbError &) {
    }
}

bool MainPostingViews::changedElsewhere() const
{
    // The data version moves with every commit of another connection to the file, never with this
    // connection's own.
    for (int i = 0; i < 2; ++i) {
        DataSource *grid = m_window.Data(i);
        if (!grid->isOpen() || !grid->database())
            continue;
        if (m_readVersion[i] < 0)
            return true;
        try {
            if (grid->database()->scalar(QStringLiteral("PRAGMA data_version")).toLongLong() != m_readVersion[i])
                return true;
        } catch (const DbError &) {
            return true;
        }
    }
    return false;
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
    const auto readRow = [&](const QVariant &k) {
        row = std::make_unique<Recordset>(
            *grid->database(),
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(query, QueryTableModel::kRowKey),
            QVariantList{k.isValid() && !k.isNull() ? k : QVariant(qlonglong(-1))});
    };
    readRow(key);
    // The record tables give a deleted row's key to the next row written when it was the last one:
    // a record that another workstation cancelled (or replaced by a modification) may have handed
    // its key to a record this grid has not shown yet. So may a stock row emptied, or a layer
    // consumed, at another workstation hand its key to another goods item's new row. The row the
    // user chose is the one whose own values the grid shows; a row by its key with other values is
    // not it, and counts as gone.
    if (!row->isEmpty() && !sameRecord(*grid, *row, identityOf(index)))
        readRow(QVariant());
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

bool MainPostingViews::refreshAfterPosting(const PostedRecord &posted)
{
    MainViewState &state = m_window.viewState();
    DataSource *grid = m_window.Data(0);
    // A goods registration writes no record: the record view is read again for the goods it shows,
    // and stays on the record it stood on. A registration made on the way through a modification
    // (a line corrected to goods the set lacks) runs before the modification reads that record:
    // moved to another row, the view had another record replaced.
    if (posted.kind < 0) {
        const QVariant key = grid->isOpen() && grid->hasCurrentRow() ? grid->currentKey() : QVariant();
        requeryRecordView();
        if (key.isValid() && !key.isNull())
            grid->gotoBookmark(key);
        requeryStockView();
        m_window.views().ShowViewTotals(3);
        return true;
    }
    QueryTableModel *rows = grid->model();
    // A processing record may offset earlier ones, a cancel or modification removes a row: those
    // views are read again. So is a view sorted by its header (its ties are not fixed).
    const bool simpleKind = posted.kind == DocKind::StockIn || posted.kind == DocKind::StockOut
                            || posted.kind == DocKind::Transfer;
    if (!simpleKind || posted.cancelled || posted.replaced || posted.kind != state.GoodDir || state.SummaryMode > 0
        || !grid->isOpen() || !grid->sortField().isEmpty() || !rows->readsByKeys() || posted.rowKey.isNull())
        return false;
    // Another workstation's records and stock since the grids read their rows are in neither grid
    // nor in their totals: both are read and counted again.
    if (changedElsewhere())
        return false;
    Database &db = *grid->database();
    QVariantList written;
    db.forEachRow(QStringLiteral("SELECT rowid FROM %1 WHERE rowid BETWEEN ? AND ? ORDER BY rowid")
                      .arg(quoteSqlName(RecordTableName(posted.kind))),
                  {posted.rowKey, posted.lastRowKey.isNull() ? posted.rowKey : posted.lastRowKey},
                  [&written](const QVariantList &row) {
                      written << row.at(0);
                      return true;
                  });

    m_record.reset();
    int postedRow = QueryTableModel::kKeyNotShown;
    QVariant postedKey;
    QVector<qint64> shown;
    for (const QVariant &key : std::as_const(written)) {
        const int row = rows->insertKeyInOrder(key);
        if (row == QueryTableModel::kKeyNotPlaced) {
            requeryRecordView();
            m_window.views().ShowViewTotals(0);
            showPosted(posted);
            postedRow = QueryTableModel::kKeyNotPlaced;
            shown.clear();
            break;
        }
        if (row == QueryTableModel::kKeyNotShown)
            continue;
        // The grid stands on the first row of the posting it shows (a kit's own row is not shown).
        if (shown.isEmpty()) {
            postedRow = row;
            postedKey = key;
        }
        shown << key.toLongLong();
    }
    if (postedRow >= 0) {
        rows->showRow(postedRow);
        // The row the grid stood on may have moved down under the new one.
        if (grid->currentRow() == postedRow)
            grid->setCurrentRow(-1);
        grid->setCurrentRow(postedRow);
    } else if (postedRow == QueryTableModel::kKeyReadLater) {
        grid->gotoBookmark(postedKey);
    }
    if (!shown.isEmpty()) {
        // Counted and summed as the panel counts the view, over the new rows alone.
        const KeyMarkers bound = keyMarkers(shown);
        const auto [count, sum] = CountAndSum(db,
                                              QStringLiteral("SELECT * FROM (%1) WHERE %2 IN (%3)")
                                                  .arg(m_window.views().viewSql(0), quoteSqlName(QueryTableModel::kRowKey),
                                                       bound.markers),
                                              RecordMoneyField(state.GoodDir), bound.values);
        m_window.views().AddToViewTotals(0, count, sum);
    }
    refreshStockView();
    return true;
}

void MainPostingViews::refreshStockView()
{
    const MainViewState &state = m_window.viewState();
    DataSource *grid = m_window.Data(1);
    std::optional<StockChangeWatch::Change> change;
    if (grid->isOpen() && grid->sortField().isEmpty() && state.StockViewKind == 0 && state.SummaryMode == 0
        && state.ViewFilter[1].trimmed().isEmpty())
        change = m_stockWatch.change(*grid->database());
    if (!change) {
        requeryStockView();
        m_window.views().ShowViewTotals(1);
        return;
    }
    if (change->goods.isEmpty())
        return;
    // A stock row written (a new location) or deleted (a location emptied), even when the one makes
    // up for the other, or a view in the order of a changed column: rows move.
    const QString sql = m_window.views().viewSql(1);
    const qsizetype orderAt = sql.lastIndexOf(QLatin1String(" ORDER BY "), -1, Qt::CaseInsensitive);
    const QString order = orderAt < 0 ? QString() : sql.mid(orderAt);
    const bool moves = change->addedRows != 0 || change->rowsCame != 0 || change->rowsGone != 0
                       || order.contains(QStringLiteral("数量"))
                       || order.contains(QStringLiteral("平均单价")) || order.contains(QStringLiteral("价值总额"));
    if (moves || !grid->model()->refreshKeys(change->rows)) {
        requeryStockView();   // its load counts the view
        return;
    }
    m_window.views().AddToViewTotals(1, change->addedRows, change->addedValue);
}

void MainPostingViews::requeryStockView()
{
    // A posting reads the stock grid again for what it changed (or put back, when it was refused):
    // the user's row in it is not the posting's business. The grid stays on the row it stood on when
    // the posting began.
    loadStockViewOnto(m_stockRowBefore, m_stockKeyBefore);
}

void MainPostingViews::requeryStockViewKeepingRow()
{
    const int row = stockRowNumber();
    loadStockViewOnto(row, row >= 0 ? m_window.Data(1)->currentKey() : QVariant());
}

void MainPostingViews::loadStockViewOnto(int row, const QVariant &key)
{
    m_window.views().LoadStockView(m_window.viewState().SortColumn[1]);
    // The row itself, or the row that took its place when it is gone.
    if (row >= 0 && !(key.isValid() && showStockRow(key)))
        showStockRowNumber(row);
}

Recordset *MainPostingViews::stockView()
{
    return currentRowOf(1, stockQueryOf(m_window.viewState().StockViewKind), m_stock);
}

QString MainPostingViews::viewStatement(int index) const
{
    return index == 0 || index == 1 ? m_window.views().viewSql(index) : QString();
}

QVariantList MainPostingViews::shownRowKeys(int index)
{
    DataSource *grid = m_window.Data(index);
    return grid->isOpen() ? grid->model()->allRowKeys() : QVariantList();
}

bool MainPostingViews::showStockRow(const QVariant &rowKey)
{
    DataSource *grid = m_window.Data(1);
    return grid->isOpen() && grid->gotoBookmark(rowKey);
}

int MainPostingViews::stockRowNumber()
{
    DataSource *grid = m_window.Data(1);
    return grid->isOpen() && grid->hasCurrentRow() ? grid->currentRow() : -1;
}

bool MainPostingViews::showStockRowNumber(int row)
{
    DataSource *grid = m_window.Data(1);
    if (!grid->isOpen() || row < 0)
        return false;
    if (!grid->model()->showRow(row))
        grid->model()->fetchAll();
    const int rows = grid->model()->rowCount();
    if (rows == 0)
        return false;
    grid->setCurrentRow(qMin(row, rows - 1));
    return true;
}

bool MainPostingViews::saveStockEdit()
{
    return m_window.DBGrid(1)->commitOpenEditor();
}

bool MainPostingViews::saveRecordEdit()
{
    return m_window.DBGrid(0)->commitOpenEditor();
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
    // The heartbeat is off exactly while a posting runs: that is when the stock changes are noted.
    if (enabled) {
        m_stockWatch.disarm();
        m_stockRowBefore = -1;
        m_window.Timer1()->start();
    } else {
        // Where the grid stands when the posting begins: it stays there when the posted row is not shown.
        m_rowBefore = m_window.Data(0)->currentRow();
        m_stockRowBefore = stockRowNumber();
        m_stockKeyBefore = m_stockRowBefore >= 0 ? m_window.Data(1)->currentKey() : QVariant();
        m_window.Timer1()->stop();
        if (Database *db = m_window.Data(1)->database())
            m_stockWatch.arm(*db);
    }
}

} // namespace kv
