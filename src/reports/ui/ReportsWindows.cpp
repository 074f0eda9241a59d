/*
 * Gives the workspace a current printer and the commands that use it. The printer state is
 * provided as a service first, then filled from the stored settings, and only then are the page
 * setup and report commands added, so no command is registered before the restore has run.
 */
#include "reports/ui/ReportsWindows.h"

#include "core/RegistrySettings.h"
#include "reports/PrinterSettings.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/PageSetup.h"
#include "workspace/Workspace.h"

#include <QApplication>

namespace kv {

namespace {

// The current printer lives as long as the workspace.
class PrinterHolder : public QObject
{
public:
    using QObject::QObject;
    PrinterState printers;
};

} // namespace

void registerReportsWindows(Workspace &ws)
{
    auto *holder = new PrinterHolder(&ws);
    ws.services().provide<CurrentPrinter>([holder]() -> PrinterState & { return holder->printers; });
    {
        RegistrySettings settings;
        RestorePrinterSettings(holder->printers, settings, ws.ui());
    }
    // The settings store is opened anew for each use of the command, and nothing of it is held
    // between uses.
    ws.commands().add(QStringLiteral("mnuFilePageSetup"), [holder] {
        RegistrySettings settings;
        mnuFilePageSetup(holder->printers, settings, QApplication::activeWindow());
    });
    registerReportCommands(ws);
}

} // namespace kv
