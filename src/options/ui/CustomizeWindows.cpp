/*
 * Hooks two modal windows into the workspace: the customization window as a menu command that
 * needs a right, the user-tables window as a service. Neither opens while no account set is open,
 * and an exception ends as a warning message.
 */
#include "options/ui/CustomizeWindows.h"

#include "options/frmCustomize.h"
#include "options/frmUsrTBLs.h"
#include "posting/PostResult.h"
#include "platform/UserService.h"
#include "workspace/Workspace.h"

namespace kv {

void registerCustomizeWindows(Workspace &ws)
{
    ws.commands()
        .add(QStringLiteral("mnuFileCustomize"),
             [&ws] {
                 if (!ws.core.CurrentDB.isOpen())
                     return;
                 try {
                     frmCustomize window(ws);
                     window.exec();
                 } catch (...) {
                     ws.ui().message(currentExceptionText(), MsgIcon::Warning);
                 }
             })
        .needsRight(14, 3);   // 数据结构定制
    ws.services().provide<ShowUsrTBLs>([&ws] {
        if (!ws.core.CurrentDB.isOpen())
            return 0;
        // The result is 1 once the window has run and closed; a closed account set or an exception
        // gives 0.
        try {
            frmUsrTBLs window(ws);
            window.exec();
            return 1;
        } catch (...) {
            ws.ui().message(currentExceptionText(), MsgIcon::Warning);
            return 0;
        }
    });
}

} // namespace kv
