#pragma once
// What the posting engine needs of the main window and of document entry. The windows implement
// these; tests and the posting benchmark use stand-ins. The engine calls them, never the windows.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv {

class Recordset;

// The record one posting wrote or one cancel removed.
struct PostedRecord
{
    int kind = -1;            // record kind 0 入库, 1 出库, 2 调拨, 3 处理; -1: no record (a goods
                              // registration, a stock query, a posting that failed)
    QString number;           // its document number
    QVariant rowKey;          // the row key of its record row: the first row the posting wrote (a
                              // kit writes one per component), or the row the cancel removed
    bool cancelled = false;   // the record was cancelled (a modification counts as a posting)
    QVariant lastRowKey;      // the row key of the last record row the posting wrote (rowKey when one)
    bool replaced = false;    // a modification: the posting replaced a record it first cancelled
};

// The main window's two views, its heartbeat and its totals.
class PostingViews
{
public:
    virtual ~PostingViews() = default;
    // The record view (the left grid): an updatable recordset over the register view of the
    // record-view kind for the current period; the cancel reads and deletes its current row and the
    // processing poster adds rows through it. nullptr when no view is loaded.
    virtual Recordset *recordView() = 0;
    // The record-view kind (GoodDir, 0 to 4) and the summary mode of the view (0 none).
    virtual int goodDir() const = 0;
    virtual int summaryMode() const = 0;
    virtual void requeryRecordView() = 0;
    virtual void requeryStockView() = 0;
    // Reads the stock view again and keeps the grid on the user's row: by its key, or by its place
    // when that row is gone.
    virtual void requeryStockViewKeepingRow() { requeryStockView(); }
    // Refreshes the totals of the views: 1 the record view, 2 the stock view, 3 both.
    virtual void showViewTotals(int which) = 0;
    // The heartbeat timer that rewrites the usage record; off while a posting holds the writer lock.
    virtual void setHeartbeat(bool enabled) = 0;
    // After the record view was requeried: stands it on the record just posted (or, after a
    // cancel, where the cancelled one stood) by its row key. False when the views cannot: the engine
    // then looks for the document number in recordView().
    virtual bool showPosted(const PostedRecord &posted) { return false; }
    // After a posting was committed: brings both views and their totals up to date by what the
    // posting wrote (its record rows, the stock rows it changed) instead of reading them again.
    // False when the views cannot (a summary, a cancel, a view that reads its rows another way): the
    // engine then requeries both views, stands on the record and counts the totals again.
    virtual bool refreshAfterPosting(const PostedRecord &posted) { return false; }

    // The stock view (the right grid) as the stock-check and correction commands use it: a
    // recordset of the one row it stands on (writable through its view's base table; empty without
    // a current row; nullptr when no view is loaded or it shows a summary), the statement each view
    // shows now (0 the record view, 1 the stock view; empty when none) and a move of the stock grid
    // onto a row by its row key (false when the row is not in the view).
    virtual Recordset *stockView() { return nullptr; }
    virtual QString viewStatement(int index) const { return {}; }
    // The row keys of every row a view shows (0 the record view, 1 the stock view), those not
    // scrolled into sight included, as the view read them: not the rows its statement gives now.
    virtual QVariantList shownRowKeys(int index) { return {}; }
    virtual bool showStockRow(const QVariant &rowKey) { return false; }
    // Writes a cell edit still open in the stock grid into its row, as moving off the row does.
    // False when the row refused the typed value (the grid has shown why).
    virtual bool saveStockEdit() { return true; }
    // The same for the record grid (a tax rate being typed in the rate edit mode).
    virtual bool saveRecordEdit() { return true; }
    // The stock grid's current row (-1 for none), and a move of the grid onto a row by its place,
    // onto the last row when the view has fewer (false when the view is empty).
    virtual int stockRowNumber() { return -1; }
    virtual bool showStockRowNumber(int row) { return false; }
};

// Document entry opened for the registration of goods that a line names but the account set lacks:
// a new entry window in goods-registration mode, given the line's texts 0 to 6 and values 1 to 4
// (the quantity set to "0"), keeping them (NewRegStart) and shown modally; the user registers the
// goods, which posts kind 5 on its own, or cancels. Returns when the window has closed.
class GoodsRegistrationHost
{
public:
    virtual ~GoodsRegistrationHost() = default;
    virtual void showGoodsRegistration(const QStringList &sTexts, const QStringList &sValues) = 0;
};

} // namespace kv
