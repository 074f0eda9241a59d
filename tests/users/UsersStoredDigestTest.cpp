// A user's stored password as a foreign or crafted account set may hold it: a digest naming a cost
// beyond any this program gives matches no password, at once, instead of holding the login for hours
// and taking the machine's memory.
#include "core/PasswordHash.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(UsersStoredDigest, ADigestOfAHugeCostMatchesNoPassword)
{
    const QString stored = ProtectPassword(QStringLiteral("Secret1"), PasswordCost::Minimal);
    ASSERT_TRUE(VerifyPassword(stored, QStringLiteral("Secret1")));
    const struct
    {
        const char *what;
        const char *cost;
    } cases[] = {
        {"eight gigabytes of memory", "m=8388608,t=2,p=1"},
        {"ten million passes", "m=1024,t=10000000,p=1"},
        {"sixteen lanes", "m=65536,t=2,p=16"},
    };
    for (const auto &c : cases) {
        QString costly = stored;
        costly.replace(QRegularExpression(QStringLiteral("m=[0-9]+,t=[0-9]+,p=[0-9]+")), QString::fromLatin1(c.cost));
        ASSERT_NE(costly, stored) << c.what;
        EXPECT_FALSE(VerifyPassword(costly, QStringLiteral("Secret1"))) << c.what;
    }
}

} // namespace
