// The format check: the current format, the older ones that still open, and every other text.
#include "core/AccountVersion.h"
#include "core/SysValues.h"
#include "support/TempAccountSet.h"

#include <QCryptographicHash>
#include <QFile>

namespace kv {
namespace {

// An unreadable file gives an empty array, not an error, so a caller comparing two digests must
// first check that one is not empty.
QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(CoreAccountVersionText, CurrentOlderAndRefused)
{
    // Three outcomes: true is the current format, false an older one that still opens, nullopt a
    // refusal. "1.3.4" is refused although it lies between the accepted 1.3.2 and 1.3.6, so
    // acceptance goes by listed versions, not by range; "1.3.6 " shows that a trailing space is
    // not trimmed.
    const struct { const char *version; std::optional<bool> current; } cases[] = {
        {"1.3.6", true}, {"1.2.8", false}, {"1.3.0", false}, {"1.3.2", false},
        {"9.9.9", std::nullopt}, {"", std::nullopt}, {"1.3.6 ", std::nullopt}, {"1.3.4", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsCurrentVersionFor(QString::fromUtf8(c.version)), c.current) << c.version;
    EXPECT_EQ(UnsupportedVersionText("9.9.9"),
              "帐套为当前系统不支持的版本,要升级系统或帐套请与软件经销商联系!\n[9.9.9]");
    EXPECT_EQ(OldVersionNotice("1.3.0"), "系统检测到数据库当前版本为1.3.0。只有升级到新版才能使用系统的新功能。");
}

class CoreAccountVersion : public test::TempAccountSet
{
};

TEST_F(CoreAccountVersion, NewSetIsCurrent)
{
    const VersionCheck check = CheckAccountVersion(*db, ui);
    EXPECT_EQ(check.version, "1.3.6");
    // ASSERT, because the next line dereferences isCurrent, which holds no value for a refused
    // set.
    ASSERT_TRUE(check.accepted());
    EXPECT_TRUE(*check.isCurrent);
}

TEST_F(CoreAccountVersion, OlderSetOpensWithIsCurrentVersionFalse)
{
    db->exec("UPDATE 系统信息表 SET Value = '1.2.8' WHERE Type = 'Version'");
    const VersionCheck check = CheckAccountVersion(*db, ui);
    ASSERT_TRUE(check.accepted());
    EXPECT_FALSE(*check.isCurrent);
}

TEST_F(CoreAccountVersion, UnknownVersionIsRefusedAndTheFileIsUnchanged)
{
    db->exec("UPDATE 系统信息表 SET Value = '9.9.9' WHERE Type = 'Version'");
    // Closed before the digest is taken, so that the UPDATE is in the file and no open connection
    // can alter it afterwards. The inner scope below closes the second connection before the file
    // is compared for the same reason.
    db.reset();
    const QByteArray before = fileDigest(path);
    ASSERT_FALSE(before.isEmpty());
    {
        auto opened = Database::open(path, {test::kTestPassword});
        const VersionCheck check = CheckAccountVersion(*opened, ui);
        EXPECT_EQ(check.version, "9.9.9");
        EXPECT_FALSE(check.accepted());
    }
    EXPECT_EQ(fileDigest(path), before);
}

TEST_F(CoreAccountVersion, MissingVersionRowIsRefused)
{
    // A missing row is read as an empty version and refused like one.
    db->exec("DELETE FROM 系统信息表 WHERE Type = 'Version'");
    const VersionCheck check = CheckAccountVersion(*db, ui);
    EXPECT_EQ(check.version, "");
    EXPECT_FALSE(check.accepted());
}

} // namespace
} // namespace kv
