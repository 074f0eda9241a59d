// The planning windows worked by keys alone: Tab and Shift+Tab in a grid move on to the window's other
// controls (the arrow keys move between cells), and Esc closes a window without writing.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "planning/frmShort.h"
#include "platform/ui/DataGrid.h"
#include "support/ui/DialogsDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace kv::test {

namespace {

class PlanningKeys : public PlanningFixture
{
protected:
    static QString focusName()
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    // Clicks the grid's first cell, presses Down, Tab, Shift+Tab and Shift+Tab again; returns where
    // each key left the focus and the row Down reached.
    static QStringList walk(DataGrid *grid)
    {
        const QModelIndex first = grid->model()->index(0, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        QTest::keyClick(grid, Qt::Key_Down);
        QStringList reached{QString::number(grid->currentIndex().row())};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << focusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        reached << focusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        reached << focusName();
        return reached;
    }
};

TEST_F(PlanningKeys, TabLeavesThePlansGrid)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, goods(QStringLiteral("A")));
    AddPlanItem(db(), plan, goods(QStringLiteral("B")));
    frmPlans w(*ws);
    activate(&w);
    const QStringList reached = walk(w.DBGrid);
    EXPECT_EQ(reached, (QStringList{QStringLiteral("1"), QStringLiteral("cmdAdd"), QStringLiteral("DBGrid"),
                                    QStringLiteral("tbsStyle")}));
}

TEST_F(PlanningKeys, TabLeavesTheShortageGridAndEscClosesTheWindow)
{
    const qint32 kit = goods(QStringLiteral("K"), true);
    component(kit, goods(QStringLiteral("A")), 1);
    component(kit, goods(QStringLiteral("B")), 1);
    frmShort w(*ws);
    activate(&w);
    w.txtCode->setText(QStringLiteral("K"));
    w.txtQuantity->setText(QStringLiteral("2"));
    QTest::keyClick(w.txtQuantity, Qt::Key_Return);
    ASSERT_EQ(w.DBGrid->model()->rowCount(), 2) << ui.lastMessage().toStdString();
    const QStringList reached = walk(w.DBGrid);
    EXPECT_EQ(reached.value(0), QStringLiteral("1"));
    EXPECT_NE(reached.value(1), QStringLiteral("DBGrid"));
    EXPECT_EQ(reached.value(2), QStringLiteral("DBGrid"));
    EXPECT_NE(reached.value(3), QStringLiteral("DBGrid"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

} // namespace

} // namespace kv::test
