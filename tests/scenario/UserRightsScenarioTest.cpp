// A clerk logged in through 更换当前用户 works in the main window with the program's own windows: the
// commands the clerk holds no right to stay off while the views change under them, and the grid's
// double click opens nothing the menu does not offer.
#include "ScenarioFixture.h"

#include "masterdata/ui/GoodsWindows.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "support/GrantedRights.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"
#include "users/frmLogin.h"

namespace kv::test {
namespace {

// Lin may see the stock-in and stock-out records and the stock quantities, and enter both kinds of
// document: no query right, no goods, customers or employees, no merging.
class UserRightsScenario : public ScenarioFixture
{
protected:
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Lin', 'lin7')"));
        const int lin = int(db.lastInsertRowId());
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', ?, NULL, ?)"),
                {lin, packRights({granted(0, {0, 1, 5}), granted(1, {0, 1}), granted(2, {}), granted(3, {})})});
    }
    void registerMoreWindows(Workspace &ws) override
    {
        registerGoodsWindows(ws);
        registerPartnerKitWindows(ws);
        ws.services().provide<ShowRefers>([this](const QVariant &goods, const QVariant &, const QString &, bool, int, int) {
            referred << goods.toString();
        });
    }
    void logInAs(const QString &name, const QString &password)
    {
        whenModal<frmLogin>([name, password](frmLogin &d) {
            d.txtUserName->setText(name);
            d.txtPassword->setText(password);
            d.cmdOK->click();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuChangeUser")));
        ASSERT_EQ(workspace->currentUser()->Name, name);
    }
    void logInAsLin() { logInAs(QStringLiteral("Lin"), QStringLiteral("lin7")); }
    QStringList enabledOf(const QStringList &names)
    {
        QStringList on;
        for (const QString &name : names)
            if (action(name)->isEnabled())
                on << name;
        return on;
    }

    QStringList referred;
};

// Each step changes the views and applies the rights again without the commands of the login; none
// of them gives Lin a command of another user's rights.
TEST_F(UserRightsScenario, CommandsWithoutTheRightStayOffWhileTheViewsChange)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    const QStringList withoutRight{QStringLiteral("mnuToolRefers"), QStringLiteral("mnuShowLogons"),
                                   QStringLiteral("mnuQuery"),      QStringLiteral("mnuTotal"),
                                   QStringLiteral("mnuInfoMan_0"),  QStringLiteral("mnuInfoMan_2"),
                                   QStringLiteral("mnuInfoMan_3"),  QStringLiteral("mnuInfoMan_5")};
    // The senior administrator has them all.
    ASSERT_EQ(enabledOf(withoutRight), withoutRight);
    ASSERT_NO_FATAL_FAILURE(logInAsLin());
    ASSERT_EQ(enabledOf(withoutRight), QStringList());

    const char *steps[] = {"mnuDir_1", "mnuDir_0", "mnuViewRefresh", "mnuSubSum_0", "mnuNoneSum"};
    for (const char *step : steps) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(clickEntry(QString::fromLatin1(step)));
        EXPECT_EQ(enabledOf(withoutRight), QStringList());
    }

    // The double click on a record follows its menu entry: no reference window.
    ASSERT_TRUE(records()->hasCurrentRow());
    DataGrid *grid = window()->DBGrid(0);
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(referred.isEmpty()) << referred.join(',').toStdString();
}

} // namespace
} // namespace kv::test
