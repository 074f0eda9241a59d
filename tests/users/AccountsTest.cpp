// User and group accounts as rows of 系统信息表: create, load, save with its rules, lock, delete,
// memberships, clone, passwords, and the combined rights of a logged-in user.
#include "UsersFixture.h"

#include "core/PasswordHash.h"
#include "users/SealedPassword.h"

using namespace kv;
using namespace kv::test;

namespace {

// Digit i of the result stands for right i, the lowest right first. The stored codes run the other
// way: each character is a base-32 digit holding five rights and the last one holds rights 0 to 4.
// So "001" in category 0 reads as "1000000000000".
QString digitsOf(const clsPrivate &a, int category)
{
    QString d;
    // The loop has to stop at rightCount: prvValue answers an index past the end with a message
    // box, which would upset the tests that count ui.messages.
    for (int i = 0; i < rightCount(category); ++i)
        d.append(a.prvValue(i, category) ? u'1' : u'0');
    return d;
}

// Reads the four categories in order 0 to 3, so that one assertion can compare a whole account
// with what defaultRights gives. It looks at the rights in force, however they came about, and not
// at the stored row.
RightsDigits rightsOf(const clsPrivate &a)
{
    return {digitsOf(a, 0), digitsOf(a, 1), digitsOf(a, 2), digitsOf(a, 3)};
}

} // namespace

using UsersAccounts = UsersFixture;

TEST_F(UsersAccounts, SeniorAdministratorHasEveryRightAndTheInitialPassword)
{
    auto admin = account();
    admin->Name = kSeniorAdminName;
    // With false as its first argument Load finds the account by Name; with true it goes by the ID
    // set before.
    admin->Load(false, false, 0);
    ASSERT_EQ(admin->CurrentState(), PrivateState::Done);
    EXPECT_EQ(admin->ID(), 13);
    EXPECT_TRUE(admin->SysRemained());
    EXPECT_EQ(rightsOf(*admin), defaultRights(RightsTemplate::NewAccount, true));
    // Rights rows carry the account's ID in "No". With none for ID 13, the full set checked above
    // can't come from the table.
    EXPECT_EQ(countRows("Type='UPrivate' AND \"No\"=13"), 0) << "no rights row is stored for it";

    const QString stored = sysValue("Demo", 13).toString();
    EXPECT_TRUE(IsProtectedPassword(stored));
    EXPECT_FALSE(stored.contains("Qorup"));
    EXPECT_TRUE(admin->CheckPWD("Qorup"));
    // Blanks around the typed password are dropped before the comparison, while the letter case
    // counts.
    EXPECT_TRUE(admin->CheckPWD("  Qorup "));
    EXPECT_FALSE(admin->CheckPWD("qorup"));
}

TEST_F(UsersAccounts, CreateStoresTheNewAccountTemplateAndAnEmptyPassword)
{
    auto a = account();
    a->Name = "张三";
    a->Create();
    ASSERT_EQ(a->CurrentState(), PrivateState::Done);
    EXPECT_GT(a->ID(), 13);
    // The columns change meaning with Type. In an Operator row Value is the name, Demo the
    // password and "No" the lock flag, 0 for unlocked. In rights and membership rows "No" holds
    // the account's ID instead.
    EXPECT_EQ(sysValue("Type", a->ID()).toString(), QString("Operator"));
    EXPECT_EQ(sysValue("Value", a->ID()).toString(), QString("张三"));
    EXPECT_EQ(sysValue("No", a->ID()).toInt(), 0);
    // The template in stored form, one group of characters for each category 0 to 3. In 7VF the F
    // is 15, binary 01111, so view rights 0 to 3 are granted and right 4 is not; several tests
    // below build on that gap.
    EXPECT_EQ(rightsRow("UPrivate", a->ID()), QString("7VF 010V 0DV 000S"));

    auto b = loaded(a->ID());
    EXPECT_EQ(rightsOf(*b), defaultRights(RightsTemplate::NewAccount));
    EXPECT_TRUE(b->CheckPWD(""));
    // Blanks alone trim down to the empty password, so they match as well.
    EXPECT_TRUE(b->CheckPWD("   "));
    EXPECT_FALSE(b->CheckPWD("x"));
}

