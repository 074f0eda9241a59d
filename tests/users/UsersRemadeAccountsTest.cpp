// Accounts renamed, or deleted and made again under the same name: memberships and rights follow
// an account by its ID, so a renamed group keeps its members and lends them its rights, and an
// account made again under a deleted one's name starts afresh, inheriting nothing of it.
#include "UsersFixture.h"

using namespace kv;
using namespace kv::test;

namespace {

using UsersRemadeAccounts = UsersFixture;

QString rightsText(const clsPrivate &a)
{
    QString d;
    for (int category = 0; category < 4; ++category) {
        for (int i = 0; i < rightCount(category); ++i)
            d.append(a.prvValue(i, category) ? u'1' : u'0');
        d.append(u' ');
    }
    return d;
}

TEST_F(UsersRemadeAccounts, ARenamedGroupKeepsItsMembersAndLendsThemItsRights)
{
    const int user = create("Carol");
    const int group = create("仓管", 1);
    setRights("UPrivate", user, "000 0000 000 0000");
    setRights("GPrivate", group, "001 0001 000 0000");   // 入库记录表 and 入库登记操作
    link(user, group);

    auto g = loaded(group);
    g->Name = QStringLiteral("库房");
    g->Save(true, SaveAction::Name);
    ASSERT_EQ(g->CurrentState(), PrivateState::Done);

    auto combined = loaded(user, true);
    EXPECT_TRUE(combined->IsRel(group));
    EXPECT_EQ(combined->RelName(group), QStringLiteral("库房"));
    EXPECT_TRUE(combined->prvValue(0, 1));
    EXPECT_FALSE(combined->prvValue(1, 1));
}

TEST_F(UsersRemadeAccounts, AnAccountMadeAgainUnderADeletedOnesNameInheritsNothing)
{
    const struct
    {
        const char *name;
        int type;            // 0 user, 1 group
        const char *kind;    // the rights row's Type
    } cases[] = {
        {"Jay", 0, "UPrivate"},
        {"仓管", 1, "GPrivate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QString kind = QString::fromLatin1(c.kind);
        const int member = create(QStringLiteral("成员%1").arg(c.type));
        const int partner = create(QStringLiteral("组%1").arg(c.type), 1);
        const int old = create(name, c.type);
        setRights(kind, old, "VVV VVVV VVV VVVV");   // every right
        if (c.type == 0)
            link(old, partner);
        else
            link(member, old);

        loaded(old)->Kill();
        ASSERT_EQ(countRows("ID=?", {old}), 0);
        const int again = create(name, c.type);
        EXPECT_NE(again, old) << "a deleted account's ID is never given again";

        auto fresh = loaded(again);
        EXPECT_EQ(fresh->RelCount(), 0);
        const int model = create(name + QStringLiteral("-model"), c.type);
        EXPECT_EQ(rightsRow(kind, again), rightsRow(kind, model)) << "the new-account template";
        EXPECT_EQ(rightsText(*loaded(again, true)), rightsText(*loaded(model, true)));
        auto stillMember = loaded(member, true);
        EXPECT_FALSE(stillMember->IsRel(again));
        EXPECT_EQ(rightsText(*stillMember), rightsText(*loaded(member, false)))
            << "no right of the deleted group comes back";
        EXPECT_EQ(countRows("Type='GRelation' AND (\"No\"=? OR \"Value\"=?)", {old, QString::number(old)}), 0);
    }
}

} // namespace
