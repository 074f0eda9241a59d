#include "query/ui/QueryWindows.h"

#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "query/frmTotalMan.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QTimer>

namespace kv {

void registerQueryWindows(Workspace &ws)
{
    provideFilterServices(ws);
    ws.services().provide<ShowQuery>([&ws] {
        // Modeless: several query windows may be open beside the main window.
        auto *window = new frmQuery(ws, QApplication::activeWindow());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowFlag(Qt::Window);
        // Its lists belong to the open account set: it closes with it.
        QObject::connect(&ws, &Workspace::accountSetClosing, window, &QWidget::close);
        // It is the command 综合数据查询 left open: a user who logs in after the one who opened it
        // and does not hold that right does not get it through this window.
        QObject::connect(&ws, &Workspace::userChanged, window, [&ws, window] {
            if (!ws.hasRight(8, 2))
                window->close();
        });
        window->show();
    });
    ws.services().provide<ShowTotals>([&ws] {
        frmTotalMan window(ws);
        // Set to start at once, the totals are worked out as soon as the window is up: the rows are
        // read with the window in front of the main window, whose commands wait behind it, and
        // 停止 and 关闭 can end the reading.
        QTimer::singleShot(0, &window, [&window] { window.startIfWanted(); });
        window.exec();
    });
    // The right is asked where the command runs: a key, the toolbar or another window reaches it
    // without its menu entry.
    ws.commands()
        .add(QStringLiteral("mnuShowLogons"),
             [&ws] {
                 RunQuery(ws, QStringLiteral("SELECT ALL * FROM 登录记录表"), QStringLiteral("用户登录记录"), false, false);
             })
        .needsRight(0, 2);   // 用户登录记录
}

} // namespace kv