TEST_F(UsersAccounts, CreateRefusesTakenAndEmptyNames)
{
    create("Alice");
    // Counts the whole table, because a create writes an account row and a rights row and a
    // refused one must leave neither behind.
    const int rows = countRows("1=1");

    auto same = account();
    same->Create("aLICE");
    EXPECT_EQ(same->CurrentState(), PrivateState::Taken);
    EXPECT_EQ(countRows("1=1"), rows) << "nothing written";

    auto blank = account();
    // The name can come as Create's argument or from the Name field; blanks alone count as empty
    // on both ways.
    blank->Create("   ");
    EXPECT_EQ(blank->CurrentState(), PrivateState::EmptyName);
    auto blankName = account();
    blankName->Name = "  ";
    blankName->Create();
    EXPECT_EQ(blankName->CurrentState(), PrivateState::EmptyName);

    // Users and groups have names of their own.
    auto group = account();
    // The kind has to be set before Create, since it decides among which names the new one is
    // looked up and whether the rights go into a UPrivate or a GPrivate row.
    group->setPrvType(1);
    group->Create("alice");
    EXPECT_EQ(group->CurrentState(), PrivateState::Done);
    EXPECT_EQ(rightsRow("GPrivate", group->ID()), QString("7VF 010V 0DV 000S"));

    // An apostrophe is an ordinary character of a name.
    auto quoted = account();
    quoted->Create("O'Brien");
    EXPECT_EQ(quoted->CurrentState(), PrivateState::Done);
    auto found = account();
    // The lookup ignores letter case, and the load then replaces the name asked for with the
    // stored spelling. The apostrophe must pass through the query as data.
    found->Name = "o'brien";
    found->Load(false, true, 0);
    EXPECT_EQ(found->CurrentState(), PrivateState::Done);
    EXPECT_EQ(found->Name, QString("O'Brien")) << "the stored letter case";
}

TEST_F(UsersAccounts, LoadRightsFromTheRowOrTheTemplate)
{
    const int id = create("Bob");
    // Takes away the rights row that create wrote, so the load has nothing to read and falls back
    // to the template.
    data().exec("DELETE FROM 系统信息表 WHERE Type='UPrivate' AND \"No\"=?", {id});
    EXPECT_EQ(rightsOf(*loaded(id)), defaultRights(RightsTemplate::NewAccount));

    setRights("UPrivate", id, "001 0001 001 0001");
    auto a = loaded(id);
    EXPECT_EQ(a->PrvCode(), QString("001 0001 001 0001"));
    EXPECT_EQ(digitsOf(*a, 0), QString("1000000000000"));
    EXPECT_TRUE(a->HideRight()) << "none of the four stock views";

    // A short text: the categories it does not reach are all off.
    setRights("UPrivate", id, "7VF");
    a = loaded(id);
    // Same reading as for the template: the F leaves right 4 off, and 7V grants the eight rights
    // above it.
    EXPECT_EQ(digitsOf(*a, 0), QString("1111011111111"));
    EXPECT_EQ(digitsOf(*a, 3), QString("0000000000000000"));
    EXPECT_FALSE(a->HideRight());

    // The senior administrator without a row has every right; a stored row counts for it too.
    setRights("UPrivate", 13, "7VF 010V 0DV 000S");
    EXPECT_EQ(rightsOf(*loaded(13)), defaultRights(RightsTemplate::NewAccount));
}

TEST_F(UsersAccounts, CombinedRightsOfAUserInTwoGroupsOneLocked)
{
    const int user = create("Carol");
    const int g1 = create("仓管", 1);
    const int g2 = create("财务", 1);
    setRights("UPrivate", user, "001 0000 000 0000");        // 入库记录表 only
    setRights("GPrivate", g1, "000 0001 000 0000");          // 入库登记操作
    setRights("GPrivate", g2, "000 0000 000 1000");          // 帐套拆分合并
    // Locks the second group straight in the table, in both places a lock shows: "No" is -1 and
    // Demo begins with the marker character 0xFF, here with no description after it.
    data().exec("UPDATE 系统信息表 SET \"No\"=-1, Demo=? WHERE ID=?", {QString(QChar(0xFF)), g2});
    link(user, g1);
    link(user, g2);

    // Loaded without combining, the object answers from the user's own row alone, yet it still
    // knows the memberships.
    auto own = loaded(user, false);
    EXPECT_FALSE(own->prvValue(0, 1));
    EXPECT_FALSE(own->prvValue(15, 3));
    EXPECT_EQ(own->RelCount(), 2);
    // A load orders the groups by ID, so the smaller one comes first. An index past the last
    // membership gives 0, which stands for no group.
    EXPECT_EQ(own->RelIDs(0), std::min(g1, g2));
    EXPECT_EQ(own->RelIDs(2), 0);

    auto combined = loaded(user, true);
    EXPECT_TRUE(combined->prvValue(0, 0));
    EXPECT_TRUE(combined->prvValue(0, 1)) << "the group's right";
    // The 1 leading the group's last code is bit 15 of category 3, so right 15 can only come from
    // the locked group. A group's lock does not withdraw what it lends to its members.
    EXPECT_TRUE(combined->prvValue(15, 3)) << "a locked group still lends its rights";
    EXPECT_FALSE(combined->prvValue(1, 0));
    EXPECT_EQ(rightsRow("UPrivate", user), QString("001 0000 000 0000")) << "nothing written";

    // A group never combines.
    auto group = account();
    group->setID(g1);
    // The request is ignored without a message; the flag simply stays off.
    group->setCombined(true);
    EXPECT_FALSE(group->Combined());
}

