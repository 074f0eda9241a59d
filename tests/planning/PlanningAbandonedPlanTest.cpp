// The temporary plan of a shortage window that was open when the machine was switched off at the
// wall: at the next start its process number may belong to any other program, and the plan must go
// all the same; a plan whose number still belongs to this program, or that another workstation
// holds, stays.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "planning/frmShort.h"
#include "planning/ui/PlanningWindows.h"
#include "support/ui/DialogsDriver.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>

namespace kv::test {
namespace {

enum class Holder { OtherProgram, ThisProgram, Nobody };

struct AbandonedCase
{
    const char *name;
    Holder holder;       // what runs now under the number the plan was made by
    bool sameMachine;    // made on this machine, else on another workstation
    bool removed;        // gone after the window was opened again
};

class PlanningAbandonedPlan : public PlanningFixture, public ::testing::WithParamInterface<AbandonedCase>
{
protected:
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        PlanningFixture::TearDown();
    }
    // A process that runs under the given program name until the test ends.
    qint64 startHolder(const QString &name)
    {
        const QString link = dir.filePath(name);
        if (!QFile::exists(link) && !QFile::link(QStringLiteral("/bin/sleep"), link))
            return 0;
        process.start(link, {QStringLiteral("600")});
        return process.waitForStarted(5000) ? process.processId() : 0;
    }
    static QString ownProcessName()
    {
        QFile comm(QStringLiteral("/proc/self/comm"));
        return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
    }
    QProcess process;
};

TEST_P(PlanningAbandonedPlan, OpeningTheShortageWindowAgainRemovesOnlyAPlanNobodyHolds)
{
    const AbandonedCase &c = GetParam();
    const qint32 a = goods(QStringLiteral("A"));
    qint64 pid = 999999999;   // past any number the system gives
    if (c.holder != Holder::Nobody) {
        const QString own = ownProcessName();
        ASSERT_FALSE(own.isEmpty());
        pid = startHolder(c.holder == Holder::ThisProgram ? own : QStringLiteral("其它程序"));
        ASSERT_GT(pid, 0);
    }
    const QString host = c.sameMachine ? QSysInfo::machineHostName() : QStringLiteral("另一台电脑");
    db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, Value, Demo) VALUES ('Plans', '2003-11-30 17:00:00计划', ?)"),
              {QStringLiteral("ShortTemp:%1:%2").arg(host).arg(pid)});
    const qint32 left = qint32(db().lastInsertRowId());
    db().exec(QStringLiteral("INSERT INTO 计划项目表 (ID, GID, Amount) VALUES (?, ?, 4)"), {left, a});
    db().exec(QStringLiteral("INSERT INTO 计划差额表 (ID, GID, Amount, Stock) VALUES (?, ?, 4, 0)"), {left, a});
    const qint32 kept = CreatePlan(db(), QStringLiteral("三月采购"));

    // The user opens the shortage window and closes it again.
    registerPlanningWindows(*ws);
    auto show = ws->services().get<ShowShortage>();
    ASSERT_TRUE(show);
    onModal<frmShort>([](frmShort *w) { QTest::mouseClick(w->CancelButton, Qt::LeftButton); });
    show(QStringLiteral("A"), Currency::fromInt(1));

    // Then the plans window: the list shows the plans there are.
    frmPlans plans(*ws);
    activate(&plans);
    QStringList listed;
    for (int i = 0; i < plans.cmbPlans->count(); ++i)
        listed << plans.cmbPlans->itemText(i);
    const QStringList expected = c.removed ? QStringList{QStringLiteral("三月采购")}
                                           : QStringList{QStringLiteral("2003-11-30 17:00:00计划"), QStringLiteral("三月采购")};
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划项目表 WHERE ID = ?"), {left}).toInt(), c.removed ? 0 : 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划差额表 WHERE ID = ?"), {left}).toInt(), c.removed ? 0 : 1);
    EXPECT_TRUE(PlanExists(db(), kept));
}

INSTANTIATE_TEST_SUITE_P(Holders, PlanningAbandonedPlan,
                         ::testing::Values(AbandonedCase{"numberNowAnotherPrograms", Holder::OtherProgram, true, true},
                                           AbandonedCase{"numberStillThisPrograms", Holder::ThisProgram, true, false},
                                           AbandonedCase{"numberFree", Holder::Nobody, true, true},
                                           AbandonedCase{"anotherWorkstationsPlan", Holder::OtherProgram, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test
