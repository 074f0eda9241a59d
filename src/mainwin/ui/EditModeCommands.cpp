// The edit modes of the main window's grids: the stock grid's (typing counted quantities while a
// check runs, editing stock rows by hand) with its fill and mark keys, and the record grid's
// tax-rate column in the profit view. Typed values go straight into the rows behind the grid.
#include "mainwin/MenuTree.h"
#include "mainwin/Quietly.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"
#include "workspace/Workspace.h"

namespace kv {

namespace {

constexpr int kCheckRunning = 6;

} // namespace

void MainCommands::registerEditModeCommands()
{
    CommandRegistry &registry = m_program.workspace().commands();
    MainViewState &view = m_program.view;
    const auto add = [&](const QString &name, std::function<void()> handler, std::function<bool()> rule) {
        if (registry.contains(name))
            return;
        registry.add(name, std::move(handler)).enabledWhen(std::move(rule));
        m_registered << name;
    };
    // The edit mode of stock kinds 0 to 3, each with the right to change rows of that kind.
    add(menuArrayName(QStringLiteral("mnuSubModify"), 1), [this] { StockEditSwitch(); }, [this, &view] {
        return view.StockViewKind >= 0 && view.StockViewKind <= 3 && view.SummaryMode == 0
               && hasRight(6 + view.StockViewKind, 1);
    });
    add(menuArrayName(QStringLiteral("mnuSubModify"), 3), [this] { FillCountedLine(); },
        [&view] { return view.StockViewKind == kCheckRunning && view.StockEditMode; });
    add(menuArrayName(QStringLiteral("mnuSubModify"), 5), [this] { ToggleProcessed(); },
        [&view] { return view.StockViewKind == 3 && view.StockEditMode; });
    add(QStringLiteral("mnuRateModi"), [this] { mnuRateModi_Click(); },
        [&view] { return view.GoodDir == 4 && view.SummaryMode == 0; });
    registry.command(QStringLiteral("mnuRateModi"))->needsRight(10, 1);
}

void MainCommands::moveOffAndBack(int index)
{
    DataGrid *grid = m_program.mainWindow()->DBGrid(index);
    const int row = grid->currentRow();
    const int column = grid->currentColumn();
    if (!grid->model() || row < 0 || column < 0)
        return;
    const int rows = grid->rowCount();
    if (row + 1 < rows)
        grid->setCurrentCell(row + 1, column);
    else if (row > 0)
        grid->setCurrentCell(row - 1, column);
    else
        grid->setCurrentCell(-1, -1);
    grid->setCurrentCell(qMin(row, grid->rowCount() - 1), column);
}

void MainCommands::StockEditSwitch()
{
    MainViewState &view = m_program.view;
    try {
        if (!view.StockEditMode
            && m_ui.message(QStringLiteral("警告:人工修改记录,容易导致数据混乱,您确实了解相关禁忌吗?是否继续?"),
                            MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No)
                   != MsgAnswer::Yes)
            return;
        view.StockEditMode = !view.StockEditMode;
        DataGrid *grid = m_program.mainWindow()->DBGrid(1);
        if (view.StockEditMode) {
            DBGrid_RowColChange(1, -1);
        } else {
            moveOffAndBack(1);
            grid->setMarqueeStyle(DataGrid::Marquee::DottedCellBorder);
        }
        PrivateControl(false);
        Data_Reposition(1);
    } catch (const std::exception &e) {
        m_ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

void MainCommands::FillCountedLine()
{
    DataSource *data = m_program.mainWindow()->Data(1);
    try {
        // A count still being typed into its cell is the line's count: it is saved before the line is
        // looked at, so F7 neither fills over it nor drops it.
        if (!m_program.mainWindow()->DBGrid(1)->commitOpenEditor())
            return;
        if (!data->isOpen() || data->isEmpty() || !data->hasCurrentRow()) {
            m_ui.beep();
            return;
        }
        // A line already counted keeps its count: F7 fills only what nobody typed.
        if (!data->value(QStringLiteral("实际数量")).isNull()) {
            m_ui.beep();
            return;
        }
        // Another workstation counting the same check may have typed this line's count since the
        // grid was read: the line is read again, and a count found there stands and is shown.
        const QString base = data->model()->baseTable();
        if (Database *db = data->database(); db && !base.isEmpty()) {
            const QVariant counted = db->scalar(
                QStringLiteral("SELECT 实际数量 FROM %1 WHERE rowid = ?").arg(quoteSqlName(base)), {data->currentKey()});
            if (counted.isValid() && !counted.isNull()) {
                data->requery();
                m_ui.beep();
                return;
            }
        }
        data->setValue(data->currentRow(), QStringLiteral("实际数量"), data->value(QStringLiteral("登记数量")));
        data->moveNext();   // stays on the last line
    } catch (const std::exception &e) {
        m_ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

void MainCommands::ToggleProcessed()
{
    DataSource *data = m_program.mainWindow()->Data(1);
    try {
        // What is still being typed into a cell of the line is saved with the mark, not dropped.
        if (!m_program.mainWindow()->DBGrid(1)->commitOpenEditor())
            return;
        if (!data->isOpen() || !data->hasCurrentRow())
            return;
        // Marking by hand posts nothing.
        const bool done = toBool(data->value(QStringLiteral("处理完毕")));
        data->setValue(data->currentRow(), QStringLiteral("处理完毕"), done ? 0 : 1);
        Data_Reposition(1);
    } catch (const std::exception &e) {
        m_ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

void MainCommands::mnuRateModi_Click()
{
    MainViewState &view = m_program.view;
    if (!view.RateEditMode
        && m_ui.message(QStringLiteral("提示:修改利润核算记录税率只影响单条记录的利润核算!继续吗?"), MsgIcon::Information,
                        MsgButtons::YesNo, MsgAnswer::Yes)
               != MsgAnswer::Yes)
        return;
    view.RateEditMode = !view.RateEditMode;
    DataGrid *grid = m_program.mainWindow()->DBGrid(0);
    if (view.RateEditMode) {
        quietly([&] {
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->columnCaption(c) == QStringLiteral("增值税率(‰)")) {
                    grid->setCurrentColumn(c);
                    break;
                }
        });
        quietly([&] { grid->setMarqueeStyle(DataGrid::Marquee::FloatingEditor); });
        quietly([&] { grid->setFocus(); });
    } else {
        quietly([&] { moveOffAndBack(0); });
        quietly([&] { grid->setMarqueeStyle(DataGrid::Marquee::DottedCellBorder); });
    }
    quietly([&] { PrivateControl(false); });
}

} // namespace kv