TEST_F(UsersAccounts, OlderFormatRestrictsCombinedRightsOnly)
{
    const int user = create("Dave");
    setRights("UPrivate", user, "7VV 1VVV 1VV 1VVV");
    // Switched only after the full rights are stored, so the loads below meet a row that grants
    // everything in an account set of the older format.
    currentVersion = false;

    auto combined = loaded(user, true);
    // The restricted set takes the place of the user's rights in memory. The row has to stay as it
    // is, or the rights would be lost for good.
    EXPECT_EQ(rightsOf(*combined), defaultRights(RightsTemplate::Restricted));
    EXPECT_FALSE(combined->prvValue(9, 0)) << "货品信息表";
    EXPECT_FALSE(combined->prvValue(9, 3)) << "维护货品信息";
    EXPECT_EQ(rightsRow("UPrivate", user), QString("7VV 1VVV 1VV 1VVV")) << "stored rights unchanged";

    auto own = loaded(user, false);
    EXPECT_TRUE(own->prvValue(9, 3)) << "the administration window sees the stored rights";

    // The senior administrator is no exception: its combined rights are cut down too.
    auto admin = loaded(13, true);
    EXPECT_FALSE(admin->prvValue(9, 0));
}

TEST_F(UsersAccounts, WorkingCopyAndCategorySelection)
{
    auto a = loaded(create("Eve"));
    // A load selects no category. Index -1 means the working copy of the selected category, so
    // until PrvPunch is called there is nothing to count, and reading gives false without a
    // message.
    EXPECT_EQ(a->PrvCount(), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(a->prvValue(i, -1)) << "no category selected";
    EXPECT_TRUE(ui.messages.isEmpty());

    a->PrvPunch(0);
    EXPECT_EQ(a->PrvCount(), 13);
    EXPECT_EQ(a->PrvName(2), QString("调拨记录表"));
    EXPECT_FALSE(a->NeedSave());
    a->SetPrvValue(2, true);   // already granted: no change
    EXPECT_FALSE(a->NeedSave());
    // SetPrvValue changes the working copy only, and NeedSave turns on only when a value really
    // differs from what was there.
    a->SetPrvValue(2, false);
    EXPECT_TRUE(a->NeedSave());
    EXPECT_FALSE(a->prvValue(2, -1));
    EXPECT_TRUE(a->prvValue(2, 0)) << "the category keeps the stored value until PrvPunch";
    // Selecting another category first puts the working copy back into the one being left, so
    // right 2 of category 0 now reads as off.
    a->PrvPunch(1);
    EXPECT_FALSE(a->prvValue(2, 0));
    EXPECT_EQ(a->PrvCount(), 16);

    ui.clear();
    // Category 1 has 16 rights, so 16 is the first index outside. PrvName and SetPrvValue both
    // refuse it, but with different texts and icons.
    EXPECT_EQ(a->PrvName(16), QString());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString("数组参数非法"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);

    ui.clear();
    a->SetPrvValue(16, true);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString("下标越界"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);

    ui.clear();
    // Each call breaks one bound: category 0 ends at right 12, and the categories end at 3. Both
    // give false and one message each.
    EXPECT_FALSE(a->prvValue(13, 0));
    EXPECT_FALSE(a->prvValue(0, 4));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QString("下标越界"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);

    ui.clear();
    a->PrvPunch(4);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString("下标越界\n\n错误:[9]"));
    EXPECT_EQ(a->PrvCount(), 16) << "the selection stays";

    // The senior administrator's rights are not edited.
    auto admin = loaded(13);
    admin->PrvPunch(0);
    // Cleared after the selection, so that the check for no messages covers the attempted change
    // alone: it is dropped silently and leaves nothing to save.
    ui.clear();
    admin->SetPrvValue(0, false);
    EXPECT_TRUE(admin->prvValue(0, -1));
    EXPECT_FALSE(admin->NeedSave());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(UsersAccounts, SuitableViews)
{
    const int id = create("Fay");
    // left and right are the views asked for, leftWant and rightWant the ones expected. Left view
    // n needs view right n (0 to 4); right view n, reduced to n AND 3, needs view right 5 + n. In
    // 7VB the B is 11, binary 01011: right 2 is off and right 0 on, so asking for left view 2
    // gives 0.
    struct { const char *code; int left, leftWant, right, rightWant; } cases[] = {
        // view rights 0 and 5..8 all granted
        {"7VF 0000 000 0000", 2, 2, 6, 2},
        // view right 2 off, 0 on: the lowest granted
        {"7VB 0000 000 0000", 2, 0, 6, 2},
        // none of 0..4: 0
        {"7V0 0000 000 0000", 3, 0, 1, 1},
        // stock views: only 6 on; 6 AND 3 = 2 asks for view right 7, which is off
        {"72F 0000 000 0000", 0, 0, 6, 1},
        // only view right 7 on
        {"74F 0000 000 0000", 0, 0, 6, 2},
        // no stock view at all
        {"700 0000 000 0000", 0, 0, 3, 0},
    };
    for (const auto &c : cases) {
        setRights("UPrivate", id, c.code);
        auto a = loaded(id);
        EXPECT_EQ(a->SuitLeft(c.left), c.leftWant) << c.code;
        // For 72F the 2 is binary 00010, so of rights 5 to 8 only right 6 is on. Asking for 6
        // means stock view 2, whose right 7 is off, and the answer falls back to view 1. With
        // nothing granted the answer is 0, which is why HideRight has to be asked separately.
        EXPECT_EQ(a->SuitRight(c.right), c.rightWant) << c.code;
    }
    setRights("UPrivate", id, "700 0000 000 0000");
    EXPECT_TRUE(loaded(id)->HideRight());
}

TEST_F(UsersAccounts, SaveRightsChecksTheRulesInOrder)
{
    const int id = create("Gus");

    // Rule 1: at least one record view.
    auto a = loaded(id);
    a->PrvPunch(0);
    // Turns off all five record views. These edits are still in the working copy when Save is
    // called, so Save has to take them in before it checks the rules.
    for (int i = 0; i <= 4; ++i)
        a->SetPrvValue(i, false);
    ui.clear();
    a->Save(true, SaveAction::Rights);
    EXPECT_EQ(a->CurrentState(), PrivateState::InvalidRights);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text,
              QString("对不起!权限设置不合法.请至少允许查看入库、出库、调拨、处理、利润核算表之一!"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_TRUE(a->NeedSave()) << "a refused save keeps the changes";
    EXPECT_EQ(rightsRow("UPrivate", id), QString("7VF 010V 0DV 000S"));

    // Rule 2: an operation needs its view; category 1 is selected for the caller.
    a = loaded(id);
    a->PrvPunch(0);
    // Taking away view right 2 is enough to break the rule, since the template already grants
    // operation 2 of category 1. The other record views stay on, so rule 1 passes first.
    a->SetPrvValue(2, false);
    ui.clear();
    a->Save(true, SaveAction::Rights);
    EXPECT_EQ(a->CurrentState(), PrivateState::InvalidRights);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text,
              QString("对不起!允许进行入库、出库、调拨、处理等登记操作,必须具有对表的查看权限!\n[调拨登记操作]"));
    // The refused save has moved the selection from category 0 to category 1, so the caller can
    // show the operation that was named in the message.
    EXPECT_EQ(a->PrvCount(), 16);
    EXPECT_EQ(a->PrvName(2), QString("调拨登记操作"));

    // Rule 3: 维护盘库记录 needs 当前盘库表 and 盘库盈亏表.
    a = loaded(id);
    a->PrvPunch(0);
    a->SetPrvValue(8, false);
    a->PrvPunch(3);
    // The template has this right off, so it must be granted here for the rule to apply. Selecting
    // category 3 also hands over the view right taken away in category 0; otherwise the check
    // would not see the conflict.
    a->SetPrvValue(10, true);
    ui.clear();
    a->Save(true, SaveAction::Rights);
    EXPECT_EQ(a->CurrentState(), PrivateState::InvalidRights);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString("对不起!允许管理盘库记录,则必需允许查看当前盘库表及盘库盈亏表!"));

    // Rule 4: 税费及利润统计 needs 利润核算表 (off in the template).
    a = loaded(id);
    a->PrvPunch(2);
    a->SetPrvValue(9, true);
    ui.clear();
    a->Save(true, SaveAction::Rights);
    EXPECT_EQ(a->CurrentState(), PrivateState::InvalidRights);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString("对不起!允许进行税费及利润统计,则必需允许查看利润核算表!"));
    EXPECT_EQ(rightsRow("UPrivate", id), QString("7VF 010V 0DV 000S"));

    // Edits in two categories are stored by one save.
    a = loaded(id);
    a->PrvPunch(0);
    // Granting right 4 meets rule 4 for the statistics right set below. In the code it adds 16 to
    // the F, 15 + 16 = 31, so 7VF becomes 7VV.
    a->SetPrvValue(4, true);
    a->PrvPunch(2);
    a->SetPrvValue(9, true);
    ui.clear();
    a->Save(true, SaveAction::Rights);
    EXPECT_EQ(a->CurrentState(), PrivateState::Done);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(a->NeedSave());
    auto b = loaded(id);
    EXPECT_TRUE(b->prvValue(4, 0));
    EXPECT_TRUE(b->prvValue(9, 2));
    // Compares the row with the code of a freshly loaded object, so writing and reading the rights
    // must agree with each other.
    EXPECT_EQ(rightsRow("UPrivate", id), b->PrvCode());
}

