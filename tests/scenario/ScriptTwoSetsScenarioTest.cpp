// A head office and a branch kept in two account sets and worked on in one long run of the program,
// each set with a stock-in script of its own: the head office takes no more than 20 pieces a line,
// the branch no more than 5. Every stock-in window runs the scripts of the set open when it opens,
// the bill of the record view prints the goods of that set, and neither leaves anything behind: no
// spool, no folder of its own in the program folder, no window or open file that grows with each
// use, nothing that holds the file against a compaction. What the user does meanwhile (another set
// opened, the bill pressed again, a close box) while a bill prints or a script runs leaves the work
// done once and whole, or not at all.
#include "ScriptEntryFixture.h"

#include "core/FileHelpers.h"
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "support/OpenFiles.h"

#include <QCloseEvent>
#include <QDir>
#include <QTimer>

namespace kv::test {
namespace {

// OnUpdate(Cancel) of the stock-in lines: no more than `limit` pieces a line.
QString limitScript(int limit, const QString &refusal)
{
    const QStringList lines{
        QStringLiteral("DIM;Long;Q"),
        QStringLiteral("GETPARA;数量;Text;Q"),
        QStringLiteral("IF;#Q>%1").arg(limit),
        QStringLiteral("MSGBOX;\"%1\"").arg(refusal),
        QStringLiteral("SET;Cancel;1"),
        QStringLiteral("ENDIF"),
    };
    return QStringLiteral("OnUpdate(Cancel):=") + lines.join(QStringLiteral("\r\n"));
}

const QString kHeadRefusal = QStringLiteral("本店一次最多入库20件!");
const QString kBranchRefusal = QStringLiteral("分店一次最多入库5件!");

class ScriptTwoSetsScenario : public ScriptEntryFixture
{
protected:
    void SetUp() override
    {
        // Bills spool into the program's folder. This test's program has a folder of its own, so that
        // bills other tests print at the same moment are never taken for what this one left behind.
        dataHomeBefore = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QDir(folder.path()).filePath(QStringLiteral("data")).toLocal8Bit());
        ASSERT_NO_FATAL_FAILURE(makeBranch([&](Database &db) {
            // The branch names its bolts its own way: its bills show whose goods they are.
            db.exec(QStringLiteral("UPDATE 货品信息表 SET 名称='分店螺栓' WHERE 货品编码='A01'"));
            runUserScripts(db, {DocKind::StockIn});
            ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"), limitScript(5, kBranchRefusal), db, ui));
        }));
        ASSERT_NO_FATAL_FAILURE(ScriptEntryFixture::SetUp());
    }
    void prepare(Database &db) override
    {
        runUserScripts(db, {DocKind::StockIn});
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"), limitScript(20, kHeadRefusal), db, ui));
    }
    void TearDown() override
    {
        ScriptEntryFixture::TearDown();
        if (dataHomeBefore.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHomeBefore);
    }
    QByteArray dataHomeBefore;

    // One stock-in line of A01 at 5, its total typed as the scripts' mode asks, and 确定: the words
    // the window was refused with, or "" when the line was posted and the window closed.
    QString receive(const QString &quantity)
    {
        QString refusal = QStringLiteral("the window did not open");
        entryAction = [&](frmInOut &w) {
            const QString total = QString::number(quantity.toInt() * 5);
            typeLine(w, Typed{QStringLiteral("A01"), quantity, QStringLiteral("5"), total});
            const int before = int(ui.messages.size());
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            if (!w.isVisible())
                refusal.clear();
            else
                refusal = int(ui.messages.size()) > before ? ui.lastMessage() : QStringLiteral("refused without a word");
        };
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
        entryAction = {};
        return refusal;
    }
    QStringList received() { return rows(QStringLiteral("SELECT 数量 FROM 入库记录表 ORDER BY rowid")); }

    // The bill of the record view's current record, as the text of its one page.
    QString bill(const QString &name)
    {
        const QStringList pages = printed(QStringLiteral("mnuSubPrnBills"), name);
        return pages.size() == 1 ? pages.first() : QStringLiteral("%1 pages: ").arg(pages.size()) + ui.lastMessage();
    }

