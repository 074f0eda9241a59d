// The administration window after a command it refused or that failed: the account stays loaded, so
// the password and the description it is given next are stored as for an account just clicked.
#include "PrivateWindowFixture.h"

#include "users/frmPassChange.h"
#include "support/ui/WhenModal.h"

#include <QLineEdit>
#include <QPushButton>
#include <iterator>

using namespace kv;
using namespace kv::test;

namespace {

// What an administrator may have met just before: a refusal of the window or of the account object.
enum class Refusal { CloneOntoItself, RightsRefusedByARule, CloneOntoTheSeniorAdministratorsName };

struct RefusalCase
{
    const char *name;
    Refusal refusal;
    const char *message;
};

// The refused rights stay pending, so that case comes last: the next entry would ask to save them.
const RefusalCase kUserRefusals[] = {
    {"clone onto itself", Refusal::CloneOntoItself, "对不起!不能克隆自身!"},
    {"clone onto the administrator", Refusal::CloneOntoTheSeniorAdministratorsName,
     "对不起!该名称属于系统用户,不能使用!"},
    {"rights refused", Refusal::RightsRefusedByARule,
     "对不起!权限设置不合法.请至少允许查看入库、出库、调拨、处理、利润核算表之一!"},
};

class Fixture : public PrivateWindowFixture
{
protected:
    void refuse(Refusal refusal, const QString &loadedName)
    {
        switch (refusal) {
        case Refusal::CloneOntoItself:
            service.answerInput(loadedName);
            click("cmdCTL_3");
            break;
        case Refusal::RightsRefusedByARule:
            chooseCategory(0);
            for (int row = 0; row <= 4; ++row)
                tick(row, false);
            click("cmdCTL_2");
            break;
        case Refusal::CloneOntoTheSeniorAdministratorsName:
            service.answerInput(sysValue("Value", kSeniorAdministratorID).toString());
            click("cmdCTL_3");
            break;
        }
    }
};

using UsersPrivateAfterRefusalOfUser = Fixture;

TEST_F(UsersPrivateAfterRefusalOfUser, APasswordIsStillSetForTheLoadedUser)
{
    QList<int> users;
    for (int i = 0; i < int(std::size(kUserRefusals)); ++i)
        users << create(QStringLiteral("Ann%1").arg(users.size()));
    frmPrivate &w = open();
    for (int i = 0; i < users.size(); ++i) {
        const RefusalCase &c = kUserRefusals[i];
        SCOPED_TRACE(c.name);
        const int ann = users.at(i);
        clickEntry(ann);
        ASSERT_EQ(w.workingAccount().ID(), ann);
        service.clear();
        refuse(c.refusal, w.workingAccount().Name);
        ASSERT_EQ(service.lastMessage(), QString::fromUtf8(c.message));
        ASSERT_EQ(w.workingAccount().ID(), ann);

        service.clear();
        bool shown = false;
        whenModal<frmPassChange>([&](frmPassChange &d) {
            shown = true;
            d.txtNewPWD->setText(QStringLiteral("N3w"));
            d.txtConPWD->setText(QStringLiteral("N3w"));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
            if (d.isVisible())
                QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        click("cmdModi_0");
        ASSERT_TRUE(shown);
        EXPECT_EQ(service.lastMessage(), QStringLiteral("用户密码修改成功!"));
        EXPECT_TRUE(loaded(ann)->CheckPWD(QStringLiteral("N3w")));
        EXPECT_EQ(w.workingAccount().ID(), ann);
    }
}

TEST_F(UsersPrivateAfterRefusalOfUser, ADescriptionIsStillStoredForTheLoadedGroup)
{
    // A group may bear the senior administrator's name.
    const RefusalCase *cases[] = {&kUserRefusals[0], &kUserRefusals[2]};
    QList<int> groups;
    for (int i = 0; i < int(std::size(cases)); ++i)
        groups << create(QStringLiteral("Staff%1").arg(groups.size()), 1);
    frmPrivate &w = open();
    switchTab(1);
    for (int i = 0; i < groups.size(); ++i) {
        const RefusalCase &c = *cases[i];
        SCOPED_TRACE(c.name);
        const int staff = groups.at(i);
        clickEntry(staff);
        ASSERT_EQ(w.workingAccount().ID(), staff);
        service.clear();
        refuse(c.refusal, w.workingAccount().Name);
        ASSERT_EQ(service.lastMessage(), QString::fromUtf8(c.message));

        service.clear();
        service.answerInput(QStringLiteral("仓库组"));
        click("cmdModi_0");
        EXPECT_TRUE(service.messages.isEmpty()) << service.lastMessage().toStdString();
        EXPECT_EQ(sysValue("Demo", staff).toString(), QStringLiteral("仓库组"));
        EXPECT_EQ(entry(staff)->text(2), QStringLiteral("仓库组"));
    }
}

// A clone that fails (the target's name is longer than the account column holds) changes nothing,
// also not the loaded account's rights edited and not yet saved: choosing another entry still asks.
TEST_F(UsersPrivateAfterRefusalOfUser, AFailedCloneKeepsTheUnsavedRightsPending)
{
    const int ann = create(QStringLiteral("Ann"));
    const int bob = create(QStringLiteral("Bob"));
    const QString stored = rightsRow(QStringLiteral("UPrivate"), ann);
    frmPrivate &w = open();
    clickEntry(ann);
    chooseCategory(0);
    tick(5, !rights()->item(5)->checkState());
    ASSERT_TRUE(w.workingAccount().NeedSave());

    service.clear();
    service.answerInput(QString(128, QChar(0x4E00)));   // 256 bytes of the code page, one over
    click("cmdCTL_3");
    ASSERT_FALSE(service.messages.isEmpty());
    EXPECT_EQ(accountsNamed(QStringLiteral("Operator"), QString(128, QChar(0x4E00))), 0);
    EXPECT_EQ(w.workingAccount().ID(), ann);

    service.clear();
    service.answer(MsgAnswer::No);
    clickEntry(bob);
    ASSERT_FALSE(service.messages.isEmpty());
    EXPECT_EQ(service.messages[0].text, QStringLiteral("用户权限已经改变,是否保存修改?\r\n用户名:[Ann]"));
    EXPECT_EQ(rightsRow(QStringLiteral("UPrivate"), ann), stored);
    EXPECT_EQ(w.workingAccount().ID(), bob);
}

// Yes to the unsaved-rights question while the account set refuses the write (another workstation
// holds it): the rights are not stored and stay pending, so the question comes again at the next
// entry chosen instead of the edits being dropped without a word.
TEST_F(UsersPrivateAfterRefusalOfUser, RightsTheAccountSetRefusedToStoreStayPending)
{
    const int ann = create(QStringLiteral("Ann"));
    const int bob = create(QStringLiteral("Bob"));
    const QString stored = rightsRow(QStringLiteral("UPrivate"), ann);
    frmPrivate &w = open();
    clickEntry(ann);
    chooseCategory(0);
    tick(5, !rights()->item(5)->checkState());
    data().exec(QStringLiteral("CREATE TEMP TRIGGER refuse_rights BEFORE UPDATE OF Demo ON 系统信息表 "
                               "BEGIN SELECT RAISE(ABORT, '数据库已被其他用户锁定'); END"));

    service.clear();
    service.answer(MsgAnswer::Yes);
    clickEntry(bob);
    ASSERT_FALSE(service.messages.isEmpty());
    EXPECT_TRUE(service.messages[0].text.startsWith(QStringLiteral("用户权限已经改变,是否保存修改?")));
    EXPECT_EQ(rightsRow(QStringLiteral("UPrivate"), ann), stored);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.workingAccount().ID(), ann);
    data().exec(QStringLiteral("DROP TRIGGER temp.refuse_rights"));

    service.clear();
    service.answer(MsgAnswer::Yes);
    clickEntry(bob);
    ASSERT_FALSE(service.messages.isEmpty());
    EXPECT_EQ(service.messages[0].text, QStringLiteral("用户权限已经改变,是否保存修改?\r\n用户名:[Ann]"));
    EXPECT_NE(rightsRow(QStringLiteral("UPrivate"), ann), stored);
    EXPECT_EQ(w.workingAccount().ID(), bob);
}

} // namespace