TEST_F(UsersAccounts, CombinedObjectsAndTheAdministratorWriteNoRights)
{
    const int id = create("Hal");
    auto combined = loaded(id, true);
    ui.clear();
    // A combined object holds rights lent by groups. Writing them would turn them into the user's
    // own, and they would outlast the membership, so the save is refused with a warning.
    combined->Save(true, SaveAction::Rights);
    EXPECT_EQ(combined->CurrentState(), PrivateState::InvalidRights);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString("组合权限保存错误!"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);

    auto admin = loaded(13, true);
    ui.clear();
    // This object is combined as well, yet its save succeeds without a message: for the senior
    // administrator the rights are passed over and the rest is saved.
    admin->Save(true, SaveAction::All);
    EXPECT_EQ(admin->CurrentState(), PrivateState::Done);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(countRows("Type='UPrivate' AND \"No\"=13"), 0);
    EXPECT_EQ(sysValue("Value", 13).toString(), kSeniorAdminName);
}

TEST_F(UsersAccounts, LockMarkerFollowsTheLockFlag)
{
    const int id = create("Ivy", 0, "pw1");
    auto a = loaded(id);
    // Read before the lock is set, so the checks below can show that locking puts one character in
    // front and unlocking takes it off, with the password text itself untouched.
    const QString password = sysValue("Demo", id).toString();
    a->setLocked(true);
    // The lock is kept in the "No" flag and in the marker before Demo. Both parts are saved
    // together here so that the two agree.
    a->Save(true, SaveAction::Demo | SaveAction::Lock);
    EXPECT_EQ(sysValue("No", id).toInt(), -1);
    EXPECT_EQ(sysValue("Demo", id).toString(), QChar(0xFF) + password);

    auto b = loaded(id);
    EXPECT_TRUE(b->Locked());
    EXPECT_TRUE(b->CheckPWD("pw1")) << "the marker is not part of the password";
    b->setLocked(false);
    b->Save(true, SaveAction::Demo | SaveAction::Lock);
    EXPECT_EQ(sysValue("No", id).toInt(), 0);
    EXPECT_EQ(sysValue("Demo", id).toString(), password);

    // Any non-zero flag reads as locked; the senior administrator's lock is not changed.
    data().exec("UPDATE 系统信息表 SET \"No\"=1 WHERE ID=?", {id});
    EXPECT_TRUE(loaded(id)->Locked());
    auto admin = loaded(13);
    // Ignored on the object itself, without any save.
    admin->setLocked(true);
    EXPECT_FALSE(admin->Locked());
}

