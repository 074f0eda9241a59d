// The program: start-up, then the main window's message loop.
#include "core/OpenAccountSet.h"
#include "entry/ui/EntryWindows.h"
#include "masterdata/ui/GoodsWindows.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "mainwin/Startup.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/ui/QtUserService.h"
#include "query/ui/QueryWindows.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("StockKeeper"));
    QApplication::setApplicationDisplayName(kv::ProgramTitle());
    QApplication::setDesktopFileName(QStringLiteral("stockkeeper"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/stockkeeper.png")));

    kv::QtUserService ui;
    ui.defaultTitle = kv::ProgramTitle();
    // The program-wide state, commands and window services; each subsystem registers its windows.
    kv::Workspace workspace(ui);
    kv::registerEntryWindows(workspace);
    kv::registerGoodsWindows(workspace);
    kv::registerPartnerKitWindows(workspace);
    kv::registerQueryWindows(workspace);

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
