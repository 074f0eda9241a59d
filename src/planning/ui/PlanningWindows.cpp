/*
 * Registers the functions that open the reference, plans and shortage windows as services of the
 * workspace, and removes abandoned temporary plans each time an account set opens.
 */
#include "planning/ui/PlanningWindows.h"

#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "planning/frmRefers.h"
#include "planning/frmShort.h"
#include "workspace/Workspace.h"

namespace kv {

void registerPlanningWindows(Workspace &ws)
{
    // Each lambda holds ws by reference, so the workspace must outlive any call made through these
    // services.
    ws.services().provide<ShowRefers>([&ws](const QVariant &goods, const QVariant &customer, const QString &disable,
                                            bool byName, int mode, int tab) {
        ShowRefersWindow(ws, goods, customer, disable, byName, mode, tab);
    });
    ws.services().provide<ShowPlans>([&ws] { ShowPlansWindow(ws); });
    ws.services().provide<ShowShortage>([&ws](const QString &code, const Currency &quantity) {
        ShowShortageWindow(ws, code, quantity);
    });
    // A shortage window that ended with the program leaves its temporary plan behind.
    QObject::connect(&ws, &Workspace::accountSetOpened, &ws, [&ws] {
        // An exception must not escape a slot into Qt's signal delivery, so a failed removal is
        // dropped and the next opening tries again.
        try {
            if (ws.core.CurrentDB.isOpen())
                RemoveAbandonedTemporaryPlans(ws.core.CurrentDB.get());
        } catch (...) {
        }
    });
}

} // namespace kv
