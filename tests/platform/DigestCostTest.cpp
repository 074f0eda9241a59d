// A password digest names the cost of its own check. One a foreign or crafted file brings with a
// cost beyond any this program gives is never checked: checking it would hold the opening of the set
// for hours and take gigabytes of memory.
#include "DatabaseTestSupport.h"
#include "platform/DigestCost.h"

#include <QRegularExpression>
#include <sodium.h>
#include <sqlite3.h>

using namespace kv;
using namespace kv::test;

namespace {

QByteArray digestOf(const char *password, unsigned long long ops, size_t mem)
{
    if (sodium_init() < 0)
        return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password, strlen(password), ops, mem) != 0)
        return {};
    return QByteArray(out);
}

// The digest with its cost fields replaced.
QByteArray withCost(const QByteArray &digest, const QString &cost)
{
    QString text = QString::fromLatin1(digest);
    text.replace(QRegularExpression(QStringLiteral("m=[0-9]+,t=[0-9]+,p=[0-9]+")), cost);
    return text.toLatin1();
}

TEST(PlatformDigestCost, OnlyCostsWithinTheProgramsOwnAreChecked)
{
    const QByteArray interactive = digestOf("秘密", crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    const QByteArray minimal = digestOf("秘密", crypto_pwhash_OPSLIMIT_MIN, 1024 * 1024);
    ASSERT_FALSE(interactive.isEmpty());
    const struct
    {
        const char *what;
        QByteArray digest;
        bool checked;
    } cases[] = {
        {"the cost of a user's password", interactive, true},
        {"the cost of the set's password", minimal, true},
        {"libsodium's moderate cost", withCost(minimal, QStringLiteral("m=262144,t=3,p=1")), true},
        {"four gigabytes of memory", withCost(minimal, QStringLiteral("m=4194304,t=1,p=1")), false},
        {"a million passes", withCost(minimal, QStringLiteral("m=1024,t=1000000,p=1")), false},
        {"passes past 32 bits", withCost(minimal, QStringLiteral("m=1024,t=99999999999,p=1")), false},
        {"no pass", withCost(minimal, QStringLiteral("m=1024,t=0,p=1")), false},
        {"many lanes", withCost(minimal, QStringLiteral("m=1024,t=1,p=64")), false},
        {"no version", QByteArray("$argon2id$m=1024,t=1,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaA"), true},
        {"another scheme", QByteArray("$7$C6..../....SodiumChloride$kBGj9fHznVYFQMEn/qDCfrDevf9YDtcDdKvEqHJLV8D"), false},
        {"empty", QByteArray(), false},
        {"text", QByteArray("MORDWIX"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DigestCostAcceptable(c.digest), c.checked) << c.what;
    // The checked ones still decide by the password.
    EXPECT_EQ(crypto_pwhash_str_verify(interactive.constData(), "秘密", strlen("秘密")), 0);
}

class PlatformCostlyDigest : public DatabaseFixture {};

// The set's password record as a crafted file holds it: the right password with a cost of hours.
// The set is refused at once as one whose password does not match, and stays as it was.
TEST_F(PlatformCostlyDigest, ASetWhosePasswordRecordNamesAHugeCostIsRefusedAtOnce)
{
    db.reset();
    const QByteArray costly = withCost(digestOf(kDbPassword.toUtf8().constData(), crypto_pwhash_OPSLIMIT_MIN, 1024 * 1024),
                                       QStringLiteral("m=4194304,t=100000,p=1"));
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, "UPDATE MSysKV_Info SET Value = ? WHERE Key = 'PasswordHash'", -1, &stmt, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(stmt, 1, costly.constData(), int(costly.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        EXPECT_EQ(sqlite3_changes(raw), 1);
        sqlite3_close_v2(raw);
    }
    const QByteArray before = fileBytes();
    EXPECT_EQ(errorOf([&] { Database::open(path, options()); }), DbErr::WrongPassword);
    EXPECT_EQ(fileBytes(), before);
}

} // namespace
