#include "masterdata/ui/GoodsWindows.h"

#include "masterdata/frmGoodMan.h"
#include "workspace/Workspace.h"

#include <QApplication>

namespace kv {

namespace {

// The goods window's context at the moment it opens: the account set, settings, rights and the
// windows it opens in turn, as the workspace holds them then.
GoodsWindowContext goodsContext(Workspace &ws)
{
    GoodsWindowContext ctx{ws.core.CurrentDB.get(), ws.ui()};
    ctx.hasRight = [&ws](int category, int index) { return ws.hasRight(index, category); };
    ctx.AutoCapital = ws.settings.AutoCapital;
    ctx.AutoJump = ws.settings.AutoJump;
    ctx.AffirmNeeded = ws.settings.AffirmNeeded;
    ctx.lastSearch = &ProgramLastSearch();
    if (auto refers = ws.services().get<ShowRefers>())
        ctx.showRefers = [refers](qint64 id) {
            refers(QVariant(qlonglong(id)), QVariant(), QStringLiteral("Goods"), false, 0, 2);
        };
    if (auto kits = ws.services().get<ShowGGroups>())
        ctx.showGGroups = [kits](qint64 id) { kits(int(id), QString()); };
    return ctx;
}

} // namespace

void registerGoodsWindows(Workspace &ws)
{
    ws.services().provide<ShowGoodMan>([&ws](int id) {
        try {
            return frmGoodMan::ShowModal(goodsContext(ws), id, QApplication::activeWindow());
        } catch (const DbError &e) {
            ws.ui().message(e.message(), MsgIcon::Warning);
            return 0;
        }
    });
}

} // namespace kv
