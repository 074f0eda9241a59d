// A clerk logged in through 更换当前用户 works in the main window with the program's own windows: the
// commands the clerk holds no right to stay off while the views change under them, and the grid's
// double click opens nothing the menu does not offer. Rights the administrator takes away at another
// workstation reach the window with 数据刷新: its views and commands follow them.
#include "ScenarioFixture.h"

#include "core/SystemPasswords.h"
#include "masterdata/ui/GoodsWindows.h"
#include "query/frmDataGrid.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "support/GrantedRights.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"
#include "users/frmPassChange.h"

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
        // Zhao may also look at the stock layers and the login records, edit the stock records and
        // change the own password.
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Zhao', 'zh8')"));
        zhao = int(db.lastInsertRowId());
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', ?, NULL, ?)"),
                {zhao, packRights({granted(0, {0, 1, 5, 6}), granted(1, {0, 6, 11}), granted(2, {0}), granted(3, {})})});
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
        changeUser(name, password);
        ASSERT_EQ(workspace->currentUser()->Name, name);
    }
    void logInAsLin() { logInAs(QStringLiteral("Lin"), QStringLiteral("lin7")); }
    // The administrator gives Zhao these rights at another workstation.
    void takeFromZhaoElsewhere(const RightsDigits &rights)
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> other = Database::open(db().path(), options);
        other->exec(QStringLiteral("UPDATE 系统信息表 SET Demo=? WHERE Type='UPrivate' AND No=?"),
                    {packRights(rights), zhao});
    }
    QStringList enabledOf(const QStringList &names)
    {
        QStringList on;
        for (const QString &name : names)
            if (action(name)->isEnabled())
                on << name;
        return on;
    }

    QStringList referred;
    int zhao = 0;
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

// The administrator takes the login records and the password change from Zhao at another workstation
// while Zhao works. Zhao's 数据刷新 reloads the rights and sets the login's commands anew: their
// entries go off and open nothing.
TEST_F(UserRightsScenario, CommandsTakenElsewhereOpenNothingAfterTheRefresh)
{
    ASSERT_NO_FATAL_FAILURE(logInAs(QStringLiteral("Zhao"), QStringLiteral("zh8")));
    int grids = 0;
    int passwords = 0;
    const auto openBoth = [&] {
        whenModal<frmDataGrid>([&grids](frmDataGrid &d) {
            ++grids;
            d.close();
        });
        whenModal<frmPassChange>([&passwords](frmPassChange &d) {
            ++passwords;
            d.close();
        });
        clickEntry(QStringLiteral("mnuShowLogons"));
        clickEntry(QStringLiteral("mnuChangePass"));
        dropPendingModalAnswers();
    };
    openBoth();
    ASSERT_EQ(grids, 1);
    ASSERT_EQ(passwords, 1);

    takeFromZhaoElsewhere({granted(0, {0, 1, 5}), granted(1, {0}), granted(2, {}), granted(3, {})});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuViewRefresh")));
    ASSERT_FALSE(workspace->hasRight(0, 2));
    EXPECT_FALSE(action(QStringLiteral("mnuShowLogons"))->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("mnuChangePass"))->isEnabled());
    openBoth();
    EXPECT_EQ(grids, 1);
    EXPECT_EQ(passwords, 1);
}

// The administrator takes from Zhao, at another workstation, the stock-in records and every stock
// view. Zhao's 数据刷新 reloads the rights and the views: they are no longer read from the records and
// the stock Zhao may not see, and the commands follow the rights Zhao holds now.
TEST_F(UserRightsScenario, ViewsTakenElsewhereAreLeftAtTheRefresh)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(logInAs(QStringLiteral("Zhao"), QStringLiteral("zh8")));
    ASSERT_EQ(window()->viewState().GoodDir, 0);
    ASSERT_EQ(window()->viewState().ViewTab, 2);
    ASSERT_FALSE(records()->isEmpty());
    ASSERT_TRUE(window()->DBGrid(1)->isVisible());

    takeFromZhaoElsewhere({granted(0, {1}), granted(1, {0, 11}), granted(2, {}), granted(3, {})});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuViewRefresh")));
    EXPECT_EQ(window()->viewState().GoodDir, 1);
    EXPECT_TRUE(action(QStringLiteral("mnuDir_1"))->isChecked());
    EXPECT_FALSE(action(QStringLiteral("mnuDir_0"))->isEnabled());
    EXPECT_TRUE(records()->isEmpty()) << "the stock-in records are still shown";
    EXPECT_EQ(window()->viewState().ViewTab, 0);
    EXPECT_FALSE(window()->DBGrid(1)->isVisible());
    EXPECT_FALSE(action(QStringLiteral("mnuViewTab_2"))->isEnabled());
    EXPECT_TRUE(action(QStringLiteral("mnuChangePass"))->isEnabled());
}

// Zhao edits the stock records (修改库存记录) when the administrator takes the stock quantities from
// Zhao at another workstation. 数据刷新 moves the stock view to the layers Zhao may still see; the edit,
// granted for the stock records, ends with their view, as choosing another stock view ends it.
TEST_F(UserRightsScenario, AStockEditEndsWithTheViewTakenElsewhere)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(logInAs(QStringLiteral("Zhao"), QStringLiteral("zh8")));
    ASSERT_EQ(window()->viewState().StockViewKind, 0);
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录,容易导致数据混乱…
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
    ASSERT_TRUE(window()->viewState().StockEditMode);
    ASSERT_TRUE(window()->DBGrid(1)->allowUpdate());
    DataGrid *grid = window()->DBGrid(1);
    grid->setFocus();
    grid->setCurrentColumn(gridColumnCaptioned(grid, QStringLiteral("数量")));
    ASSERT_EQ(grid->marqueeStyle(), DataGrid::Marquee::FloatingEditor);

    takeFromZhaoElsewhere({granted(0, {0, 1, 6}), granted(1, {0, 6, 11}), granted(2, {0}), granted(3, {})});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuViewRefresh")));
    EXPECT_EQ(window()->viewState().StockViewKind, 1);
    EXPECT_FALSE(window()->viewState().StockEditMode);
    EXPECT_FALSE(window()->DBGrid(1)->allowUpdate());
    EXPECT_EQ(grid->marqueeStyle(), DataGrid::Marquee::DottedCellBorder);
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_1"))->text(), QStringLiteral("修改序列记录(&S)"));
}

} // namespace
} // namespace kv::test
