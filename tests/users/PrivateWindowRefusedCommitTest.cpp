// Rights edited in the administration window and saved while another workstation is still reading
// the account set (the rollback journal of a shared folder), so that the account set refuses to
// take the save in: the refusal is shown, nothing is stored, and the edits stay pending, so that
// choosing another account asks again whether to save them, and Yes then stores them.
#include "PrivateWindowFixture.h"
#include "support/ReadingWorkstation.h"

namespace kv::test {
namespace {

class PrivateWindowRefusedCommit : public PrivateWindowFixture
{
protected:
    void SetUp() override
    {
        journal = JournalMode::Rollback;
        ASSERT_NO_FATAL_FAILURE(PrivateWindowFixture::SetUp());
        ASSERT_EQ(data().journalMode(), JournalMode::Rollback);
        // The same file opened again with a short wait, so a refused commit is reported soon.
        state->CurrentUser.reset();
        current.close();
        OpenOptions options;
        options.password = kTestPassword;
        options.journal = JournalMode::Rollback;
        options.lockWait = std::chrono::milliseconds(300);
        current.replace(Database::open(path, options));
        state->CurrentUser = loaded(kSeniorAdministratorID, true);
    }

};

TEST_F(PrivateWindowRefusedCommit, RightsTheAccountSetRefusedAreAskedForAgain)
{
    const int ann = create("Ann");
    const int bob = create("Bob");
    const QString stored = rightsRow("UPrivate", ann);
    frmPrivate &w = open();
    clickEntry(ann);
    tick(4, true);
    ASSERT_TRUE(w.workingAccount().NeedSave());

    std::unique_ptr<Database> reader = startReading(path, kTestPassword);
    service.clear();
    click("cmdCTL_2");
    reader->rollback();
    reader.reset();
    ASSERT_EQ(service.messages.size(), 1);
    EXPECT_EQ(service.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(rightsRow("UPrivate", ann), stored);
    EXPECT_EQ(w.workingAccount().ID(), ann);
    EXPECT_EQ(rights()->item(4)->checkState(), Qt::Checked);
    EXPECT_TRUE(w.workingAccount().NeedSave());

    // Another entry: the edits are offered for saving, and Yes stores them.
    service.clear();
    service.answer(MsgAnswer::Yes);
    clickEntry(bob);
    ASSERT_GE(service.messages.size(), 1);
    EXPECT_EQ(service.messages[0].text, QString("用户权限已经改变,是否保存修改?") + "\r\n" + "用户名:[Ann]");
    EXPECT_EQ(service.messages.size(), 1);
    EXPECT_NE(rightsRow("UPrivate", ann), stored);
    EXPECT_TRUE(loaded(ann)->prvValue(4, ViewRights));
    EXPECT_EQ(w.workingAccount().ID(), bob);
}

// Yes to the question of the next entry, answered while the other workstation reads: the refusal is
// shown, the edited account stays loaded and selected with its edits, and the next choice asks again.
TEST_F(PrivateWindowRefusedCommit, RightsRefusedOnTheQuestionKeepTheAccountAndAreAskedForAgain)
{
    const int ann = create("Ann");
    const int bob = create("Bob");
    const QString stored = rightsRow("UPrivate", ann);
    frmPrivate &w = open();
    clickEntry(ann);
    tick(4, true);

    std::unique_ptr<Database> reader = startReading(path, kTestPassword);
    service.clear();
    service.answer(MsgAnswer::Yes);
    clickEntry(bob);
    reader->rollback();
    reader.reset();
    ASSERT_EQ(service.messages.size(), 2) << messageTexts().join('|').toStdString();
    EXPECT_EQ(service.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(service.messages[1].icon, MsgIcon::Warning);
    EXPECT_EQ(rightsRow("UPrivate", ann), stored);
    QTest::qWait(0);
    EXPECT_EQ(w.workingAccount().ID(), ann);
    EXPECT_EQ(selectedId(), ann);
    EXPECT_EQ(rights()->item(4)->checkState(), Qt::Checked);
    EXPECT_TRUE(w.workingAccount().NeedSave());

    service.clear();
    service.answer(MsgAnswer::Yes);
    clickEntry(bob);
    ASSERT_EQ(service.messages.size(), 1) << messageTexts().join('|').toStdString();
    EXPECT_EQ(service.messages[0].text, QString("用户权限已经改变,是否保存修改?") + "\r\n" + "用户名:[Ann]");
    EXPECT_TRUE(loaded(ann)->prvValue(4, ViewRights));
    EXPECT_EQ(w.workingAccount().ID(), bob);
    EXPECT_EQ(selectedId(), bob);
}

// A clone the account set refused to take in: nothing of the copy is stored, and the window holds
// the source account again, as stored, rather than a copy that does not exist; cloned again once the
// other workstation is done, the copy is made.
TEST_F(PrivateWindowRefusedCommit, ACloneRefusedLeavesTheSourceLoaded)
{
    const int ann = create("Ann");
    frmPrivate &w = open();
    clickEntry(ann);
    const int entries = list()->topLevelItemCount();
    const int rows = countRows("1=1");

    std::unique_ptr<Database> reader = startReading(path, kTestPassword);
    service.clear();
    service.answerInput(QString("Copy"));
    click("cmdCTL_3");
    reader->rollback();
    reader.reset();
    ASSERT_EQ(service.messages.size(), 1) << messageTexts().join('|').toStdString();
    EXPECT_EQ(service.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(accountsNamed("Operator", "Copy"), 0);
    EXPECT_EQ(countRows("1=1"), rows);
    EXPECT_EQ(list()->topLevelItemCount(), entries);
    EXPECT_EQ(w.workingAccount().ID(), ann);
    EXPECT_EQ(w.workingAccount().Name, QString("Ann"));
    EXPECT_EQ(selectedId(), ann);

    // Cloned again once the other workstation is done.
    service.clear();
    service.answerInput(QString("Copy"));
    click("cmdCTL_3");
    EXPECT_TRUE(service.messages.isEmpty()) << messageTexts().join('|').toStdString();
    EXPECT_EQ(accountsNamed("Operator", "Copy"), 1);
    EXPECT_EQ(list()->topLevelItemCount(), entries + 1);
    EXPECT_EQ(w.workingAccount().Name, QString("Copy"));
}

} // namespace
} // namespace kv::test