TEST_F(UsersAccounts, KillUsersAndGroups)
{
    const int user = create("Jay");
    const int busy = create("Kim");
    const int group = create("组", 1);
    link(user, group);
    link(busy, group);
    // One usage record is enough to keep an account from being deleted, because the record refers
    // to it by ID.
    data().exec("INSERT INTO 使用记录表 (用户ID, 开始时间, 结束时间) VALUES (?, '2024-01-01 08:00:00', "
                "'2024-01-01 09:00:00')", {busy});

    auto k = loaded(busy);
    k->Kill();
    // Taken reports that the account is in use, and its own row and rights row must both survive.
    EXPECT_EQ(k->CurrentState(), PrivateState::Taken);
    EXPECT_EQ(countRows("ID=?", {busy}), 1);
    EXPECT_EQ(countRows("Type='UPrivate' AND \"No\"=?", {busy}), 1);

    auto j = loaded(user);
    j->Kill();
    // After a deletion that worked the state is NotFound, since the object's row no longer exists;
    // it does not mean a failure here.
    EXPECT_EQ(j->CurrentState(), PrivateState::NotFound);
    EXPECT_EQ(countRows("ID=?", {user}), 0);
    EXPECT_EQ(countRows("Type='UPrivate' AND \"No\"=?", {user}), 0);
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=?", {user}), 0);

    auto g = loaded(group);
    // For a group the relations are its member users. The first user's deletion took its
    // membership along, so one member remains.
    EXPECT_EQ(g->RelCount(), 1);
    g->Kill();
    EXPECT_EQ(g->CurrentState(), PrivateState::NotFound);
    EXPECT_EQ(countRows("ID=?", {group}), 0);
    EXPECT_EQ(countRows("Type='GRelation'"), 0) << "the group left every user";
    EXPECT_EQ(countRows("Type='GPrivate' AND \"No\"=?", {group}), 0);
}

