// A document posted in the running program: the main window's entry command opens the entry window,
// its 确定 posts the line, and the main window's record grid stands on the new row with the stock
// and totals changed.
#include "MenuDriver.h"

#include "core/NewAccountSet.h"
#include "core/RegistrySettings.h"
#include "core/SystemPasswords.h"
#include "entry/frmBrowser.h"
#include "entry/frmInOut.h"
#include "entry/ui/EntryWindows.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/ScriptedUserService.h"
#include "platform/ui/DataSource.h"
#include "script/ui/ScriptWidgets.h"
#include "users/UsersState.h"
#include "users/frmLogin.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinPostingEndToEnd : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        {
            auto db = makeAccountSet();
            ASSERT_TRUE(db);
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位) VALUES (1, 'A01', '五金', '螺丝', 'M3', '个')"));
        }
        program = std::make_unique<MainProgram>(ui, folder.path());
        commands = new MainCommands(*program, ui);
        registerEntryWindows(program->workspace(), [this](frmInOut &entry) {
            if (runEntryWindow)
                runEntryWindow(entry);
        });
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
    }
    void TearDown() override { closeProgram(program.get()); }

    std::unique_ptr<MainProgram> program;
    MainCommands *commands = nullptr;
    // Runs the entry window a command opened, instead of its own loop.
    std::function<void(frmInOut &)> runEntryWindow;
};

} // namespace

TEST_F(MainwinPostingEndToEnd, StockInFromTheEntryWindowShowsInTheRecordGrid)
{
    frmMain *w = program->mainWindow();
    ASSERT_NE(w, nullptr);
    int posted = 0;
    QString quantity = QStringLiteral("5");
    runEntryWindow = [&](frmInOut &entry) {
        const char *combos[] = {"五金", "螺丝", "M3", "仓一", "个", "张三", "华联"};
        for (int i = 0; i < 7; ++i)
            entry.cmbGoodInf[i]->setEditText(QString::fromUtf8(combos[i]));
        entry.txtGoodInf[1]->setText(quantity);
        entry.txtGoodInf[2]->setText(QStringLiteral("2"));
        QTest::mouseClick(entry.cmdCommand[2], Qt::LeftButton);
        ++posted;
    };
    ASSERT_TRUE(clickMenuEntry(program->mainWindow(), program->menus()->action("mnuSubOperate_0")));
    ASSERT_EQ(posted, 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    DataSource *records = w->Data(0);
    ASSERT_EQ(records->model()->rowCount(), 1);
    EXPECT_TRUE(records->hasCurrentRow());
    EXPECT_EQ(records->value(QStringLiteral("名称")).toString(), QStringLiteral("螺丝"));
    EXPECT_EQ(records->value(QStringLiteral("数量")).toDouble(), 5.0);
    EXPECT_EQ(w->statusPanel(3)->text(), QStringLiteral("入库1次 总额:￥10.00元"));
    DataSource *stock = w->Data(1);
    ASSERT_TRUE(stock->findFirst(QStringLiteral("货品编码='A01' AND 货位='仓一'")));
    EXPECT_EQ(stock->value(QStringLiteral("数量")).toDouble(), 5.0);
    EXPECT_TRUE(w->Timer1()->isActive());

    // The next document: the reloaded grid stands on its row, not on the first one.
    quantity = QStringLiteral("3");
    ASSERT_TRUE(clickMenuEntry(program->mainWindow(), program->menus()->action("mnuSubOperate_0")));
    ASSERT_EQ(posted, 2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    ASSERT_EQ(records->model()->rowCount(), 2);
    EXPECT_EQ(records->currentRow(), 1);
    EXPECT_EQ(records->value(QStringLiteral("数量")).toDouble(), 3.0);
    EXPECT_EQ(w->statusPanel(3)->text(), QStringLiteral("入库2次 总额:￥16.00元"));
    ASSERT_TRUE(stock->findFirst(QStringLiteral("货品编码='A01' AND 货位='仓一'")));
    EXPECT_EQ(stock->value(QStringLiteral("数量")).toDouble(), 8.0);
}

// The related-processing search opened from a processing line titles its list as the record view
// titles processing records.
TEST_F(MainwinPostingEndToEnd, RelatedSearchIsTitledLikeTheProcessingRecordView)
{
    QString title;
    runEntryWindow = [&](frmInOut &entry) {
        whenModal<frmBrowser>([&](frmBrowser &browser) {
            title = browser.lblTitle->text();
            browser.CancelButton->click();
        });
        entry.cmdCommand_Click(0);
        entry.cmdCommand_Click(3);
    };
    program->menus()->run("mnuSubOperate_3");
    EXPECT_EQ(title, QStringLiteral("本年处理登记记录"));
}

// A posting from the entry window is announced by the workspace with the record's kind and row
// key, and the record grid stands on that row.
TEST_F(MainwinPostingEndToEnd, PostingIsAnnouncedWithTheRowTheGridStandsOn)
{
    QSignalSpy changed(&program->workspace(), &Workspace::recordsChanged);
    runEntryWindow = [&](frmInOut &entry) {
        const char *combos[] = {"五金", "螺丝", "M3", "仓一", "个", "张三", "华联"};
        for (int i = 0; i < 7; ++i)
            entry.cmbGoodInf[i]->setEditText(QString::fromUtf8(combos[i]));
        entry.txtGoodInf[1]->setText(QStringLiteral("4"));
        entry.txtGoodInf[2]->setText(QStringLiteral("2"));
        QTest::mouseClick(entry.cmdCommand[2], Qt::LeftButton);
    };
    ASSERT_TRUE(clickMenuEntry(program->mainWindow(), program->menus()->action("mnuSubOperate_0")));
    ASSERT_TRUE(clickMenuEntry(program->mainWindow(), program->menus()->action("mnuSubOperate_0")));
    ASSERT_EQ(changed.count(), 2) << ui.lastMessage().toStdString();
    DataSource *records = program->mainWindow()->Data(0);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 0);
    EXPECT_EQ(changed.at(1).at(1), records->currentKey());
    EXPECT_EQ(records->currentRow(), 1);
    EXPECT_NE(changed.at(0).at(1), changed.at(1).at(1));
}

namespace {

// The program started on an account set whose stock-in documents carry scripts, in script mode.
class MainwinStoredScripts : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        {
            auto db = makeAccountSet();
            ASSERT_TRUE(db);
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位) VALUES (1, 'A01', '五金', '螺丝', 'M3', '个')"));
            db->exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='OperMode'"));
            db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('OperMode', 0, '2')"));
            const QString scripts = QStringLiteral("OnLoad:=MSGBOX;\"你好 \"&#UserName") + QChar(0)
                                    + QStringLiteral("OnUpdate(Cancel):=DIM;Long;Q\r\nGETPARA;数量;Text;Q\r\n"
                                                     "IF;#Q>3\r\nSET;Cancel;1\r\nENDIF");
            db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('ActScript0', 0, ?)"),
                     {scripts});
        }
        program = std::make_unique<MainProgram>(ui, folder.path());
        // As the application installs the engine.
        program->workspace().scripts = ProgramScriptHost([ws = &program->workspace()] {
            return ws->currentUser() ? ws->currentUser()->Name : QString();
        });
        commands = new MainCommands(*program, ui);
        registerEntryWindows(program->workspace(), [this](frmInOut &entry) {
            if (runEntryWindow)
                runEntryWindow(entry);
        });
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
        ui.clear();
    }
    void TearDown() override { closeProgram(program.get()); }

    std::unique_ptr<MainProgram> program;
    MainCommands *commands = nullptr;
    // Runs the entry window a command opened, instead of its own loop.
    std::function<void(frmInOut &)> runEntryWindow;
};

} // namespace