    // What the program folder holds: spools and the spool folders of the bills are gone after each.
    static QStringList programFolder()
    {
        return QDir(ProgramFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The program folder is shared with tests running beside this one, which make and remove their
    // own spool folders there: only an entry that was not there before is one this test left behind.
    static void expectNothingLeftIn(const QStringList &folderBefore)
    {
        for (const QString &entry : programFolder())
            EXPECT_TRUE(folderBefore.contains(entry)) << "left behind: " << entry.toStdString();
    }
    static int openFiles() { return openFileCount(); }
    int mainWindowChildren() { return int(window()->findChildren<QObject *>().size()); }
};

TEST_F(ScriptTwoSetsScenario, EachSetsScriptsAndBillsActInItOnlyAndLeaveNothingBehind)
{
    const QStringList folderBefore = programFolder();

    // The head office: 10 taken, 30 refused by its own words.
    EXPECT_EQ(receive(QStringLiteral("10")), QString());
    EXPECT_EQ(receive(QStringLiteral("30")), kHeadRefusal);
    EXPECT_EQ(received(), QStringList{"10"});
    const QString headBill = bill(QStringLiteral("head1.pdf"));
    EXPECT_TRUE(headBill.contains(QStringLiteral("螺栓"))) << headBill.toStdString();
    EXPECT_FALSE(headBill.contains(QStringLiteral("分店螺栓"))) << headBill.toStdString();

    // The branch: its own limit, its own words, its own goods on its bill.
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    EXPECT_EQ(received(), QStringList{});
    EXPECT_EQ(receive(QStringLiteral("10")), kBranchRefusal);
    EXPECT_EQ(receive(QStringLiteral("3")), QString());
    EXPECT_EQ(received(), QStringList{"3"});
    const QString branchBill = bill(QStringLiteral("branch.pdf"));
    EXPECT_TRUE(branchBill.contains(QStringLiteral("分店螺栓"))) << branchBill.toStdString();

    // Back at the head office: its limit again, and the line the branch refused is taken here.
    ASSERT_NO_FATAL_FAILURE(openSet(headOffice()));
    EXPECT_EQ(receive(QStringLiteral("10")), QString());
    EXPECT_EQ(receive(QStringLiteral("21")), kHeadRefusal);
    EXPECT_EQ(received(), (QStringList{"10", "10"}));
    const QString headAgain = bill(QStringLiteral("head2.pdf"));
    EXPECT_TRUE(headAgain.contains(QStringLiteral("螺栓"))) << headAgain.toStdString();
    EXPECT_FALSE(headAgain.contains(QStringLiteral("分店螺栓"))) << headAgain.toStdString();

    // The window opened, refused and posted again and again, and the bill printed again and again,
    // hold no more windows or files afterwards than after the first time.
    const int children = mainWindowChildren();
    const int files = openFiles();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(receive(QStringLiteral("25")), kHeadRefusal);
        EXPECT_EQ(receive(QStringLiteral("1")), QString());
        const QString again = bill(QStringLiteral("again%1.pdf").arg(i));
        EXPECT_TRUE(again.contains(QStringLiteral("螺栓"))) << again.toStdString();
    }
    EXPECT_EQ(mainWindowChildren(), children);
    EXPECT_EQ(openFiles(), files);
    EXPECT_EQ(received().size(), 7);
    expectNothingLeftIn(folderBefore);
}

// A stock-in bill of the head office sent to the printer, and while its pages are drawn (the
// program stays responsive then) the user asks the file menu to open another set: the command waits
// with a beep, the bill comes out whole with the head office's goods, and the branch opened
// afterwards shows its own records and prints its own goods.
TEST_F(ScriptTwoSetsScenario, ABillBeingPrintedWhileTheOtherSetIsOpenedPrintsWholeFromItsOwnSet)
{
    const QStringList folderBefore = programFolder();
    EXPECT_EQ(receive(QStringLiteral("12")), QString());

    // The printer's file is being written once its part file stands beside it.
    bool opened = false;
    auto *watch = new QTimer(pendingModalAnswers());
    watch->setInterval(0);
    QObject::connect(watch, &QTimer::timeout, [&, watch] {
        const QStringList parts = QDir(folder.path()).entryList({QStringLiteral("during.pdf.*.part")}, QDir::Files);
        if (parts.isEmpty() || opened)
            return;
        watch->stop();
        opened = true;
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuFileAOpen")));
    });
    ui.clear();
    watch->start();
    const QString during = bill(QStringLiteral("during.pdf"));
    watch->stop();
    ASSERT_TRUE(opened) << "the bill was printed before the file menu was used";
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(during.contains(QStringLiteral("螺栓"))) << during.toStdString();
    EXPECT_FALSE(during.contains(QStringLiteral("分店螺栓"))) << during.toStdString();
    EXPECT_TRUE(during.contains(QStringLiteral("12"))) << during.toStdString();
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));

    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    EXPECT_EQ(received(), QStringList{});
    EXPECT_EQ(receive(QStringLiteral("4")), QString());
    const QString branchBill = bill(QStringLiteral("branch.pdf"));
    EXPECT_TRUE(branchBill.contains(QStringLiteral("分店螺栓"))) << branchBill.toStdString();
    expectNothingLeftIn(folderBefore);
}

