// The user and group administration window driven through its real widgets: accounts created,
// grouped and given rights and then seen by a login; deleting, cloning, renaming, locking, the
// senior administrator's protections, memberships, keys, the tooltip, and changes that fail whole.
#include "PrivateWindowFixture.h"

#include "core/RegistrySettings.h"
#include "core/SchemaSeed.h"
#include "core/WindowState.h"
#include "core/PasswordHash.h"
#include "users/Sessions.h"
#include "users/frmPassChange.h"
#include "users/frmPrivate.h"
#include "users/ui/LoginCommands.h"
#include "support/ui/WhenModal.h"

#include <QFontMetrics>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>

using namespace kv;
using namespace kv::test;

namespace {

using UsersPrivateWindow = PrivateWindowFixture;

// Message boxes break their lines with carriage return plus line feed. The expected texts below
// are compared whole, so a bare line feed in either place would fail the comparison.
const QString kCrLf = QStringLiteral("\r\n");

// The pointer moving over w with no button held (QTest sends nothing when the cursor is there already).
void movePointer(QWidget *w, const QPoint &at)
{
    // The event carries the position twice, relative to w and on the screen, and the second is
    // derived from the first so that the two agree. Button and button state are both NoButton,
    // which makes this a hover and not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, so a caller can read the tooltip on its next line
    // without running the event loop.
    QApplication::sendEvent(w, &move);
}



} // namespace

// Walks a fresh account set through both tabs. Widgets are looked up by object name, an array
// member carrying its index as a suffix (cmdModi_0 to cmdModi_3), so the order of the captions in
// each table below is also the order of the indices that the other tests click.
TEST_F(UsersPrivateWindow, ControlsCaptionsAndTheFirstUser)
{
    frmPrivate &w = open();
    EXPECT_EQ(w.windowTitle(), QString("用户及权限"));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes are what fixes the size of the window; the two flag checks
    // above rule out minimizing and maximizing.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());

    auto *tabs = find<QTabWidget>("tbsPrivate");
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QString("系统用户"));
    EXPECT_EQ(tabs->tabText(1), QString("系统群组"));
    EXPECT_TRUE(find<QFrame>("famFame"));
    EXPECT_EQ(find<QCheckBox>("chkPrivate")->text(), QString("暂时禁用"));

    const char *modi[] = {"口令(&P)", "更名(&R)", "清除(&C)", "全选(&A)"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(find<QPushButton>(QString("cmdModi_%1").arg(i))->text(), QString::fromUtf8(modi[i]));
    // The arrows point toward the list that receives the entry: indices 0 and 2 add (all, one), 1
    // and 3 remove (all, one). The membership tests rely on this numbering.
    const char *operate[] = {"<<", ">>", "<-", "->"};
    const char *tips[] = {"全部添加", "全部删除", "添加单项", "删除单项"};
    for (int i = 0; i < 4; ++i) {
        auto *b = find<QPushButton>(QString("cmdOperate_%1").arg(i));
        EXPECT_EQ(b->text(), QString::fromUtf8(operate[i]));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(tips[i]));
    }
    const char *ctl[] = {"添加(&A)", "删除(&D)", "保存(&S)", "克隆(&C)", "关闭(&Q)"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(find<QPushButton>(QString("cmdCTL_%1").arg(i))->text(), QString::fromUtf8(ctl[i]));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(find<QListWidget>(QString("lstPrivate_%1").arg(i)));

    const char *userLabels[] = {"用户信息:", "用户权限:", "用户所属组:", "非用户所属组:"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(find<QLabel>(QString("lblPrivate_%1").arg(i))->text(), QString::fromUtf8(userLabels[i]));
    QTreeWidgetItem *header = list()->headerItem();
    EXPECT_EQ(header->text(0), QString("ID"));
    EXPECT_EQ(header->text(1), QString("用户名"));
    EXPECT_EQ(header->text(2), QString("状态"));

    auto *categories = find<QComboBox>("cboPrivate");
    ASSERT_EQ(categories->count(), 4);
    EXPECT_EQ(categories->itemText(0), QString("查看权限"));
    EXPECT_EQ(categories->itemText(3), QString("维护权限"));

    // The fresh account set has the senior administrator only; it is selected and loaded.
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    // IDs are padded to four digits when the list is filled, so 13 reads 0013. An entry appended
    // later shows its plain number until the next filling.
    EXPECT_EQ(list()->topLevelItem(0)->text(0), QString("0013"));
    EXPECT_EQ(list()->topLevelItem(0)->text(1), kSeniorAdminName);
    EXPECT_EQ(list()->topLevelItem(0)->text(2), QString());
    EXPECT_EQ(selectedId(), 13);
    EXPECT_TRUE(w.holdsAccount());
    EXPECT_EQ(categories->currentIndex(), 0);
    ASSERT_EQ(rights()->count(), 13);
    EXPECT_EQ(rights()->item(0)->text(), QString("入库记录表"));
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(rights()->item(i)->checkState(), Qt::Checked) << i;
    // The senior administrator holds its rights without a stored rights row, so the lock box,
    // clear (2) and select all (3) are disabled while it is loaded.
    EXPECT_FALSE(w.chkPrivate->isEnabled());
    EXPECT_FALSE(w.cmdModi[2]->isEnabled());
    EXPECT_FALSE(w.cmdModi[3]->isEnabled());
    EXPECT_TRUE(service.messages.isEmpty());

    // The groups' tab of a fresh account set: no entries, no account, nothing to delete, save or clone.
    switchTab(1);
    // Both tabs share one set of labels, lists and buttons, which are captioned anew on the
    // switch. A widget pointer taken on one tab therefore stays valid on the other but shows
    // something else.
    const char *groupLabels[] = {"群组信息:", "群组权限:", "本组下属用户:", "非本组下属用户:"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.lblPrivate[i]->text(), QString::fromUtf8(groupLabels[i]));
    EXPECT_EQ(header->text(1), QString("群组名"));
    EXPECT_EQ(header->text(2), QString("描述"));
    // The same button asks for a password on the users' tab and for a description on the groups'
    // tab.
    EXPECT_EQ(w.cmdModi[0]->text(), QString("描述(&D)"));
    EXPECT_FALSE(w.chkPrivate->isVisible());
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_FALSE(w.holdsAccount());
    // Delete, save and clone (1 to 3) need an entry to work on. Add (0) has to stay enabled, or
    // the first group could not be made.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(w.cmdCTL[i]->isEnabled()) << i;
    EXPECT_TRUE(w.cmdCTL[0]->isEnabled());
    for (QListWidget *l : w.lstPrivate)
        EXPECT_EQ(l->count(), 0);
}

// Adds a group to the empty tab and follows its entry: appended with a plain ID, unselected and
// not loaded, then padded, selected and loaded once switching tabs has filled the list again.
TEST_F(UsersPrivateWindow, AddOnAnEmptyTabAppendsAPlainIdThatTheNextFillingPads)
{
    frmPrivate &w = open();
    switchTab(1);
    // The answer has to be given before the click, because the window asks its question and uses
    // the reply within that click. The spaces around the name check trimming: the query below
    // finds Sales without them.
    service.answerInput(QString("  Sales  "));
    click("cmdCTL_0");
    ASSERT_EQ(service.boxes.size(), 1);
    EXPECT_EQ(service.boxes[0].prompt, QString("请输入新群组名:"));
    EXPECT_EQ(service.boxes[0].title, QString("新增用户/组"));
    EXPECT_EQ(service.boxes[0].proposed, QString());
    EXPECT_TRUE(service.messages.isEmpty());

    ASSERT_EQ(list()->topLevelItemCount(), 1);
    QTreeWidgetItem *added = list()->topLevelItem(0);
    const int id = data().scalar("SELECT ID FROM 系统信息表 WHERE Type='Group' AND \"Value\"='Sales'").toInt();
    // A fresh account set ends with the senior administrator's ID 13, so a new account has to come
    // above it.
    ASSERT_GT(id, 13);
    EXPECT_EQ(added->text(0), QString::number(id));
    EXPECT_EQ(added->text(1), QString("Sales"));
    // Adding neither selects nor loads the new entry, yet the three buttons are enabled from now
    // on, since there is something in the list to choose.
    EXPECT_FALSE(added->isSelected());
    EXPECT_FALSE(w.holdsAccount());
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(w.cmdCTL[i]->isEnabled()) << i;
    // Created with the new-account template.
    EXPECT_EQ(rightsRow("GPrivate", id), QString("7VF 010V 0DV 000S"));

    switchTab(0);
    switchTab(1);
    // The width of 4 with a zero as filler gives 0014 for an ID of 14, where the entry just added
    // showed 14. An ID of more than four digits would be left as it is.
    EXPECT_EQ(list()->topLevelItem(0)->text(0), QString("%1").arg(id, 4, 10, QChar('0')));
    EXPECT_EQ(selectedId(), id);
}

// Sends the add command names that are taken, blank or absent, and counts rows after each, so a
// refusal that still wrote something would show. The uniqueness rule holds within one kind of
// account, which the last step checks with a group.
TEST_F(UsersPrivateWindow, AddRefusesATakenNameAndIgnoresBlanks)
{
    open();
    service.answerInput(QString("Ann"));
    click("cmdCTL_0");
    ASSERT_EQ(accountsNamed("Operator", "Ann"), 1);
    ASSERT_EQ(service.boxes.last().prompt, QString("请输入新用户名:"));

    // Ann is stored, ANN is typed: letter case does not make a name different.
    service.answerInput(QString("ANN"));
    click("cmdCTL_0");
    ASSERT_EQ(service.messages.size(), 1);
    EXPECT_EQ(service.messages[0].text, QString("对不起,同名用户/组已经存在!"));
    EXPECT_EQ(service.messages[0].icon, MsgIcon::Information);
    // Compared under the KVTEXT collation, ANN also matches the stored Ann. A count of 1 therefore
    // means that Ann is still alone; a second row would make it 2.
    EXPECT_EQ(countRows("Type='Operator' AND \"Value\"='ANN' COLLATE KVTEXT"), 1);

    // The senior administrator's name is taken as well.
    service.answerInput(kSeniorAdminName);
    click("cmdCTL_0");
    EXPECT_EQ(service.lastMessage(), QString("对不起,同名用户/组已经存在!"));
    EXPECT_EQ(accountsNamed("Operator", kSeniorAdminName), 1);

    const int before = countRows("1=1");
    service.clear();
    service.answerInput(QString("   "));
    click("cmdCTL_0");
    // An answer without a value has to end the command just as quietly as blanks do: no message,
    // no row, no entry.
    service.answerInput(std::nullopt);
    click("cmdCTL_0");
    EXPECT_TRUE(service.messages.isEmpty());
    EXPECT_EQ(countRows("1=1"), before);
    // The two entries are the senior administrator and Ann; none of the refused or ignored
    // attempts left an entry behind.
    EXPECT_EQ(list()->topLevelItemCount(), 2);

    // Users and groups have names of their own.
    switchTab(1);
    service.answerInput(QString("Ann"));
    click("cmdCTL_0");
    EXPECT_TRUE(service.messages.isEmpty());
    EXPECT_EQ(accountsNamed("Group", "Ann"), 1);
}

// Follows one user from creation to login. It gets two rights of its own and a third one through a
// group, then the login object is compared with the account loaded alone, which separates what the
// group gives from what the user holds.
TEST_F(UsersPrivateWindow, UserGroupedAndGivenRightsLogsInWithThem)
{
    frmPrivate &w = open();
    service.answerInput(QString("Clerk"));
    click("cmdCTL_0");
    const int clerk = data().scalar("SELECT ID FROM 系统信息表 WHERE Type='Operator' AND \"Value\"='Clerk'").toInt();
    ASSERT_GT(clerk, 13);
    clickEntry(clerk);
    ASSERT_TRUE(w.holdsAccount());
    EXPECT_EQ(w.workingAccount().ID(), clerk);
    EXPECT_TRUE(w.chkPrivate->isEnabled());
    EXPECT_TRUE(w.cmdModi[2]->isEnabled());

    // Rights in two categories, one save: 利润核算表 and then 税费及利润统计, which needs it.
    EXPECT_EQ(rights()->item(4)->checkState(), Qt::Unchecked);
    // This tick has to stand when the rights are saved, because the right ticked next in the query
    // category depends on it. Changing the category in between must not lose it: the one save
    // below stores both.
    tick(4, true);
    chooseCategory(QueryRights);
    ASSERT_EQ(rights()->count(), 11);
    EXPECT_EQ(rights()->item(9)->text(), QString("税费及利润统计"));
    tick(9, true);
    EXPECT_TRUE(w.workingAccount().NeedSave());
    click("cmdCTL_2");
    EXPECT_TRUE(service.messages.isEmpty()) << messageTexts().join('|').toStdString();
    EXPECT_FALSE(w.workingAccount().NeedSave());

    // A group with 用户权限管理, and the clerk put into it from the group's side.
    switchTab(1);
    service.answerInput(QString("Admins"));
    click("cmdCTL_0");
    // No name is needed in this query as long as Admins is the single group in the account set.
    const int admins = data().scalar("SELECT ID FROM 系统信息表 WHERE Type='Group'").toInt();
    clickEntry(admins);
    chooseCategory(OperationRights);
    EXPECT_EQ(rights()->item(13)->text(), QString("用户权限管理"));
    tick(13, true);
    click("cmdCTL_2");
    QListWidget *members = w.lstPrivate[0];
    QListWidget *others = w.lstPrivate[1];
    EXPECT_EQ(texts(members), QStringList());
    EXPECT_EQ(texts(others), QStringList({kSeniorAdminName, "Clerk"}));
    // Row 0 of the non-members is the senior administrator, so the clerk stands in row 1.
    clickRow(others, 1);
    click("cmdOperate_2");
    EXPECT_EQ(texts(members), QStringList({"Clerk"}));
    // The text of a membership entry is the name; the account's ID travels in the item's user
    // data, and that ID is what identifies the member.
    EXPECT_EQ(members->item(0)->data(Qt::UserRole).toInt(), clerk);
    EXPECT_TRUE(members->item(0)->isSelected());
    EXPECT_EQ(texts(others), QStringList({kSeniorAdminName}));
    // A membership is one GRelation row with the user's ID in the column No and the group's ID, as
    // text, in the column Value. That is why the second parameter is converted to a string.
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=? AND \"Value\"=?", {clerk, QString::number(admins)}), 1);
    EXPECT_TRUE(service.messages.isEmpty()) << messageTexts().join('|').toStdString();

    // The clerk logs in: own rights and the group's.
    auto clerkLogin = login(clerk);
    EXPECT_TRUE(clerkLogin->prvValue(4, ViewRights));
    EXPECT_TRUE(clerkLogin->prvValue(9, QueryRights));
    EXPECT_TRUE(clerkLogin->prvValue(kAccountAdminRight, OperationRights));
    // A counter-check: this right was given neither to the clerk nor to Admins, so a login that
    // simply granted everything would fail here.
    EXPECT_FALSE(clerkLogin->prvValue(6, QueryRights));
    EXPECT_TRUE(MayAdministerAccounts(clerkLogin.get()));
    // Not through its own rights: loaded alone it lacks 用户权限管理.
    EXPECT_FALSE(loaded(clerk)->prvValue(kAccountAdminRight, OperationRights));

    // The user's side of the same membership.
    switchTab(0);
    clickEntry(clerk);
    // On the users' tab the two lists change sides and hold groups: Admins as the group the clerk
    // belongs to, and nothing on the other side because no second group exists.
    EXPECT_EQ(texts(members), QStringList({"Admins"}));
    EXPECT_EQ(texts(others), QStringList());
}

