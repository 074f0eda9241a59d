// What the plan scenarios read and press in the plans and reference windows: a tab clicked, the plan
// grid's rows by their captions, an analysis chosen from 生成 (the movement one over a typed range), and
// a list of the reference window read row by row.
#pragma once

#include "ScenarioFixture.h"

#include "core/frmDateRange.h"
#include "planning/frmPlans.h"
#include "planning/ui/PlanningWindows.h"

#include <QMenu>
#include <QTabBar>
#include <QTreeWidget>

namespace kv::test {

class PlanScenarioFixture : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override { registerPlanningWindows(ws); }

    static void clickTab(QTabBar *tabs, int index)
    {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    // The plan's rows as the grid shows them: the cells of those captions joined by "|".
    static QStringList shownRows(frmPlans &w, const QStringList &captions)
    {
        QStringList lines;
        const int n = w.DBGrid->model()->rowCount();
        for (int r = 0; r < n; ++r) {
            QStringList cells;
            for (const QString &caption : captions)
                cells << w.DBGrid->model()->index(r, gridColumnCaptioned(w.DBGrid, caption)).data().toString();
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }
    static void analyse(frmPlans &w, QAction *entry)
    {
        QTest::mouseClick(w.cmdGenerate, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.mnuAnalyze));
        QTest::mouseClick(w.mnuAnalyze, Qt::LeftButton, {}, w.mnuAnalyze->actionGeometry(entry).center());
    }
    // The movement analysis over the range typed into the date-range dialog.
    static void analyseMovement(frmPlans &w, const QString &start, const QString &end)
    {
        whenModal<frmDateRange>([start, end](frmDateRange &d) {
            d.txtDateStart->setText(start);
            d.txtDateEnd->setText(end);
            QTest::mouseClick(d.OKButton, Qt::LeftButton);
        });
        analyse(w, w.mnuAnalyzeOnDynamic);
    }
    // The rows of a list, each as its cells from that column on joined by "|".
    static QStringList listRows(QTreeWidget *list, int from = 0)
    {
        QStringList lines;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = from; c < list->columnCount(); ++c)
                cells << list->topLevelItem(r)->text(c);
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }
};

} // namespace kv::test
