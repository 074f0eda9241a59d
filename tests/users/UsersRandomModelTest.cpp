// Accounts worked on in an order nobody planned: users and groups created (names typed in either
// letter case), rights ticked and saved (some saves break a rule and must leave nothing), groups
// joined and left, accounts locked, cloned and deleted, users logging in. Each run is named by the
// number that drives its choices. After every step every account is read back and compared with a
// model the test keeps itself: its name, lock, memberships and own rights, and, for every user as it
// logs in, its combined rights (its own or any of its groups', a locked group included). A share of
// the logins go through the login dialog as a user types them: a name in any letter case, the
// password right or wrong; a locked account or a wrong password is refused and changes nothing.
#include "UsersFixture.h"
#include "support/ui/Typing.h"

#include "users/Sessions.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"
#include "users/frmLogin.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

using namespace kv;
using namespace kv::test;

namespace {

using Digits = std::array<QString, 4>;

// The new-account template, category by category.
const Digits kNewAccount = {QStringLiteral("1111011111111"), QStringLiteral("1111100000100000"),
                            QStringLiteral("11111101100"), QStringLiteral("0011100000000000")};

// What the test expects of one stored account. The defaults are those of a newly created account,
// so a create step fills in only the type and the name.
struct Account
{
    int type = 0;   // 0 user, 1 group
    QString name;
    bool locked = false;
    Digits rights = kNewAccount;
    // Membership is kept on the user's side only, so one change cannot leave the two sides
    // disagreeing.
    std::vector<int> related;   // users: their groups; groups are read from the users
    // Set once a session row is opened for the user and kept from then on, as no step purges those
    // rows. Such a user cannot be deleted.
    bool hadSession = false;
};

// The first rule a set of rights breaks, 0 when none.
int brokenRule(const Digits &d)
{
    // Takes the category first and then the index, the reverse of clsPrivate::prvValue.
    auto on = [&](int category, int index) { return d[size_t(category)][index] == u'1'; };
    // Rule 1: at least one of the first five rights of category 0 must be on.
    if (!(on(0, 0) || on(0, 1) || on(0, 2) || on(0, 3) || on(0, 4)))
        return 1;
    // Rule 2: each of the first four rights of category 1 needs the right of the same index in
    // category 0. Turning off 0/2 while 1/2 stays on breaks it.
    for (int i = 0; i <= 3; ++i)
        if (on(1, i) && !on(0, i))
            return 2;
    // Rule 3: 3/10 (维护盘库记录) needs both 0/7 and 0/8. The new-account template has both, so ticking
    // 3/10 alone is accepted there.
    if (on(3, 10) && !(on(0, 7) && on(0, 8)))
        return 3;
    // Rule 4: 2/9 (税费及利润统计) needs 0/4 (利润核算表). The new-account template has 0/4 off, so ticking
    // 2/9 alone on a new account is refused.
    if (on(2, 9) && !on(0, 4))
        return 4;
    return 0;
}

class UsersRandomModel : public UsersFixture, public ::testing::WithParamInterface<unsigned>
{
protected:
    // Keyed by account ID. The map's fixed order matters: steps choose an account by its position,
    // so the same start number leads to the same choices.
    std::map<int, Account> model;

    std::vector<int> idsOf(int type) const
    {
        std::vector<int> out;
        for (const auto &[id, a] : model)
            if (a.type == type)
                out.push_back(id);
        return out;
    }
    // Letter case is ignored and the types are kept apart: "ann" finds the user "Ann", but a group
    // of that name would not count. Gives null when there is none.
    const Account *named(int type, const QString &name) const
    {
        for (const auto &[id, a] : model)
            if (a.type == type && a.name.compare(name, Qt::CaseInsensitive) == 0)
                return &a;
        return nullptr;
    }
    int idNamed(int type, const QString &name) const
    {
        for (const auto &[id, a] : model)
            if (a.type == type && a.name.compare(name, Qt::CaseInsensitive) == 0)
                return id;
        return 0;
    }

    // The template serves only for its lengths, 13, 16, 11 and 16. Each string starts empty and
    // gains one digit per right.
    Digits readRights(const clsPrivate &a) const
    {
        Digits d;
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < kNewAccount[size_t(c)].size(); ++i)
                d[size_t(c)] += a.prvValue(i, c) ? u'1' : u'0';
        return d;
    }