// Runs the question about unsaved rights through three outcomes. Each case opens a new window on
// Ann, edits her rights, gives the answer in advance and clicks Bob; the table then tells whether
// her row changed and which account ends up loaded.
TEST_F(UsersPrivateWindow, UnsavedRightsAskBeforeAnotherEntryIsLoaded)
{
    const int ann = create("Ann");
    const int bob = create("Bob");
    const QString template0 = rightsRow("UPrivate", ann);

    struct Case
    {
        const char *name;
        MsgAnswer answer;
        // With this set, rights 0 to 3 are cleared. Right 4 is off in the new-account template, so
        // none of the five views the rule asks for is left and the save is refused.
        bool breakRule;      // clear every record view: refused by the first rule
        bool stored;         // Ann's rights changed in the account set
        int loadedAfter;
    };
    const Case cases[] = {
        {"no drops the change", MsgAnswer::No, false, false, bob},
        {"yes saves it", MsgAnswer::Yes, false, true, bob},
        {"a refused save keeps Ann", MsgAnswer::Yes, true, false, ann},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case that answers Yes changes Ann's stored rights. Putting the template back lets
        // each case start alike and keeps the comparison with template0 meaningful.
        setRights("UPrivate", ann, template0);
        frmPrivate &w = open();
        clickEntry(ann);
        service.clear();
        if (c.breakRule) {
            for (int i = 0; i <= 3; ++i)
                tick(i, false);
        } else {
            tick(4, true);
        }
        service.answer(c.answer);
        clickEntry(bob);
        // At least one message is demanded before index 0 is read. The exact number differs by
        // case and is checked in the branches below: 2 after a refusal, otherwise 1.
        ASSERT_GE(service.messages.size(), 1);
        const auto &question = service.messages[0];
        EXPECT_EQ(question.text, QString("用户权限已经改变,是否保存修改?") + kCrLf + "用户名:[Ann]");
        EXPECT_EQ(question.icon, MsgIcon::Question);
        EXPECT_EQ(question.buttons, MsgButtons::YesNo);
        // Comparing two truth values covers both directions: the row has to differ from the
        // template where the case stores something and has to equal it where it does not.
        EXPECT_EQ(rightsRow("UPrivate", ann) != template0, c.stored);
        EXPECT_EQ(w.workingAccount().ID(), c.loadedAfter);
        // The selection is checked apart from the loaded account. After a refused save the click
        // has already moved to Bob, so the window has to bring the selection back to Ann.
        EXPECT_EQ(selectedId(), c.loadedAfter);
        if (c.breakRule) {
            ASSERT_EQ(service.messages.size(), 2);
            EXPECT_EQ(service.messages[1].text,
                      QString("对不起!权限设置不合法.请至少允许查看入库、出库、调拨、处理、利润核算表之一!"));
            // The rights list and the object still speak of the same category, with the edits.
            EXPECT_EQ(w.shownCategory(), ViewRights);
            EXPECT_TRUE(w.workingAccount().NeedSave());
            EXPECT_FALSE(w.workingAccount().prvValue(0, -1));
            EXPECT_EQ(rights()->item(0)->checkState(), Qt::Unchecked);
        } else {
            EXPECT_EQ(service.messages.size(), 1);
        }
        // Closing the window here drops any edits still pending, so that they cannot raise the
        // question in the next case.
        window.reset();
    }
}

