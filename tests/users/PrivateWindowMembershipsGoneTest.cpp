// Membership moves in the administration window while another administrator deletes one of the two
// accounts: the move says the account is gone instead of passing in silence, nothing is stored for
// it, and the lists show no account that no longer exists.
#include "PrivateWindowFixture.h"

#include <QListWidget>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

using MembershipsGone = PrivateWindowFixture;

const QString kGone = QStringLiteral("对不起!指定的用户或群组不存在!");

int rowOf(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return i;
    return -1;
}

} // namespace

// The group chosen in either list was deleted elsewhere: "<-" stores nothing and "->" has nothing to
// drop; either way the group leaves the window's lists and the move is said to have failed.
TEST_F(MembershipsGone, AGroupDeletedElsewhereIsSaidGoneAndLeavesTheLists)
{
    struct Case
    {
        const char *command;
        bool member;   // the group is one of the user's groups
    };
    for (const Case &c : {Case{"<-", false}, Case{"->", true}}) {
        SCOPED_TRACE(c.command);
        const int ann = create(QStringLiteral("Ann%1").arg(c.member));
        const int kept = create(QStringLiteral("Kept%1").arg(c.member), 1);
        const int gone = create(QStringLiteral("Gone%1").arg(c.member), 1);
        if (c.member)
            link(ann, gone);
        frmPrivate &w = open();
        clickEntry(ann);
        QListWidget *from = w.lstPrivate[c.member ? 0 : 1];
        const QString goneName = QStringLiteral("Gone%1").arg(c.member);
        ASSERT_GE(rowOf(from, goneName), 0);
        loaded(gone)->Kill();

        service.clear();
        clickRow(from, rowOf(from, goneName));
        click(c.member ? "cmdOperate_3" : "cmdOperate_2");
        ASSERT_EQ(service.messages.size(), 1);
        EXPECT_EQ(service.messages[0].text, kGone);
        EXPECT_EQ(service.messages[0].icon, MsgIcon::Information);
        EXPECT_EQ(rowOf(w.lstPrivate[0], goneName), -1);
        EXPECT_EQ(rowOf(w.lstPrivate[1], goneName), -1);
        EXPECT_EQ(countRows("Type='GRelation' AND \"Value\"=?", {QString::number(gone)}), 0);
        EXPECT_TRUE(w.holdsAccount());
        EXPECT_EQ(w.workingAccount().ID(), ann);

        // The next move works on what is there.
        w.lstPrivate[1]->setCurrentRow(rowOf(w.lstPrivate[1], QStringLiteral("Kept%1").arg(c.member)));
        service.clear();
        click("cmdOperate_2");
        EXPECT_TRUE(service.messages.isEmpty()) << messageTexts().join('|').toStdString();
        EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=? AND \"Value\"=?", {ann, QString::number(kept)}), 1);
        window.reset();
    }
}

// The loaded user was deleted elsewhere: no move stores a membership for it, each says so, and the
// window holds no account, as the other commands on an account that has gone do.
TEST_F(MembershipsGone, MovesOfAUserDeletedElsewhereSayItIsGone)
{
    for (const bool append : {true, false}) {
        SCOPED_TRACE(append ? "<-" : "->");
        const int ann = create(QStringLiteral("Ann%1").arg(append));
        const int group = create(QStringLiteral("G%1").arg(append), 1);
        if (!append)
            link(ann, group);
        frmPrivate &w = open();
        clickEntry(ann);
        QListWidget *from = w.lstPrivate[append ? 1 : 0];
        ASSERT_GE(rowOf(from, QStringLiteral("G%1").arg(append)), 0);
        loaded(ann)->Kill();

        service.clear();
        from->setCurrentRow(rowOf(from, QStringLiteral("G%1").arg(append)));
        click(append ? "cmdOperate_2" : "cmdOperate_3");
        ASSERT_EQ(service.messages.size(), 1);
        EXPECT_EQ(service.messages[0].text, kGone);
        EXPECT_FALSE(w.holdsAccount());
        EXPECT_EQ(w.lstPrivate[0]->count(), 0);
        EXPECT_EQ(w.lstPrivate[1]->count(), 0);
        EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=?", {ann}), 0);
        window.reset();
    }
}

// The same from the groups tab: a user deleted elsewhere leaves the group's lists with the message,
// and a group deleted elsewhere leaves the window holding no account.
TEST_F(MembershipsGone, OnTheGroupsTabTheUserOrTheGroupDeletedElsewhereIsSaidGone)
{
    const int group = create(QStringLiteral("G"), 1);
    const int ann = create(QStringLiteral("Ann"));
    const int bob = create(QStringLiteral("Bob"));
    link(ann, group);
    frmPrivate &w = open();
    switchTab(1);
    clickEntry(group);
    ASSERT_EQ(texts(w.lstPrivate[0]), QStringList{QStringLiteral("Ann")});
    loaded(ann)->Kill();
    service.clear();
    clickRow(w.lstPrivate[0], 0);
    click("cmdOperate_3");
    ASSERT_EQ(service.messages.size(), 1);
    EXPECT_EQ(service.messages[0].text, kGone);
    EXPECT_EQ(w.lstPrivate[0]->count(), 0);
    EXPECT_EQ(rowOf(w.lstPrivate[1], QStringLiteral("Ann")), -1);
    EXPECT_TRUE(w.holdsAccount());

    loaded(group)->Kill();
    service.clear();
    clickRow(w.lstPrivate[1], rowOf(w.lstPrivate[1], QStringLiteral("Bob")));
    click("cmdOperate_2");
    ASSERT_EQ(service.messages.size(), 1);
    EXPECT_EQ(service.messages[0].text, kGone);
    EXPECT_FALSE(w.holdsAccount());
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=?", {bob}), 0);
}
