// Tab and Shift+Tab in the grid of each master-data window move the focus on to the window's next and
// previous controls, as everywhere else in the window; the arrow keys move from cell to cell. A user
// who tabbed into the grid could not leave it again without the mouse.
#include "PartnersFixture.h"

#include "support/ui/DialogsDriver.h"
#include "masterdata/frmCusEmp.h"
#include "masterdata/frmGGroups.h"
#include "masterdata/frmGoodMan.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QApplication>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

class GridTabKey : public PartnersFixture
{
protected:
    GoodsWindowContext goodsContext()
    {
        GoodsWindowContext ctx{*db, ui};
        ctx.hasRight = [](int, int) { return true; };
        ctx.lastSearch = &lastSearch;
        ctx.appSettings = store.get();
        return ctx;
    }

    // What the keys reached, by object name, with the grid's current row after Down.
    struct Reached
    {
        QString afterTab;
        QString backToGrid;
        QString beforeGrid;
        int rowAfterDown = -1;
    };

    // Clicks the first cell of the shown window's grid, then presses Down, Tab, Shift+Tab and
    // Shift+Tab again, and closes the window with Esc.
    template <class W>
    static void walk(W *w, Reached &reached)
    {
        activate(w);
        DataGrid *grid = w->DBGrid;
        const QModelIndex first = grid->model()->index(0, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        QTest::keyClick(grid, Qt::Key_Down);
        reached.rowAfterDown = grid->currentIndex().row();
        const auto focusName = [] {
            QWidget *f = QApplication::focusWidget();
            return f ? f->objectName() : QString();
        };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.afterTab = focusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        reached.backToGrid = focusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        reached.beforeGrid = focusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
};

} // namespace

TEST_F(GridTabKey, LeavesTheGridOfEveryMasterDataWindow)
{
    addCustomer(QStringLiteral("甲方"), true, false, false);
    addCustomer(QStringLiteral("乙方"), true, false, false);
    const qint64 kit = addGoods(QStringLiteral("K1"), QStringLiteral("套装"), true);
    addComponent(kit, addGoods(QStringLiteral("A"), QStringLiteral("甲")), 1, 10);
    addComponent(kit, addGoods(QStringLiteral("B"), QStringLiteral("乙")), 2, 5);

    struct Case
    {
        const char *window;
        std::function<void(Reached &)> open;
        const char *afterTab;
        const char *beforeGrid;
    };
    const Case cases[] = {
        {"parties",
         [&](Reached &r) {
             onModal<frmCusEmp>([&](frmCusEmp *w) { walk(w, r); });
             ShowCusEmpWindow(context(), 0, true, false);
         },
         "cmdRefresh", "tbsComments"},
        {"goods",
         [&](Reached &r) {
             onModal<frmGoodMan>([&](frmGoodMan *w) { walk(w, r); });
             frmGoodMan::ShowModal(goodsContext(), 0);
         },
         "txtNewInf_0", "tvwTypes"},
        {"kit",
         [&](Reached &r) {
             onModal<frmGGroups>([&](frmGGroups *w) { walk(w, r); });
             ShowGGroupsWindow(context(), kit, QString());
         },
         "cmdAdd", "cmdClone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        Reached reached;
        c.open(reached);
        EXPECT_EQ(reached.rowAfterDown, 1);
        EXPECT_EQ(reached.afterTab, QString::fromLatin1(c.afterTab));
        EXPECT_EQ(reached.backToGrid, QStringLiteral("DBGrid"));
        EXPECT_EQ(reached.beforeGrid, QString::fromLatin1(c.beforeGrid));
    }
}