// While Ann's rights are being edited here, another administrator sets her password and locks her.
// Yes to the question writes the rights edited here; the name, password and lock flag this window
// read before are not written back over the newer ones.
TEST_F(UsersPrivateWindow, SavingRightsOnTheQuestionKeepsAPasswordAndLockSetElsewhere)
{
    // The password is set at creation so that the end of the test can tell the old one from the
    // new one.
    const int ann = create("Ann", 0, "old");
    const int bob = create("Bob");
    const QString template0 = rightsRow("UPrivate", ann);
    frmPrivate &w = open();
    clickEntry(ann);
    tick(4, true);
    {
        // A second account object on the same row plays the other administrator. The window's own
        // object has already been loaded and knows nothing of these changes.
        std::unique_ptr<clsPrivate> elsewhere = loaded(ann);
        elsewhere->NewPWD("new");
        elsewhere->setLocked(true);
        // The flags name what is written, the password column and the lock. Rights are not among
        // them, so the rights row can only change through the window.
        elsewhere->Save(true, SaveAction::Demo | SaveAction::Lock);
        ASSERT_EQ(elsewhere->CurrentState(), PrivateState::Done);
    }
    service.clear();
    service.answer(MsgAnswer::Yes);
    clickEntry(bob);
    ASSERT_EQ(service.messages.size(), 1);
    EXPECT_NE(rightsRow("UPrivate", ann), template0);
    // Loaded afresh, since the window's object could show values that were never stored. The old
    // password is tested too, because accepting the new one alone would not prove that the old one
    // is gone.
    std::unique_ptr<clsPrivate> now = loaded(ann);
    EXPECT_TRUE(now->Locked());
    EXPECT_TRUE(now->CheckPWD(QStringLiteral("new")));
    EXPECT_FALSE(now->CheckPWD(QStringLiteral("old")));
    EXPECT_EQ(w.workingAccount().ID(), bob);
}

// Ann changes her own password at another workstation after this window loaded her account. The
// lock flag travels in the password row, so locking her here writes the password again: it is her
// new one, not the one this window read, and unlocking her later keeps it too.
TEST_F(UsersPrivateWindow, TheLockBoxKeepsAPasswordChangedElsewhere)
{
    const int ann = create("Ann", 0, "old");
    frmPrivate &w = open();
    clickEntry(ann);
    ASSERT_TRUE(w.chkPrivate->isEnabled());
    // The temporary account object is gone at the end of this statement and nobody calls Save on
    // it, so NewPWD itself has to store the password.
    loaded(ann)->NewPWD("new");
    QTest::mouseClick(w.chkPrivate, Qt::LeftButton);
    EXPECT_TRUE(loaded(ann)->Locked());
    EXPECT_TRUE(loaded(ann)->CheckPWD(QStringLiteral("new")));
    EXPECT_EQ(entry(ann)->text(2), QStringLiteral("禁用"));
    QTest::mouseClick(w.chkPrivate, Qt::LeftButton);
    EXPECT_FALSE(loaded(ann)->Locked());
    EXPECT_TRUE(loaded(ann)->CheckPWD(QStringLiteral("new")));
    EXPECT_FALSE(loaded(ann)->CheckPWD(QStringLiteral("old")));
}

// Moves with the arrow key instead of the mouse. The three steps load Ann from the senior
// administrator, stay on Ann when her rights cannot be saved, and reach Bob once the edits are
// given up.
TEST_F(UsersPrivateWindow, KeysMoveThroughTheEntriesAndLoadThem)
{
    const int ann = create("Ann");
    const int bob = create("Bob");
    frmPrivate &w = open();
    w.lvwPrivate->setFocus();
    QTest::keyClick(w.lvwPrivate, Qt::Key_Down);
    EXPECT_EQ(selectedId(), ann);
    EXPECT_EQ(w.workingAccount().ID(), ann);
    EXPECT_TRUE(w.chkPrivate->isEnabled());

    // A refused save keeps Ann selected and current.
    for (int i = 0; i <= 3; ++i)
        tick(i, false);
    // Yes leads to a save that the view rule refuses, since rights 0 to 3 have just been cleared.
    // Two messages follow, the question and the refusal.
    service.answer(MsgAnswer::Yes);
    QTest::keyClick(w.lvwPrivate, Qt::Key_Down);
    // The list handles the key press itself and may already have moved on. Pending events are run
    // first so that the selection and the current item are checked in their settled state.
    QCoreApplication::processEvents();
    EXPECT_EQ(service.messages.size(), 2) << messageTexts().join('|').toStdString();
    EXPECT_EQ(selectedId(), ann);
    EXPECT_EQ(w.lvwPrivate->currentItem(), entry(ann));
    EXPECT_EQ(w.workingAccount().ID(), ann);

    // No discards Ann's edits, so the same key now gets through to Bob.
    service.answer(MsgAnswer::No);
    QTest::keyClick(w.lvwPrivate, Qt::Key_Down);
    EXPECT_EQ(selectedId(), bob);
    EXPECT_EQ(w.workingAccount().ID(), bob);
}

// Two ways to lose edits without a question: clicking the entry already loaded, which reads it
// again from the account set, and leaving the tab. Both contrast with choosing another entry,
// which asks.
TEST_F(UsersPrivateWindow, ChangesAreDroppedWithoutAskingWhenTheSameEntryIsClickedAgain)
{
    const int ann = create("Ann");
    const QString stored = rightsRow("UPrivate", ann);
    frmPrivate &w = open();
    clickEntry(ann);
    tick(4, true);
    clickEntry(ann);
    EXPECT_TRUE(service.messages.isEmpty());
    EXPECT_FALSE(w.workingAccount().NeedSave());
    EXPECT_EQ(rights()->item(4)->checkState(), Qt::Unchecked);

    tick(4, true);
    // Back on the users' tab nothing has been asked and nothing written; the stored row is
    // compared because the lists alone would not show a silent save.
    switchTab(1);
    switchTab(0);
    EXPECT_TRUE(service.messages.isEmpty());
    EXPECT_EQ(rightsRow("UPrivate", ann), stored);
}

