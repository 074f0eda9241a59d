#pragma once
// The running main window as the posting engine sees it: the record the record grid stands on, read
// by its row key (the cancel reads and removes it, the processing poster adds rows beside it), the
// reloads of both views after a posting, the status-bar totals and the heartbeat timer. After a
// posting the record grid reloads and stands on the posted row by its key: nothing here reads the
// whole view, so a posting costs the same however many rows the view shows.
#include "mainwin/StockChangeWatch.h"
#include "posting/PostingServices.h"

#include <QObject>
#include <QString>
#include <array>
#include <memory>

namespace kv {

class frmMain;

class MainPostingViews : public PostingViews
{
public:
    explicit MainPostingViews(frmMain &window);
    ~MainPostingViews() override;

    // A recordset of the one record the record grid stands on (its view's row of the grid's current
    // key); empty when the grid stands on no row. nullptr when the grid has no statement or shows a
    // summary: grouped rows are no records to cancel or add to.
    Recordset *recordView() override;
    int goodDir() const override;
    int summaryMode() const override;
    // Reloads the record view (its first page).
    void requeryRecordView() override;
    void requeryStockView() override;
    void requeryStockViewKeepingRow() override;
    void showViewTotals(int which) override;
    void setHeartbeat(bool enabled) override;
    // Stands the record grid on the posted row by its key, or after a cancel on the row that took
    // the cancelled one's place.
    bool showPosted(const PostedRecord &posted) override;
    // After a stock-in, stock-out or transfer into the record view of its kind: each record row the
    // posting wrote that the view shows is put in its place in the grid (found by key, not by reading
    // the view again), the grid stands on the first of them, and the record totals grow by their
    // count and amounts.
    bool refreshAfterPosting(const PostedRecord &posted) override;
    // The row the stock grid stands on, read by its key from the view of the stock-view kind.
    Recordset *stockView() override;
    QString viewStatement(int index) const override;
    QVariantList shownRowKeys(int index) override;
    bool showStockRow(const QVariant &rowKey) override;
    bool saveStockEdit() override;
    bool saveRecordEdit() override;
    int stockRowNumber() override;
    bool showStockRowNumber(int row) override;

private:
    // A recordset of the one row grid `index` stands on, read by its key from the query.
    Recordset *currentRowOf(int index, const QString &query, std::unique_ptr<Recordset> &row);
    // The stock view after a posting: the changed rows it holds read again by key and its totals
    // moved by the change, when the rows keep their places; else reloaded and counted.
    void refreshStockView();
    // Notes the account set's state as grid `index` read its rows; whether another connection (another
    // workstation) has committed since either grid read its rows.
    void noteRead(int index);
    bool changedElsewhere() const;

    frmMain &m_window;
    std::unique_ptr<Recordset> m_record;
    std::unique_ptr<Recordset> m_stock;
    int m_rowBefore = -1;   // the grid's row when the posting began (or the engine last asked for its record)
    // The stock grid's row (-1 for none) and its key when the posting began, while a posting runs.
    int m_stockRowBefore = -1;
    QVariant m_stockKeyBefore;
    void loadStockViewOnto(int row, const QVariant &key);
    StockChangeWatch m_stockWatch;   // armed while a posting runs (its heartbeat is off)
    std::array<qint64, 2> m_readVersion{-1, -1};   // the file's data version as each grid read its rows
    QObject m_readWatch;   // the context of the grids' reload notices
};

} // namespace kv