TEST_F(UsersAccounts, Memberships)
{
    const int user = create("Lee");
    const int other = create("Max");
    const int g1 = create("G1", 1);
    const int g2 = create("G2", 1);

    auto u = loaded(user);
    // Memberships are written at once: no Save follows, and the rows are counted in the table
    // below.
    u->AppendGroup(g2);
    EXPECT_EQ(u->CurrentState(), PrivateState::Done);
    u->AppendGroup(g1);
    EXPECT_EQ(u->RelCount(), 2);
    EXPECT_EQ(u->RelIDs(0), g2) << "appended at the end";
    EXPECT_TRUE(u->IsRel(g1));
    u->AppendGroup(g1);
    EXPECT_EQ(u->CurrentState(), PrivateState::Taken);
    // The ID exists but belongs to a user, so it counts as not found among the groups. Neither of
    // the two refused calls adds a row.
    u->AppendGroup(other);
    EXPECT_EQ(u->CurrentState(), PrivateState::NotFound) << "a user is not a group";
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=?", {user}), 2);

    EXPECT_EQ(loaded(user)->RelIDs(0), g1) << "a load orders by group ID";
    EXPECT_EQ(u->RelName(g1), QString("G1"));
    EXPECT_EQ(u->RelName(999999), QString());

    auto g = loaded(g1);
    EXPECT_EQ(g->RelCount(), 1);
    // On a group the same method takes a user's ID. The row keeps its one direction all the same:
    // the user in "No", the group's ID as text in Value.
    g->AppendGroup(other);
    EXPECT_EQ(g->CurrentState(), PrivateState::Done);
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=? AND \"Value\"=?", {other, QString::number(g1)}), 1);

    const int before = countRows("Type='GRelation'");
    // Dropping a group the user is not in counts as done and deletes nothing.
    u->DropGroup(999);
    EXPECT_EQ(u->CurrentState(), PrivateState::Done);
    EXPECT_EQ(countRows("Type='GRelation'"), before);
    u->DropGroup(g2);
    EXPECT_EQ(u->RelCount(), 1);
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=?", {user}), 1);
    g->DropGroup(other);
    EXPECT_EQ(countRows("Type='GRelation' AND \"No\"=?", {other}), 0);
}

TEST_F(UsersAccounts, IdLetReadsTheKindOfTheRow)
{
    const int group = create("GX", 1);
    auto a = account();
    // setID already looks at the row: its Type sets PrvType, and a row that is neither a user nor
    // a group, or no row at all, gives Error. The ID is kept even then, and only Load turns the
    // missing row into NotFound.
    a->setID(group);
    EXPECT_EQ(a->CurrentState(), PrivateState::Done);
    EXPECT_EQ(a->PrvType(), 1);
    a->setID(1);   // the writer-lock row
    EXPECT_EQ(a->CurrentState(), PrivateState::Error);
    a->setID(987654);
    EXPECT_EQ(a->CurrentState(), PrivateState::Error);
    EXPECT_EQ(a->ID(), 987654);
    a->Load(true, false, 0);
    EXPECT_EQ(a->CurrentState(), PrivateState::NotFound);
}

TEST_F(UsersAccounts, RenameIsWrittenWithoutLookingForTheName)
{
    const int id = create("Ned");
    create("Oli");
    auto a = loaded(id);
    // Another account already has this name in a different letter case, which Create would refuse.
    // Saving the name by ID does not look for it.
    a->Name = "oli";
    a->Save(true, SaveAction::Name);
    EXPECT_EQ(a->CurrentState(), PrivateState::Done);
    EXPECT_EQ(sysValue("Value", id).toString(), QString("oli"));
}

TEST_F(UsersAccounts, NobodyTakesTheSeniorAdministratorsName)
{
    const int id = create("Pam", 0, "pw");
    // Kept for comparison: a clone or a save by name that reached row 13 would replace the
    // administrator's password.
    const QString adminDemo = sysValue("Demo", 13).toString();

    auto a = loaded(id);
    a->Name = QStringLiteral("系统管理员");
    ui.clear();
    a->Save(true, SaveAction::Name);
    EXPECT_EQ(a->CurrentState(), PrivateState::Taken);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString("对不起!该名称属于系统用户,不能使用!"));
    EXPECT_EQ(sysValue("Value", id).toString(), QString("Pam"));

    auto b = loaded(id);
    ui.clear();
    // A clone onto an existing name overwrites that account, so this name has to be refused before
    // anything is written. The object must also go back to its own name and ID, or later calls on
    // it would act on the wrong account.
    b->PrvClone(kSeniorAdminName);
    EXPECT_EQ(b->CurrentState(), PrivateState::Error);
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(b->Name, QString("Pam"));
    EXPECT_EQ(b->ID(), id);
    EXPECT_EQ(sysValue("Demo", 13).toString(), adminDemo);
    EXPECT_EQ(countRows("Type='UPrivate' AND \"No\"=13"), 0);
    EXPECT_EQ(countRows("Type='Operator' AND \"Value\"=?", {kSeniorAdminName}), 1);

    // Saving by name onto it is refused the same way.
    auto c = loaded(id);
    c->Name = kSeniorAdminName;
    // SaveAction::All would carry the password along with the name, so the administrator's Demo is
    // checked again.
    c->Save(false, SaveAction::All);
    EXPECT_EQ(c->CurrentState(), PrivateState::Taken);
    EXPECT_EQ(sysValue("Demo", 13).toString(), adminDemo);

    // A group may carry that name: groups have names of their own.
    auto g = account();
    g->setPrvType(1);
    g->Create(kSeniorAdminName);
    EXPECT_EQ(g->CurrentState(), PrivateState::Done);
}

