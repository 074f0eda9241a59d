// An account set in a folder nobody may change (a share mounted read-only for this user, a folder
// another user left locked): compaction, the internal backup and the restore are refused with words
// that say why and name the folder, before the set is closed, and the set stays as it was and open.
// The restore said only "unable to open database file", the others named a private file.
#include "core/CoreState.h"
#include "core/NewAccountSet.h"
#include "maintenance/BackupRestore.h"
#include "platform/ScriptedUserService.h"
#include "support/ImmutableFile.h"
#include "support/TempAccountSet.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::kTestPassword;

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

TEST(MaintReadOnlyFolder, WholeFileOperationsAreRefusedAndTheSetStaysOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("锁定 帐套"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString set = QDir(folder).filePath(QStringLiteral("华东.KVD"));
    CoreState core;
    core.SystemFolder = dir.filePath(QStringLiteral("system")) + QLatin1Char('/');
    QDir().mkpath(core.SystemFolder);
    core.CurrentDB.replace(CreateAccountSet(set, kTestPassword));
    core.CurrentDB->exec(QStringLiteral("INSERT INTO 客户信息表(客户名称) VALUES('甲')"));
    ScriptedUserService ui;
    AccountFileContext ctx{core, ui, kTestPassword, {}, {}, {}, {}, {}, nullptr, {}};
    int closings = 0;
    QString internal;
    ASSERT_EQ(BackupDataFile(ctx, true, true, QString(), true, true, internal, false, false), 1) << ui.lastMessage().toStdString();
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    ctx.closing = [&closings] { ++closings; };
    test::ImmutableFile locked(folder);
    if (!locked.ok())
        GTEST_SKIP() << "the file system cannot lock a folder for every user";
    const QByteArray before = hashOf(set);
    enum Op { Compact, Backup, Restore };
    const struct
    {
        Op op;
        const char *suffix;
    } cases[] = {{Compact, " 整理压缩失败!"}, {Backup, " 数据备份失败!"}, {Restore, " 备份恢复失败!"}};
    const QString refusal = QStringLiteral("对不起!不能在文件夹 %1 中写入文件.").arg(QDir::toNativeSeparators(folder));
    for (const auto &c : cases) {
        const Op op = c.op;
        SCOPED_TRACE(c.suffix);
        ui.clear();
        int result = -1;
        if (op == Compact) {
            result = CompactDataFile(ctx, true, QString(), false, false);
        } else if (op == Backup) {
            ui.answer(MsgAnswer::Yes);
            QString target;
            result = BackupDataFile(ctx, true, true, QString(), false, true, target, false, false);
        } else {
            ui.answer(MsgAnswer::Yes);
            QString data, source;
            result = RestoreDataFile(ctx, true, true, data, false, true, source);
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ui.lastMessage(), refusal + QString::fromUtf8(c.suffix));
        // Refused before the set was closed: nobody was told it closes.
        EXPECT_EQ(closings, 0);
        ASSERT_TRUE(core.CurrentDB.isOpen());
        EXPECT_EQ(core.CurrentDB->scalar(QStringLiteral("SELECT count(*) FROM 客户信息表")).toInt(), 1);
        EXPECT_EQ(hashOf(set), before);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), filesBefore);
    }
}

} // namespace
} // namespace kv
