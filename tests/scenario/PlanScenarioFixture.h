// What the plan scenarios read and press in the plans, reference and shortage windows: a tab clicked,
// the plan grid's rows by their captions, an analysis chosen from 生成 (the movement one over a typed
// range), the reference window's lists of a goods read row by row, and the shortage of an issue line.
#pragma once

#include "ScenarioFixture.h"

#include "core/frmDateRange.h"
#include "options/frmOptions.h"
#include "planning/frmPlans.h"
#include "planning/frmRefers.h"
#include "planning/frmShort.h"
#include "planning/ui/PlanningWindows.h"

#include <QMenu>
#include <QTabBar>
#include <QTreeWidget>

namespace kv::test {

class PlanScenarioFixture : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override { registerPlanningWindows(ws); }

    // The kit K01: one bolt and two nuts.
    static void addBoltKit(Database &db)
    {
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 默认货位, Complex, "
                               "ITrans_ID, OTrans_ID, MTrans_ID, DTrans_ID, Sup_ID, Cus_ID) "
                               "VALUES ('K01', '套装', '螺栓套装', 'M8', '套', '一号库', 1, 1, 1, 1, 1, 1, 2)"));
        for (const auto &[code, qty] : {std::pair{"A01", 1}, std::pair{"B01", 2}})
            db.exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) SELECT k.ID, g.ID, ?, 0 FROM 货品信息表 k, "
                                   "货品信息表 g WHERE k.货品编码 = 'K01' AND g.货品编码 = ?"),
                    {qty, QString::fromUtf8(code)});
    }
    // 系统选项 with 后进先出法 chosen by the keyboard in its cost box and saved with 确定 (the scenario
    // registers the options windows).
    void chooseLastInFirstOut()
    {
        bool saved = false;
        whenModal<frmOptions>([&](frmOptions &o) {
            auto *cost = o.findChild<QComboBox *>(QStringLiteral("cboCost"));
            ASSERT_TRUE(cost);
            cost->setFocus();
            QTest::keyClick(cost, Qt::Key_Home);
            QTest::keyClick(cost, Qt::Key_Down);
            ASSERT_EQ(cost->currentText(), QStringLiteral("后进先出法"));
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            saved = !o.isVisible();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(saved) << ui.lastMessage().toStdString();
    }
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
    // The lists of the reference window's tabs of a goods code, typed into its code box, each list
    // as its rows from the column given with its tab on.
    QList<QStringList> referenceLists(const QString &code, const QList<std::pair<int, int>> &tabs)
    {
        QList<QStringList> lists;
        whenModal<frmRefers>([&](frmRefers &r) {
            r.txtTrack->setFocus();
            r.txtTrack->selectAll();
            QTest::keyClicks(r.txtTrack, code);
            QTest::keyClick(r.txtTrack, Qt::Key_Return);
            for (const auto &[tab, from] : tabs) {
                clickTab(r.tbsRefers, tab);
                lists << listRows(r.lvwReport, from);
            }
            QTest::mouseClick(r.cmdClose, Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuToolRefers")))
            ADD_FAILURE() << "the reference window did not open";
        return lists;
    }
    // 缺货清单 of a stock-out line of that code and quantity: the count and the short rows.
    void shortage(const QString &code, const QString &quantity, QString &total, QStringList &shortRows)
    {
        entryAction = [&](frmInOut &w) {
            typeGoodsLine(w, code, quantity);
            whenModal<frmShort>([&](frmShort &s) {
                total = s.lblInfo[1]->text();
                for (int r = 0; r < s.DBGrid->model()->rowCount(); ++r)
                    shortRows << s.DBGrid->model()->index(r, 0).data().toString() + QLatin1Char('|')
                                     + s.DBGrid->model()->index(r, 1).data().toString();
                QTest::mouseClick(s.CancelButton, Qt::LeftButton);
            });
            w.txtGoodInf[4]->setFocus();
            QTest::keyClick(w.txtGoodInf[4], Qt::Key_F4);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.mnuReference));
            QTest::mouseClick(w.mnuReference, Qt::LeftButton, {}, w.mnuReference->actionGeometry(w.mnuShort).center());
        };
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
        entryAction = {};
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
