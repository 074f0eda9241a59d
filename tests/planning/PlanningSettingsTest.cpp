// What the plans and shortage windows keep for the user between openings: the only-short filter, the
// column widths and the chosen columns come back as they were left when the window opens again.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "planning/frmShort.h"
#include "planning/frmRefers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "core/RegistrySettings.h"
#include "support/ui/DialogsDriver.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace kv::test {

namespace {

// Opens a planning window, changes what it shows by mouse clicks or by setting a width, lets it
// go, then opens a new one and compares. Nothing but the settings store and the test database
// links two openings, because each window is destroyed before its successor is built. The helpers
// turn grids, tabs and tick lists into plain caption and code lists, so the expectations check
// content and order together. The plans window is tested for its filter and widths, the shortage
// window for its columns, the reference window for a list header.
class PlanningSettings : public PlanningFixture
{
protected:
    // Gives the first column with this caption, or -1 if the grid doesn't show it. Callers pass
    // the result on unchecked, so the caption must be on show when they ask.
    static int columnOf(DataGrid *grid, const QString &caption)
    {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnCaption(c) == caption)
                return c;
        return -1;
    }
    static QStringList captions(DataGrid *grid)
    {
        QStringList all;
        for (int c = 0; c < grid->columnCount(); ++c)
            all << grid->columnCaption(c);
        return all;
    }
    // Reads the code cells from the grid's model in row order, so a comparison fails on a wrong
    // order as well as on a wrong filter.
    static QStringList codes(DataGrid *grid)
    {
        QStringList all;
        const int code = columnOf(grid, QStringLiteral("货品编码"));
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            all << grid->model()->index(r, code).data().toString();
        return all;
    }
    static void clickTab(frmPlans *w, int index)
    {
        QTest::mouseClick(w->tbsStyle, Qt::LeftButton, {}, w->tbsStyle->tabRect(index).center());
    }
    // The click must land on the tick box, not on the text. The box sits at the row's left end, so
    // the point is half a row height in: a row 20 high starting at 0 is clicked at x = 10. The
    // rectangle is in viewport coordinates, hence the click on the viewport. A missing text fails
    // the assertion and leaves this helper only; the calling test goes on.
    static void clickTick(QListWidget *list, const QString &text)
    {
        QListWidgetItem *item = list->findItems(text, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << text.toStdString();
        const QRect box = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(box.left() + box.height() / 2, box.center().y()));
    }
    static QStringList ticked(QListWidget *list)
    {
        QStringList all;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                all << list->item(i)->text();
        return all;
    }
    QString stored(const QString &key) { return RegistrySettings().setting(key); }
};