// The running program runs the document scripts stored in the account set: OnLoad greets the user
// and an OnUpdate that refuses large quantities keeps the line from being posted.
TEST_F(MainwinStoredScripts, StoredScriptsRunInTheEntryWindow)
{
    QString quantity = QStringLiteral("5");
    runEntryWindow = [&](frmInOut &entry) {
        const char *combos[] = {"五金", "螺丝", "M3", "仓一", "个", "张三", "华联"};
        for (int i = 0; i < 7; ++i)
            entry.cmbGoodInf[i]->setEditText(QString::fromUtf8(combos[i]));
        entry.txtGoodInf[1]->setText(quantity);
        entry.txtGoodInf[2]->setText(QStringLiteral("2"));
        entry.txtGoodInf[3]->setText(QStringLiteral("10"));
        QTest::mouseClick(entry.cmdCommand[2], Qt::LeftButton);
        if (entry.isVisible())
            QTest::mouseClick(entry.cmdCommand[3], Qt::LeftButton);
    };
    ASSERT_TRUE(clickMenuEntry(program->mainWindow(), program->menus()->action("mnuSubOperate_0")));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("你好 ") + program->users->CurrentUser->Name);
    EXPECT_EQ(program->mainWindow()->Data(0)->model()->rowCount(), 0);

    quantity = QStringLiteral("3");
    ASSERT_TRUE(clickMenuEntry(program->mainWindow(), program->menus()->action("mnuSubOperate_0")));
    EXPECT_EQ(program->mainWindow()->Data(0)->model()->rowCount(), 1);
}