// The same bill sent to the printer, and while its pages are drawn the user presses 打印标准单据
// again and then the main window's close box: the second press, which comes while the command still
// works, is ignored as every print command ignores its own second start then (a bill pressed again
// in impatience is not wanted twice); the close box waits for the printing with a beep; no part of
// the printing is left behind, and the next press prints again.
TEST_F(ScriptTwoSetsScenario, PrintPressedAgainAndTheCloseBoxWhileABillPrintsLeaveOneWholeBill)
{
    const QStringList folderBefore = programFolder();
    EXPECT_EQ(receive(QStringLiteral("12")), QString());
    ui.clear();

    int pressed = 0;
    auto *watch = new QTimer(pendingModalAnswers());
    watch->setInterval(0);
    QObject::connect(watch, &QTimer::timeout, [&, watch] {
        const QStringList parts = QDir(folder.path()).entryList({QStringLiteral("twice.pdf.*.part")}, QDir::Files);
        if (parts.isEmpty() || pressed > 0)
            return;
        watch->stop();
        ++pressed;
        // Were a second copy printed, it would go to a file of its own.
        workspace->services().get<CurrentPrinter>()().current.outputFile = folder.filePath(QStringLiteral("second.pdf"));
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuSubPrnBills")));
        window()->close();
    });
    watch->start();
    const QString bill = this->bill(QStringLiteral("twice.pdf"));
    watch->stop();
    ASSERT_EQ(pressed, 1) << "the bill was printed before the command could be pressed again";
    EXPECT_TRUE(bill.contains(QStringLiteral("螺栓"))) << bill.toStdString();
    EXPECT_TRUE(bill.contains(QStringLiteral("12"))) << bill.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("second.pdf"))));
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_EQ(received(), QStringList{"12"});
    expectNothingLeftIn(folderBefore);
    // And the next print prints alone.
    EXPECT_TRUE(this->bill(QStringLiteral("after.pdf")).contains(QStringLiteral("螺栓")));
}

// The head office backed up, its stock-in script then tightened to 5 pieces a line, and the backup
// restored over it in the same run: the windows opened after the restore run the script the set was
// backed up with, and the line posted in between is gone with the rest.
TEST_F(ScriptTwoSetsScenario, ASetReplacedByARestoreRunsTheScriptsItWasBackedUpWith)
{
    const QStringList folderBefore = programFolder();
    EXPECT_EQ(receive(QStringLiteral("25")), kHeadRefusal);
    const QString volume = QDir(folder.path()).filePath(QStringLiteral("head"));
    ASSERT_NO_FATAL_FAILURE(backupToVolume(volume));

    const QString tighter = QStringLiteral("今日一次最多入库5件!");
    ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"), limitScript(5, tighter), db(), ui));
    EXPECT_EQ(receive(QStringLiteral("10")), tighter);
    EXPECT_EQ(receive(QStringLiteral("3")), QString());
    EXPECT_EQ(received(), QStringList{"3"});

    ASSERT_NO_FATAL_FAILURE(restoreFromVolume(volume));
    EXPECT_EQ(received(), QStringList{});
    EXPECT_EQ(receive(QStringLiteral("10")), QString());
    EXPECT_EQ(receive(QStringLiteral("25")), kHeadRefusal);
    EXPECT_EQ(received(), QStringList{"10"});
    const QString bill = this->bill(QStringLiteral("restored.pdf"));
    EXPECT_TRUE(bill.contains(QStringLiteral("螺栓"))) << bill.toStdString();
    expectNothingLeftIn(folderBefore);
}

