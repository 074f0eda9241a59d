/*
 * Registers a service that runs the options dialog modally and does nothing while no account set
 * is open.
 */
#include "options/ui/OptionsWindows.h"

#include "options/frmOptions.h"
#include "workspace/Workspace.h"

namespace kv {

void registerOptionsWindows(Workspace &ws)
{
    ws.services().provide<ShowOptions>([&ws] {
        if (!ws.core.CurrentDB.isOpen())
            return;
        frmOptions dialog(ws);
        dialog.exec();
    });
}

} // namespace kv
