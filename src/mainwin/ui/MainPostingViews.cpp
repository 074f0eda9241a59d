#include "mainwin/ui/MainPostingViews.h"

#include "mainwin/MainViewState.h"
#include "mainwin/frmMain.h"
#include "platform/Recordset.h"
#include "platform/ui/DataSource.h"

#include <QTimer>

namespace kv {

namespace {

bool sameKey(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid() || a.isNull() || b.isNull())
        return false;
    bool okA = false;
    bool okB = false;
    const qlonglong na = a.toLongLong(&okA);
    const qlonglong nb = b.toLongLong(&okB);
    return okA && okB ? na == nb : a.toString() == b.toString();
}

} // namespace

MainPostingViews::MainPostingViews(frmMain &window) : m_window(window)
{
}

MainPostingViews::~MainPostingViews() = default;

Recordset *MainPostingViews::recordView()
{
    DataSource *grid = m_window.Data(0);
    const QString sql = m_window.views().viewSql(0);
    if (!grid->isOpen() || sql.isEmpty() || !grid->database() || m_window.viewState().SummaryMode > 0) {
        m_records.reset();
        m_recordsSql.clear();
        return nullptr;
    }
    // After a reload the engine looks for its row in the recordset as it stands; before a posting the
    // rows are read again, as the grid may have been reloaded or edited since the last one.
    if (m_follow && m_records && m_recordsSql == sql)
        return m_records.get();
    m_follow = false;
    m_records = std::make_unique<Recordset>(*grid->database(), sql);
    m_recordsSql = sql;

    const QVariant key = grid->currentKey();
    if (!m_records->isEmpty() && key.isValid()) {
        for (int row = 0; row < m_records->count(); ++row) {
            m_records->moveTo(row);
            if (sameKey(m_records->rowKey(), key))
                return m_records.get();
        }
    }
    // The grid has no current row (or it is gone): nothing is current, so nothing gets cancelled.
    if (!m_records->isEmpty()) {
        m_records->moveLast();
        m_records->moveNext();
    }
    return m_records.get();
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
    m_window.views().LoadRecordView(state.TimeStep, state.SortColumn[0], state.ViewDates);
    const QString sql = m_window.views().viewSql(0);
    if (m_records && !sql.isEmpty() && sql == m_recordsSql && state.SummaryMode == 0) {
        m_records->requery();
        m_follow = true;
    } else {
        m_records.reset();
        m_recordsSql.clear();
        m_follow = false;
        // The reloaded statement differs (a filter the database refused was dropped): the engine
        // gets a fresh recordset to look in.
        if (recordView())
            m_follow = true;
    }
}

void MainPostingViews::requeryStockView()
{
    followRecordView();
    MainViewState &state = m_window.viewState();
    m_window.views().LoadStockView(state.SortColumn[1]);
}

void MainPostingViews::showViewTotals(int which)
{
    followRecordView();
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
    // The heartbeat brackets each posting: a posting that stopped between the reload and the find
    // must not hand the next one a recordset standing elsewhere than the grid.
    if (enabled) {
        followRecordView();
        m_window.Timer1()->start();
    } else {
        m_follow = false;
        m_window.Timer1()->stop();
    }
}

void MainPostingViews::followRecordView()
{
    if (!m_follow)
        return;
    m_follow = false;
    if (!m_records || m_records->bof() || m_records->eof())
        return;
    DataSource *grid = m_window.Data(0);
    if (!grid->isOpen())
        return;
    grid->gotoBookmark(m_records->rowKey());
}

} // namespace kv
