#include "planning/ui/PlanningWindows.h"

#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "planning/frmRefers.h"
#include "workspace/Workspace.h"

namespace kv {

void registerPlanningWindows(Workspace &ws)
{
    ws.services().provide<ShowRefers>([&ws](const QVariant &goods, const QVariant &customer, const QString &disable,
                                            bool byName, int mode, int tab) {
        ShowRefersWindow(ws, goods, customer, disable, byName, mode, tab);
    });
    ws.services().provide<ShowPlans>([&ws] { ShowPlansWindow(ws); });
}

} // namespace kv