// Lines posted under scripts that read and write the account set after every line (a list of the
// goods received, and the stock read back), and the set compacted from the tools menu right after:
// nothing the scripts ran still holds the file, so the compaction goes through, and the scripts go
// on working on the compacted set, whose compaction right after goes through again.
TEST_F(ScriptTwoSetsScenario, ACompactionRightAfterScriptsReadAndWroteTheSetGoesThrough)
{
    db().exec(QStringLiteral("CREATE TABLE 收货清单 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 货品编码 TEXT(20) NOT NULL, 库存 REAL, 次数 INTEGER DEFAULT 0)"));
    const QStringList after{
        QStringLiteral("DIM;String;C;S"),
        QStringLiteral("GETPARA;货品编码;Text;C"),
        QStringLiteral("UpdateList;收货清单;货品编码;#C"),
        QStringLiteral("GetTBLValue;当前库存表;Sum(数量);ID=1;S"),
        QStringLiteral("SetTBLValue;收货清单;库存;货品编码='A01';#S"),
        QStringLiteral("ExcuteSQL;UPDATE 收货清单 SET 次数=次数+1 WHERE 货品编码='A01'"),
    };
    ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"),
                            limitScript(20, kHeadRefusal) + QChar(0) + QStringLiteral("AfterUpdate:=")
                                + after.join(QStringLiteral("\r\n")),
                            db(), ui));
    const auto compact = [&] {
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuCompact_0")));
        return ui.lastMessage();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ui.clear();
        for (const char *quantity : {"1", "2", "3"})
            EXPECT_EQ(receive(QString::fromLatin1(quantity)), QString());
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(compact(), QStringLiteral("恭喜!数据库整理压缩顺利完成!"));
        ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
        // The list holds A01 once, with the stock read after the last line and a count of the lines.
        EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存, 次数 FROM 收货清单")),
                  QStringList{round == 0 ? "A01|6|3" : "A01|12|6"});
    }
    EXPECT_EQ(received(), (QStringList{"1", "2", "3", "1", "2", "3"}));
}

// A third set that keeps a stock-in script but does not run the users' scripts (its application mode
// is the plain one): opened after the head office, its windows run no script, and the head office
// opened again runs its own.
TEST_F(ScriptTwoSetsScenario, ASetThatRunsNoScriptsRunsNoneAfterOneThatDoes)
{
    const QString plain = QDir(folder.path()).filePath(QStringLiteral("plain.KVD"));
    {
        std::unique_ptr<Database> set = CreateAccountSet(plain, AccountSetPassword());
        ASSERT_TRUE(set);
        fill(*set);
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"), limitScript(5, kBranchRefusal), *set, ui));
    }
    EXPECT_EQ(receive(QStringLiteral("25")), kHeadRefusal);

    ASSERT_NO_FATAL_FAILURE(openSet(plain));
    ASSERT_NE(workspace->settings.OperMode, 2);
    ui.clear();
    EXPECT_EQ(receive(QStringLiteral("25")), QString());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(received(), QStringList{"25"});

    ASSERT_NO_FATAL_FAILURE(openSet(headOffice()));
    ASSERT_EQ(workspace->settings.OperMode, 2);
    EXPECT_EQ(receive(QStringLiteral("25")), kHeadRefusal);
    EXPECT_EQ(receive(QStringLiteral("20")), QString());
    EXPECT_EQ(received(), QStringList{"20"});
}

// A stock-in window whose quantity's change script works out the line's total, closed with its
// close box while that script runs (the close waits among the window's messages, as one the user
// made while the program was busy): the window closes, nothing is posted or half written, and the
// next window runs the scripts afresh and posts its line.
TEST_F(ScriptTwoSetsScenario, AnEntryWindowClosedWhileItsScriptRunsPostsNothingAndTheNextOneWorks)
{
    const QStringList onChange{
        QStringLiteral("IF;#Control=总额"),
        QStringLiteral("EXIT"),
        QStringLiteral("ENDIF"),
        QStringLiteral("DIM;Long;Q;P;T"),
        QStringLiteral("GETPARA;数量;Text;Q"),
        QStringLiteral("GETPARA;单价;Text;P"),
        QStringLiteral("SET;T;#Q*#P"),
        QStringLiteral("SETPARA;总额;Text;#T"),
    };
    ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"),
                            limitScript(20, kHeadRefusal) + QChar(0) + QStringLiteral("OnChange(Control):=")
                                + onChange.join(QStringLiteral("\r\n")),
                            db(), ui));
    ui.clear();
    QString total;
    bool stillOpen = true;
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("A01"), {}, QStringLiteral("8"));
        QLineEdit *box = w.txtGoodInf[1];
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_3);
        QCoreApplication::postEvent(&w, new QCloseEvent);
        QTest::keyClick(box, Qt::Key_0);
        QCoreApplication::processEvents();
        total = w.txtGoodInf[3]->text();
        stillOpen = w.isVisible();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    entryAction = {};
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(total, QStringLiteral("240"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(received(), QStringList{});

    // The next window: its quantity's script works out the total, and the line is posted.
    QString shown;
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("8"));
        shown = w.txtGoodInf[3]->text();
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    entryAction = {};
    EXPECT_EQ(shown, QStringLiteral("32"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表")), QStringList{"4|8|32"});
}

} // namespace
} // namespace kv::test
