// A user whose rights an administrator reduces at another workstation goes on working: 刷新 reads her
// rights again, and the commands that follow one right alone keep the state the last login gave their
// menu entries until the next change of user. Such an entry still clicked runs nothing she no longer
// holds the right to: neither 更改用户密码 nor 用户登录记录.
#include "ScenarioFixture.h"

#include "support/GrantedRights.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"
#include "users/frmPassChange.h"

#include <QLineEdit>
#include <QPushButton>

namespace kv::test {
namespace {

class RightsReload : public ScenarioFixture
{
protected:
    void prepare(Database &db) override
    {
        // Qian sees the stock-in records and may change her password and see the login records.
        qian = addRow(db, QStringLiteral("Operator"), 0, QStringLiteral("Qian"), QStringLiteral("q1"));
        addRow(db, QStringLiteral("UPrivate"), qian, QVariant(), packRights(rightsOf(true)));
    }
    static RightsDigits rightsOf(bool withThem)
    {
        if (withThem)
            return {granted(0, {0}), granted(1, {11}), granted(2, {0}), granted(3, {})};
        return {granted(0, {0}), granted(1, {}), granted(2, {}), granted(3, {})};
    }
    static int addRow(Database &db, const QString &type, int no, const QVariant &value, const QVariant &demo)
    {
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES (?, ?, ?, ?)"),
                {type, no, value, demo});
        return int(db.lastInsertRowId());
    }

    int qian = 0;
};

TEST_F(RightsReload, CommandsLeftEnabledAfterTheRightsWereReadAgainRunNothing)
{
    changeUser(QStringLiteral("Qian"), QStringLiteral("q1"));
    ASSERT_EQ(workspace->currentUser()->ID(), qian);

    // Another workstation takes both rights away; 刷新 reads her rights again.
    program->core.CurrentDB->exec(QStringLiteral("UPDATE 系统信息表 SET Demo=? WHERE Type='UPrivate' AND No=?"),
                                  {packRights(rightsOf(false)), qian});
    click(QStringLiteral("mnuViewRefresh"));
    ASSERT_FALSE(workspace->hasRight(11, 1));
    ASSERT_FALSE(workspace->hasRight(0, 2));
    ui.clear();

    bool passwordDialog = false;
    whenModal<frmPassChange>([&](frmPassChange &d) {
        passwordDialog = true;
        d.cmdCancel->click();
    });
    if (action(QStringLiteral("mnuChangePass"))->isEnabled())
        click(QStringLiteral("mnuChangePass"));
    EXPECT_FALSE(passwordDialog);

    if (action(QStringLiteral("mnuShowLogons"))->isEnabled()) {
        ui.answer(MsgAnswer::No);
        click(QStringLiteral("mnuShowLogons"));
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace kv::test