TEST_F(UsersAccounts, CloneToANewAndOntoAnExistingAccount)
{
    const int src = create("Quinn", 0, "secret");
    const int group = create("GQ", 1);
    link(src, group);
    setRights("UPrivate", src, "7VV 0001 001 0001");
    // Puts the marker in front of the stored password instead of replacing it, so the clone has
    // both a lock and a working password to copy.
    data().exec("UPDATE 系统信息表 SET \"No\"=-1, Demo=? || Demo WHERE ID=?", {QString(QChar(0xFF)), src});

    auto a = loaded(src);
    a->PrvClone("Rita");
    ASSERT_EQ(a->CurrentState(), PrivateState::Done);
    // After a clone the object stands for the new account, no longer for the source.
    const int rita = a->ID();
    EXPECT_NE(rita, src);
    EXPECT_EQ(a->Name, QString("Rita"));
    auto r = loaded(rita);
    EXPECT_EQ(r->PrvCode(), QString("7VV 0001 001 0001"));
    EXPECT_TRUE(r->Locked());
    EXPECT_TRUE(r->CheckPWD("secret"));
    EXPECT_TRUE(r->IsRel(group));

    // Onto an existing account: its password, lock, rights and memberships are replaced.
    const int sam = create("Sam", 0, "other");
    const int g2 = create("G2", 1);
    link(sam, g2);
    auto b = loaded(src);
    // The target is found without regard to letter case and then takes the spelling given here, so
    // the account keeps its ID but is renamed.
    b->PrvClone("SAM");
    ASSERT_EQ(b->CurrentState(), PrivateState::Done);
    EXPECT_EQ(b->ID(), sam);
    auto s = loaded(sam);
    EXPECT_EQ(s->Name, QString("SAM"));
    EXPECT_TRUE(s->CheckPWD("secret"));
    EXPECT_FALSE(s->CheckPWD("other"));
    EXPECT_TRUE(s->Locked());
    EXPECT_EQ(s->PrvCode(), QString("7VV 0001 001 0001"));
    // Memberships are replaced, not merged: the target's former group is gone and only the
    // source's group is left.
    EXPECT_EQ(s->RelCount(), 1);
    EXPECT_EQ(s->RelIDs(0), group);

    // Onto its own name: refused; in another letter case: a rename of itself.
    auto c = loaded(src);
    c->PrvClone("Quinn");
    EXPECT_EQ(c->CurrentState(), PrivateState::Taken);
    c = loaded(src);
    c->PrvClone("QUINN");
    EXPECT_EQ(c->CurrentState(), PrivateState::Done);
    EXPECT_EQ(c->ID(), src);
    EXPECT_EQ(sysValue("Value", src).toString(), QString("QUINN"));

    // A combined object or an empty name: refused.
    auto d = loaded(src, true);
    d->PrvClone("Zed");
    EXPECT_EQ(d->CurrentState(), PrivateState::Error);
    EXPECT_EQ(countRows("\"Value\"='Zed'"), 0);
}

TEST_F(UsersAccounts, CloneOfTheSeniorAdministratorGetsTheTemplate)
{
    const int group = create("GA", 1);
    link(13, group);
    auto admin = loaded(13);
    admin->PrvClone("Deputy");
    ASSERT_EQ(admin->CurrentState(), PrivateState::Done);
    const int deputy = admin->ID();
    // The administrator has no rights row, so there is none to copy. The new account's ID is not
    // 13, so without a row it loads the template and not every right.
    EXPECT_EQ(countRows("Type='UPrivate' AND \"No\"=?", {deputy}), 0);
    auto d = loaded(deputy);
    EXPECT_EQ(rightsOf(*d), defaultRights(RightsTemplate::NewAccount));
    EXPECT_TRUE(d->CheckPWD("Qorup"));
    EXPECT_TRUE(d->IsRel(group));
    EXPECT_FALSE(d->SysRemained());
}

TEST_F(UsersAccounts, NewPasswordIsStoredProtected)
{
    const int id = create("Tom");
    auto a = loaded(id);
    a->NewPWD("Tiger#1");
    EXPECT_EQ(a->CurrentState(), PrivateState::Done);
    const QString stored = sysValue("Demo", id).toString();
    EXPECT_TRUE(IsProtectedPassword(stored));
    EXPECT_FALSE(stored.contains("Tiger"));
    // Each check uses a freshly loaded object, so it tests what was stored and not what the
    // changing object remembers.
    EXPECT_TRUE(loaded(id)->CheckPWD("Tiger#1"));
    EXPECT_FALSE(loaded(id)->CheckPWD("tiger#1"));

    a->NewPWD("");
    // An empty password is stored as an empty text, without the protected form.
    EXPECT_EQ(sysValue("Demo", id).toString(), QString());
    EXPECT_TRUE(loaded(id)->CheckPWD(""));

    // A group's description is stored as given.
    const int group = create("GT", 1);
    auto g = loaded(group);
    // For a group Demo holds a description, so NewPWD must leave the text readable.
    g->NewPWD("仓库组");
    EXPECT_EQ(sysValue("Demo", group).toString(), QString("仓库组"));

    // A new object not yet loaded changes only itself.
    auto fresh = account();
    fresh->NewPWD("x");
    EXPECT_EQ(fresh->CurrentState(), PrivateState::New);

    // The account was deleted meanwhile.
    data().exec("DELETE FROM 系统信息表 WHERE ID=?", {id});
    // The object still holds the deleted account's ID. The missing row must be reported, not taken
    // for a stored password.
    a->NewPWD("again");
    EXPECT_EQ(a->CurrentState(), PrivateState::NotFound);
}

