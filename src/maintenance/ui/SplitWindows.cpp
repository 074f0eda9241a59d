/*
 * Adds the mnuFileSplit command, which is enabled only while CurrentDB is open.
 */
#include "maintenance/ui/SplitWindows.h"

#include "maintenance/frmDevider.h"
#include "workspace/Workspace.h"

#include <QApplication>

namespace kv {

void registerSplitWindows(Workspace &ws)
{
    ws.commands()
        .add(QStringLiteral("mnuFileSplit"), [&ws] {
            // The window lives on the stack, so it is gone once exec returns.
            frmDevider window(ws, QApplication::activeWindow());
            window.exec();
        })
        .enabledWhen([&ws] { return ws.core.CurrentDB.isOpen(); });
}

} // namespace kv
