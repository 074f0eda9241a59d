// A count ended and kept at the head office posts its gains line after line, letting the main
// window's messages through between the lines. The user, done with the count, picks the branch's set
// from the recent list of the file menu before the last gain is posted.
#include "ScenarioFixture.h"

#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "platform/Values.h"
#include "stockcheck/frmCheckMan.h"
#include "support/ui/WhenModal.h"

#include <QDir>
#include <QListWidget>
#include <QTimer>

#include <functional>
#include <memory>

namespace kv::test {
namespace {

class CheckOtherSetWhilePostingScenario : public ScenarioFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeBranch());
        ASSERT_NO_FATAL_FAILURE(ScenarioFixture::SetUp());
    }
    QString setName() { return QFileInfo(db().path()).fileName(); }

    // Runs what the user does as soon as the head office's first gain is posted.
    void afterTheFirstLine(const std::function<void()> &meanwhile)
    {
        watcher = std::make_unique<QTimer>();
        watcher->setInterval(0);
        QObject::connect(watcher.get(), &QTimer::timeout, [this, meanwhile] {
            if (done || setName() != QStringLiteral("storage.dat")
                || rows(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")) != QStringList{QStringLiteral("1")})
                return;
            done = true;
            meanwhile();
        });
        watcher->start();
    }

    std::unique_ptr<QTimer> watcher;
    bool done = false;
};

TEST_F(CheckOtherSetWhilePostingScenario, TheBranchPickedWhileTheGainsPostWaitsForTheRun)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2")));
    // The branch was looked at once today: it stands in the recent list.
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    ASSERT_EQ(setName(), QStringLiteral("storage.dat"));
    ASSERT_TRUE(action(QStringLiteral("mnuFileMRU_1"))->text().contains(QStringLiteral("branch.KVD")));

    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("12")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("10")));

    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9001"));
    afterTheFirstLine([this] { ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1"))); });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    watcher->stop();
    ASSERT_TRUE(done);

    // The run ends on the set it began on: both gains posted under the one number, the check ended.
    ASSERT_EQ(setName(), QStringLiteral("storage.dat"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(ui.prompts, QStringList{QStringLiteral("请输入处理单号:")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量 FROM 处理记录表 ORDER BY rowid")), (QStringList{"9001|2", "9001|2"}));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|12|1|10", "B01|一号库|8|10|1|4"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|12", "B01|一号库|10"}));
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("0"));
    EXPECT_EQ(program->view.StockViewKind, 2);

    // Picked again now, the branch opens, untouched by the head office's count.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    ASSERT_EQ(setName(), QStringLiteral("branch.KVD"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(program->view.StockViewKind, 0);
}

// The check records and the verification windows opened again and again in one run, with the branch
// opened between: each shows the set open at the moment, and no opening leaves a window or an object
// behind under the main window.
TEST_F(CheckOtherSetWhilePostingScenario, CheckWindowsShowTheSetOpenNowAndLeaveNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("10")));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("0"));
    const QString label = fromDbDate(db().scalar(QStringLiteral("SELECT 盘库日期 FROM 盘库索引表")))
                              .toString(QStringLiteral("yyyy年MM月dd日HH时mm分"));
    // A01's stock row loses its layer's match in the head office only.
    db().exec(QStringLiteral("UPDATE 当前库存表 SET 数量=9"));

    const auto checkRecords = [this] {
        QStringList shown;
        whenModal<frmCheckMan>([&shown](frmCheckMan &w) {
            for (int i = 0; i < w.lstChecks->count(); ++i)
                shown << w.lstChecks->item(i)->text();
            shown << QStringLiteral("current ") + w.lblCurrent->text();
            QTest::mouseClick(w.cmbButton[3], Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuInfoMan_1")))
            return QStringList{QStringLiteral("not opened")};
        return shown;
    };
    const QStringList headOfficeChecks{label, QStringLiteral("current ") + label};
    const QStringList headOfficeVerified{QStringLiteral("检查结果:异常项1项. 1"), QStringLiteral("检查结果:异常项0项. 0"),
                                         QStringLiteral("检查结果:异常项0项. 0"), QStringLiteral("检查结果:异常项0项. 0"),
                                         QStringLiteral("检查结果:异常项1项. 1")};
    const QStringList branchVerified(5, QStringLiteral("检查结果:异常项0项. 0"));

    // Counted from the second round on: the first puts the branch into the recent list, an entry of
    // the file menu.
    int children = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        if (round == 1)
            children = int(window()->findChildren<QObject *>().size());
        ASSERT_EQ(setName(), QStringLiteral("storage.dat"));
        EXPECT_EQ(checkRecords(), headOfficeChecks);
        EXPECT_EQ(verification(), headOfficeVerified);
        if (round == 0)
            ASSERT_NO_FATAL_FAILURE(openSet(branch));
        else
            ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
        ASSERT_EQ(setName(), QStringLiteral("branch.KVD"));
        EXPECT_EQ(checkRecords(), QStringList{QStringLiteral("current 无")});
        EXPECT_EQ(verification(), branchVerified);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表")), QStringList{QStringLiteral("0")});
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    }
    EXPECT_EQ(setName(), QStringLiteral("storage.dat"));
    EXPECT_EQ(int(window()->findChildren<QObject *>().size()), children);
    EXPECT_EQ(checkRecords(), headOfficeChecks);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && qobject_cast<QDialog *>(w)) << w->objectName().toStdString();
}

} // namespace
} // namespace kv::test
