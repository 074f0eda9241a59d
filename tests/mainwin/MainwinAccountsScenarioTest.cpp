// Accounts kept from the running program: the administrator opens 用户权限管理 from the menu, makes
// and renames accounts there, and the login, the session rows, the status line and the menus follow
// when the users change through 更换当前用户 and 更改用户密码.
#include "mainwin/ProgramFixture.h"
#include "core/SchemaSeed.h"
#include "platform/ui/StatusPanel.h"
#include "users/frmPassChange.h"
#include "users/frmPrivate.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"

#include <QAction>
#include <QListWidget>
#include <QTreeWidget>

namespace kv::test {

namespace {

class MainwinAccountsScenario : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        ASSERT_TRUE(makeAccountSet());
        ASSERT_NO_FATAL_FAILURE(startProgram({}));
        ui.clear();
    }

    Database &data() { return program->core.CurrentDB.get(); }
    int sessionRows(int userId)
    {
        return data().scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表 WHERE 用户ID=?"), {userId}).toInt();
    }
    QString statusUser() { return program->mainWindow()->statusPanel(2)->text(); }
    bool on(const char *name) { return action(QString::fromLatin1(name))->isEnabled(); }

    // 用户权限管理 from its menu; act works in the window, which is closed with 关闭 afterwards.
    void administer(const std::function<void(frmPrivate &)> &act)
    {
        bool shown = false;
        whenModal<frmPrivate>([&shown, act](frmPrivate &w) {
            shown = true;
            act(w);
            QTest::mouseClick(w.cmdCTL[4], Qt::LeftButton);
        });
        click(QStringLiteral("mnuPrvMan"));
        EXPECT_TRUE(shown);
    }
    static void clickEntry(frmPrivate &w, int id)
    {
        for (int i = 0; i < w.lvwPrivate->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = w.lvwPrivate->topLevelItem(i);
            if (item->text(0).toInt() == id) {
                w.lvwPrivate->scrollToItem(item);
                QTest::mouseClick(w.lvwPrivate->viewport(), Qt::LeftButton, {},
                                  w.lvwPrivate->visualItemRect(item).center());
                return;
            }
        }
        ADD_FAILURE() << "no entry " << id;
    }

    // 更换当前用户 from its menu; the dialog's proposed name is kept in proposed.
    void switchTo(const QString &name, const QString &password)
    {
        whenModal<frmLogin>([this, name, password](frmLogin &d) {
            proposed = d.txtUserName->text();
            d.txtUserName->setText(name);
            d.txtPassword->setText(password);
            d.cmdOK->click();
            if (d.isVisible())
                d.cmdCancel->click();
        });
        click(QStringLiteral("mnuChangeUser"));
    }

    QString proposed;
};

} // namespace

// A rename of the logged-in account reaches the main window at its next login under the new name:
// the name differs from the one the window shows, so the login counts as another account's.
TEST_F(MainwinAccountsScenario, TheAdministratorRenamedLogsInAgainUnderTheNewName)
{
    const QString renamed = QStringLiteral("老板 \"O'Hara\"");
    ASSERT_EQ(statusUser(), QStringLiteral("操作:") + kSeniorAdminName);
    administer([&](frmPrivate &w) {
        clickEntry(w, kSeniorAdministratorID);
        ui.answerInput(renamed);
        QTest::mouseClick(w.cmdModi[1], Qt::LeftButton);
    });
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT \"Value\" FROM 系统信息表 WHERE ID=13")).toString(), renamed);
    // Nothing is re-applied by the window itself.
    EXPECT_EQ(statusUser(), QStringLiteral("操作:") + kSeniorAdminName);
    const int rows = sessionRows(kSeniorAdministratorID);

    ui.clear();
    switchTo(renamed, QStringLiteral("Qorup"));
    EXPECT_EQ(proposed, kSeniorAdminName);
    ASSERT_TRUE(workspace->currentUser());
    EXPECT_EQ(workspace->currentUser()->ID(), kSeniorAdministratorID);
    EXPECT_EQ(workspace->currentUser()->Name, renamed);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("更换当前用户操作成功!"));
    EXPECT_EQ(statusUser(), QStringLiteral("操作:") + renamed);
    EXPECT_EQ(sessionRows(kSeniorAdministratorID), rows + 1);
    EXPECT_TRUE(on("mnuPrvMan"));

    // Once more under the same name: the session goes on as it was, without a word.
    ui.clear();
    switchTo(renamed, QStringLiteral("Qorup"));
    EXPECT_EQ(proposed, renamed);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(sessionRows(kSeniorAdministratorID), rows + 1);
}

} // namespace kv::test