// Tries delete, a changed right, save and the lock box on account 13 and compares its row
// afterwards. The column Demo is kept from the start because the password and the lock marker are
// both stored there.
TEST_F(UsersPrivateWindow, TheSeniorAdministratorIsNeverDeletedLockedOrGivenRights)
{
    frmPrivate &w = open();
    const QVariant demoBefore = sysValue("Demo", 13);
    ASSERT_EQ(selectedId(), 13);

    click("cmdCTL_1");
    ASSERT_EQ(service.messages.size(), 1);
    EXPECT_EQ(service.messages[0].text, QString("对不起!系统用户禁止删除!"));
    EXPECT_EQ(service.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(countRows("ID=13 AND Type='Operator'"), 1);

    // A tick reverts at once; 保存 writes nothing and says nothing.
    tick(0, false);
    EXPECT_EQ(rights()->item(0)->checkState(), Qt::Checked);
    // The tick is undone in the account object as well as in the list, otherwise the following
    // save would find something to store.
    EXPECT_FALSE(w.workingAccount().NeedSave());
    service.clear();
    click("cmdCTL_2");
    EXPECT_TRUE(service.messages.isEmpty());
    EXPECT_EQ(countRows("Type='UPrivate' AND \"No\"=13"), 0);

    // The lock box is not offered, and even a forced tick writes nothing.
    EXPECT_FALSE(w.chkPrivate->isEnabled());
    w.chkPrivate->setChecked(true);
    // The box is disabled and would ignore a mouse click, and setChecked does not emit clicked.
    // The handler is therefore called directly to reach its own refusal, which also clears the
    // tick again.
    w.chkPrivate_Click();
    EXPECT_FALSE(w.chkPrivate->isChecked());
    EXPECT_EQ(sysValue("No", 13).toInt(), 0);
    EXPECT_EQ(sysValue("Demo", 13), demoBefore);
    EXPECT_EQ(list()->topLevelItem(0)->text(2), QString());
}

// The session row is what makes Ann undeletable. Her rights are edited first, to show that a
// refused deletion stores none of the edits and lists the stored rights again.
TEST_F(UsersPrivateWindow, DeletingAskedThenRefusedForAUserWithSessions)
{
    const int ann = create("Ann");
    auto annAccount = loaded(ann);
    // The row opened here is the reference to her account that the deletion runs into after it has
    // been confirmed.
    ASSERT_TRUE(OpenSessionRow(current, *annAccount));
    const QString stored = rightsRow("UPrivate", ann);
    frmPrivate &w = open();
    clickEntry(ann);
    tick(4, true);

    // No keeps everything.
    service.answer(MsgAnswer::No);
    click("cmdCTL_1");
    ASSERT_EQ(service.messages.size(), 1);
    EXPECT_EQ(service.messages[0].text, QString("确实要删除指定的用户/组吗?") + kCrLf + "[Ann]");
    EXPECT_EQ(service.messages[0].title, QString("删除确认"));
    EXPECT_EQ(service.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(service.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(accountsNamed("Operator", "Ann"), 1);

    service.clear();
    service.answer(MsgAnswer::Yes);
    click("cmdCTL_1");
    // The confirmation comes first and the refusal second: whether the user is referenced
    // elsewhere is reported only after Yes.
    ASSERT_EQ(service.messages.size(), 2);
    EXPECT_EQ(service.messages[1].text, QString("对不起!用户信息被其它表引用,禁止删除!"));
    EXPECT_EQ(service.messages[1].icon, MsgIcon::Information);
    EXPECT_EQ(accountsNamed("Operator", "Ann"), 1);
    EXPECT_EQ(rightsRow("UPrivate", ann), stored);
    // Still loaded, with its stored rights listed again.
    EXPECT_TRUE(w.holdsAccount());
    EXPECT_EQ(w.workingAccount().ID(), ann);
    EXPECT_EQ(selectedId(), ann);
    EXPECT_EQ(rights()->item(4)->checkState(), Qt::Unchecked);
    EXPECT_EQ(w.workingAccount().CurrentState(), PrivateState::Done);
}

// Ann belongs to both groups and Bob to one, so deleting Staff has to take two memberships away
// and leave Ann's other one. Ann herself is deleted afterwards, which must leave the group Other
// in place.
TEST_F(UsersPrivateWindow, DeletingAUserAndAGroupWithMembers)
{
    const int ann = create("Ann");
    const int bob = create("Bob");
    const int staff = create("Staff", 1);
    const int other = create("Other", 1);
    link(ann, staff);
    link(bob, staff);
    link(ann, other);
    frmPrivate &w = open();

    switchTab(1);
    clickEntry(staff);
    EXPECT_EQ(texts(w.lstPrivate[0]), QStringList({"Ann", "Bob"}));
    service.answer(MsgAnswer::Yes);
    click("cmdCTL_1");
    EXPECT_EQ(service.messages.size(), 1);
    EXPECT_EQ(entry(staff), nullptr);
    // No neighbouring entry is selected after the deletion, which leads to the next step: delete
    // and save with nothing chosen.
    EXPECT_EQ(list()->selectedItems().size(), 0);
    EXPECT_FALSE(w.holdsAccount());
    for (QListWidget *l : w.lstPrivate)
        EXPECT_EQ(l->count(), 0);
    EXPECT_EQ(countRows("ID=?", {staff}), 0);
    EXPECT_EQ(countRows("Type='GPrivate' AND \"No\"=?", {staff}), 0);
    // From the group's side a membership is found through the column Value. Ann's and Bob's rows
    // would both be counted here if they had been left behind.
    EXPECT_EQ(countRows("Type='GRelation' AND \"Value\"=?", {QString::number(staff)}), 0);
    // Its former members remain, with their other memberships.
    EXPECT_EQ(accountsNamed("Operator", "Ann"), 1);
    EXPECT_EQ(accountsNamed("Operator", "Bob"), 1);
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=?", {ann}), 1);

    // Deleting with nothing selected.
    service.clear();
    click("cmdCTL_1");
    EXPECT_EQ(service.lastMessage(), QString("对不起!请先选择要删除的用户!"));
    // Save without a chosen entry gives the same text as delete, although that text speaks of
    // deleting.
    click("cmdCTL_2");
    EXPECT_EQ(service.lastMessage(), QString("对不起!请先选择要删除的用户!"));

    // A user who never logged in goes with its rights and memberships.
    switchTab(0);
    clickEntry(ann);
    service.clear();
    service.answer(MsgAnswer::Yes);
    click("cmdCTL_1");
    EXPECT_EQ(service.messages.size(), 1);
    // One count covers her own row, her rights and her memberships: the first by ID, the other two
    // through the column No that holds the owner's ID.
    EXPECT_EQ(countRows("ID=? OR (Type IN ('UPrivate','GRelation') AND \"No\"=?)", {ann, ann}), 0);
    EXPECT_EQ(accountsNamed("Group", "Other"), 1);
}

// Two moments at which a missing account is noticed: after a deletion has been confirmed, and when
// an entry is clicked. The two give different messages, and both leave the window without an
// account.
TEST_F(UsersPrivateWindow, DeletingAnAccountThatHasGoneAway)
{
    const int ann = create("Ann");
    frmPrivate &w = open();
    clickEntry(ann);
    auto elsewhere = loaded(ann);
    elsewhere->Kill();
    service.answer(MsgAnswer::Yes);
    click("cmdCTL_1");
    ASSERT_EQ(service.messages.size(), 2);
    EXPECT_EQ(service.messages[1].text, QString("对不起!指定用户不存在,可能已被删除!"));
    EXPECT_FALSE(w.holdsAccount());

    // Selecting an entry whose account went away.
    const int bob = create("Bob");
    // Bob was created after the window had filled its list. Going to the other tab and back fills
    // it again, and he is removed only after that, so his entry is listed without an account
    // behind it.
    switchTab(1);
    switchTab(0);
    loaded(bob)->Kill();
    service.clear();
    clickEntry(bob);
    EXPECT_EQ(service.lastMessage(), QString("对不起!指定的用户或群组不存在!"));
    EXPECT_FALSE(w.holdsAccount());
    EXPECT_EQ(rights()->count(), 0);
}

// Clones Ann onto herself (refused), onto the existing Bob (overwritten) and onto a new name
// (created). She is given rights that differ from the template, a lock and a group, so each part
// of the copy can be recognized.
TEST_F(UsersPrivateWindow, CloningOntoItselfAnotherAccountAndANewName)
{
    const int ann = create("Ann");
    const int bob = create("Bob");
    const int staff = create("Staff", 1);
    link(ann, staff);
    // The template's first block is 7VF; 7VV here lets the later check tell copied rights from
    // those Bob was created with.
    setRights("UPrivate", ann, "7VV 010V 0DV 000S");
    {
        auto a = loaded(ann);
        a->setLocked(true);
        a->Save(true, SaveAction::Demo | SaveAction::Lock);
    }
    frmPrivate &w = open();
    clickEntry(ann);
    ASSERT_EQ(entry(ann)->text(2), QString("禁用"));

    service.answerInput(QString("Ann"));
    click("cmdCTL_3");
    ASSERT_EQ(service.boxes.size(), 1);
    EXPECT_EQ(service.boxes[0].prompt, QString("请输入目标用户名:") + kCrLf + "参考模板:Ann");
    EXPECT_EQ(service.boxes[0].title, QString());
    EXPECT_EQ(service.lastMessage(), QString("对不起!不能克隆自身!"));

    // Onto Bob: Bob's one entry takes the copy and is selected.
    const int entries = list()->topLevelItemCount();
    service.clear();
    service.answerInput(QString("Bob"));
    click("cmdCTL_3");
    EXPECT_TRUE(service.messages.isEmpty()) << messageTexts().join('|').toStdString();
    // The number of entries stays the same because Bob's row is reused: he keeps his ID and takes
    // over Ann's status, rights and membership.
    EXPECT_EQ(list()->topLevelItemCount(), entries);
    EXPECT_EQ(entry(bob)->text(2), QString("禁用"));
    EXPECT_EQ(selectedId(), bob);
    EXPECT_EQ(w.workingAccount().ID(), bob);
    EXPECT_EQ(rightsRow("UPrivate", bob), QString("7VV 010V 0DV 000S"));
    // -1 in the column No is the stored lock flag, so the lock is copied along with the rest.
    EXPECT_EQ(sysValue("No", bob).toInt(), -1);
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=? AND \"Value\"=?", {bob, QString::number(staff)}), 1);
    EXPECT_EQ(texts(w.lstPrivate[0]), QStringList({"Staff"}));

    // Onto a new name: one new entry, selected and loaded.
    service.answerInput(QString("Cid"));
    click("cmdCTL_3");
    const int cid = data().scalar("SELECT ID FROM 系统信息表 WHERE Type='Operator' AND \"Value\"='Cid'").toInt();
    ASSERT_GT(cid, 0);
    EXPECT_EQ(list()->topLevelItemCount(), entries + 1);
    ASSERT_TRUE(entry(cid));
    // The entry of the copy is appended like an added one, with its plain ID and without padding.
    EXPECT_EQ(entry(cid)->text(0), QString::number(cid));
    EXPECT_EQ(selectedId(), cid);
    EXPECT_EQ(w.workingAccount().ID(), cid);
    EXPECT_EQ(w.workingAccount().Name, QString("Cid"));
}

// Existing accounts may be overwritten by a clone, but not this one. Password column, name and
// rights are compared separately, since a copy would write each of them, and the source must stay
// loaded under its own name.
TEST_F(UsersPrivateWindow, NoCloneOverwritesTheSeniorAdministrator)
{
    const int ann = create("Ann", 0, "pw");
    const QVariant adminDemo = sysValue("Demo", 13);
    frmPrivate &w = open();
    clickEntry(ann);
    const int entries = list()->topLevelItemCount();
    service.answerInput(kSeniorAdminName.toLower());
    click("cmdCTL_3");
    EXPECT_EQ(service.lastMessage(), QString("对不起!该名称属于系统用户,不能使用!"));
    EXPECT_EQ(sysValue("Demo", 13), adminDemo);
    EXPECT_EQ(sysValue("Value", 13).toString(), kSeniorAdminName);
    // The senior administrator has no rights row of its own; one appearing here would mean that
    // Ann's rights had been copied to it.
    EXPECT_EQ(countRows("Type='UPrivate' AND \"No\"=13"), 0);
    EXPECT_EQ(list()->topLevelItemCount(), entries);
    EXPECT_EQ(w.workingAccount().ID(), ann);
    EXPECT_EQ(w.workingAccount().Name, QString("Ann"));
}

// The cases share one window and run in order, each finding the names left by the one before.
// Every rename is checked in three places: the stored row, the list entry and the loaded account
// object.
TEST_F(UsersPrivateWindow, RenamingOntoAnotherAccountsNameIsRefused)
{
    const int ann = create("Ann");
    create("Bob");
    const int staff = create("Staff", 1);
    frmPrivate &w = open();

    struct Case
    {
        const char *name;
        int tab;
        int id;
        QString answer;
        QString message;       // empty: accepted
        QString storedAfter;
    };
    // The order matters: the first three cases expect Ann to keep her name, and the fourth changes
    // it to ANN. That one is accepted because the only row matching the name is her own, and its
    // surrounding spaces are trimmed.
    const Case cases[] = {
        {"onto another user, other letter case", 0, ann, "bob", "对不起,同名用户/组已经存在!", "Ann"},
        {"onto the senior administrator", 0, ann, kSeniorAdminName, "对不起,同名用户/组已经存在!", "Ann"},
        {"the senior administrator onto a user", 0, 13, "Ann", "对不起,同名用户/组已经存在!", kSeniorAdminName},
        {"own name in another letter case", 0, ann, " ANN ", {}, "ANN"},
        {"a group onto a user's name", 1, staff, "Bob", {}, "Bob"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        switchTab(c.tab);
        clickEntry(c.id);
        // Read before the click, because an accepted rename changes the entry. The box has to
        // propose the name as it was.
        const QString shown = entry(c.id)->text(1);
        service.clear();
        service.answerInput(c.answer);
        click("cmdModi_1");
        ASSERT_EQ(service.boxes.last().prompt, QString("请输入新的用户名:"));
        EXPECT_EQ(service.boxes.last().proposed, shown);
        EXPECT_EQ(service.boxes.last().title, QString());
        EXPECT_EQ(service.lastMessage(), c.message);
        EXPECT_EQ(sysValue("Value", c.id).toString(), c.storedAfter);
        EXPECT_EQ(entry(c.id)->text(1), c.storedAfter);
        EXPECT_EQ(w.workingAccount().Name, c.storedAfter);
    }
}

// The lock is stored by the click itself, without the save button. It lives in two columns, a flag
// in No and a marker at the head of Demo, and both have to change together in each direction.
TEST_F(UsersPrivateWindow, LockBoxStoresTheFlagAtOnce)
{
    const int ann = create("Ann", 0, "secret");
    frmPrivate &w = open();
    clickEntry(ann);
    QTest::mouseClick(w.chkPrivate, Qt::LeftButton, {}, QPoint(5, w.chkPrivate->height() / 2));
    EXPECT_TRUE(w.chkPrivate->isChecked());
    EXPECT_EQ(entry(ann)->text(2), QString("禁用"));
    EXPECT_EQ(sysValue("No", ann).toInt(), -1);
    EXPECT_TRUE(sysValue("Demo", ann).toString().startsWith(QChar(kLockMarker)));
    // The marker stands in front of the stored password, so checking the password has to work with
    // the marker present.
    EXPECT_TRUE(loaded(ann)->CheckPWD(QString("secret")));

    QTest::mouseClick(w.chkPrivate, Qt::LeftButton, {}, QPoint(5, w.chkPrivate->height() / 2));
    EXPECT_FALSE(w.chkPrivate->isChecked());
    EXPECT_EQ(entry(ann)->text(2), QString());
    EXPECT_EQ(sysValue("No", ann).toInt(), 0);
    EXPECT_FALSE(sysValue("Demo", ann).toString().startsWith(QChar(kLockMarker)));
    EXPECT_TRUE(service.messages.isEmpty());

    // Loading a locked user shows the box ticked without writing anything.
    clickEntry(13);
    // Both parts of the lock are written by SQL, as the window would store them: -1 in No and the
    // marker in front of the current Demo text. Since another entry was loaded before, the next
    // click reads Ann's row again.
    data().exec("UPDATE 系统信息表 SET \"No\"=-1, Demo=? WHERE ID=?",
                {QString(QChar(kLockMarker)) + sysValue("Demo", ann).toString(), ann});
    clickEntry(ann);
    EXPECT_TRUE(w.chkPrivate->isChecked());
}

// For a group the column Demo holds a plain description. It is trimmed, and the answers tell an
// empty reply, which changes nothing, from a reply of blanks, which clears the text.
TEST_F(UsersPrivateWindow, GroupDescriptionsAreTrimmedAndNeverMarkedLocked)
{
    const int staff = create("Staff", 1);
    {
        auto g = loaded(staff);
        // On a group NewPWD stores the text as its description; the list shows it in the third
        // column.
        g->NewPWD("old text");
    }
    frmPrivate &w = open();
    switchTab(1);
    ASSERT_EQ(entry(staff)->text(2), QString("old text"));
    clickEntry(staff);

    service.answerInput(QString("  new text "));
    click("cmdModi_0");
    ASSERT_EQ(service.boxes.size(), 1);
    EXPECT_EQ(service.boxes[0].prompt, QString("请输入新的群组描述:"));
    EXPECT_EQ(service.boxes[0].proposed, QString("old text"));
    EXPECT_EQ(sysValue("Demo", staff).toString(), QString("new text"));
    EXPECT_EQ(entry(staff)->text(2), QString("new text"));

    // An empty answer leaves the description as it is.
    service.answerInput(QString(""));
    click("cmdModi_0");
    EXPECT_EQ(sysValue("Demo", staff).toString(), QString("new text"));

    // Three blanks are not an empty answer: they are accepted, trimmed to nothing and stored,
    // which is how a description is removed.
    service.answerInput(QString("   "));
    click("cmdModi_0");
    EXPECT_EQ(sysValue("Demo", staff).toString(), QString());
    EXPECT_EQ(entry(staff)->text(2), QString());
    EXPECT_FALSE(w.chkPrivate->isVisible());
    EXPECT_TRUE(service.messages.isEmpty());
}

// Sets a password through the real dialog and then looks for it in the stored column, the messages
// and the list cells, where its plain text must not appear.
TEST_F(UsersPrivateWindow, PasswordSetHereIsStoredProtectedAndNeverShown)
{
    const int ann = create("Ann", 0, "old one");
    frmPrivate &w = open();
    clickEntry(ann);
    const QString password = QStringLiteral("N3w-Secret");
    // The checks inside the callback run only if the dialog appears. This flag turns a dialog that
    // never came into a failure instead of a silent pass.
    bool seen = false;
    // Whichever modal window comes first (the opener may run pending events before it).
    whenModal<QWidget>([&](QWidget &shown) {
        QWidget *modal = &shown;
        auto *dialog = qobject_cast<frmPassChange *>(modal);
        if (!dialog) {
            // Any other modal window is closed, because the click that opened it would not return
            // while it stays open.
            modal->close();
            return;
        }
        seen = true;
        EXPECT_EQ(dialog->txtUserName->text(), QString("Ann"));
        EXPECT_FALSE(dialog->txtOldPWD->isEnabled());
        dialog->txtNewPWD->setText(password);
        dialog->txtConPWD->setText(password);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    }, 10);
    // This call returns only after the dialog is closed, which is why the callback had to be
    // registered before it.
    click("cmdModi_0");
    ASSERT_TRUE(seen);
    const QString stored = sysValue("Demo", ann).toString();
    // Two separate conditions: the stored text has the protected form, and it does not contain the
    // password itself. The check through CheckPWD then shows that it can still be verified.
    EXPECT_TRUE(IsProtectedPassword(stored));
    EXPECT_FALSE(stored.contains(password));
    EXPECT_TRUE(loaded(ann)->CheckPWD(password));
    EXPECT_EQ(service.lastMessage(), QString("用户密码修改成功!"));
    for (const auto &m : service.messages)
        EXPECT_FALSE(m.text.contains(password));
    for (int i = 0; i < list()->topLevelItemCount(); ++i) {
        for (int c = 0; c < 3; ++c)
            EXPECT_FALSE(list()->topLevelItem(i)->text(c).contains(password));
    }
    EXPECT_EQ(entry(ann)->text(2), QString());
    EXPECT_EQ(w.workingAccount().ID(), ann);
}

// Moves five groups across in every way the window offers: all at once, one with the buttons and
// one by double-click. The rows in the account set are counted along with the list entries.
TEST_F(UsersPrivateWindow, MembershipsMoveOneByOneAndAll)
{
    const int ann = create("Ann");
    QList<int> groups;
    for (const char *name : {"G1", "G2", "G3", "G4", "G5"})
        groups << create(name, 1);
    frmPrivate &w = open();
    clickEntry(ann);
    QListWidget *members = w.lstPrivate[0];
    QListWidget *others = w.lstPrivate[1];
    ASSERT_EQ(texts(others), QStringList({"G1", "G2", "G3", "G4", "G5"}));

    click("cmdOperate_0");
    // Adding everything lists the groups in reverse order, G5 first. The order is part of what is
    // checked here.
    EXPECT_EQ(texts(members), QStringList({"G5", "G4", "G3", "G2", "G1"}));
    EXPECT_EQ(others->count(), 0);
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=?", {ann}), 5);

    click("cmdOperate_1");
    EXPECT_EQ(members->count(), 0);
    EXPECT_EQ(others->count(), 5);
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=?", {ann}), 0);

    // One item: the next one takes its place in the selection.
    const QStringList before = texts(others);
    clickRow(others, 1);
    // The name is taken before the click, since afterwards row 1 holds the next group. With five
    // entries and row 1 moved, the former row 2 stands in row 1, and that is the one expected to
    // be current.
    const QString moved = others->item(1)->text();
    click("cmdOperate_2");
    EXPECT_EQ(texts(members), QStringList({moved}));
    EXPECT_EQ(others->currentRow(), 1);
    EXPECT_EQ(others->currentItem()->text(), before.at(2));
    clickRow(members, 0);
    click("cmdOperate_3");
    EXPECT_EQ(members->count(), 0);
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=?", {ann}), 0);

    // A double-click moves between the membership lists; in the rights list it does nothing.
    QListWidgetItem *last = others->item(others->count() - 1);
    others->scrollToItem(last);
    const QPoint at = others->visualItemRect(last).center();
    // A real double-click begins with a plain click, which selects the entry; the double-click
    // event that follows then moves it.
    QTest::mouseClick(others->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(others->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(members->count(), 1);
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=?", {ann}), 1);
    const Qt::CheckState first = rights()->item(0)->checkState();
    const QPoint onRight = rights()->visualItemRect(rights()->item(0)).center() + QPoint(20, 0);
    QTest::mouseDClick(rights()->viewport(), Qt::LeftButton, {}, onRight);
    EXPECT_EQ(members->count(), 1);
    EXPECT_EQ(rights()->item(0)->checkState(), first);
    EXPECT_TRUE(service.messages.isEmpty()) << messageTexts().join('|').toStdString();
}

// Clear and select all work on the category shown. After each one the rights are read from the
// account object, and only the final state is saved, so the stored row shows the clearing alone.
TEST_F(UsersPrivateWindow, ClearAndSelectAllGoThroughTheRights)
{
    const int ann = create("Ann");
    frmPrivate &w = open();
    clickEntry(ann);
    chooseCategory(MaintenanceRights);
    // A current row other than the first is set so that the check below can notice it being lost
    // while the list is refreshed.
    rights()->setCurrentRow(5);
    click("cmdModi_3");
    for (int i = 0; i < rights()->count(); ++i) {
        EXPECT_EQ(rights()->item(i)->checkState(), Qt::Checked) << i;
        // -1 in place of a category asks for the one selected in the account object, so this also
        // fails if list and object have drifted apart.
        EXPECT_TRUE(w.workingAccount().prvValue(i, -1)) << i;
    }
    EXPECT_EQ(rights()->currentRow(), 5);
    click("cmdModi_2");
    for (int i = 0; i < rights()->count(); ++i)
        EXPECT_FALSE(w.workingAccount().prvValue(i, -1)) << i;
    click("cmdCTL_2");
    EXPECT_TRUE(service.messages.isEmpty());
    // Sections are counted from 0 and split at blanks, so section 3 is the fourth block, that of
    // the maintenance rights. In the template it is 000S; cleared it is 0000.
    EXPECT_EQ(rightsRow("UPrivate", ann).section(' ', 3, 3), QString("0000"));
}

// The keys go to the account list, not to the tab bar, so the window has to catch them before the
// list uses them. The label is checked with the index, because the lists have to be switched along
// with the tab.
TEST_F(UsersPrivateWindow, CtrlTabCyclesTheTabs)
{
    frmPrivate &w = open();
    w.lvwPrivate->setFocus();
    QTest::keyClick(w.lvwPrivate, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.tbsPrivate->currentIndex(), 1);
    EXPECT_EQ(w.lblPrivate[0]->text(), QString("群组信息:"));
    QTest::keyClick(w.lvwPrivate, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.tbsPrivate->currentIndex(), 0);
    EXPECT_EQ(w.lblPrivate[0]->text(), QString("用户信息:"));
    // The first tab is current at this point and stays so: Ctrl+Shift+Tab is expected to leave the
    // tab as it is.
    QTest::keyClick(w.lvwPrivate, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.tbsPrivate->currentIndex(), 0);

    // Esc closes the window.
    QTest::keyClick(w.lvwPrivate, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// The tooltip follows the pointer, so each step sends one move and reads the text directly
// afterwards.
TEST_F(UsersPrivateWindow, RightsTooltipNamesTheRightUnderThePointer)
{
    frmPrivate &w = open();
    QListWidget *list = w.lstPrivate[2];
    const QRect third = list->visualItemRect(list->item(2));
    // Item rectangles are given in the coordinates of the viewport, so the event has to be sent
    // there and not to the list around it.
    movePointer(list->viewport(), third.center());
    EXPECT_EQ(list->toolTip(), QString("调拨记录表"));

    QScrollBar *bar = list->verticalScrollBar();
    // Whether a scroll bar is needed depends on font and style. Where there is none, this step is
    // left out instead of failing.
    if (bar->isVisible()) {
        movePointer(bar, QPoint(bar->width() / 2, bar->height() / 2));
        EXPECT_EQ(list->toolTip(), QString());
    }
    // Below the last item the last item is named.
    list->scrollToBottom();
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    // The point 3 pixels below the last item exists only if the viewport reaches that far, so the
    // step is skipped when the items fill it.
    if (last.bottom() + 3 < list->viewport()->height()) {
        movePointer(list->viewport(), QPoint(last.center().x(), last.bottom() + 3));
        EXPECT_EQ(list->toolTip(), list->item(list->count() - 1)->text());
    }
}

// Sizes the name column on the users' tab and expects the groups' tab to keep its own default,
// because the width is stored under the caption. Coming back restores the 150 pixels.
TEST_F(UsersPrivateWindow, ColumnWidthsAreKeptPerCaption)
{
    frmPrivate &w = open();
    // A column never sized is 800 twips wide, or wider where a name would not fit.
    const auto expectDefaultWidth = [&w] {
        const int column = w.lvwPrivate->header()->sectionSize(1);
        // A twip is 1/1440 inch, so 800 twips come to about 53 pixels at 96 dots per inch. The
        // logical resolution is passed in because the pixel count changes with it.
        EXPECT_GE(column, twipsToPixels(800, w.lvwPrivate->logicalDpiX()));
        const QFontMetrics metrics(w.lvwPrivate->font());
        int widest = 0;
        for (int row = 0; row < w.lvwPrivate->topLevelItemCount(); ++row)
            widest = qMax(widest, metrics.horizontalAdvance(w.lvwPrivate->topLevelItem(row)->text(1)));
        EXPECT_LT(widest, column);
        // The exact default is demanded only when the widest name fits with 12 pixels to spare; a
        // longer name may rightly have widened the column.
        if (widest + 12 < twipsToPixels(800, w.lvwPrivate->logicalDpiX())) {
            EXPECT_EQ(column, twipsToPixels(800, w.lvwPrivate->logicalDpiX()));
        }
    };
    expectDefaultWidth();
    w.lvwPrivate->header()->resizeSection(1, 150);
    switchTab(1);
    const QString stored = settings->setting("PrvGrid");
    // Leaving the tab writes the widths, in twips under the caption: at 96 dots per inch 150
    // pixels are stored as 2250, which keeps the setting independent of the screen.
    EXPECT_TRUE(stored.contains(QString("用户名=%1").arg(pixelsToTwips(150, w.lvwPrivate->logicalDpiX()))))
        << stored.toStdString();
    expectDefaultWidth();
    switchTab(0);
    EXPECT_EQ(w.lvwPrivate->header()->sectionSize(1), 150);
}

// The right to administer is tested at three points: when the window is asked for, when it loads,
// and at each command of a window already open. The last part swaps the current user beneath the
// open window and tries the commands in turn.
TEST_F(UsersPrivateWindow, OnlyAnAdministratorOpensItAndEveryWriteAsksAgain)
{
    const int ann = create("Ann");
    const int clerk = create("Clerk");

    // Without 用户权限管理 the window neither opens nor fills.
    state->CurrentUser = login(clerk);
    EXPECT_EQ(ShowPrivate(*state, service), 0);
    // The form is built directly, past ShowPrivate, to show that Load checks the right on its own.
    frmPrivate refused(*state, service, settings.get());
    EXPECT_FALSE(refused.Load());
    EXPECT_EQ(refused.lvwPrivate->topLevelItemCount(), 0);
    state->CurrentUser.reset();
    EXPECT_EQ(ShowPrivate(*state, service), 0);

    // Opened by the administrator; then the right is gone: nothing is written any more.
    state->CurrentUser = loaded(kSeniorAdministratorID, true);
    frmPrivate &w = open();
    clickEntry(ann);
    // From here on the window still shows Ann, but the current user lacks the right. Each command
    // has to find that out for itself.
    state->CurrentUser = login(clerk);
    const int rows = countRows("1=1");
    service.answerInput(QString("Eve"));
    click("cmdCTL_0");
    service.answer(MsgAnswer::Yes);
    click("cmdCTL_1");
    tick(4, true);
    click("cmdCTL_2");
    service.answerInput(QString("Copy"));
    click("cmdCTL_3");
    service.answerInput(QString("Renamed"));
    click("cmdModi_1");
    QTest::mouseClick(w.chkPrivate, Qt::LeftButton, {}, QPoint(5, w.chkPrivate->height() / 2));
    w.lstPrivate[1]->setCurrentRow(0);
    click("cmdOperate_2");
    EXPECT_EQ(countRows("1=1"), rows);
    EXPECT_EQ(sysValue("Value", ann).toString(), QString("Ann"));
    EXPECT_EQ(sysValue("No", ann).toInt(), 0);
    EXPECT_FALSE(w.chkPrivate->isChecked());
    // Answers were ready for adding, cloning and renaming, but no box was opened: the right is
    // checked before the user is asked for anything.
    EXPECT_TRUE(service.boxes.isEmpty());
}

// ShowPrivate returns after the window has been closed, so the inspection runs in a callback
// registered beforehand, which also presses the close button. The result is 1 where a refused call
// gives 0.
TEST_F(UsersPrivateWindow, ShowPrivateOpensModallyForAnAdministrator)
{
    bool seen = false;
    // Whichever modal window comes first (the opener may run pending events before it).
    whenModal<QWidget>([&](QWidget &shown) {
        QWidget *modal = &shown;
        auto *form = qobject_cast<frmPrivate *>(modal);
        if (!form) {
            modal->close();
            return;
        }
        seen = true;
        EXPECT_EQ(form->windowTitle(), QString("用户及权限"));
        EXPECT_EQ(form->lvwPrivate->topLevelItemCount(), 1);
        QTest::mouseClick(form->cmdCTL[4], Qt::LeftButton);
    }, 10);
    EXPECT_EQ(ShowPrivate(*state, service, nullptr, settings.get()), 1);
    EXPECT_TRUE(seen);
}

// A change that fails part-way is rolled back whole: triggers make the account set refuse one of the
// statements a change is made of.
TEST_F(UsersPrivateWindow, AChangeThatFailsPartWayLeavesTheAccountsAsTheyWere)
{
    const int ann = create("Ann");
    const int staff = create("Staff", 1);
    // The membership has to exist before the trigger is created, since the trigger refuses every
    // new one. It also gives the clone something to fail on.
    link(ann, staff);
    frmPrivate &w = open();

    // Cloning: the target row and its rights are written before its memberships fail.
    data().exec("CREATE TRIGGER no_links BEFORE INSERT ON 系统信息表 WHEN NEW.Type='GRelation' "
                "BEGIN SELECT RAISE(ABORT, 'links refused'); END");
    clickEntry(ann);
    const int before = countRows("1=1");
    service.answerInput(QString("Copy"));
    click("cmdCTL_3");
    ASSERT_FALSE(service.messages.isEmpty());
    // The text raised by the trigger has to reach the user, which also proves that the command
    // failed for the intended reason and not for another.
    EXPECT_TRUE(messageTexts().join('|').contains("links refused")) << messageTexts().join('|').toStdString();
    EXPECT_EQ(service.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(accountsNamed("Operator", "Copy"), 0);
    EXPECT_EQ(countRows("1=1"), before);
    EXPECT_EQ(entry(0), nullptr);
    EXPECT_EQ(w.workingAccount().ID(), ann);
    EXPECT_EQ(w.workingAccount().Name, QString("Ann"));
    EXPECT_EQ(selectedId(), ann);
    // Each trigger is dropped before the next part, so that one failure at a time is tested.
    data().exec("DROP TRIGGER no_links");

    // Deleting a group: its rights and memberships go first, then its own row fails.
    data().exec("CREATE TRIGGER keep_groups BEFORE DELETE ON 系统信息表 WHEN OLD.Type='Group' "
                "BEGIN SELECT RAISE(ABORT, 'groups kept'); END");
    switchTab(1);
    clickEntry(staff);
    service.clear();
    service.answer(MsgAnswer::Yes);
    click("cmdCTL_1");
    EXPECT_TRUE(messageTexts().join('|').contains("groups kept"));
    // The count from before the cloning still applies, because neither the failed clone nor the
    // failed deletion may change the number of rows.
    EXPECT_EQ(countRows("1=1"), before);
    EXPECT_EQ(countRows("Type='GRelation' AND \"Value\"=?", {QString::number(staff)}), 1);
    EXPECT_EQ(countRows("Type='GPrivate' AND \"No\"=?", {staff}), 1);
    ASSERT_TRUE(entry(staff));
    EXPECT_TRUE(w.holdsAccount());
    EXPECT_EQ(texts(w.lstPrivate[0]), QStringList({"Ann"}));
    data().exec("DROP TRIGGER keep_groups");

    // Locking: the box shows what is stored.
    data().exec("CREATE TRIGGER no_updates BEFORE UPDATE ON 系统信息表 "
                "BEGIN SELECT RAISE(ABORT, 'no updates'); END");
    switchTab(0);
    clickEntry(ann);
    QTest::mouseClick(w.chkPrivate, Qt::LeftButton, {}, QPoint(5, w.chkPrivate->height() / 2));
    EXPECT_FALSE(w.chkPrivate->isChecked());
    EXPECT_FALSE(w.workingAccount().Locked());
    EXPECT_EQ(entry(ann)->text(2), QString());
    EXPECT_EQ(sysValue("No", ann).toInt(), 0);
    // Renaming: the entry and the object keep the stored name.
    service.clear();
    service.answerInput(QString("Anna"));
    click("cmdModi_1");
    EXPECT_TRUE(messageTexts().join('|').contains("no updates"));
    // The new name must not stay in the list or the account object when the update is rolled back,
    // or the window would show a name that is not stored.
    EXPECT_EQ(entry(ann)->text(1), QString("Ann"));
    EXPECT_EQ(w.workingAccount().Name, QString("Ann"));
    data().exec("DROP TRIGGER no_updates");
}

// Brings the account set to the point where the next account would receive ID 13. The window has
// to refuse it, because the ID alone makes an account the senior administrator.
TEST_F(UsersPrivateWindow, NoNewAccountTakesTheSeniorAdministratorsId)
{
    // An account set whose counter stands below the senior administrator's ID, without that row.
    data().exec("DELETE FROM 系统信息表 WHERE ID>=13");
    // SQLite takes the next automatic ID from this counter, or from the highest ID present if that
    // is greater. With the rows from 13 up deleted and the counter at 12, the next one is 13.
    data().exec("UPDATE sqlite_sequence SET seq=12 WHERE name='系统信息表'");
    frmPrivate &w = open();
    EXPECT_FALSE(w.holdsAccount());
    service.answerInput(QString("Eve"));
    click("cmdCTL_0");
    EXPECT_EQ(service.lastMessage(), QString("对不起,创建新用户时发生未知错误!"));
    EXPECT_EQ(countRows("ID=13"), 0);
    EXPECT_EQ(accountsNamed("Operator", "Eve"), 0);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
}

// The administrator gives his own account a new password in this window, then changes it again
// through 更改用户密码: the old password that dialog asks for is the one the account now has, not
// the one it had when he logged in.
TEST_F(UsersPrivateWindow, OwnPasswordSetHereIsTheOldPasswordOfTheNextChange)
{
    {
        auto admin = loaded(kSeniorAdministratorID);
        admin->NewPWD(QStringLiteral("first"));
    }
    // Loaded after the password was set, so the current user starts out knowing the first
    // password. The test is about what it knows after the window has changed it.
    state->CurrentUser = loaded(kSeniorAdministratorID, true);
    open();
    clickEntry(kSeniorAdministratorID);
    // Registered before the click, which does not return until the dialog is closed. The old
    // password is not filled in here, as the administration window does not ask for it.
    whenModal<frmPassChange>([&](frmPassChange &d) {
        d.txtNewPWD->setText(QStringLiteral("second"));
        d.txtConPWD->setText(QStringLiteral("second"));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    click("cmdModi_0");
    ASSERT_TRUE(loaded(kSeniorAdministratorID)->CheckPWD(QStringLiteral("second")));
    window->close();

    // Runs one change of the own password with the given old one and returns the last message.
    // Clearing the messages first makes sure that the text belongs to this attempt.
    const auto changeOwn = [&](const QString &old) {
        service.clear();
        whenModal<frmPassChange>([&](frmPassChange &d) {
            EXPECT_TRUE(d.txtOldPWD->isEnabled());
            d.txtOldPWD->setText(old);
            d.txtNewPWD->setText(QStringLiteral("third"));
            d.txtConPWD->setText(QStringLiteral("third"));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
            // After a wrong old password the dialog stays open. Without this cancel the modal call
            // below would not return.
            if (d.isVisible())
                QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        ChangeOwnPassword(*state, service, nullptr);
        return service.lastMessage();
    };
    // The password replaced here opens nothing any more.
    EXPECT_EQ(changeOwn(QStringLiteral("first")), QStringLiteral("旧密码无效,请重试!"));
    EXPECT_TRUE(loaded(kSeniorAdministratorID)->CheckPWD(QStringLiteral("second")));
    EXPECT_EQ(changeOwn(QStringLiteral("second")), QStringLiteral("用户密码修改成功!"));
    EXPECT_TRUE(loaded(kSeniorAdministratorID)->CheckPWD(QStringLiteral("third")));
    // The password remembered for the login has to match what is now stored, not just the dialog's
    // idea of it; otherwise the next change would be measured against an outdated one.
    EXPECT_TRUE(state->LoginPassword.matches(sysValue("Demo", kSeniorAdministratorID).toString()));
}

// Rights edited for an account that another administrator deletes meanwhile: 保存, and Yes to the
// question when another entry is clicked, cannot store them. That is said, as for an entry whose
// account cannot be read, instead of passing in silence as if they had been stored; the question's
// Yes then goes on to the entry clicked rather than keeping the account that is gone.
TEST_F(UsersPrivateWindow, RightsOfAnAccountDeletedElsewhereAreNotTakenAsSaved)
{
    const int ann = create("Ann");
    const int bob = create("Bob");
    frmPrivate &w = open();

    clickEntry(ann);
    tick(4, true);
    // Deleted after the window has loaded her and the right is ticked, so the window finds out no
    // sooner than at the save.
    loaded(ann)->Kill();
    service.clear();
    click("cmdCTL_2");
    ASSERT_EQ(service.messages.size(), 1);
    EXPECT_EQ(service.messages[0].text, QString("对不起!指定的用户或群组不存在!"));
    EXPECT_EQ(service.messages[0].icon, MsgIcon::Information);
    EXPECT_FALSE(w.holdsAccount());
    EXPECT_EQ(rights()->count(), 0);
    // No rights row may be written for an ID without an account, since nothing would ever refer to
    // it.
    EXPECT_EQ(rightsRow("UPrivate", ann), QString());

    const int cid = create("Cid");
    // Cid was created after the list had been filled; the two switches fill it again so that there
    // is an entry to click.
    switchTab(1);
    switchTab(0);
    clickEntry(cid);
    tick(4, true);
    loaded(cid)->Kill();
    service.clear();
    service.answer(MsgAnswer::Yes);
    clickEntry(bob);
    // First the question, then the notice that the account is gone. Unlike a refused save, this
    // does not hold the window on the old entry, and Bob is loaded.
    ASSERT_EQ(service.messages.size(), 2);
    EXPECT_EQ(service.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(service.messages[1].text, QString("对不起!指定的用户或群组不存在!"));
    EXPECT_TRUE(w.holdsAccount());
    EXPECT_EQ(w.workingAccount().ID(), bob);
    EXPECT_EQ(rightsRow("UPrivate", cid), QString());
}

// 更名, the lock box and 描述 on an account that another administrator has deleted meanwhile write
// nothing; that is said, as for an entry whose account cannot be read, and the window holds no
// account, instead of the change passing in silence (the lock box even showed 禁用 for it).
TEST_F(UsersPrivateWindow, ChangesToAnAccountDeletedElsewhereSayItIsGone)
{
    struct Case
    {
        const char *command;
        int tab;
        // Each case brings its own action, since a rename and a description need an answer before
        // the click and the lock box needs none.
        std::function<void(frmPrivate &)> run;
    };
    const Case cases[] = {
        {"更名", 0,
         [this](frmPrivate &) {
             service.answerInput(QString("Zed"));
             click("cmdModi_1");
         }},
        {"暂时禁用", 0,
         [](frmPrivate &w) { QTest::mouseClick(w.chkPrivate, Qt::LeftButton, {}, QPoint(5, w.chkPrivate->height() / 2)); }},
        {"描述", 1,
         [this](frmPrivate &) {
             service.answerInput(QString("新描述"));
             click("cmdModi_0");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // The tab number serves as the kind of account too, 0 for a user and 1 for a group. The
        // name can be used again in the next round because the account has been deleted by then.
        const int id = create("Gone", c.tab);
        frmPrivate &w = open();
        switchTab(c.tab);
        clickEntry(id);
        ASSERT_TRUE(w.holdsAccount());
        loaded(id)->Kill();
        service.clear();
        c.run(w);
        ASSERT_EQ(service.messages.size(), 1);
        EXPECT_EQ(service.messages[0].text, QString("对不起!指定的用户或群组不存在!"));
        EXPECT_FALSE(w.holdsAccount());
        // The entry itself stays in the list, but its third column must remain empty: neither a
        // lock status nor the new description may be shown for an account that is gone.
        EXPECT_EQ(entry(id)->text(2), QString());
        EXPECT_EQ(countRows("ID=?", {id}), 0);
    }
}