// A plan whose detail has one short goods item (A) and one in stock (B).
TEST_F(PlanningSettings, PlansWindowReopensWithTheFilterAndTheWidthsLeft)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 b = goods(QStringLiteral("B"));
    stock(b, QStringLiteral("L1"), 10);
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    AddPlanItem(db(), plan, b);
    AnalyseOnStock(db(), false, plan);
    {
        frmPlans w(*ws);
        activate(&w);
        EXPECT_FALSE(w.chkShort->isChecked());
        clickTab(&w, 1);
        EXPECT_EQ(codes(w.DBGrid), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QTest::mouseClick(w.chkShort, Qt::LeftButton);
        EXPECT_EQ(codes(w.DBGrid), QStringList{QStringLiteral("A")});
        // The tick is in the store while the window is still open; it doesn't wait for the close.
        EXPECT_EQ(stored(QStringLiteral("ShortOnly")), QStringLiteral("1"));
        // The code column widened on the detail is as wide on the items: one width per caption.
        w.DBGrid->setColumnWidthTwips(columnOf(w.DBGrid, QStringLiteral("货品编码")), 2400);
        clickTab(&w, 0);
        EXPECT_EQ(w.DBGrid->columnWidthTwips(columnOf(w.DBGrid, QStringLiteral("货品编码"))), 2400);
        EXPECT_TRUE(w.chkShort->isChecked()) << "the items tab hides the filter but keeps it";
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    }
    frmPlans w(*ws);
    activate(&w);
    EXPECT_EQ(w.tbsStyle->currentIndex(), 0);
    EXPECT_FALSE(w.chkShort->isVisible());
    EXPECT_TRUE(w.chkShort->isChecked());
    // The tick is restored, yet both goods are listed: the filter acts on the detail tab only.
    EXPECT_EQ(codes(w.DBGrid), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(w.DBGrid->columnWidthTwips(columnOf(w.DBGrid, QStringLiteral("货品编码"))), 2400);
    clickTab(&w, 1);
    // No click on the box this time, so the restored tick alone must narrow the detail to A.
    EXPECT_EQ(codes(w.DBGrid), QStringList{QStringLiteral("A")});
    EXPECT_EQ(w.DBGrid->columnWidthTwips(columnOf(w.DBGrid, QStringLiteral("货品编码"))), 2400);
}

// The filter is stored as the digit the user left and read as a number; anything else opens unticked.
TEST_F(PlanningSettings, PlansWindowReadsTheStoredFilterAsANumber)
{
    const struct
    {
        const char *stored;
        bool ticked;
    } cases[] = {{"", false}, {"0", false}, {"1", true}, {"abc", false}};
    for (const auto &c : cases) {
        RegistrySettings().setSetting(QStringLiteral("ShortOnly"), QString::fromUtf8(c.stored));
        frmPlans w(*ws);
        // The window is neither shown nor activated here, so the constructor itself must have read
        // the setting.
        EXPECT_EQ(w.chkShort->isChecked(), c.ticked) << c.stored;
    }
}

TEST_F(PlanningSettings, ShortWindowReopensWithTheColumnsChosenAndTheirWidths)
{
    {
        frmShort w(*ws);
        activate(&w);
        EXPECT_EQ(captions(w.DBGrid), (QStringList{QStringLiteral("货品编码"), QStringLiteral("数量差额")}));
        clickTick(w.lstColumns, QStringLiteral("名称"));
        w.DBGrid->setColumnWidthTwips(columnOf(w.DBGrid, QStringLiteral("名称")), 3000);
        QTest::mouseClick(w.CancelButton, Qt::LeftButton);
    }
    // 名称 was ticked last but stands in the middle: the captions are joined in the order of the
    // columns, not of the clicks.
    EXPECT_EQ(stored(QStringLiteral("ShortColumns")), QStringLiteral("货品编码;名称;数量差额"));
    {
        frmShort w(*ws);
        activate(&w);
        const QStringList chosen{QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("数量差额")};
        EXPECT_EQ(captions(w.DBGrid), chosen);
        EXPECT_EQ(ticked(w.lstColumns), chosen);
        EXPECT_EQ(w.DBGrid->columnWidthTwips(columnOf(w.DBGrid, QStringLiteral("名称"))), 3000);
        // Every tick cleared: the grid keeps no column, and so does the next opening.
        for (const QString &name : chosen)
            clickTick(w.lstColumns, name);
        EXPECT_TRUE(captions(w.DBGrid).isEmpty());
    }
    EXPECT_EQ(stored(QStringLiteral("ShortColumns")), QString());
    frmShort w(*ws);
    activate(&w);
    // An emptied choice must not fall back to the two columns of the first opening.
    EXPECT_TRUE(captions(w.DBGrid).isEmpty());
    EXPECT_TRUE(ticked(w.lstColumns).isEmpty());
}

// The reference window's list widths outlive the window: the next opening shows 数量 as it was left.
TEST_F(PlanningSettings, ReferenceListsReopenWithTheWidthsLeft)
{
    goods(QStringLiteral("A001"));
    // The goods code is set before the lists are filled, and the window is activated last. Each
    // call builds a new window, owned by the caller.
    const auto open = [this] {
        auto w = std::make_unique<frmRefers>(*ws);
        w->sGoods = QStringLiteral("A001");
        w->ShowInfo(true, QString(), 0, 2);
        w->JudgeGroupOrNot(QStringLiteral("A001"), true);
        activate(w.get());
        return w;
    };
    int wide = 0;
    {
        auto w = open();
        ASSERT_EQ(w->lvwReport->headerItem()->text(1), QStringLiteral("数量"));
        // Adding 60 to the present width makes the target differ from the default whatever that
        // is: 100 would become 160.
        wide = w->lvwReport->header()->sectionSize(1) + 60;
        w->lvwReport->header()->resizeSection(1, wide);
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    }
    auto w = open();
    ASSERT_EQ(w->lvwReport->headerItem()->text(1), QStringLiteral("数量"));
    // One pixel either way is accepted, which leaves room for rounding when the width is stored
    // and read back.
    EXPECT_NEAR(w->lvwReport->header()->sectionSize(1), wide, 1);
}

} // namespace

} // namespace kv::test
