// One long run of the program over two account sets: the head office's set with its plan, its own
// cost method and a user table of its own, a branch's set opened from the file menu in between, and
// the head office opened again. The plans, options, customization, reference and shortage windows
// are opened and closed again and again; each set shows only what is its own, coming back shows the
// head office as it is now, and nothing the windows used is left behind: no connection, no window,
// no temporary plan or view in the set.
#include "PlanScenarioFixture.h"

#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "options/frmCustomize.h"
#include "options/frmOptions.h"
#include "options/ui/CustomizeWindows.h"
#include "options/ui/OptionsWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSqlDatabase>

namespace kv::test {
namespace {

class OptplanLongRun : public PlanScenarioFixture
{
protected:
    // The lines of traces() that count the main window's objects and the connection's temporary ones.
    static constexpr int kMainWindowObjects = 4;
    static constexpr int kTempObjects = 6;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeBranch());
        ASSERT_NO_FATAL_FAILURE(PlanScenarioFixture::SetUp());
    }
    void registerMoreWindows(Workspace &ws) override
    {
        PlanScenarioFixture::registerMoreWindows(ws);
        registerOptionsWindows(ws);
        registerCustomizeWindows(ws);
    }

    // What a run could leave behind: connections, statements still reading the set, windows and objects under the main window,
    // temporary plans and temporary views of the open set.
    QStringList traces()
    {
        int shown = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            shown += w->isVisible() && w != window() ? 1 : 0;
        return {QStringLiteral("connections %1").arg(QSqlDatabase::connectionNames().size()),
                QStringLiteral("statements still reading %1").arg(db().busyStatements()),
                QStringLiteral("windows shown %1").arg(shown),
                QStringLiteral("top-level widgets %1").arg(QApplication::topLevelWidgets().size()),
                QStringLiteral("main window objects %1").arg(window()->findChildren<QObject *>().size()),
                QStringLiteral("plans ") + rows(QStringLiteral("SELECT group_concat(Value, ',') FROM (SELECT Value FROM 系统信息表 "
                                                               "WHERE Type = 'Plans' ORDER BY ID)")).join(u';'),
                QStringLiteral("temp objects ") + rows(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master")).join(u';')};
    }

    // The plans the plans window lists, and the detail of the one it shows first, read from the
    // window opened from the menu and closed with 关闭.
    void readPlans(QStringList &plans, QStringList &detail)
    {
        plans.clear();
        detail.clear();
        bool read = false;
        whenModal<frmPlans>([&](frmPlans &w) {
            for (int i = 0; i < w.cmbPlans->count(); ++i)
                plans << w.cmbPlans->itemText(i);
            clickTab(w.tbsStyle, 1);
            detail = shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("需求数量"), QStringLiteral("库存数量")});
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
            read = true;
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));
        ASSERT_TRUE(read);
    }
    // A plan of that name for 12 of A01, analysed on the current stock.
    void makePlan(const QString &name)
    {
        bool made = false;
        whenModal<frmPlans>([&](frmPlans &w) {
            ui.answerInput(name);
            QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
            pickNext(QStringLiteral("A01"));
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
            typeIntoGridCell(w.DBGrid, 0, gridColumnCaptioned(w.DBGrid, QStringLiteral("数量")), QStringLiteral("12"));
            clickTab(w.tbsStyle, 1);
            analyse(w, w.mnuAnalyzeOnStock);
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
            made = true;
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));
        ASSERT_TRUE(made);
    }
    // The cost method 系统选项 shows, the dialog left with 取消.
    QString costShown()
    {
        QString cost = QStringLiteral("(not opened)");
        whenModal<frmOptions>([&](frmOptions &o) {
            cost = o.findChild<QComboBox *>(QStringLiteral("cboCost"))->currentText();
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        clickEntry(QStringLiteral("mnuOption"));
        return cost;
    }
    // The tables the customization window offers, the window closed with 关闭; a new table of that
    // name made first when one is given.
    QStringList customTables(const QString &make = {})
    {
        QStringList tables{QStringLiteral("(not opened)")};
        whenModal<frmCustomize>([&](frmCustomize &c) {
            auto *list = c.findChild<QComboBox *>(QStringLiteral("cboTables"));
            if (!make.isEmpty()) {
                ui.answerInput(make);
                QTest::mouseClick(c.findChild<QAbstractButton *>(QStringLiteral("cmdCreate")), Qt::LeftButton);
            }
            tables.clear();
            for (int i = 0; i < list->count(); ++i)
                tables << list->itemText(i);
            QTest::mouseClick(c.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        clickEntry(QStringLiteral("mnuFileCustomize"));
        return tables;
    }
    // A round of every window: the shortage of 12 bolts, the reference of A01, the options, the
    // customization window and the plans.
    struct Round
    {
        QString shortTotal;
        QStringList shortRows, layers, plans, detail, tables;
        QString cost;
    };
    Round round()
    {
        Round r;
        shortage(QStringLiteral("A01"), QStringLiteral("12"), r.shortTotal, r.shortRows);
        const QList<QStringList> lists = referenceLists(QStringLiteral("A01"), {{2, 1}});
        r.layers = lists.value(0);
        r.cost = costShown();
        r.tables = customTables();
        readPlans(r.plans, r.detail);
        return r;
    }
};

TEST_F(OptplanLongRun, EachSetShowsItsOwnAndARunOfWindowsLeavesNothingBehind)
{
    // The head office: 10 bolts in at 5, last in first out, a plan of 12 bolts and a table of its vehicles.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(chooseLastInFirstOut());
    ASSERT_NO_FATAL_FAILURE(makePlan(QStringLiteral("总店计划")));
    EXPECT_TRUE(customTables(QStringLiteral("车辆台账")).contains(QStringLiteral("车辆台账")));

    const Round office = round();
    EXPECT_EQ(office.shortTotal, QStringLiteral("Total:1"));
    EXPECT_EQ(office.shortRows, QStringList{QStringLiteral("A01|-2")});
    EXPECT_EQ(office.layers.value(0), QStringLiteral("10|5|50"));
    EXPECT_EQ(office.cost, QStringLiteral("后进先出法"));
    EXPECT_EQ(office.plans, QStringList{QStringLiteral("总店计划")});
    EXPECT_EQ(office.detail, QStringList{QStringLiteral("A01|12|10")});
    EXPECT_TRUE(office.tables.contains(QStringLiteral("车辆台账")));
    const QStringList settled = traces();

    // The same windows again and again change nothing and keep nothing.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Round again = round();
        EXPECT_EQ(again.shortRows, office.shortRows);
        EXPECT_EQ(again.layers, office.layers);
        EXPECT_EQ(again.cost, office.cost);
        EXPECT_EQ(again.plans, office.plans);
        EXPECT_EQ(again.detail, office.detail);
        EXPECT_EQ(again.tables, office.tables);
        EXPECT_EQ(traces().join(QStringLiteral("; ")).toStdString(), settled.join(QStringLiteral("; ")).toStdString());
    }

    // The branch: no stock, first in first out, no plan, no vehicles table.
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    const Round branchRound = round();
    EXPECT_EQ(branchRound.shortRows, QStringList{QStringLiteral("A01|-12")});
    EXPECT_EQ(branchRound.cost, QStringLiteral("先进先出法"));
    EXPECT_EQ(branchRound.plans, QStringList());
    EXPECT_EQ(branchRound.detail, QStringList());
    EXPECT_FALSE(branchRound.tables.contains(QStringLiteral("车辆台账")));
    ASSERT_NO_FATAL_FAILURE(makePlan(QStringLiteral("分店计划")));
    QStringList plans, detail;
    ASSERT_NO_FATAL_FAILURE(readPlans(plans, detail));
    EXPECT_EQ(plans, QStringList{QStringLiteral("分店计划")});
    EXPECT_EQ(detail, QStringList{QStringLiteral("A01|12|0")});

    // Back at the head office, where 4 bolts are then issued: its own set as it is now.
    ASSERT_NO_FATAL_FAILURE(openSet(headOffice()));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), {}));
    const Round back = round();
    EXPECT_EQ(back.shortRows, QStringList{QStringLiteral("A01|-6")});
    EXPECT_EQ(back.cost, QStringLiteral("后进先出法"));
    EXPECT_EQ(back.plans, QStringList{QStringLiteral("总店计划")});
    EXPECT_EQ(back.detail, QStringList{QStringLiteral("A01|12|10")}) << "the detail stays as analysed";
    EXPECT_TRUE(back.tables.contains(QStringLiteral("车辆台账")));
    // The file menu has listed the branch among the recent sets since: one entry more under the
    // main window, and from here on nothing more.
    QStringList now = traces();
    now.removeAt(kMainWindowObjects);
    QStringList before = settled;
    before.removeAt(kMainWindowObjects);
    EXPECT_EQ(now.join(QStringLiteral("; ")).toStdString(), before.join(QStringLiteral("; ")).toStdString());
    const QStringList reopened = traces();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Round again = round();
        EXPECT_EQ(again.shortRows, back.shortRows);
        EXPECT_EQ(again.plans, back.plans);
        EXPECT_EQ(traces().join(QStringLiteral("; ")).toStdString(), reopened.join(QStringLiteral("; ")).toStdString());
    }
}

