/*
 * Registers three handlers with the workspace's services, each opening its window on request. They
 * capture ws by reference, so the workspace must outlive them.
 */
#include "stockcheck/ui/VerifyWindows.h"

#include "posting/PostResult.h"
#include "stockcheck/frmCheckMan.h"
#include "stockcheck/frmModify.h"
#include "stockcheck/frmVerify.h"
#include "workspace/Workspace.h"

#include <QApplication>

namespace kv {

void registerVerifyWindows(Workspace &ws)
{
    ws.services().provide<ShowCheckMan>([&ws](int lAction) { return ShowCheckManWindow(ws, lAction); });
    ws.services().provide<ShowVerify>([&ws](int tab) {
        // Construction, tab choice and modal run share one try: what they throw becomes a warning
        // message.
        try {
            frmVerify w(ws, QApplication::activeWindow());
            w.selectTab(tab);
            w.exec();
        } catch (...) {
            ws.ui().message(currentExceptionText(), MsgIcon::Warning);
        }
    });
    ws.services().provide<ShowModify>([&ws](const QString &code, int left, int top, bool enabled) {
        return ShowModifyWindow(ws, code, left, top, enabled);
    });
}

} // namespace kv
