// An account set reached through a symbolic link, as a link in the home folder to the set on a shared
// drive: compaction, restore and a split into it replace the set where it lies, so the link still
// leads to it and a program that opens the set there sees what this one sees.
#include "core/CoreState.h"
#include "core/NewAccountSet.h"
#include "maintenance/AccountSplit.h"
#include "maintenance/BackupRestore.h"
#include "platform/ScriptedUserService.h"
#include "support/TempAccountSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::kTestPassword;

std::unique_ptr<Database> openSet(const QString &path)
{
    OpenOptions options;
    options.password = kTestPassword;
    return Database::open(path, options);
}

void addCustomers(Database &db, int from, int count)
{
    Transaction t(db);
    for (int i = from; i < from + count; ++i)
        db.exec(QStringLiteral("INSERT INTO 客户信息表(客户名称) VALUES(?)"), {QStringLiteral("客户%1").arg(i)});
    t.commit();
}

QStringList customersOf(Database &db)
{
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT 客户名称 FROM 客户信息表 ORDER BY rowid"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList customersIn(const QString &path)
{
    return customersOf(*openSet(path));
}

QStringList names(int from, int count)
{
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list << QStringLiteral("客户%1").arg(i);
    return list;
}

class MaintLinkedSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("共享盘/帐套"))));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("home"))));
        real = dir.filePath(QStringLiteral("共享盘/帐套/华东.KVD"));
        link = dir.filePath(QStringLiteral("home/华东.KVD"));
        CreateAccountSet(real, kTestPassword).reset();
        ASSERT_TRUE(QFile::link(QStringLiteral("../共享盘/帐套/华东.KVD"), link));
        core.CurrentDB.replace(openSet(link));
        addCustomers(core.CurrentDB.get(), 1, 20);
        core.SystemFolder = dir.filePath(QStringLiteral("system")) + QLatin1Char('/');
        QDir().mkpath(core.SystemFolder);
    }
    AccountFileContext context()
    {
        return AccountFileContext{core, ui, kTestPassword, {}, {}, {}, {}, {}, nullptr, {}};
    }

    QTemporaryDir dir;
    QString real, link;
    CoreState core;
    ScriptedUserService ui;
};

TEST_F(MaintLinkedSetTest, CompactionAndRestoreReplaceTheSetTheLinkLeadsTo)
{
    enum Way { Compact, InternalRestore, ExternalRestore };
    const struct
    {
        const char *what;
        Way way;
    } cases[] = {
        {"compaction", Compact},
        {"restore from the internal backup", InternalRestore},
        {"restore from volumes", ExternalRestore},
    };
    int next = 900;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(core.CurrentDB.isOpen());
        const QStringList kept = customersOf(core.CurrentDB.get());
        QStringList expected = kept;
        if (c.way == Compact) {
            ASSERT_EQ(CompactDataFile(context(), true, QString(), true, false), 1) << ui.lastMessage().toStdString();
        } else {
            QString target = c.way == InternalRestore ? QString() : dir.filePath(QStringLiteral("home/备份.KVB"));
            ASSERT_EQ(BackupDataFile(context(), c.way == InternalRestore, true, QString(), true, true, target, true, false), 1)
                << ui.lastMessage().toStdString();
            // Work after the backup, which the restore undoes.
            addCustomers(core.CurrentDB.get(), 500, 3);
            ASSERT_EQ(customersIn(real), kept + names(500, 3));
            QString data, source = c.way == InternalRestore ? QString() : dir.filePath(QStringLiteral("home/备份.KVB"));
            ASSERT_EQ(RestoreDataFile(context(), c.way == InternalRestore, true, data, true, true, source), 1)
                << ui.lastMessage().toStdString();
        }
        // The link still leads to the set on the share, and the set there is the one replaced.
        const QFileInfo linkInfo(link);
        EXPECT_TRUE(linkInfo.isSymLink());
        EXPECT_EQ(linkInfo.canonicalFilePath(), QFileInfo(real).canonicalFilePath());
        EXPECT_EQ(customersIn(real), expected);
        ASSERT_TRUE(core.CurrentDB.isOpen());
        EXPECT_EQ(customersOf(core.CurrentDB.get()), expected);
        // The program goes on working in the set the others open.
        addCustomers(core.CurrentDB.get(), next, 1);
        EXPECT_EQ(customersIn(real), expected + names(next, 1));
        ++next;
        // No temporary file is left beside either name.
        for (const QString &folder : {QFileInfo(real).absolutePath(), QFileInfo(link).absolutePath()})
            for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                EXPECT_FALSE(f.startsWith(QStringLiteral("Tmp_")) || f.contains(QStringLiteral("-old-"))) << f.toStdString();
    }
}

// A split whose target is a link to another set on the share replaces that set: the link stays, and
// the set it leads to holds the split.
TEST_F(MaintLinkedSetTest, ASplitIntoALinkReplacesTheSetItLeadsTo)
{
    const QString branchReal = dir.filePath(QStringLiteral("共享盘/帐套/分店.KVD"));
    const QString branchLink = dir.filePath(QStringLiteral("home/分店.KVD"));
    {
        auto old = CreateAccountSet(branchReal, kTestPassword);
        addCustomers(*old, 700, 2);
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("../共享盘/帐套/分店.KVD"), branchLink));
    SplitAccountSet(core.CurrentDB.get(), branchLink, QString(), false);
    const QFileInfo linkInfo(branchLink);
    EXPECT_TRUE(linkInfo.isSymLink());
    EXPECT_EQ(linkInfo.canonicalFilePath(), QFileInfo(branchReal).canonicalFilePath());
    EXPECT_EQ(customersIn(branchReal), names(1, 20));
    for (const QString &folder : {QFileInfo(branchReal).absolutePath(), QFileInfo(branchLink).absolutePath()})
        for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            EXPECT_FALSE(f.startsWith(QLatin1Char('.')) && f.endsWith(QStringLiteral(".tmp"))) << f.toStdString();
}

} // namespace
} // namespace kv