    // Loads each account into a fresh object, so the comparison is with what was stored and not
    // with what a step left in memory. The ASSERT leaves only this function; the caller has to
    // look for failures itself.
    void checkAgainstModel(const std::string &where)
    {
        SCOPED_TRACE(where);
        for (const auto &[id, m] : model) {
            auto a = loaded(id);
            ASSERT_EQ(a->CurrentState(), PrivateState::Done) << m.name.toStdString();
            EXPECT_EQ(a->PrvType(), m.type);
            EXPECT_EQ(a->Name, m.name);
            EXPECT_EQ(a->Locked(), m.locked) << m.name.toStdString();
            EXPECT_EQ(readRights(*a), m.rights) << m.name.toStdString();
            std::vector<int> related;
            if (m.type == 0) {
                related = m.related;
            } else {
                // A group reports its users, which the model does not store, so they are gathered
                // from the users' own lists.
                for (const auto &[uid, u] : model)
                    if (u.type == 0 && std::find(u.related.begin(), u.related.end(), id) != u.related.end())
                        related.push_back(uid);
            }
            // Only the expected list is sorted. The IDs read back are compared as they come, so
            // RelIDs has to give them in ascending order.
            std::sort(related.begin(), related.end());
            std::vector<int> read;
            for (int i = 0; i < a->RelCount(); ++i)
                read.push_back(a->RelIDs(i));
            EXPECT_EQ(read, related) << m.name.toStdString();

            if (m.type == 0) {
                // Logged in: its own rights or any of its groups'.
                Digits combined = m.rights;
                // Groups can only add: a 0 of the user becomes 1 when any group has 1 there, and a
                // 1 is never taken away. The group's lock is not consulted.
                for (int g : m.related)
                    for (size_t c = 0; c < 4; ++c)
                        for (int i = 0; i < combined[c].size(); ++i)
                            if (model.at(g).rights[c][i] == u'1')
                                combined[c][i] = u'1';
                auto user = loaded(id, true);
                EXPECT_EQ(readRights(*user), combined) << m.name.toStdString();
            }
        }
        // Nothing else of ours was left behind: one account row per account, one rights row each,
        // and memberships only between accounts that stand.
        int memberships = 0;
        // Groups keep their own list empty, so each membership is counted once. The total is
        // compared with all such rows, which also catches rows left by deleted accounts.
        for (const auto &[id, m] : model)
            memberships += int(m.related.size());
        EXPECT_EQ(countRows(QStringLiteral("Type='GRelation'")), memberships);
        // Exactly one: a save that added a rights row without replacing the old one would give 2.
        for (const auto &[id, m] : model)
            EXPECT_EQ(countRows(QStringLiteral("Type=? AND \"No\"=?"),
                                {m.type == 0 ? QStringLiteral("UPrivate") : QStringLiteral("GPrivate"), id}),
                      1)
                << m.name.toStdString();
    }
};