TEST_F(UsersAccounts, ChangingThePasswordNeverUnlocks)
{
    const int id = create("Uma", 0, "old");
    auto stale = loaded(id);   // loaded while unlocked, as a logged-in user is
    auto admin = loaded(id);
    admin->setLocked(true);
    admin->Save(true, SaveAction::Demo | SaveAction::Lock);

    // This object still believes the account is unlocked. NewPWD has to go by the lock in the
    // table, or writing Demo without the marker would undo the administrator's lock.
    stale->NewPWD("new");
    EXPECT_EQ(stale->CurrentState(), PrivateState::Done);
    EXPECT_EQ(sysValue("No", id).toInt(), -1);
    const QString demo = sysValue("Demo", id).toString();
    EXPECT_EQ(demo.at(0), QChar(0xFF));
    EXPECT_TRUE(VerifyPassword(demo.mid(1), "new"));
    // The object takes over the lock it met in the row.
    EXPECT_TRUE(stale->Locked());
    EXPECT_TRUE(loaded(id)->Locked());
}

TEST_F(UsersAccounts, ClearStoredPasswordIsUpgradedAfterAMatch)
{
    const int id = create("Vic");
    data().exec("UPDATE 系统信息表 SET Demo='Plain1' WHERE ID=?", {id});
    auto a = loaded(id);
    EXPECT_FALSE(a->CheckPWD("plain1"));
    EXPECT_EQ(sysValue("Demo", id).toString(), QString("Plain1")) << "no rewrite without a match";
    // The match goes by the trimmed text, and that text is what gets protected, so the blanks
    // never become part of the stored password.
    EXPECT_TRUE(a->CheckPWD(" Plain1 "));
    const QString stored = sysValue("Demo", id).toString();
    EXPECT_TRUE(IsProtectedPassword(stored));
    EXPECT_TRUE(VerifyPassword(stored, "Plain1"));
    // Asked again on the same object, which must by now compare with the protected form and not
    // with the clear text it loaded.
    EXPECT_TRUE(a->CheckPWD("Plain1"));
    EXPECT_TRUE(loaded(id)->CheckPWD("Plain1"));

    // A locked account keeps its marker; the sealed login password upgrades too.
    const int locked = create("Wes");
    data().exec("UPDATE 系统信息表 SET \"No\"=-1, Demo=? WHERE ID=?", {QString(QChar(0xFF)) + "Plain2", locked});
    SealedPassword sealed;
    sealed.set("Plain2");
    auto w = loaded(locked);
    EXPECT_TRUE(w->CheckPWD(sealed));
    const QString demo = sysValue("Demo", locked).toString();
    EXPECT_EQ(demo.at(0), QChar(0xFF));
    // The marker is skipped before verifying. Protecting it together with the password would lose
    // the lock sign and make the password fail.
    EXPECT_TRUE(VerifyPassword(demo.mid(1), "Plain2"));
    EXPECT_EQ(sysValue("No", locked).toInt(), -1);

    SealedPassword wrong;
    wrong.set("plain2");
    EXPECT_FALSE(loaded(locked)->CheckPWD(wrong));

    // Only a loaded account answers.
    auto fresh = account();
    // An unloaded object has no password to compare with. The empty text must not pass for a
    // match, though it does for a loaded account whose password is empty.
    EXPECT_FALSE(fresh->CheckPWD(""));
}

// Older account sets wrote the lock flag as the word True or as -1: either locks the account.
TEST_F(UsersAccounts, LockFlagOfOlderAccountSetsCounts)
{
    const int ann = create("Ann");
    const int bob = create("Bob");
    // The flag is a word here, which a plain conversion to a number would turn into 0, that is
    // unlocked.
    data().exec(QStringLiteral("UPDATE 系统信息表 SET \"No\"='True' WHERE ID=?"), {ann});
    data().exec(QStringLiteral("UPDATE 系统信息表 SET \"No\"=-1 WHERE ID=?"), {bob});
    EXPECT_TRUE(loaded(ann)->Locked());
    EXPECT_TRUE(loaded(bob)->Locked());
}
