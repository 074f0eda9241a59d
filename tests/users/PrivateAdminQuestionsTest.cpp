// The administration window's questions take Yes when the user just presses Enter, one save writes
// the edits of every category, and closing drops unsaved edits without a word.
#include "PrivateWindowFixture.h"

#include <QMap>

using namespace kv;
using namespace kv::test;

using PrivateAdminQuestions = PrivateWindowFixture;

TEST_F(PrivateAdminQuestions, EnterOnEitherQuestionMeansYes)
{
    const int ann = create("Ann");
    const int bob = create("Bob");
    ASSERT_FALSE(loaded(ann)->prvValue(4, ViewRights));
    frmPrivate &w = open();
    clickEntry(ann);
    tick(4, true);

    // Another entry: the question about the unsaved rights defaults to saving them.
    clickEntry(bob);
    ASSERT_EQ(service.messages.size(), 1);
    EXPECT_EQ(service.messages[0].answer, MsgAnswer::Yes);
    EXPECT_TRUE(loaded(ann)->prvValue(4, ViewRights));
    EXPECT_EQ(w.workingAccount().ID(), bob);

    // 删除: the confirmation defaults to deleting.
    service.clear();
    click("cmdCTL_1");
    ASSERT_EQ(service.messages.size(), 1);
    EXPECT_EQ(service.messages[0].text, QStringLiteral("确实要删除指定的用户/组吗?\r\n[Bob]"));
    EXPECT_EQ(service.messages[0].answer, MsgAnswer::Yes);
    EXPECT_EQ(countRows("ID=?", {bob}), 0);
    EXPECT_FALSE(w.holdsAccount());
}

TEST_F(PrivateAdminQuestions, OneSaveWritesTheEditsOfEveryCategory)
{
    const int ann = create("Ann");
    {
        auto before = loaded(ann);
        ASSERT_FALSE(before->prvValue(4, ViewRights));
        ASSERT_FALSE(before->prvValue(6, QueryRights));
    }
    frmPrivate &w = open();
    clickEntry(ann);
    tick(4, true);
    chooseCategory(QueryRights);
    tick(6, true);

    // Going back to a category keeps the list's items and the edit made there.
    QListWidgetItem *first = window->lstPrivate[2]->item(0);
    chooseCategory(QueryRights);
    EXPECT_EQ(window->lstPrivate[2]->item(0), first);
    EXPECT_EQ(window->lstPrivate[2]->item(6)->checkState(), Qt::Checked);
    chooseCategory(ViewRights);
    EXPECT_EQ(window->lstPrivate[2]->item(4)->checkState(), Qt::Checked);

    service.clear();
    click("cmdCTL_2");
    EXPECT_TRUE(service.messages.isEmpty());
    EXPECT_FALSE(w.workingAccount().NeedSave());
    auto after = loaded(ann);
    EXPECT_TRUE(after->prvValue(4, ViewRights));
    EXPECT_TRUE(after->prvValue(6, QueryRights));
}

TEST_F(PrivateAdminQuestions, ClosingDropsUnsavedRightsWithoutAsking)
{
    const int ann = create("Ann");
    const QString stored = rightsRow("UPrivate", ann);
    frmPrivate &w = open();
    clickEntry(ann);
    tick(4, true);
    ASSERT_TRUE(w.workingAccount().NeedSave());
    service.clear();
    click("cmdCTL_4");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), int(QDialog::Rejected));
    EXPECT_TRUE(service.messages.isEmpty());
    EXPECT_EQ(rightsRow("UPrivate", ann), stored);

    // Esc closes the same way.
    frmPrivate &again = open();
    clickEntry(ann);
    tick(4, true);
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_TRUE(service.messages.isEmpty());
    EXPECT_EQ(rightsRow("UPrivate", ann), stored);
}

TEST_F(PrivateAdminQuestions, LockFlagsOfOldAccountSetsShowAsDisabled)
{
    const int ann = create("Ann");
    const int bob = create("Bob");
    const int cid = create("Cid");
    // Older account sets wrote the flag as the word True or as -1.
    data().exec(QStringLiteral("UPDATE 系统信息表 SET \"No\"='True' WHERE ID=?"), {ann});
    data().exec(QStringLiteral("UPDATE 系统信息表 SET \"No\"=-1 WHERE ID=?"), {bob});
    data().exec(QStringLiteral("UPDATE 系统信息表 SET \"No\"='False' WHERE ID=?"), {cid});
    open();
    QTreeWidget *list = window->lvwPrivate;
    QMap<int, QString> status;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        status.insert(list->topLevelItem(i)->text(0).toInt(), list->topLevelItem(i)->text(2));
    EXPECT_EQ(status.value(ann), QStringLiteral("禁用"));
    EXPECT_EQ(status.value(bob), QStringLiteral("禁用"));
    EXPECT_EQ(status.value(cid), QString());
}
