// A stock check that runs when a user without 维护盘库记录 opens the account set: the program tells
// him to log in as someone else, and he does so through 更换当前用户. The user who logs in then
// holds the right, and counts and ends the check as one who had opened the set himself.
#include "mainwin/MenuDriver.h"
#include "mainwin/ProgramFixture.h"

#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "platform/ScriptedUserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "stockcheck/StockCheck.h"
#include "stockcheck/ui/StockCheckWindows.h"
#include "support/GrantedRights.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"

#include <QAction>

namespace kv::test {
namespace {

class CheckUserProgram : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        // Zhao sees every table and may do nothing else.
        const RightsDigits own{granted(0, {0, 1, 2, 3, 4, 5, 6, 7, 8}), granted(1, {}), granted(2, {}), granted(3, {})};
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Zhao', 'z9')"));
        const qint64 zhao = db->lastInsertRowId();
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', ?, NULL, ?)"),
                 {zhao, packRights(own)});
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('A01', '五金', '螺栓', 'M1', '个')"));
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '一', 10)"), {db->lastInsertRowId()});
        // A check started earlier at another workstation still runs.
        WorkingSettings settings;
        ScriptedUserService quiet;
        {
            Transaction t(*db);
            ASSERT_EQ(OpenStockCheck(*db, settings, quiet, 0, QDateTime(QDate(2004, 3, 2), QTime(9, 0))), 0);
            ASSERT_TRUE(SetSysValue(QStringLiteral("CheckMode"), QStringLiteral("6"), *db, quiet));
            t.commit();
        }
        db.reset();

        workspace = std::make_unique<Workspace>(ui);
        registerStockCheckWindows(*workspace);
        program = std::make_unique<MainProgram>(*workspace, folder.path());
        commands = new MainCommands(*program, ui);   // owned by the program
        whenModal<frmLogin>([](frmLogin &d) {
            d.txtUserName->setText(QStringLiteral("Zhao"));
            d.txtPassword->setText(QStringLiteral("z9"));
            d.cmdOK->click();
        });
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
    }
    bool told(const QString &text) const
    {
        for (const auto &m : ui.messages)
            if (m.text == text)
                return true;
        return false;
    }
};

TEST_F(CheckUserProgram, AUserWhoMayMaintainTheCheckLoggedInInsteadCountsAndEndsIt)
{
    ASSERT_TRUE(told(QStringLiteral("对不起!正在盘库!当前用户无盘库权限!请以其他身份登录!")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    EXPECT_FALSE(program->view.StockEditMode);
    EXPECT_FALSE(action(QStringLiteral("mnuSubModify_2"))->isEnabled());

    ui.clear();
    const QString administrator =
        workspace->core.CurrentDB.get().scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE ID=13")).toString();
    whenModal<frmLogin>([administrator](frmLogin &d) {
        d.txtUserName->setText(administrator);
        d.txtPassword->setText(QStringLiteral("Qorup"));
        d.cmdOK->click();
    });
    click(QStringLiteral("mnuChangeUser"));
    ASSERT_TRUE(workspace->currentUser());
    ASSERT_EQ(workspace->currentUser()->ID(), 13);
    ASSERT_TRUE(told(QStringLiteral("更换当前用户操作成功!")));

    // As the opening gives the running state to a user with the right: counts are typed, F7 fills
    // them and the entry that ends the check says so.
    EXPECT_EQ(program->view.StockViewKind, 6);
    EXPECT_TRUE(program->view.StockEditMode);
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_2"))->text(), QStringLiteral("结束盘库登记(&L)"));
    EXPECT_TRUE(action(QStringLiteral("mnuSubModify_3"))->isEnabled());
    ASSERT_TRUE(clickMenuEntry(program->mainWindow(), action(QStringLiteral("mnuSubModify_4"))));
    ui.answer(MsgAnswer::No);   // discarded: nothing to post
    ASSERT_TRUE(clickMenuEntry(program->mainWindow(), action(QStringLiteral("mnuSubModify_2"))));
    EXPECT_TRUE(told(QStringLiteral("现在可以结束盘库操作,保存盘库记录吗?")));
    ScriptedUserService quiet;
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QStringLiteral("0"), workspace->core.CurrentDB.get(), quiet),
              QStringLiteral("0"));
}

} // namespace
} // namespace kv::test
