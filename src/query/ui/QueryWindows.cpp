#include "query/ui/QueryWindows.h"

#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmTotalMan.h"
#include "workspace/Workspace.h"

namespace kv {

void registerQueryWindows(Workspace &ws)
{
    provideFilterServices(ws);
    ws.services().provide<ShowTotals>([&ws] {
        frmTotalMan window(ws);
        window.startIfWanted();
        window.exec();
    });
    ws.commands().add(QStringLiteral("mnuShowLogons"), [&ws] {
        RunQuery(ws, QStringLiteral("SELECT ALL * FROM 登录记录表"), QStringLiteral("用户登录记录"), false, false);
    });
}

} // namespace kv
