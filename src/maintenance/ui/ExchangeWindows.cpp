#include "maintenance/ui/ExchangeWindows.h"

#include "core/ui/ShellDialogs.h"
#include "maintenance/DataExport.h"
#include "maintenance/ExportFormats.h"
#include "maintenance/frmImports.h"
#include "platform/Recordset.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QWidget>

namespace kv {

namespace {

// Whether the user may see the rows of a main view: the record view by the view right of its kind,
// the stock view by that of its kind (a running check shows the current check). A view the user
// may not see (the stock grid hidden for want of any stock-view right) is not exported either.
bool maySeeView(const Workspace &ws, int side)
{
    if (side == 0)
        return ws.hasRight(ws.view.GoodDir, 0);
    return ws.hasRight((ws.view.StockViewKind & 3) + 5, 0);
}

void exportData(Workspace &ws, const QString &connect, int verCode, Recordset *rec, const QString &title)
{
    ExportEnvironment env{ws.ui(), {}, {}, {}, {}};
    if (ws.core.CurrentDB.isOpen())
        env.protectedPath = ws.core.CurrentDB->path();
    env.chooseFile = [&ws](const QString &dialogTitle, const ExportTarget &target) {
        QString ext = target.defaultExtension;
        // The export asks its own question about an existing file (open it, or replace it).
        return ShowFileDialog(ws.ui(), QApplication::activeWindow(), dialogTitle, true, QStringLiteral("ExFile"), ext,
                              target.description + QLatin1Char(';') + target.pattern, QString(), true);
    };
    env.mainView = [&ws](int side, QString &name) -> std::unique_ptr<Recordset> {
        if (!maySeeView(ws, side))
            return nullptr;
        if (auto rows = ws.services().get<MainViewRows>())
            return rows(side, name);
        return nullptr;
    };
    env.viewFiltered = [&ws](int side) { return !ws.view.ViewFilter.at(side).isEmpty(); };
    RunDataExport(env, connect, verCode, rec, title);
}

} // namespace

void registerExchangeWindows(Workspace &ws)
{
    ws.services().provide<DataExport>([&ws](const QString &connect, int verCode, Recordset *rec, const QString &title) {
        exportData(ws, connect, verCode, rec, title);
    });

    ws.commands().add(QStringLiteral("mnuFileImport"), [&ws] { ShowImportWindow(ws); })
        .needsRight(15, 1)
        .enabledWhen([&ws] { return ws.core.CurrentDB.isOpen(); });

    struct Command { const char *name; const char *connect; int verCode; };
    static const Command commands[] = {
        {"mnuDBNMDB2x", "Microsoft Access;", 16}, {"mnuDBNMDB70", "Microsoft Access;", 32},
        {"mnuDBNdBASE3", "Dbase III;", 0},        {"mnuDBNdBASE4", "Dbase IV;", 0},
        {"mnuDBNdBASE5", "Dbase 5.0;", 0},        {"mnuDBNFox20", "FoxPro 2.0;", 0},
        {"mnuDBNFox25", "FoxPro 2.5;", 0},        {"mnuDBNFox26", "FoxPro 2.6;", 0},
        {"mnuDBNFox30", "FoxPro 3.0;", 0},        {"mnuDBNExcel3", "Excel 3.0;", 0},
        {"mnuDBNExcel4", "Excel 4.0;", 0},        {"mnuDBNExcel5", "Excel 5.0;", 0},
        {"mnuDBNExcel7", "Excel 8.0;", 0},        {"mnuDBNHTML", "HTML Export;", 0},
        {"mnuDBNText", "Text;", 0},
    };
    for (const Command &c : commands) {
        const QString connect = QString::fromLatin1(c.connect);
        const int verCode = c.verCode;
        ws.commands().add(QString::fromLatin1(c.name), [&ws, connect, verCode] {
            exportData(ws, connect, verCode, nullptr, QString());
        }).enabledWhen([&ws] { return ws.core.CurrentDB.isOpen(); });
    }
}

} // namespace kv
