/*
 * Registers two window services, each a callback that builds a fresh context when called and opens
 * its window over the active one. A window therefore works on the account set open at that moment,
 * not at registration. The callbacks hold the workspace by reference, so it must outlive them.
 */
#include "masterdata/ui/PartnerKitWindows.h"

#include "masterdata/frmCusEmp.h"
#include "masterdata/frmGGroups.h"
#include "platform/DbError.h"
#include "platform/UserService.h"
#include "reports/ReportPrinter.h"
#include "workspace/Workspace.h"

#include <QApplication>

namespace kv {

PartnerKitContext partnerKitContext(Workspace &ws)
{
    PartnerKitContext ctx{ws.core.CurrentDB.get(), ws.ui(), ws.settings};
    // The context passes category first, the workspace takes index first; both are ints here, so a
    // mix-up would compile unnoticed.
    ctx.hasRight = [&ws](int category, int index) { return ws.hasRight(index, category); };
    ctx.lastSearch = &ProgramLastSearch();
    ctx.now = [&ws] { return ws.clock(); };
    // Looked up anew for each context: a service not provided by then is simply not assigned.
    if (auto refers = ws.services().get<ShowRefers>())
        ctx.showRefers = refers;
    ctx.printReport = [&ws](QVector<PrintColumn> &columns, const QString &title, Recordset &rs, const QString &subtitle,
                            const QString &closingText, const QString &groupField, bool autoWidths, short &panels,
                            bool &landscape) {
        return PrintReport(ws, columns, title, rs, subtitle, closingText, groupField, autoWidths, panels, landscape);
    };
    if (auto exportData = ws.services().get<DataExport>())
        ctx.exportData = exportData;
    return ctx;
}

void registerPartnerKitWindows(Workspace &ws)
{
    ws.services().provide<ShowCusEmp>([&ws](int lID, bool bCustomers, bool bAllTab) {
        try {
            return ShowCusEmpWindow(partnerKitContext(ws), lID, bCustomers, bAllTab, QApplication::activeWindow());
        } catch (const DbError &e) {
            ws.ui().message(e.message(), MsgIcon::Warning);
            // After a database error the caller gets 0 in place of the window's result.
            return 0;
        }
    });
    ws.services().provide<ShowGGroups>([&ws](int lID, const QString &sCode) {
        try {
            ShowGGroupsWindow(partnerKitContext(ws), lID, sCode, QApplication::activeWindow());
        } catch (const DbError &e) {
            ws.ui().message(e.message(), MsgIcon::Warning);
        }
    });
}

} // namespace kv
