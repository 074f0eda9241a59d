// The program: start-up, then the main window's message loop.
#include "core/OpenAccountSet.h"
#include "entry/ui/EntryWindows.h"
#include "maintenance/ui/AccountFileWindows.h"
#include "maintenance/ui/SplitWindows.h"
#include "maintenance/ui/MergeWindows.h"
#include "options/ui/OptionsWindows.h"
#include "options/ui/CustomizeWindows.h"
#include "masterdata/ui/GoodsWindows.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "mainwin/Startup.h"
#include "mainwin/ui/ApplicationSetup.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainProgram.h"
#include "planning/ui/PlanningWindows.h"
#include "stockcheck/ui/VerifyWindows.h"
#include "platform/ui/QtUserService.h"
#include "script/ui/ScriptWidgets.h"
#include "users/clsPrivate.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "query/ui/QueryWindows.h"
#include "stockcheck/ui/StockCheckWindows.h"
#include "maintenance/ui/ExchangeWindows.h"
#include "workspace/Workspace.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kv::PrepareApplication(app);

    kv::QtUserService ui;
    ui.defaultTitle = kv::ProgramTitle();
    // The program-wide state, commands and window services; each subsystem registers its windows.
    kv::Workspace workspace(ui);
    // The document scripts stored in the account set run in the entry windows.
    workspace.scripts = kv::ProgramScriptHost([&workspace] {
        const kv::clsPrivate *user = workspace.currentUser();
        return user ? user->Name : QString();
    });
    kv::registerEntryWindows(workspace);
    kv::registerGoodsWindows(workspace);
    kv::registerPartnerKitWindows(workspace);
    kv::registerReportsWindows(workspace);
    kv::registerTemplateServices(workspace);
    kv::registerPlanningWindows(workspace);
    kv::registerVerifyWindows(workspace);
    kv::registerOptionsWindows(workspace);
    kv::registerCustomizeWindows(workspace);
    kv::registerQueryWindows(workspace);
    kv::registerStockCheckWindows(workspace);
    kv::registerAccountFileWindows(workspace);
    kv::registerSplitWindows(workspace);
    kv::registerMergeWindows(workspace);
    kv::registerExchangeWindows(workspace);

    kv::MainProgram program(workspace);
    kv::MainCommands commands(program, ui);   // the rights pass and the commands of the main window
    switch (program.Main()) {
    case kv::MainProgram::StartResult::Shown:
        break;
    case kv::MainProgram::StartResult::EndProgram:
        kv::EndProgramNow();
    case kv::MainProgram::StartResult::Failed:
        return 1;
    }
    // The main window ends the run when it closes.
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}
