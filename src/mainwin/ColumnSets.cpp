/*
 * Builds the columns of the two grids from their stored column sets and writes the shown widths
 * back. Map mode, summary mode and view kind together choose the set, both for reading and for
 * writing, so widths have to be saved before one of them changes. A layout key per grid lets
 * LoadItem skip a grid that already has the wanted columns.
 */
#include "mainwin/ColumnSets.h"

#include "core/CurrentDB.h"
#include "core/SchemaHelpers.h"
#include "mainwin/MainViewState.h"
#include "mainwin/MainViews.h"
#include "platform/UserService.h"
#include "mainwin/Quietly.h"

namespace kv {

void MainViews::LoadItem(int GoodOper, int TabIndex, bool bRefresh)
{
    const int index = TabIndex == 0 ? 0 : 1;
    const int kind = index == 0 ? GoodOper : m_state.StockViewKind;
    // With map mode 1, kind 0 and no summary the key is "1-0-0"; a change in one part forces a
    // rebuild.
    const QString key = QStringLiteral("%1-%2-%3").arg(m_state.MapMode).arg(kind).arg(m_state.SummaryMode);
    if (!bRefresh && m_layoutKey[index] == key)
        return;
    m_host.setGridShown(index, false);
    try {
        const QString item = GoodItemStr(GoodOper, index);
        m_host.clearGridColumns(index);
        const QString layout = CurrentItemDemo(m_state.SummaryMode, m_state.MapMode);
        if (layout.isEmpty())
            throw DbError(1002, QStringLiteral("Incorrect Item Definition!"));
        m_host.setGridColumns(index, ReadColumnSet(m_currentDB.get(), layout, item));
        m_layoutKey[index] = key;
        m_host.setGridShown(index, true);
    } catch (const DbError &e) {
        // The grid stays hidden and keeps its old key, so the next request builds it again.
        m_ui.message(e.message(), MsgIcon::Warning);
    }
}

void MainViews::WriteShownColumnWidths(int index)
{
    const int kind = index == 1 ? m_state.StockViewKind : m_state.GoodDir;
    WriteColumnWidths(m_currentDB.get(), CurrentItemDemo(m_state.SummaryMode, m_state.MapMode),
                      GoodItemStr(kind, index), m_host.gridColumns(index));
}

void MainViews::SaveColumnWidths(int index)
{
    try {
        WriteShownColumnWidths(index);
    } catch (const DbError &e) {
        m_ui.message(e.message(), MsgIcon::Warning);
    }
}

void MainViews::MapCommand(int index)
{
    if (index == m_state.MapMode)
        return;
    // Each step goes on whatever the one before it met.
    SaveColumnWidths(0);
    SaveColumnWidths(1);
    // Both saves find their set through MapMode, so it changes only after them; otherwise the old
    // layout's widths would go to the new layout's set.
    m_state.MapMode = index;
    quietly([&] { LoadItem(m_state.GoodDir, 0, false); });
    quietly([&] { m_host.requeryView(0); });
    quietly([&] { LoadItem(m_state.StockViewKind, 1, false); });
    quietly([&] { m_host.requeryView(1); });
}

} // namespace kv
