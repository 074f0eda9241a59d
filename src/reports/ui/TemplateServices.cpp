/*
 * Provides the PrintStandardBill service, which passes each request with its workspace on to
 * RunStandardBill.
 */
#include "reports/ui/TemplateServices.h"

#include "reports/StandardBill.h"
#include "workspace/Workspace.h"

namespace kv {

void registerTemplateServices(Workspace &ws)
{
    ws.services().provide<PrintStandardBill>(
        [&ws](int kind, const QString &billNumber) { RunStandardBill(ws, kind, billNumber); });
}

} // namespace kv
