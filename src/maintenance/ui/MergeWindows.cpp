/*
 * Adds the mnuFileCombine command, which shows the combine window and is enabled only while
 * CurrentDB is open.
 */
#include "maintenance/ui/MergeWindows.h"

#include "maintenance/frmImports.h"
#include "workspace/Workspace.h"

namespace kv {

void registerMergeWindows(Workspace &ws)
{
    ws.commands()
        .add(QStringLiteral("mnuFileCombine"), [&ws] { ShowCombineWindow(ws); })
        .enabledWhen([&ws] { return ws.core.CurrentDB.isOpen(); });
}

} // namespace kv