// Each step carries out one operation through clsPrivate or the dialog, predicts its outcome from
// the model, updates the model only where the operation should succeed, and then compares
// everything.
TEST_P(UsersRandomModel, AccountsAgreeWithTheModelAfterEveryStep)
{
    const unsigned startNumber = GetParam();
    std::mt19937 rng(startNumber);
    // The generator's sequence is fixed by the standard, and a plain remainder keeps the choices
    // the same with every library, which uniform_int_distribution does not promise. n must not be
    // 0, hence the checks for empty lists in the branches below.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // Few names, so that they collide often: Ann with ann, Bob with BOB. The space, the apostrophe
    // and the Chinese characters test how names are passed to the database.
    const QStringList userNames = {QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("Bob"),
                                   QStringLiteral("王 小明"), QStringLiteral("O'Neil"), QStringLiteral("BOB")};
    const QStringList groupNames = {QStringLiteral("销售部"), QStringLiteral("仓库"), QStringLiteral("Stores"),
                                    QStringLiteral("stores")};
    const int memberships = countRows(QStringLiteral("Type='GRelation'"));
    ASSERT_EQ(memberships, 0);
    int refused = 0;

    for (int step = 0; step < 250; ++step) {
        // The ranges set how often each operation comes up, for example 15 in 100 for creating. A
        // branch that lacks its accounts falls through to a later one: 60 without any group locks
        // an account instead, and 20 with no account at all does nothing.
        const int op = pick(100);
        std::string what = "start " + std::to_string(startNumber) + ", step " + std::to_string(step) + ": ";
        // The message counts checked below are those of this step alone.
        ui.clear();
        const std::vector<int> users = idsOf(0), groups = idsOf(1);
        if (op < 15) {
            const int type = pick(3) == 0 ? 1 : 0;
            const QString name = type == 0 ? userNames[pick(int(userNames.size()))]
                                           : groupNames[pick(int(groupNames.size()))];
            what += "create " + name.toStdString();
            auto a = account();
            a->Name = name;
            a->setPrvType(type);
            a->Create();
            // Asked before the model changes. With "Ann" standing, creating "ann" is refused.
            if (named(type, name)) {
                EXPECT_EQ(a->CurrentState(), PrivateState::Taken) << what;
            } else {
                ASSERT_EQ(a->CurrentState(), PrivateState::Done) << what;
                Account m;
                m.type = type;
                m.name = name;
                model[a->ID()] = m;
            }
        } else if (op < 50 && !model.empty()) {
            // Rights ticked in one category or two, then saved.
            auto it = std::next(model.begin(), pick(int(model.size())));
            const int id = it->first;
            Account &m = it->second;
            auto a = loaded(id);
            Digits next = m.rights;
            // The same right may be drawn twice; the last value then holds, both in the object and
            // in next.
            const int ticks = 1 + pick(4);
            for (int t = 0; t < ticks; ++t) {
                const int c = pick(4);
                const int i = pick(int(kNewAccount[size_t(c)].size()));
                const bool value = pick(2) == 0;
                // SetPrvValue takes no category, so PrvPunch has to choose it first.
                a->PrvPunch(c);
                a->SetPrvValue(i, value);
                next[size_t(c)][i] = value ? u'1' : u'0';
            }
            what += "rights of " + m.name.toStdString();
            a->Save(true, SaveAction::Rights);
            // On a refusal m.rights keeps its old value, so the comparison after the step proves
            // that nothing was stored, not even the ticks that were allowed by themselves.
            if (brokenRule(next) != 0) {
                EXPECT_EQ(a->CurrentState(), PrivateState::InvalidRights) << what;
                EXPECT_EQ(ui.messages.size(), 1) << what;
                ++refused;
            } else {
                EXPECT_EQ(a->CurrentState(), PrivateState::Done) << what;
                m.rights = next;
            }
        } else if (op < 65 && !users.empty() && !groups.empty()) {
            const int uid = users[size_t(pick(int(users.size())))];
            const int gid = groups[size_t(pick(int(groups.size())))];
            Account &u = model[uid];
            auto a = loaded(uid);
            // Decided before the call, because joining a group twice is reported as Taken and must
            // not add a second membership.
            const bool member = std::find(u.related.begin(), u.related.end(), gid) != u.related.end();
            if (pick(2) == 0) {
                what += "join " + u.name.toStdString() + " to " + model[gid].name.toStdString();
                a->AppendGroup(gid);
                if (member) {
                    EXPECT_EQ(a->CurrentState(), PrivateState::Taken) << what;
                } else {
                    EXPECT_EQ(a->CurrentState(), PrivateState::Done) << what;
                    u.related.push_back(gid);
                    std::sort(u.related.begin(), u.related.end());
                }
            } else {
                what += "leave " + u.name.toStdString() + " from " + model[gid].name.toStdString();
                a->DropGroup(gid);
                // Unlike joining, leaving is not refused when the user was no member: it ends in
                // Done, and the erase below removes nothing.
                EXPECT_EQ(a->CurrentState(), PrivateState::Done) << what;
                u.related.erase(std::remove(u.related.begin(), u.related.end(), gid), u.related.end());
            }
        } else if (op < 73 && !model.empty()) {
            auto it = std::next(model.begin(), pick(int(model.size())));
            what += "lock " + it->second.name.toStdString();
            auto a = loaded(it->first);
            a->setLocked(!it->second.locked);
            a->Save(true, SaveAction::Demo | SaveAction::Lock);
            EXPECT_EQ(a->CurrentState(), PrivateState::Done) << what;
            it->second.locked = !it->second.locked;
        } else if (op < 76 && !users.empty()) {
            // The login dialog: the name typed in another letter case, the password (none was
            // set) typed right or wrong.
            const int uid = users[size_t(pick(int(users.size())))];
            const Account &u = model[uid];
            const bool wrongPassword = pick(4) == 0;
            what += "log in through the dialog as " + u.name.toStdString() + (wrongPassword ? ", wrong password" : "");
            // A state of its own for each dialog, so no user from an earlier step is still logged
            // in.
            UsersState state(context);
            frmLogin dialog(state, ui);
            dialog.show();
            dialog.txtUserName->clear();
            dialog.txtPassword->clear();
            // "Ann" is typed as "ANN" or "ann". No two users differ in letter case only, so the
            // name still points to one account.
            typeText(dialog.txtUserName, pick(2) ? u.name.toUpper() : u.name.toLower());
            typeText(dialog.txtPassword, wrongPassword ? QStringLiteral("x") : QString());
            QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
            // The lock is reported first: a locked account with a wrong password gets the message
            // about the account, not the one about the password.
            if (u.locked || wrongPassword) {
                EXPECT_EQ(ui.messages.size(), 1) << what;
                EXPECT_EQ(ui.lastMessage(), u.locked ? QStringLiteral("对不起!指定用户不存在或已被禁用!")
                                                     : QStringLiteral("无效的密码,请重试!(密码需区分大小写)"))
                    << what;
                EXPECT_FALSE(dialog.LoginSucceeded) << what;
                EXPECT_TRUE(dialog.isVisible()) << what;
            } else {
                EXPECT_TRUE(ui.messages.isEmpty()) << what << ": " << ui.lastMessage().toStdString();
                EXPECT_TRUE(dialog.LoginSucceeded) << what;
                ASSERT_TRUE(state.CurrentUser) << what;
                EXPECT_EQ(state.CurrentUser->ID(), uid) << what;
                // The user carries the stored spelling of the name, not the one typed.
                EXPECT_EQ(state.CurrentUser->Name, u.name) << what;
            }
        } else if (op < 80 && !users.empty()) {
            const int uid = users[size_t(pick(int(users.size())))];
            what += "log in " + model[uid].name.toStdString();
            auto user = loaded(uid, true);
            ASSERT_TRUE(OpenSessionRow(current, *user)) << what;
            // Only this step sets the mark. A login through the dialog opens no session row, so a
            // user who logged in only there can still be deleted.
            model[uid].hadSession = true;
        } else if (op < 88 && !model.empty()) {
            auto it = std::next(model.begin(), pick(int(model.size())));
            const int id = it->first;
            what += "clone " + it->second.name.toStdString();
            const int type = it->second.type;
            const QString target = type == 0 ? userNames[pick(int(userNames.size()))]
                                             : groupNames[pick(int(groupNames.size()))];
            what += " onto " + target.toStdString();
            auto a = loaded(id);
            a->PrvClone(target);
            // An exact comparison: cloning "Ann" onto "Ann" is refused, while "Ann" onto "ann" is
            // accepted and only changes the account's own spelling.
            if (target == it->second.name) {
                EXPECT_EQ(a->CurrentState(), PrivateState::Taken) << what;
            } else {
                ASSERT_EQ(a->CurrentState(), PrivateState::Done) << what;
                // A copy, because the target may be the source account itself and is overwritten
                // below.
                const Account source = it->second;
                const int existing = idNamed(type, target);
                // An account that already has the name is overwritten and keeps its ID; otherwise
                // the object moves on to the ID of the new account.
                const int targetId = existing ? existing : a->ID();
                EXPECT_EQ(a->ID(), targetId) << what;
                // Adds an entry for a new target. An existing one keeps its hadSession, as its
                // session rows stay with its ID.
                Account &t = model[targetId];
                t.type = type;
                t.name = target;
                t.locked = source.locked;
                t.rights = source.rights;
                if (type == 0) {
                    t.related = source.related;
                } else {
                    // The target group gets the source group's users (itself, when the name
                    // differs from its own in letter case only).
                    for (auto &[uid, u] : model) {
                        if (u.type != 0)
                            continue;
                        // Read before the erase: when source and target are the same group,
                        // erasing first would lose the membership. With source 4 and target 9, a
                        // user in 4 and 7 ends in 4, 7 and 9, and a user in 9 alone ends in none.
                        const bool inSource = std::find(u.related.begin(), u.related.end(), id) != u.related.end();
                        u.related.erase(std::remove(u.related.begin(), u.related.end(), targetId), u.related.end());
                        if (inSource)
                            u.related.push_back(targetId);
                        std::sort(u.related.begin(), u.related.end());
                    }
                }
            }
        } else if (!model.empty()) {
            auto it = std::next(model.begin(), pick(int(model.size())));
            const int id = it->first;
            what += "delete " + it->second.name.toStdString();
            auto a = loaded(id);
            a->Kill();
            if (it->second.type == 0 && it->second.hadSession) {
                EXPECT_EQ(a->CurrentState(), PrivateState::Taken) << what;
            } else {
                // After a successful deletion the object itself reports NotFound.
                EXPECT_EQ(a->CurrentState(), PrivateState::NotFound) << what;
                // A deleted group has to leave its users' lists, while a deleted user's
                // memberships go with its own entry.
                if (it->second.type == 1)
                    for (auto &[uid, u] : model)
                        u.related.erase(std::remove(u.related.begin(), u.related.end(), id), u.related.end());
                model.erase(it);
            }
        }
        checkAgainstModel(what);
        // Stops at the first step that fails, since every later comparison would repeat the same
        // difference.
        if (HasFatalFailure() || ::testing::Test::HasFailure())
            return;
    }
    // Makes sure the run did meet the rights rules; without a refusal those checks would have
    // passed unused.
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, UsersRandomModel, ::testing::Values(101u, 202u, 303u, 404u),
                         [](const ::testing::TestParamInfo<unsigned> &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // number gives names such as Run101.
                             return "Run" + std::to_string(info.param);
                         });

} // namespace
