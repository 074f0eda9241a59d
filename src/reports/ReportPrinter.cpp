#include "reports/ReportPrinter.h"

#include "core/FileHelpers.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "platform/UserService.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

namespace kv {

std::unique_ptr<PrintDevice> OpenPrinterDevice(Workspace &ws, const PrinterState &printers,
                                               const QString &documentName)
{
    const PrinterChoice &choice = printers.current;
    if (choice.isPdf() && ws.core.CurrentDB.isOpen()) {
        // The finished file is renamed over its target: over the open account set it would take the
        // place of every record, where the old system found the file in use.
        const QString target = choice.outputFile.isEmpty() ? PrinterState::defaultPdfFile() : choice.outputFile;
        if (sameFile(target, ws.core.CurrentDB->path()))
            throw PrintDeviceError(75, QStringLiteral("路径/文件访问错误: ") + target);
    }
    return printers.openDevice(documentName);
}

std::unique_ptr<PrintDevice> OpenCurrentPrinter(Workspace &ws, const QString &documentName)
{
    std::optional<PrinterState> fallback;
    PrinterState *printers = nullptr;
    if (auto current = ws.services().get<CurrentPrinter>())
        printers = &current();
    else
        printers = &fallback.emplace();
    try {
        return OpenPrinterDevice(ws, *printers, documentName);
    } catch (const PrintDeviceError &e) {
        ws.ui().message(QStringLiteral("发生错误: ") + e.message(), MsgIcon::Warning);
        return nullptr;
    }
}

bool PrintReport(Workspace &ws, QVector<PrintColumn> &columns, const QString &title, Recordset &rs,
                 const QString &subtitle, const QString &closingText, const QString &groupField,
                 bool autoWidths, short &panels, bool &landscape)
{
    UserService &ui = ws.ui();
    std::unique_ptr<PrintDevice> device = OpenCurrentPrinter(ws, title);
    if (!device)
        return false;
    Database &db = ws.core.CurrentDB.get();
    // Read as the options dialog reads it: "30.0" or " 30 " that another version wrote is 30, not a
    // text of no number that would wrap every column to nothing.
    const int wrapWidth =
        SettingLongValue(GetSysValue(QStringLiteral("WrapWidth"), QStringLiteral("0"), db, ui)).value_or(0);
    const clsPrivate *user = ws.currentUser();
    ReportEnv env{db, ui, *device, user ? user->Name : QString(), wrapWidth};
    return PrintReport(env, columns, title, rs, subtitle, closingText, groupField, autoWidths, panels,
                       landscape);
}

} // namespace kv
