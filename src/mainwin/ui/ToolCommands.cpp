#include "mainwin/ui/MainCommands.h"

#include "core/RegistrySettings.h"
#include "core/StatusLine.h"
#include "core/ui/RecordFinding.h"
#include "core/ui/ShellDialogs.h"
#include "core/SchemaHelpers.h"
#include "core/WorkingSettings.h"
#include "mainwin/ColumnSets.h"
#include "mainwin/Launchers.h"
#include "mainwin/Startup.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"
#include "users/UsersState.h"
#include "users/frmPrivate.h"
#include "core/DocKind.h"
#include "mainwin/Quietly.h"
#include "platform/OneAtATime.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <exception>

namespace kv {

namespace {

// Runs a handler that stops at its first failure and shows it with the warning icon.
template<typename F> void reported(UserService &ui, F &&f)
{
    try {
        f();
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        QApplication::processEvents();
    } catch (const std::exception &e) {
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
        QApplication::processEvents();
    }
}

// The field of the grid's current column. A grid without rows has no current cell, yet it still
// has a current column for the commands on it: its first, as when the view was loaded.
QString currentColumnField(const DataGrid *grid)
{
    const int column = grid->currentColumn();
    return grid->columnField(column >= 0 ? column : 0);
}

// The columns the column set of a grid's view now holds, as text (empty when it cannot be read).
QString storedColumnsOf(MainProgram &program, int index)
{
    if (!program.core.CurrentDB.isOpen())
        return {};
    const MainViewState &v = program.view;
    QStringList shown;
    try {
        for (const ViewColumn &c : ReadColumnSet(program.core.CurrentDB.get(), CurrentItemDemo(v.SummaryMode, v.MapMode),
                                                 GoodItemStr(index == 0 ? v.GoodDir : v.StockViewKind, index)))
            shown << QStringList{c.caption, c.field, QString::number(c.alignment), c.format,
                                 QString::number(c.widthTwips), QString::number(c.visible)}
                         .join(QChar(0x1f));
    } catch (const DbError &) {
        return {};
    }
    return shown.join(QChar(0x1e));
}

} // namespace


void MainCommands::mnuToolColTotal_Click()
{
    frmMain *w = m_program.mainWindow();
    int i = 0;
    QString field;
    quietly([&] {
        i = w->views().ActiveGridIndex();
        field = currentColumnField(w->DBGrid(i));
    });
    quietly([&] { ShowStatus(m_ui, QStringLiteral("正在进行数理统计,"), true); });
    quietly([&] {
        DataSource *data = w->Data(i);
        if (!data->isOpen() || field.isEmpty())
            return;
        Database &db = *data->database();
        const QVariantList params = data->model()->params();
        Recordset rs(db, data->sql(), params);
        const std::optional<FieldType> type = ResultFieldType(db, data->sql(), params, field);
        ShowColTotal(m_ui, w->lblTitle(i)->text(), field, rs, type);
    });
    quietly([&] { ShowStatus(m_ui, QString(), false); });
}

void MainCommands::mnuToolFind_Click(int index)
{
    if (index < 0 || index > 2)
        return;
    quietly([&] {
        frmMain *w = m_program.mainWindow();
        const int i = w->views().ActiveGridIndex();
        const QString field = currentColumnField(w->DBGrid(i));
        if (field.isEmpty() || !w->Data(i)->isOpen())
            return;
        DataSourceFindTarget target(*w->Data(i));
        QtKeyboardState keyboard;
        bool backward = index == 1;
        FindRecord(w->lblTitle(i)->text(), target, field, QString(), index != 0, backward, ProgramLastSearch(), m_ui, keyboard);
    });
}

void MainCommands::mnuHelpHomePage_Click()
{
    quietly([&] {
        const RegistrySettings store(m_program.core.AppRegKey);
        // Only a web address is handed to the desktop, whatever the setting holds.
        const QUrl url = AboutLinkUrl(ReadAboutLinks(store).homePage, false);
        if (url.isValid())
            ShellOpen(m_ui, url.toString());
    });
}

void MainCommands::mnuHelpUnion_Click()
{
    quietly([&] {
        const RegistrySettings store(m_program.core.AppRegKey);
        const QUrl url = AboutLinkUrl(
            store.setting(QStringLiteral("UnionPageAddress"), QStringLiteral("https://www.example.com/union/")), false);
        if (url.isValid())
            ShellOpen(m_ui, url.toString());
    });
}

void MainCommands::mnuPrvMan_Click()
{
    if (!hasRight(13, 1))
        return;
    quietly([&] { ShowPrivate(*m_program.users, m_ui, m_program.mainWindow()); });
}


void MainCommands::mnuToolRefers_Click()
{
    QAction *item = m_program.menus()->action(QStringLiteral("mnuToolRefers"));
    const auto showRefers = services().get<ShowRefers>();
    if (!item || !item->isEnabled() || !hasRight(10, 2) || !showRefers)
        return;
    reported(m_ui, [&] {
        frmMain *w = m_program.mainWindow();
        DataSource *data = w->Data(w->views().ActiveGridIndex());
        QString goods;
        QString party;
        // A field the current view lacks leaves its value empty.
        const auto read = [&](const QString &field) -> QString {
            try {
                const QVariant v = data->value(field);
                return v.isNull() ? QString() : v.toString();
            } catch (const DbError &e) {
                if (e.number() == 3265)
                    return {};
                throw;
            }
        };
        if (data->isOpen() && data->hasCurrentRow()) {
            goods = read(QStringLiteral("货品编码"));
            const QString field = ReferPartyField(m_program.view.GoodDir, OperModeWordFor(m_program.settings.OperMode));
            if (!field.isEmpty())
                party = read(field);
        }
        showRefers(goods, party, QString(), true, 0, 0);
    });
}

void MainCommands::mnuInfoMan_Click(int index)
{
    const WindowServices &l = services();
    const bool checkRunning = m_program.view.StockViewKind == 6;
    reported(m_ui, [&] {
        switch (index) {
        case 0:
            if (hasRight(9, 0) && l.has<ShowGoodMan>())
                l.get<ShowGoodMan>()(0);
            break;
        case 1:
            if (hasRight(10, 0) && !checkRunning && l.has<ShowCheckMan>() && l.get<ShowCheckMan>()(0) && l.has<CreatNewCheck>())
                l.get<CreatNewCheck>()();
            break;
        case 2:
            if (hasRight(11, 0) && l.has<ShowCusEmp>())
                l.get<ShowCusEmp>()(0, true, false);
            break;
        case 3:
            if (hasRight(12, 0) && l.has<ShowCusEmp>())
                l.get<ShowCusEmp>()(0, false, false);
            break;
        case 4:
            if (l.has<ShowUsrTBLs>())
                l.get<ShowUsrTBLs>()();
            break;
        case 5:
            if (hasRight(9, 0) && l.has<ShowGGroups>())
                l.get<ShowGGroups>()(0, QString());
            break;
        case 6:
            if (hasRight(9, 0) && l.has<ShowPlans>())
                l.get<ShowPlans>()();
            break;
        default:
            break;
        }
    });
}

void MainCommands::mnuOperCombine_Click(int index)
{
    // Index 0 goods codes, 1 customers, 2 employees.
    static const int actions[3] = {1, 3, 2};
    static const int rights[3] = {9, 11, 12};
    if (index < 0 || index > 2 || !hasRight(rights[index], 3) || !services().has<ShowCheckMan>())
        return;
    quietly([&] { services().get<ShowCheckMan>()(actions[index]); });
}

void MainCommands::mnuToolVerify_Click(int index)
{
    static const int tabs[3] = {1, 4, 5};
    if (index < 0 || index > 2 || !hasRight(13, 3) || m_program.view.StockViewKind == 6 || !services().has<ShowVerify>())
        return;
    quietly([&] { services().get<ShowVerify>()(tabs[index]); });
}

void MainCommands::mnuTotal_Click()
{
    if (!hasRight(9, 2) || !services().has<ShowTotals>())
        return;
    // The switch to the profit view loads it while pending events run: the command pressed again
    // meanwhile ran whole inside the first, its statistics window shown and closed before the first
    // one's came up over the same view. A start while one is on its way or up does nothing.
    static bool opening = false;
    const OneAtATime once(opening);
    if (once.refused())
        return;
    quietly([&] {
        if (m_program.view.GoodDir != DocKind::ProfitView)
            mnuDir_Click(4);
    });
    quietly([&] { services().get<ShowTotals>()(); });
}

void MainCommands::mnuQuery_Click()
{
    if (!hasRight(8, 2) || !services().has<ShowQuery>())
        return;
    quietly([&] { services().get<ShowQuery>()(); });
    quietly([&] {
        m_program.mainWindow()->activateWindow();
        QApplication::processEvents();
    });
}

void MainCommands::mnuOption_Click()
{
    if (!hasRight(8, 3) || m_program.view.StockViewKind == 6 || !services().has<ShowOptions>())
        return;
    // The options edit the column sets the two grids show (titles, order, widths, formats). A grid
    // left with the columns it had would show the old ones and, at its next change of view, store
    // its old widths over those just set: a grid whose set changed is built again from it.
    QString columnsBefore[2];
    for (int i = 0; i < 2; ++i)
        quietly([&] { columnsBefore[i] = storedColumnsOf(m_program, i); });
    quietly([&] {
        services().get<ShowOptions>()();
        QApplication::processEvents();
    });
    for (int i = 0; i < 2; ++i)
        quietly([&] {
            if (columnsBefore[i].isEmpty() || storedColumnsOf(m_program, i) == columnsBefore[i])
                return;
            MainViews &views = m_program.mainWindow()->views();
            MainViewState &v = m_program.view;
            views.LoadItem(i == 0 ? v.GoodDir : v.StockViewKind, i, true);
            if (i == 0)
                views.LoadRecordView(v.TimeStep, v.SortColumn[0], v.ViewDates);
            else
                views.LoadStockView(v.SortColumn[1]);
        });
    quietly([&] { Data_Reposition(0); });
    quietly([&] { PrivateControl(false); });
    quietly([&] {
        QAction *party = m_program.menus()->action(QStringLiteral("mnuSubTotal_1"));
        const QString word = OperModeWordFor(m_program.settings.OperMode);
        // The caption changes with every OperMode whose word differs from the one shown.
        if (party->text().left(2) == word)
            return;
        if (m_program.view.GoodDir == DocKind::StockOut) {
            MainViews &views = m_program.mainWindow()->views();
            views.LoadItem(1, 0, true);
            views.LoadRecordView(m_program.view.TimeStep, m_program.view.SortColumn[0], m_program.view.ViewDates);
        }
        party->setText(word + QStringLiteral("单位汇总(&T).."));
    });
}

} // namespace kv
