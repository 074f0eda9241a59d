// Scenarios of the user and group administration window worked through as an administrator meets
// them: rights refused by a rule and mended in the same list, names of every kind through adding,
// renaming, cloning, grouping and a login.
#include "PrivateWindowFixture.h"

#include "users/frmPrivate.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

using namespace kv;
using namespace kv::test;

namespace {

using UsersPrivateScenario = PrivateWindowFixture;

const QString kOperationNeedsView =
    QStringLiteral("对不起!允许进行入库、出库、调拨、处理等登记操作,必须具有对表的查看权限!");

} // namespace

// A write refused by the rule that an entry operation needs its view selects the operation rights in
// the account object; the rights list still shows the view rights, and a tick made there afterwards
// must reach the right it shows.
TEST_F(UsersPrivateScenario, ARuleRefusalKeepsTheListAndTheAccountOnOneCategory)
{
    struct Case
    {
        const char *name;
        const char *button;
        bool clone;
    };
    const Case cases[] = {
        {"saved", "cmdCTL_2", false},
        {"cloned", "cmdCTL_3", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int ann = create(QStringLiteral("Ann %1").arg(c.name));
        const QString stored = rightsRow("UPrivate", ann);
        frmPrivate &w = open();
        clickEntry(ann);
        ASSERT_EQ(w.shownCategory(), ViewRights);

        // 入库记录表 off while 入库登记操作 stays on.
        tick(0, false);
        service.clear();
        if (c.clone)
            service.answerInput(QStringLiteral("Copy %1").arg(c.name));
        click(c.button);
        EXPECT_TRUE(service.lastMessage().startsWith(kOperationNeedsView)) << service.lastMessage().toStdString();
        EXPECT_EQ(rightsRow("UPrivate", ann), stored);
        EXPECT_EQ(accountsNamed("Operator", QStringLiteral("Copy %1").arg(c.name)), 0);
        EXPECT_EQ(w.workingAccount().ID(), ann);

        // The list and the object speak of the view rights.
        EXPECT_EQ(w.shownCategory(), ViewRights);
        EXPECT_EQ(rights()->item(0)->text(), QString("入库记录表"));
        EXPECT_EQ(rights()->item(0)->checkState(), Qt::Unchecked);
        EXPECT_FALSE(w.workingAccount().prvValue(0, -1));

        // Ticked again where it was cleared, the rights are whole and save without a word.
        tick(0, true);
        EXPECT_TRUE(w.workingAccount().prvValue(0, -1));
        service.clear();
        click("cmdCTL_2");
        EXPECT_TRUE(service.messages.isEmpty()) << messageTexts().join('|').toStdString();
        EXPECT_EQ(rightsRow("UPrivate", ann), stored);
        window.reset();
    }
}