// The set backed up and restored right after the windows were used: neither is refused for a
// statement or a temporary plan the windows left, and the restored set shows the plans of the backup
// in every window, not the plan made after it.
TEST_F(OptplanLongRun, ABackupAndARestoreRightAfterTheWindowsBringBackThePlansOfTheBackup)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(chooseLastInFirstOut());
    ASSERT_NO_FATAL_FAILURE(makePlan(QStringLiteral("总店计划")));
    const Round before = round();
    const QStringList settled = traces();
    const QString volume = folder.filePath(QStringLiteral("plans"));
    ASSERT_NO_FATAL_FAILURE(backupToVolume(volume));

    ASSERT_NO_FATAL_FAILURE(makePlan(QStringLiteral("追加计划")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), {}));
    const Round later = round();
    EXPECT_EQ(later.plans, (QStringList{QStringLiteral("追加计划"), QStringLiteral("总店计划")}));   // by pinyin
    EXPECT_EQ(later.shortRows, QStringList{QStringLiteral("A01|-6")});

    ASSERT_NO_FATAL_FAILURE(restoreFromVolume(volume));
    const Round restored = round();
    EXPECT_EQ(restored.plans, before.plans);
    EXPECT_EQ(restored.detail, before.detail);
    EXPECT_EQ(restored.shortRows, before.shortRows);
    EXPECT_EQ(restored.layers, before.layers);
    EXPECT_EQ(restored.cost, QStringLiteral("后进先出法"));
    // The restored set is opened on a new connection, whose temporary views the main window makes as
    // it needs them, and the file menu lists the volume: those two counts start again.
    const QStringList reopened = traces();
    const auto lasting = [](QStringList t) {
        t.removeAt(kTempObjects);
        t.removeAt(kMainWindowObjects);
        return t.join(QStringLiteral("; ")).toStdString();
    };
    EXPECT_EQ(lasting(reopened), lasting(settled));
    const Round again = round();
    EXPECT_EQ(again.plans, before.plans);
    EXPECT_EQ(traces().join(QStringLiteral("; ")).toStdString(), reopened.join(QStringLiteral("; ")).toStdString());
}

} // namespace
} // namespace kv::test
