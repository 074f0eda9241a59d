// The running program's edit modes and start and close met by the other commands a user chooses
// meanwhile: the rights pass that follows each of them, and what a refused or declined step leaves.
#include "RunningMainWindowFixture.h"

#include "core/SchemaSeed.h"
#include "core/SysValues.h"
#include "platform/ui/StatusPanel.h"
#include "support/GrantedRights.h"
#include "users/Rights.h"

using namespace kv;
using namespace kv::test;

namespace {

class MainwinEditModesUse : public RunningMainWindowFixture
{
};

} // namespace

// The tax-rate edit of the profit view ends with another record kind and does not come back with
// the profit view; while it is on, nobody else may log in.
TEST_F(MainwinEditModesUse, AnotherRecordKindEndsTheTaxRateEdit)
{
    click(QStringLiteral("mnuDir_4"));
    click(QStringLiteral("mnuRateModi"));
    ASSERT_TRUE(program->view.RateEditMode);
    EXPECT_EQ(action(QStringLiteral("mnuRateModi"))->text(), QStringLiteral("结束税率修改(&G)"));
    EXPECT_FALSE(action(QStringLiteral("mnuChangeUser"))->isEnabled());

    click(QStringLiteral("mnuDir_0"));
    EXPECT_FALSE(program->view.RateEditMode);
    EXPECT_TRUE(action(QStringLiteral("mnuChangeUser"))->isEnabled());
    click(QStringLiteral("mnuDir_4"));
    EXPECT_FALSE(program->view.RateEditMode);
    EXPECT_EQ(action(QStringLiteral("mnuRateModi"))->text(), QStringLiteral("修改记录税率(&G)"));
}

// While stock records are changed by hand no document may be entered, from the menu or the toolbar,
// and nobody else may log in; ending the mode gives every command back.
TEST_F(MainwinEditModesUse, StockEditModeDisablesEntriesAndUserChange)
{
    QList<QAction *> entries;
    for (int i = 0; i < 5; ++i)
        entries << action(QStringLiteral("mnuSubOperate_%1").arg(i));
    for (const char *key : {"In", "Out", "Move", "Dump", "Creat"})
        entries << program->menus()->toolButton(QString::fromLatin1(key));
    QList<bool> before;
    for (QAction *a : entries)
        before << a->isEnabled();
    ASSERT_TRUE(before.contains(true));

    ui.answer(MsgAnswer::Yes);   // the warning before records are changed by hand
    click(QStringLiteral("mnuSubModify_1"));
    ASSERT_TRUE(program->view.StockEditMode);
    for (QAction *a : entries)
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(action(QStringLiteral("mnuChangeUser"))->isEnabled());

    click(QStringLiteral("mnuSubModify_1"));
    ASSERT_FALSE(program->view.StockEditMode);
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i]->isEnabled(), before[i]) << entries[i]->text().toStdString();
    EXPECT_TRUE(action(QStringLiteral("mnuChangeUser"))->isEnabled());
}

// No to the exit question: the window, the account set and the stored view state stay as they are,
// and the window goes on taking commands.
TEST_F(MainwinEditModesUse, NoToTheExitQuestionKeepsEverything)
{
    click(QStringLiteral("mnuDir_2"));
    const QString stored = setting(QStringLiteral("GoodDir"));
    ui.answer(MsgAnswer::No);
    window()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("您确实想退出本系统吗?"));
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(program->core.CurrentDB.isOpen());
    EXPECT_EQ(setting(QStringLiteral("GoodDir")), stored);
    EXPECT_EQ(program->view.GoodDir, 2);
    click(QStringLiteral("mnuDir_3"));
    EXPECT_EQ(program->view.GoodDir, 3);
}

// Another version may have written the current check's number as 7.0 or 7e0: choosing a stock view
// from the menu follows check 7, as the opening of the account set reads it, instead of no check.
TEST_F(MainwinEditModesUse, ChoosingAStockViewFollowsACheckNumberWrittenInAnotherForm)
{
    const char *forms[] = {"7.0", " 7 ", "7e0"};
    int kind = 1;
    for (const char *form : forms) {
        SCOPED_TRACE(form);
        program->settings.CheckID = -1;
        ASSERT_TRUE(SetSysValue(QStringLiteral("CheckID"), QString::fromLatin1(form), program->core.CurrentDB.get(), ui));
        click(QStringLiteral("mnuCheck_%1").arg(kind));
        EXPECT_EQ(program->view.StockViewKind, kind);
        EXPECT_EQ(program->settings.CheckID, 7);
        kind = 1 - kind;
    }
}

namespace {

// A stock check runs on the account set; Wu may see records and stock but may not run checks.
class MainwinCheckRefusedAtStart : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        ScriptedUserService quiet;
        SetSysValue(QStringLiteral("CheckMode"), QStringLiteral("6"), *db, quiet);
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Wu', '')"));
        wu = int(db->lastInsertRowId());
        const RightsDigits rights{granted(0, {0, 1, 5, 6, 7, 8}), granted(1, {0, 1}), granted(2, {}), granted(3, {})};
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', ?, NULL, ?)"),
                 {wu, packRights(rights)});
        db.reset();
    }
    void startAs(const QString &name)
    {
        workspace = std::make_unique<Workspace>(ui);
        registerEntryWindows(*workspace);
        program = std::make_unique<MainProgram>(*workspace, folder.path());
        commands = new MainCommands(*program, ui);
        whenModal<frmLogin>([name](frmLogin &d) {
            d.txtUserName->setText(name);
            d.txtPassword->setText(QString());
            d.cmdOK->click();
        });
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
    }
    int wu = 0;
};

} // namespace

// The refusal opens no session and applies no rights; the start goes on, and its first heartbeat
// finds no session, opens one and applies the rights, so the user is known and the check kept.
TEST_F(MainwinCheckRefusedAtStart, TheStartGoesOnAndTheHeartbeatOpensTheSession)
{
    ASSERT_NO_FATAL_FAILURE(startAs(QStringLiteral("Wu")));
    QStringList texts;
    for (const auto &m : ui.messages)
        texts << m.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("对不起!正在盘库!当前用户无盘库权限!请以其他身份登录!")))
        << texts.join('|').toStdString();
    EXPECT_EQ(program->view.StockViewKind, 6);
    EXPECT_FALSE(program->view.StockEditMode);
    EXPECT_EQ(program->core.CurrentDB.get()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表 WHERE 用户ID=?"), {wu})
                  .toInt(),
              1);
    EXPECT_EQ(program->mainWindow()->statusPanel(2)->text(), QStringLiteral("操作:Wu"));
    EXPECT_TRUE(action(QStringLiteral("mnuCheck_2"))->isChecked());
    EXPECT_FALSE(action(QStringLiteral("mnuCheck_0"))->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("mnuSubOperate_2"))->isEnabled());
    EXPECT_TRUE(action(QStringLiteral("mnuSubOperate_1"))->isEnabled());
}
