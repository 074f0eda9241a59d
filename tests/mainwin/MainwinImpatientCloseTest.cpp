// The impatient user at the program's close: the close box clicked again while the confirmed close
// still compacts or backs up the account set. The program asks once, compacts and backs up once, and
// tells of no failure that did not happen.
#include "mainwin/ui/MainProgram.h"

#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "platform/ScriptedUserService.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinImpatientClose : public ProgramFixture
{
protected:
    std::unique_ptr<MainProgram> start()
    {
        auto p = std::make_unique<MainProgram>(ui, folder.path());
        answerLogin([](frmLogin &) {});
        EXPECT_EQ(p->Main(), MainProgram::StartResult::Shown);
        return p;
    }
};

struct CloseAgain
{
    const char *name;
    bool compact;
    bool backup;
    bool againWhileCompacting;   // else while backing up
};

class MainwinCloseAgain : public MainwinImpatientClose, public ::testing::WithParamInterface<CloseAgain>
{
};

TEST_P(MainwinCloseAgain, TheSecondCloseBoxClickWaitsForTheFirstClose)
{
    const CloseAgain &c = GetParam();
    setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    auto p = start();
    ASSERT_NE(p->mainWindow(), nullptr);
    frmMain *w = p->mainWindow();
    p->settings.AutoCompress = c.compact;
    p->settings.AutoBackup = c.backup;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("storage.dat"));
    QStringList work;
    bool closedAgain = false;
    const auto again = [&] {
        if (closedAgain)
            return;
        closedAgain = true;
        // The close box clicked once more while the work runs: the window is still on the screen.
        w->close();
    };
    p->compactDataFile = [&](const QString &path) {
        work << QStringLiteral("compact ") + path;
        if (c.againWhileCompacting)
            again();
        return 1;
    };
    p->backupDataFile = [&](const QString &path) {
        work << QStringLiteral("backup ") + path;
        if (!c.againWhileCompacting)
            again();
        return 1;
    };
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);   // should the program ask again
    w->close();
    QCoreApplication::processEvents();

    ASSERT_TRUE(closedAgain);
    QStringList expected;
    if (c.compact)
        expected << QStringLiteral("compact ") + file;
    if (c.backup)
        expected << QStringLiteral("backup ") + file;
    EXPECT_EQ(work, expected);
    QStringList texts;
    for (const auto &m : ui.messages)
        texts << m.text;
    EXPECT_EQ(texts, QStringList{QStringLiteral("您确实想退出本系统吗?")});
    EXPECT_FALSE(p->core.CurrentDB.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Work, MainwinCloseAgain,
                         ::testing::Values(CloseAgain{"WhileCompacting", true, false, true},
                                           CloseAgain{"WhileCompactingBeforeTheBackup", true, true, true},
                                           CloseAgain{"WhileBackingUp", false, true, false},
                                           CloseAgain{"WhileBackingUpAfterCompacting", true, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
