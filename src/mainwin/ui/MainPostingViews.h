#pragma once
// The running main window as the posting engine sees it: the record grid's rows as an updatable
// recordset standing on the grid's current row, the reloads of both views after a posting, the
// status-bar totals and the heartbeat timer. The grid follows the row the engine found afterwards.
#include "posting/PostingServices.h"

#include <QString>
#include <memory>

namespace kv {

class frmMain;

class MainPostingViews : public PostingViews
{
public:
    explicit MainPostingViews(frmMain &window);
    ~MainPostingViews() override;

    // A recordset over the statement the record grid shows, on the grid's current row (matched by
    // the row key). nullptr when the grid has no statement or shows a summary: grouped rows are no
    // records to cancel or add to.
    Recordset *recordView() override;
    int goodDir() const override;
    int summaryMode() const override;
    // Reloads the record view (and the recordset over it); the engine then looks for its new row.
    void requeryRecordView() override;
    void requeryStockView() override;
    void showViewTotals(int which) override;
    void setHeartbeat(bool enabled) override;

private:
    // Moves the record grid to the recordset's current row once the engine has positioned it.
    void followRecordView();

    frmMain &m_window;
    std::unique_ptr<Recordset> m_records;
    QString m_recordsSql;
    bool m_follow = false;
};

} // namespace kv
