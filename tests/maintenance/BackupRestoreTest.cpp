// Backup, restore and compaction of an account set as a whole file: content kept, the set reopened,
// the whole-file lock honoured, and the set left sound when the work fails or the program is killed.
#include "core/CoreState.h"
#include "core/NewAccountSet.h"
#include "maintenance/BackupRestore.h"
#include "maintenance/BackupVolumes.h"
#include "maintenance/Cabinet.h"
#include "maintenance/FileLock.h"
#include "platform/ScriptedUserService.h"
#include "support/FileSizeLimit.h"
#include "support/TempAccountSet.h"
#include "VolumeDoubles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace kv {
namespace {

using test::kTestPassword;

// Every row of every table, in key order: what "the same content" means.
QStringList contentOf(Database &db)
{
    // A row becomes one line of text led by its table's name, so the same values in two tables
    // still differ: a table T with the values 7 and 客户7 gives "T|7|客户7". NULL and an empty text
    // both turn into an empty field here, so a comparison of two contents does not tell them
    // apart.
    QStringList rows;
    for (const QString &table : db.tables()) {
        // A table name cannot be bound as a parameter, so it is put into the statement in double
        // quotes. The order by rowid makes two reads of equal tables give equal lists; without it
        // a rebuilt file could return its rows in another order and look changed.
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (q.next()) {
            QStringList values{table};
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).toString());
            rows.append(values.join(QLatin1Char('|')));
        }
    }
    return rows;
}

// Adds rows named 客户from up to 客户(from + count - 1): from 100 and count 7 give 客户100 to 客户106. The
// tests pick a starting number away from the 1 to 50 of the fixture, so rows added after a backup
// can be told from those inside it by content as well as by count.
void addCustomers(Database &db, int from, int count)
{
    // One transaction for the whole batch spares a commit per row, which matters for the tests
    // that add 3000.
    Transaction t(db);
    for (int i = from; i < from + count; ++i)
        db.exec(QStringLiteral("INSERT INTO 客户信息表(客户名称) VALUES(?)"), {QStringLiteral("客户%1").arg(i)});
    t.commit();
}

// Counts rows without looking at them. Tests that must also notice changed values compare
// contentOf instead.
int customers(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt();
}

// Opens a set with the password the fixture created it with. A refusal arrives as a DbError
// exception, not as a null pointer. The caller owns the connection, so a call such as
// customers(*openSet(path)) closes the set again at the end of its statement.
std::unique_ptr<Database> openSet(const QString &path)
{
    OpenOptions options;
    options.password = kTestPassword;
    return Database::open(path, options);
}

// Gives a test a fresh set of 50 customers, open in core, in a folder of its own. External backups
// go to a second folder, so that a listing of the first shows just the set, its internal backup
// and whatever an operation left behind. The operations get their surroundings from context(),
// which also records what they did to the timer and how often they closed the set.
class WholeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(volumes.isValid());
        path = dir.filePath(QStringLiteral("storage.dat"));
        // CurrentDB owns the new connection from here on. The set stays open, as in a running
        // program, until a test closes it.
        core.CurrentDB.replace(CreateAccountSet(path, kTestPassword));
        addCustomers(core.CurrentDB.get(), 1, 50);
        // The system folder is the one for the external backups, which lets a test check it for
        // leftovers separately from the set's own folder.
        core.SystemFolder = volumes.path() + QLatin1Char('/');
    }
    // Builds a new context per call, so a hook, medium or limit that a test sets on one does not
    // leak into its next operation. The two hooks set here write into the fixture, which therefore
    // has to outlive the context.
    AccountFileContext context()
    {
        AccountFileContext ctx{core, ui, kTestPassword, {}, {}, {}, {}, {}, nullptr, {}};
        ctx.timer = [this](bool on) { timerStates.append(on); };
        ctx.closing = [this] { ++closings; };
        return ctx;
    }
    // Lists the plain files in the set's folder by name, hidden ones included, so a temporary file
    // with a leading dot would show as well. Folders are left out.
    QStringList filesBeside() const
    {
        // The journal and lock files of an open set are not what this looks for.
        QStringList files;
        for (const QString &f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            if (!f.endsWith(QStringLiteral("-wal")) && !f.endsWith(QStringLiteral("-shm")) && !f.endsWith(QStringLiteral(".lock")))
                files.append(f);
        return files;
    }
    // Each set made with customers of its own and given its internal backup; then each opened, given
    // more, and restored from its internal backup: it comes back as it was backed up, never as another.
    void backUpEachThenRestoreEach(const QStringList &sets)
    {
        // The contents are kept in the order of the sets, since the second loop compares by index.
        // The sets are backed up before the first is restored: if two shared a backup name, the
        // later backup would have overwritten the earlier one by then and the comparison would
        // fail.
        QList<QStringList> contents;
        // Moves on by 100 per set, so the names never overlap: 客户1 to 客户5 in the first, 客户101 to
        // 客户105 in the second, 客户201 to 客户205 in a third.
        int first = 1;
        for (const QString &set : sets) {
            core.CurrentDB.replace(CreateAccountSet(set, kTestPassword));
            addCustomers(core.CurrentDB.get(), first, 5);
            first += 100;
            contents << contentOf(core.CurrentDB.get());
            // Goes in empty and comes back holding the path of the backup that was written.
            QString internal;
            ASSERT_EQ(BackupDataFile(context(), true, true, QString(), true, true, internal, false, false), 1)
                << ui.lastMessage().toStdString();
            core.CurrentDB.close();
        }
        // Guards the test itself: with equal contents, a restore from the wrong set's backup would
        // pass unnoticed. It needs at least two sets in the list.
        ASSERT_NE(contents[0], contents[1]);
        for (qsizetype i = 0; i < sets.size(); ++i) {
            SCOPED_TRACE(sets[i].toStdString());
            core.CurrentDB.replace(openSet(sets[i]));
            // Makes the open set differ from its backup, 7 customers against 5, so a restore that
            // reports success without replacing anything is caught.
            addCustomers(core.CurrentDB.get(), 500, 2);
            // Both are empty, so the operation works on the open set and finds the internal backup
            // by itself.
            QString data, source;
            ASSERT_EQ(RestoreDataFile(context(), true, true, data, true, true, source), 1) << ui.lastMessage().toStdString();
            ASSERT_TRUE(core.CurrentDB.isOpen());
            EXPECT_EQ(contentOf(core.CurrentDB.get()), contents[i]);
            core.CurrentDB.close();
        }
    }

    // The folders are declared before core, and members are destroyed in reverse order: the
    // database is closed before its folder is deleted.
    QTemporaryDir dir;
    QTemporaryDir volumes;
    QString path;
    CoreState core;
    ReactingUserService ui;
    // The values passed to the timer hook in order of arrival: false when an operation stops the
    // timer, true when it starts it again.
    QList<bool> timerStates;
    // How often an operation announced that it was closing the set. Zero shows that a refused
    // operation stopped before touching it.
    int closings = 0;
};

TEST_F(WholeFileTest, InternalBackupThenRestoreGivesTheBackedUpContent)
{
    // Taken before the backup, because this is what the restore further down has to bring back.
    const QStringList before = contentOf(core.CurrentDB.get());
    QString target;
    ui.answer(MsgAnswer::Yes);
    ASSERT_EQ(BackupDataFile(context(), true, false, QString(), false, true, target, false, false), 1);
    EXPECT_EQ(target, dir.filePath(QStringLiteral("storebak.dat")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
    // The first message is the question and the last one the result, so the two checks together
    // show that the user was asked before and told after.
    EXPECT_EQ(ui.messages.first().title, QStringLiteral("数据备份确认"));
    ASSERT_TRUE(core.CurrentDB.isOpen());   // reopened
    EXPECT_EQ(closings, 1);
    // Exactly one stop and one start, in that order. A missing true would mean that the timer
    // stays off after the backup.
    EXPECT_EQ(timerStates, (QList<bool>{false, true}));

    // Work after the backup is lost by the restore, as its question says.
    addCustomers(core.CurrentDB.get(), 100, 7);
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QString data, source;
    ASSERT_EQ(RestoreDataFile(context(), true, false, data, false, true, source), 1);
    EXPECT_EQ(data, path);
    EXPECT_EQ(source, dir.filePath(QStringLiteral("storebak.dat")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
    ASSERT_TRUE(core.CurrentDB.isOpen());
    EXPECT_EQ(contentOf(core.CurrentDB.get()), before);
    // No temporary file stays beside the set.
    EXPECT_EQ(filesBeside(), (QStringList{QStringLiteral("storage.dat"), QStringLiteral("storebak.dat")}));

    // A second internal backup replaces the first.
    addCustomers(core.CurrentDB.get(), 200, 3);
    // Emptied so that the second backup starts from the same input as the first and has to work
    // out its path again.
    target.clear();
    ASSERT_EQ(BackupDataFile(context(), true, true, QString(), true, true, target, false, false), 1);
    // 50 + 3 = 53: the 7 customers added after the first backup went with the restore, and 3 have
    // been added since. The backup opens directly with the set's own password, so it is a complete
    // set in itself.
    EXPECT_EQ(customers(*openSet(target)), 53);
}

TEST_F(WholeFileTest, ExternalBackupAndRestoreKeepTheContentCompactedOrCopied)
{
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        // Read anew in each round, since the second round starts from the set that the first one
        // restored.
        const QStringList before = contentOf(core.CurrentDB.get());
        // The name has no extension, so the backup has to add .KVB itself; the next check and the
        // chooser below rely on the full name.
        QString target = volumes.filePath(compact ? QStringLiteral("a") : QStringLiteral("b"));
        ASSERT_EQ(BackupDataFile(context(), false, true, QString(), true, compact, target, false, false), 1);
        ASSERT_TRUE(QFileInfo::exists(target + QStringLiteral(".KVB")));
        addCustomers(core.CurrentDB.get(), 300, 5);

        ui.clear();
        AccountFileContext ctx = context();
        // Stands in for the file dialog. The source is passed in empty, so the restore has to ask,
        // and it must ask for a file to open, not for one to save.
        ctx.chooseFile = [&](const QString &title, bool save, const QString &, const QString &, const QString &) {
            EXPECT_EQ(title, QStringLiteral("外部备份数据源"));
            EXPECT_FALSE(save);
            return target + QStringLiteral(".KVB");
        };
        QString data, source;
        ASSERT_EQ(RestoreDataFile(ctx, false, true, data, true, compact, source), 1) << ui.lastMessage().toStdString();
        EXPECT_EQ(contentOf(core.CurrentDB.get()), before);
    }
}

// Customers with random names: rows that compress only so far, so a packed set still spans disks.
void addRandomCustomers(Database &db, int count)
{
    // The names are UUIDs as 32 hexadecimal digits. A digit carries 4 bits in an 8-bit character,
    // so packing can about halve them but not shrink them to nothing as it would a run of similar
    // names.
    Transaction t(db);
    for (int i = 0; i < count; ++i)
        db.exec(QStringLiteral("INSERT INTO 客户信息表(客户名称) VALUES(?)"), {QUuid::createUuid().toString(QUuid::Id128)});
    t.commit();
}

// Whether the first volume of a backup says its payload is a cabinet.
bool markedAsCabinet(const QString &firstVolume)
{
    // Decodes just the fixed-size header at the start of the file. A header that cannot be decoded
    // fails the calling test through EXPECT, but the function still returns whatever the header
    // then holds.
    BackupVolume::Header header;
    EXPECT_TRUE(BackupVolume::decodeHeader(readAll(firstVolume).left(BackupVolume::kHeaderSize), header));
    return header.cabinet;
}

TEST_F(WholeFileTest, BackupOverSeveralDiskettesRestoresTheSameFilePackedOrNot)
{
    addRandomCustomers(core.CurrentDB.get(), 3000);
    // Closed so that the file on disk is complete and at rest, and its bytes can serve as the
    // measure for the restore.
    core.CurrentDB.close();
    const QByteArray original = readAll(path);
    for (bool packed : {true, false}) {
        SCOPED_TRACE(packed);
        QTemporaryDir disk;
        // A small disk with room for 16384 bytes of payload beyond the reserve, so that the set
        // needs several of them.
        Diskette diskette(disk.path(), 16384 + BackupVolume::kPayloadReserve);
        ui.clear();
        // When the writer says that the disk is full, the reaction changes the diskette in place
        // of the user, and the writing goes on with the next volume.
        ui.reactions = {{QStringLiteral("磁盘已满."), [&] { diskette.change(); }}};
        AccountFileContext backup = context();
        backup.medium = &diskette;
        QString target = disk.filePath(QStringLiteral("20261214.KVB"));
        // No set is open, so the file is named in the call. It is copied, not compacted, because
        // compacting may rearrange the file and the byte comparison below would then fail for
        // sound data.
        ASSERT_EQ(BackupDataFile(backup, false, false, path, true, false, target, !packed, true), 1);
        EXPECT_EQ(ui.statusHistory.contains(QStringLiteral("正在提取需备份数据,请稍候...")), packed);
        // A count that hides the fixture's folder of the same name until the end of the loop body.
        const int volumes = QDir(disk.path()).entryList(QDir::Files).size();
        EXPECT_GE(volumes, 3);
        EXPECT_EQ(markedAsCabinet(target), packed);
        if (packed) {   // the cabinet is smaller than the set
            // Counting 16384 bytes for a volume overstates one that is partly filled. If even that
            // sum stays below the size of the set, the packed payload is certainly smaller: 3
            // volumes, for instance, count as 49152 bytes.
            EXPECT_LT(qint64(volumes) * 16384, original.size());
        }

        // Work after the backup, lost by the restore.
        addCustomers(*openSet(path), 9000, 5);
        // The temporary connection above is closed by now, and closing the last connection moves
        // its journal into the main file. The check proves that the file really changed, so the
        // equality after the restore means something.
        ASSERT_NE(readAll(path), original);
        ui.clear();
        QString data = path, source = target;
        ASSERT_EQ(RestoreDataFile(context(), false, false, data, true, false, source), 1);
        EXPECT_EQ(ui.statusHistory.contains(QStringLiteral("正在恢复备份数据,请稍候...")), packed);
        // Equal byte for byte, which is stricter than equal content and possible because neither
        // the backup nor the restore compacted the file.
        EXPECT_EQ(readAll(path), original);
        EXPECT_EQ(filesBeside(), (QStringList{QStringLiteral("storage.dat")}));
    }
}

TEST_F(WholeFileTest, DamagedCabinetIsRefusedAndTheSetStaysAsItWas)
{
    addRandomCustomers(core.CurrentDB.get(), 500);
    QString target = volumes.filePath(QStringLiteral("packed.KVB"));
    ASSERT_EQ(BackupDataFile(context(), false, true, QString(), true, true, target, false, false), 1);
    ASSERT_TRUE(markedAsCabinet(target));
    const QByteArray volume = readAll(target);
    // The set now differs from the backup, so a restore that went through in spite of the damage
    // would show in the content.
    addCustomers(core.CurrentDB.get(), 9000, 5);
    const QStringList before = contentOf(core.CurrentDB.get());

    // Each damage function takes its volume by value, so the sound bytes stay as they are for the
    // next case. Truncating keeps two thirds, 20000 bytes of 30000 for example. The last case
    // changes the second byte after the volume's header: the volume still reads as one that holds
    // a cabinet, and the fault lies in the cabinet. An XOR with a value other than zero is certain
    // to change the byte.
    const struct { const char *what; std::function<QByteArray(QByteArray)> damage; } cases[] = {
        {"truncated", [](QByteArray v) { return v.left(v.size() * 2 / 3); }},
        {"a byte changed in the data", [](QByteArray v) { v[v.size() / 2] = char(v[v.size() / 2] ^ 0x5a); return v; }},
        {"the cabinet's own header changed", [](QByteArray v) { v[BackupVolume::kHeaderSize + 1] = char(v[BackupVolume::kHeaderSize + 1] ^ 1); return v; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString damaged = volumes.filePath(QStringLiteral("damaged.KVB"));
        QFile::remove(damaged);
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.damage(volume));
        f.close();
        // Whether the restore would copy or compact afterwards must make no difference, because
        // the unpacking comes before either.
        for (bool compact : {false, true}) {
            ui.clear();
            ui.answer(MsgAnswer::Yes);
            QString data, source = damaged;
            EXPECT_EQ(RestoreDataFile(context(), false, true, data, false, compact, source), 0);
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("数据解压缩过程发生错误. 备份恢复失败!"));
            ASSERT_TRUE(core.CurrentDB.isOpen());
            EXPECT_EQ(contentOf(core.CurrentDB.get()), before);
            // Nothing of the unpacking stays beside the set.
            QStringList beside = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            // Unlike filesBeside this list also holds folders, so a folder made for the unpacking
            // would be noticed if it stayed.
            beside.removeIf([](const QString &f) { return f.endsWith(QStringLiteral("-wal")) || f.endsWith(QStringLiteral("-shm")) || f.endsWith(QStringLiteral(".lock")); });
            EXPECT_EQ(beside, (QStringList{QStringLiteral("storage.dat")}));
        }
    }
}

TEST_F(WholeFileTest, PayloadMarkedPlainIsNeverUnpacked)
{
    core.CurrentDB.close();
    const QByteArray original = readAll(path);
    const QString packed = volumes.filePath(QStringLiteral("set.cab"));
    ASSERT_TRUE(Cabinet::pack(path, QStringLiteral("Storage.tmp"), packed, nullptr));
    // Changes the set after packing, so the result tells which happened: the bytes in original
    // mean that the cabinet was unpacked, those in changed that the set was left alone.
    addCustomers(*openSet(path), 9000, 5);
    const QByteArray changed = readAll(path);

    // The same cabinet, once marked plain and once marked as a cabinet.
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        Roomy roomy;
        VolumeIO io{ui, roomy, true, {}};
        QString first = volumes.filePath(marked ? QStringLiteral("marked.KVB") : QStringLiteral("plain.KVB"));
        ASSERT_EQ(WriteBackupVolumes(io, packed, first, marked), 1);
        ui.clear();
        QString data = path, source = first;
        // Both files carry the same payload and differ in the mark. Marked plain, the cabinet is
        // taken for an account set as it stands and refused, since a cabinet is no database. The
        // plain round has to come first, because the marked one puts the original file back.
        EXPECT_EQ(RestoreDataFile(context(), false, true, data, true, false, source), marked ? 1 : 0);
        EXPECT_EQ(readAll(path), marked ? original : changed);
    }
}

TEST_F(WholeFileTest, PayloadLargerThanACabinetHoldsIsWrittenPlain)
{
    core.CurrentDB.close();
    const qint64 size = QFileInfo(path).size();
    // The limit is inclusive: a file of exactly that size is still packed, and one byte less in
    // the limit makes the backup plain. Zero counts as a real limit that no set fits under, not as
    // "no limit".
    const struct { qint64 largest; bool packed; } cases[] = {{size, true}, {size - 1, false}, {0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.largest);
        AccountFileContext ctx = context();
        ctx.largestCabinetFile = c.largest;
        QString target = volumes.filePath(QStringLiteral("big%1.KVB").arg(c.largest));
        ASSERT_EQ(BackupDataFile(ctx, false, true, path, true, false, target, false, true), 1);
        EXPECT_EQ(markedAsCabinet(target), c.packed);
        // The restore is told nothing about how the backup was written; it has to learn from the
        // volume whether to unpack.
        QString data = path, source = target;
        ASSERT_EQ(RestoreDataFile(context(), false, true, data, true, true, source), 1);
        EXPECT_EQ(customers(*openSet(path)), 50);
    }
    // The cabinet layer refuses such a file itself.
    EXPECT_LT(Cabinet::kLargestFile, qint64(0x7FFF8000));   // 65535 blocks of 32 KiB
}

TEST_F(WholeFileTest, AnsweringNoOrCancellingChangesNothing)
{
    QString target;
    ui.answer(MsgAnswer::No);
    EXPECT_EQ(BackupDataFile(context(), true, false, QString(), false, true, target, false, false), 0);
    ui.answer(MsgAnswer::No);
    EXPECT_EQ(CompactDataFile(context(), false, QString(), false, false), 0);
    AccountFileContext ctx = context();
    // An empty path is what a cancelled file dialog returns.
    ctx.chooseFile = [](const QString &, bool, const QString &, const QString &, const QString &) { return QString(); };
    target.clear();
    EXPECT_EQ(BackupDataFile(ctx, false, false, QString(), true, true, target, false, false), 0);
    QString data, source;
    EXPECT_EQ(RestoreDataFile(ctx, false, false, data, true, true, source), 0);
    // Checked once for the four calls above: the set is open, the timer was not switched and no
    // closing was announced, so they turned back before doing anything to it.
    EXPECT_TRUE(core.CurrentDB.isOpen());
    EXPECT_TRUE(timerStates.isEmpty());
    EXPECT_EQ(closings, 0);

    // A missing internal backup is said alone and the set stays open.
    ui.clear();
    // Emptied because an earlier call may have filled it in.
    data.clear();
    EXPECT_EQ(RestoreDataFile(context(), true, false, data, false, true, source), 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!用于恢复数据的数据备份不存在!"));
    EXPECT_TRUE(core.CurrentDB.isOpen());

    // Compacting a file that does not exist.
    ui.clear();
    EXPECT_EQ(CompactDataFile(context(), false, dir.filePath(QStringLiteral("none.dat")), true, false), 0);
    EXPECT_EQ(CompactDataFile(context(), false, dir.filePath(QStringLiteral("none.dat")), false, false), 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!要整理压缩的数据库不存在!"));
}

TEST_F(WholeFileTest, InternalBackupNames)
{
    // The name is recognised whatever its case, and its backup gets a fixed name in small letters.
    // Other sets get theirs from their own name, and one without an extension is treated like a
    // .KVD set.
    EXPECT_EQ(internalBackupPath(QStringLiteral("/d/STORAGE.DAT")), QStringLiteral("/d/storebak.dat"));
    EXPECT_EQ(internalBackupPath(QStringLiteral("/d/shop.KVD")), QStringLiteral("/d/shopbak.KVB"));
    EXPECT_EQ(internalBackupPath(QStringLiteral("/d/shop")), QStringLiteral("/d/shopbak.KVB"));
    // Never a name the external backup proposes ("YYYYMMDD.KVB").
    EXPECT_EQ(internalBackupPath(QStringLiteral("/d/20261214.KVD")), QStringLiteral("/d/20261214bak.KVB"));
}

// Two sets of one folder whose names differ only after their first dot (a set per year) keep an
// internal backup each: the backup of one never replaces the other's, and restoring a set from its
// internal backup gives back that set's own content, not the other set's.
TEST_F(WholeFileTest, SetsNamedAlikeUpToTheirFirstDotKeepTheirOwnInternalBackups)
{
    // Cutting the name at its first dot would give 仓库bak.KVB for both sets, and the second backup
    // would overwrite the first. Just the last extension may be dropped.
    const QStringList sets = {dir.filePath(QStringLiteral("仓库.2025.KVD")), dir.filePath(QStringLiteral("仓库.2026.KVD"))};
    // An ASSERT that fails inside the helper leaves the helper alone. This wrapper makes it end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(backUpEachThenRestoreEach(sets));
    EXPECT_EQ(internalBackupPath(sets[0]), dir.filePath(QStringLiteral("仓库.2025bak.KVB")));
}

// An old set and a new one of the same name in one folder (仓库.dat beside 仓库.KVD) keep an internal
// backup each: the backup of one never replaces the other's, and restoring either from its internal
// backup gives back its own content, not the other set's.
TEST_F(WholeFileTest, SetsNamedAlikeButForTheirExtensionKeepTheirOwnInternalBackups)
{
    const QStringList sets = {dir.filePath(QStringLiteral("仓库.KVD")), dir.filePath(QStringLiteral("仓库.dat")),
                              dir.filePath(QStringLiteral("仓库.Mdb"))};
    ASSERT_NO_FATAL_FAILURE(backUpEachThenRestoreEach(sets));
    // The .KVD set gives up its extension for "bak", while the other two keep theirs inside the
    // backup's name. That keeps three sets with the same base name apart.
    EXPECT_EQ(internalBackupPath(sets[0]), dir.filePath(QStringLiteral("仓库bak.KVB")));
    EXPECT_EQ(internalBackupPath(sets[1]), dir.filePath(QStringLiteral("仓库.dat.KVB")));
    EXPECT_EQ(internalBackupPath(sets[2]), dir.filePath(QStringLiteral("仓库.Mdb.KVB")));
}

// An old set's internal backup made under the name it had before the set's extension counted
// (仓库bak.KVB for 仓库.dat) still restores the set, unless a new set of that name lies beside it,
// whose own backup that name is: then the restore finds no backup of the old set and says so.
TEST_F(WholeFileTest, AnOldSetsBackupMadeUnderItsEarlierNameRestoresItUnlessANewSetOwnsThatName)
{
    const QString old = dir.filePath(QStringLiteral("仓库.dat"));
    core.CurrentDB.replace(CreateAccountSet(old, kTestPassword));
    addCustomers(core.CurrentDB.get(), 1, 5);
    const QStringList content = contentOf(core.CurrentDB.get());
    QString internal;
    ASSERT_EQ(BackupDataFile(context(), true, true, QString(), true, true, internal, false, false), 1);
    // The backup was just written under its present name, 仓库.dat.KVB. Renaming it leaves the
    // folder as an earlier backup would have: nothing under the present name and a file under the
    // older one.
    ASSERT_TRUE(QFile::rename(internal, dir.filePath(QStringLiteral("仓库bak.KVB"))));
    addCustomers(core.CurrentDB.get(), 500, 2);
    QString data, source;
    ASSERT_EQ(RestoreDataFile(context(), true, true, data, true, true, source), 1) << ui.lastMessage().toStdString();
    ASSERT_TRUE(core.CurrentDB.isOpen());
    EXPECT_EQ(contentOf(core.CurrentDB.get()), content);
    // The caller is told which file was really used, here the older name and not the one that was
    // looked for first.
    EXPECT_EQ(source, dir.filePath(QStringLiteral("仓库bak.KVB")));

    // The new set 仓库.KVD beside it owns that name.
    CreateAccountSet(dir.filePath(QStringLiteral("仓库.KVD")), kTestPassword).reset();
    // The set now holds 5 restored customers and 2 more, so taking the wrong backup would change
    // its content.
    addCustomers(core.CurrentDB.get(), 700, 2);
    const QStringList now = contentOf(core.CurrentDB.get());
    ui.clear();
    data.clear();
    // Still holds the path that the first restore reported. Cleared, so that the second one has to
    // search again and is not simply handed the file.
    source.clear();
    EXPECT_EQ(RestoreDataFile(context(), true, true, data, false, true, source), 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!用于恢复数据的数据备份不存在!"));
    ASSERT_TRUE(core.CurrentDB.isOpen());
    EXPECT_EQ(contentOf(core.CurrentDB.get()), now);
}

TEST_F(WholeFileTest, CompactionThatFailsLeavesTheOriginalUntouched)
{
    core.CurrentDB.close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    file.close();

    // The rename fails (simulated after the new file was checked).
    AccountFileContext ctx = context();
    // The operation calls this hook as it passes from one step to the next, so an exception thrown
    // here acts like a failure at exactly that point. "checked" comes after the new file is
    // finished and before it takes the place of the old one.
    ctx.stage = [](const char *stage) {
        if (QByteArray(stage) == "checked")
            throw DbError(DbErr::General, QStringLiteral("磁盘已满"));
    };
    EXPECT_EQ(CompactDataFile(ctx, false, path, false, true), 0);
    // The message is the text of the error followed by a blank and the suffix of the operation.
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("磁盘已满 整理压缩失败!"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
    file.close();
    EXPECT_EQ(filesBeside(), (QStringList{QStringLiteral("storage.dat")}));

    // The folder is full (no file can be made there).
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The folder can no longer be written to, but the set inside it can still be read.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    // The result is kept and not checked at once: a failing ASSERT would leave the folder
    // read-only, and the temporary folder could then not be removed. The permissions come back
    // first, then the checks follow.
    const int result = CompactDataFile(context(), false, path, false, false);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) {   // root writes anyway
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(ui.lastMessage().endsWith(QStringLiteral(" 整理压缩失败!"))) << ui.lastMessage().toStdString();
    }
    // The set had been closed since the start of the test, so it is the call itself that opened
    // it.
    ASSERT_TRUE(core.CurrentDB.isOpen());   // reopened after the failure
    EXPECT_EQ(customers(core.CurrentDB.get()), 50);
}

// --- other programs: a child process of this test program ---

const char kChildVariable[] = "KV_WHOLE_FILE_CHILD";

// In the child: "hold <path>" keeps the set open like a running program; "<operation> <stage>
// <path>" runs the operation and stops dead at the stage, waiting to be killed.
TEST(WholeFileChild, Run)
{
    // The arguments are separated by line breaks, so paths with blanks pass unharmed. In an
    // ordinary run the variable is not set, the split of an empty text gives one empty part, and
    // the test is skipped because 1 is less than 2.
    const QStringList args = qEnvironmentVariable(kChildVariable).split(QLatin1Char('\n'));
    if (args.size() < 2)
        GTEST_SKIP() << "runs only as the child of a whole-file test";
    ScriptedUserService ui;
    CoreState core;
    if (args[0] == QStringLiteral("hold")) {
        // The lock lasts as long as this variable, which in an endless loop means until the
        // process is killed.
        auto lock = AccountSetLock::shared(args[1]);
        std::unique_ptr<Database> db;
        // A third argument, whatever its text, makes the child open the set as well as hold the
        // lock.
        if (args.size() > 2)
            db = openSet(args[1]);
        std::printf("READY\n");
        // Output to a pipe is buffered in blocks. Without the flush the parent would wait for a
        // READY that is still inside the child.
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    const QString operation = args[0];
    const QByteArray stopAt = args[1].toLatin1();
    const QString setPath = args[2];
    AccountFileContext ctx{core, ui, kTestPassword, {}, {}, {}, {}, {}, nullptr, {}};
    // Stages other than the chosen one pass through. At the chosen one the child reports and then
    // sleeps inside the operation, with its locks held and its files half done, until the parent
    // kills it.
    ctx.stage = [&](const char *stage) {
        if (stopAt != stage)
            return;
        std::printf("READY\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    };
    // The operation starts with the set open, as in a running program, and has to close it itself.
    core.CurrentDB.replace(openSet(setPath));
    QString target, source, data;
    if (operation == QStringLiteral("compact"))
        CompactDataFile(ctx, true, QString(), true, false);
    else if (operation == QStringLiteral("backup"))
        BackupDataFile(ctx, true, true, QString(), true, true, target, false, false);
    else if (operation == QStringLiteral("restore"))
        RestoreDataFile(ctx, true, true, data, true, true, source);
    // Reached when the operation ends without passing the chosen stage, for example after a
    // misspelt stage name. The child then exits without having said READY, so ready() returns
    // false and the parent does not wait for good.
    std::printf("DONE\n");
    std::fflush(stdout);
}

// Runs this same test program a second time as a separate process, limited to the child test and
// steered through the environment. A separate process is needed because it can be killed in the
// middle of its work, which the test itself could not survive.
class ChildProgram
{
public:
    explicit ChildProgram(const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Joined with the same line break on which the child splits.
        env.insert(QString::fromLatin1(kChildVariable), args.join(QLatin1Char('\n')));
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WholeFileChild.Run")});
    }
    // The child sleeps in an endless loop, so without this a failed ASSERT in the parent would
    // leave it running.
    ~ChildProgram() { kill(); }
    // Waits until the child says it is where it should be.
    bool ready()
    {
        // The 20 seconds apply to one wait for output, not to the whole start. The test framework
        // prints lines of its own first, and READY may arrive in pieces, so the text is collected
        // and searched as a whole.
        while (m_process.waitForReadyRead(20000)) {
            m_output += m_process.readAllStandardOutput();
            if (m_output.contains("READY"))
                return true;
        }
        return false;
    }
    // SIGKILL cannot be caught, so the child runs no destructor and flushes nothing, much like a
    // crash. The wait afterwards makes sure that it is gone, and its locks with it, before the
    // test touches the set. The system's function needs the leading colons because this method
    // hides its name.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(10000);
        }
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

TEST_F(WholeFileTest, RefusedWhileAnotherProgramHasTheSetOpen)
{
    // One program holding the lock file, one that has the file open without it.
    for (bool openWithoutLockFile : {false, true}) {
        SCOPED_TRACE(openWithoutLockFile);
        // In the first round the child holds the lock and does not open the database, so the lock
        // file by itself must be enough to refuse the work.
        QStringList args{QStringLiteral("hold"), path};
        if (openWithoutLockFile)
            args = {QStringLiteral("hold"), dir.filePath(QStringLiteral("elsewhere.dat")), QStringLiteral("open")};
        if (openWithoutLockFile) {
            // The other program opened the set itself, under a name that takes another lock file.
            ASSERT_TRUE(QFile::link(path, dir.filePath(QStringLiteral("elsewhere.dat"))));
        }
        // Started after the link was made, since the child opens the set through it.
        ChildProgram other(args);
        ASSERT_TRUE(other.ready());
        ui.clear();
        QString data, source;
        QString target;
        ui.answer(MsgAnswer::Yes);
        EXPECT_EQ(BackupDataFile(context(), true, true, QString(), false, true, target, false, false), 0);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!其他用户正在使用数据库,操作无法完成!"));
        ui.clear();
        EXPECT_EQ(CompactDataFile(context(), true, QString(), true, false), 0);
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        EXPECT_EQ(RestoreDataFile(context(), true, true, data, false, true, source), 0);
        // The three refusals must not leave the program without its set, nor with fewer customers
        // than before.
        ASSERT_TRUE(core.CurrentDB.isOpen());
        EXPECT_EQ(customers(core.CurrentDB.get()), 50);
        // Killed before the link is removed, so that the name stays valid for as long as the child
        // uses it.
        other.kill();
        QFile::remove(dir.filePath(QStringLiteral("elsewhere.dat")));
    }
}

TEST_F(WholeFileTest, KilledDuringTheOperationTheSetOpensWithEveryCommittedRow)
{
    // An internal backup with 40 rows for the restore.
    QString target;
    // Relies on the fixture's customers having the numbers 1 to 50, so that 40 stay. The backup
    // then differs from the set by its row count alone, which shows after a kill which of the two
    // files is in place.
    core.CurrentDB->execAffected(QStringLiteral("DELETE FROM 客户信息表 WHERE Cus_ID > 40"));
    ASSERT_EQ(BackupDataFile(context(), true, true, QString(), true, true, target, false, false), 1);
    addCustomers(core.CurrentDB.get(), 1000, 10);   // the set: 50 rows
    // The child needs the set to itself, so the test's own connection has to go first.
    core.CurrentDB.close();

    // Rows is what must be found after the kill. Until the new file is in place that is the old
    // set with 50, and a restore killed after that gives the backup's 40. The backup cases stand
    // last on purpose: once one has replaced the internal backup it holds 50 rows, and the restore
    // case that expects 40 would fail after it.
    const struct { const char *operation; const char *stage; int rows; } cases[] = {
        {"compact", "locked", 50},  {"compact", "compacted", 50}, {"compact", "checked", 50},
        {"compact", "replaced", 50}, {"restore", "locked", 50},  {"restore", "compacted", 50},
        {"restore", "checked", 50},  {"restore", "replaced", 40}, {"backup", "compacted", 50},
        {"backup", "replaced", 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.stage);
        {
            ChildProgram child({QString::fromLatin1(c.operation), QString::fromLatin1(c.stage), path});
            ASSERT_TRUE(child.ready());
            child.kill();
        }
        // The first opening after the kill, so whatever the child left in the journal is dealt
        // with here.
        auto db = openSet(path);
        EXPECT_TRUE(db->integrityCheck());
        EXPECT_EQ(customers(*db), c.rows);
        // The backup stays readable too.
        EXPECT_TRUE(openSet(dir.filePath(QStringLiteral("storebak.dat")))->integrityCheck());
        // Put the 50 rows back for the next case.
        if (customers(*db) != 50)
            addCustomers(*db, 2000, 50 - customers(*db));
        // The test's own connection is closed first, so that nothing but a lock left behind by the
        // child could still stand in the way.
        db.reset();
        // Nothing is in the way of the next operation: its lock is free again.
        EXPECT_NE(AccountSetLock::exclusive(path), nullptr);
    }
}


TEST_F(WholeFileTest, ExistingFirstVolumeIsAskedForTwiceAndNoKeepsIt)
{
    const QString target = volumes.filePath(QStringLiteral("old.KVB"));
    // Not a backup at all, just bytes that can be recognised again if the file is left alone.
    writeAll(target, "an earlier backup");

    // No to the first question: nothing is closed, written or switched.
    ui.answer(MsgAnswer::Yes);   // 备份吗?
    // Answers are used in the order in which they are given, so this one meets the second
    // question.
    ui.answer(MsgAnswer::No);    // 覆盖?
    QString chosen = target;
    EXPECT_EQ(BackupDataFile(context(), false, false, QString(), false, true, chosen, false, false), 0);
    EXPECT_EQ(readAll(target), QByteArray("an earlier backup"));
    // Both questions come before the set is closed and the timer stopped, so a No has nothing to
    // undo.
    EXPECT_EQ(closings, 0);
    EXPECT_TRUE(timerStates.isEmpty());
    EXPECT_TRUE(core.CurrentDB.isOpen());

    // Yes to both: the set's question, then the volume writer's, and the backup is made.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    // Three answers are needed because the volume writer asks for itself before it deletes a file
    // that is in its way. The fourth message in the list below is the result.
    ui.answer(MsgAnswer::Yes);
    chosen = target;
    ASSERT_EQ(BackupDataFile(context(), false, false, QString(), false, true, chosen, true, false), 1)
        << ui.lastMessage().toStdString();
    QStringList texts;
    for (const auto &m : ui.messages)
        texts.append(m.text);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("您确实想备份系统数据库吗?"), QStringLiteral("指定的文件已存在.是否覆盖?"),
                                  QStringLiteral("备份磁盘上存在与备份文件重名的文件,删除吗?\n") + target,
                                  QStringLiteral("恭喜!数据库备份顺利完成!")}));
    EXPECT_FALSE(markedAsCabinet(target));

    // What was written is the set.
    addCustomers(core.CurrentDB.get(), 500, 2);
    QString data, source = target;
    ASSERT_EQ(RestoreDataFile(context(), false, true, data, true, false, source), 1) << ui.lastMessage().toStdString();
    // 50 and not 52: the two customers added after the backup are gone, which shows that the file
    // written over the old one is a whole backup.
    EXPECT_EQ(customers(core.CurrentDB.get()), 50);
}

TEST_F(WholeFileTest, JoinThatFailsLeavesTheSetAsItWasAndOpen)
{
    addRandomCustomers(core.CurrentDB.get(), 3000);
    QTemporaryDir disk;
    Diskette diskette(disk.path(), 16384 + BackupVolume::kPayloadReserve);
    ui.reactions = {{QStringLiteral("磁盘已满."), [&] { diskette.change(); }}};
    AccountFileContext backup = context();
    backup.medium = &diskette;
    const QString first = disk.filePath(QStringLiteral("20261214.KVB"));
    QString target = first;
    // Written plain, so the volumes hold the set as it is and the failures below come from joining
    // them, not from unpacking.
    ASSERT_EQ(BackupDataFile(backup, false, true, QString(), true, false, target, true, false), 1);
    ASSERT_TRUE(QFileInfo::exists(disk.filePath(QStringLiteral("20261214.003"))));
    ASSERT_TRUE(core.CurrentDB.isOpen());
    // From here on the answers come from the queue, so the order of the messages is under the
    // test's control.
    ui.reactions.clear();

    // Work after the backup, which the failed restore must keep.
    addCustomers(core.CurrentDB.get(), 9000, 5);
    const QStringList before = contentOf(core.CurrentDB.get());
    // Kept so that each round can start from a sound second volume again.
    const QByteArray volume2 = readAll(disk.filePath(QStringLiteral("20261214.002")));

    const struct { const char *what; std::function<void()> spoil; QString problem; } cases[] = {
        {"volume 2 missing", [&] { QFile::remove(disk.filePath(QStringLiteral("20261214.002"))); },
         QStringLiteral("需要下列文件:\n") + disk.filePath(QStringLiteral("20261214.002"))},
        {"volume 2 of another backup",
         [&] {
             QByteArray other = volume2;
             BackupVolume::Header h;
             ASSERT_TRUE(BackupVolume::decodeHeader(other, h));
             h.stamp = "19990101000000";
             // The header has a fixed size, so replacing it leaves the payload behind it where it
             // was. The volume is readable in itself and is refused because its stamp is not that
             // of the first volume.
             other.replace(0, BackupVolume::kHeaderSize, BackupVolume::encodeHeader(h, 7));
             writeAll(disk.filePath(QStringLiteral("20261214.002")), other);
         },
         QStringLiteral("对不起!指定文件卷号错误.")},
    };
    for (const auto &c : cases) {
        for (bool compact : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (compact ? " compacted" : " copied"));
            // Put back before the spoiling: the round before has deleted the file or given it a
            // foreign header.
            writeAll(disk.filePath(QStringLiteral("20261214.002")), volume2);
            c.spoil();
            ui.clear();
            timerStates.clear();
            closings = 0;
            ui.answer(MsgAnswer::Yes);      // restore?
            ui.answer(MsgAnswer::Cancel);   // the reader's request for the right volume
            QString data, source = first;
            EXPECT_EQ(RestoreDataFile(context(), false, false, data, false, compact, source), 0);
            // In order: the question whether to restore, the request for the right volume, the
            // problem once more after the request was cancelled, and the failure of the whole
            // operation.
            ASSERT_EQ(ui.messages.size(), 4);
            EXPECT_EQ(ui.messages[1].text, c.problem + QStringLiteral("\n请更换磁盘或替换文件后继续.."));
            EXPECT_EQ(ui.messages[2].text, c.problem);
            EXPECT_EQ(ui.messages[3].text, QStringLiteral("数据合并过程发生错误. 备份恢复失败!"));
            EXPECT_EQ(ui.messages[3].icon, MsgIcon::Warning);
            ASSERT_TRUE(core.CurrentDB.isOpen());
            EXPECT_EQ(contentOf(core.CurrentDB.get()), before);
            EXPECT_EQ(closings, 1);
            EXPECT_FALSE(timerStates.isEmpty());
            // Whatever happened in between, the timer has to be running at the end.
            EXPECT_TRUE(timerStates.last());
            EXPECT_EQ(filesBeside(), (QStringList{QStringLiteral("storage.dat")}));
            // The system folder must be empty too. The volumes lie on a third folder, so anything
            // found here would be a leftover of the joining.
            EXPECT_TRUE(QDir(volumes.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        }
    }
}

TEST_F(WholeFileTest, VolumesHoldingNoUsableAccountSetAreRefused)
{
    addCustomers(core.CurrentDB.get(), 100, 3);
    const QStringList before = contentOf(core.CurrentDB.get());
    const QString payload = volumes.filePath(QStringLiteral("payload.bin"));
    // Four payloads in sound volumes, so the joining succeeds and the refusal has to come from
    // looking at what was joined. The third opens with the right password and fails only for lack
    // of its version setting.
    const struct { const char *what; std::function<void()> make; } cases[] = {
        {"not a database", [&] { writeAll(payload, QByteArray(20000, 'x')); }},
        {"an account set under another password",
         [&] { CreateAccountSet(payload, QStringLiteral("OTHERPW")).reset(); }},
        {"a database without the account set's settings",
         [&] {
             // The connection closes at the end of the function, so the payload file is complete
             // before it is written into volumes.
             auto db = CreateAccountSet(payload, kTestPassword);
             db->exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type = 'Version'"));
         }},
        {"an empty payload", [&] { writeAll(payload, QByteArray()); }},
    };
    for (const auto &c : cases) {
        QFile::remove(payload);
        c.make();
        Roomy roomy;
        VolumeIO io{ui, roomy, true, {}};
        QString first = volumes.filePath(QStringLiteral("foreign.KVB"));
        // Removed so that the writer does not meet the volume of the case before and ask whether
        // to delete it.
        QFile::remove(first);
        ASSERT_EQ(WriteBackupVolumes(io, payload, first, false), 1);
        for (bool compact : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (compact ? " compacted" : " copied"));
            ui.clear();
            ui.answer(MsgAnswer::Yes);
            QString data, source = first;
            EXPECT_EQ(RestoreDataFile(context(), false, false, data, false, compact, source), 0);
            // The text in front of the suffix depends on the payload, so just the ending is
            // compared.
            EXPECT_TRUE(ui.lastMessage().endsWith(QStringLiteral("失败!"))) << ui.lastMessage().toStdString();
            EXPECT_NE(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
            ASSERT_TRUE(core.CurrentDB.isOpen());
            EXPECT_EQ(contentOf(core.CurrentDB.get()), before);
            EXPECT_EQ(filesBeside(), (QStringList{QStringLiteral("storage.dat")}));
        }
    }
}


TEST_F(WholeFileTest, NamesWithChineseBlanksAndSignsInThePaths)
{
    // Signs that mean something elsewhere: %, # and ? in the URI form of SQLite file names, the
    // single quote as the end of an SQL text, and "file:" as the start of a URI. A path put
    // unescaped into either would open another file or break the statement.
    const char *folders[] = {"仓库 帐套", "50%#1", "O'Brien's ?sets", "file:like"};
    for (const char *folderName : folders) {
        SCOPED_TRACE(folderName);
        const QString folder = dir.filePath(QString::fromUtf8(folderName));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString set = QDir(folder).filePath(QStringLiteral("华东 分店#2.KVD"));
        core.CurrentDB.replace(CreateAccountSet(set, kTestPassword));
        addCustomers(core.CurrentDB.get(), 1, 30);
        const QStringList before = contentOf(core.CurrentDB.get());

        QString internal;
        ASSERT_EQ(BackupDataFile(context(), true, true, QString(), true, true, internal, false, false), 1)
            << ui.lastMessage().toStdString();
        EXPECT_EQ(QFileInfo(internal).fileName(), QStringLiteral("华东 分店#2bak.KVB"));
        for (bool packed : {true, false}) {
            // One backup per form, under names that again hold a blank, a percent sign and a
            // quote. Neither has an extension, so .KVB is added behind the quote.
            QString target = QDir(folder).filePath(packed ? QStringLiteral("备份 50%'s") : QStringLiteral("备份 plain"));
            ASSERT_EQ(BackupDataFile(context(), false, true, QString(), true, true, target, !packed, false), 1)
                << ui.lastMessage().toStdString();
            EXPECT_EQ(markedAsCabinet(target + QStringLiteral(".KVB")), packed);
        }

        // Way 0 restores the internal backup, way 1 the packed external one by copying, way 2 the
        // plain external one with compaction. The 4 customers added before each, from 客户100, 客户110
        // and 客户120, have to be gone afterwards.
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(way);
            addCustomers(core.CurrentDB.get(), 100 + way * 10, 4);
            QString data, source;
            if (way > 0)
                source = QDir(folder).filePath(way == 1 ? QStringLiteral("备份 50%'s.KVB") : QStringLiteral("备份 plain.KVB"));
            ASSERT_EQ(RestoreDataFile(context(), way == 0, true, data, true, way == 2, source), 1)
                << ui.lastMessage().toStdString();
            EXPECT_EQ(data, set);
            ASSERT_TRUE(core.CurrentDB.isOpen());
            EXPECT_EQ(contentOf(core.CurrentDB.get()), before);
        }
        // Compaction works on the restored set and may change the file but not its content.
        ASSERT_EQ(CompactDataFile(context(), true, QString(), true, false), 1) << ui.lastMessage().toStdString();
        EXPECT_EQ(contentOf(core.CurrentDB.get()), before);
        core.CurrentDB.close();
    }
}


TEST_F(WholeFileTest, NoProgramOpensTheSetWhileItsReplacementIsMade)
{
    QString target;
    // Gives the restore cases something to restore. The compaction cases do not use it.
    ASSERT_EQ(BackupDataFile(context(), true, true, QString(), true, true, target, false, false), 1);
    core.CurrentDB.close();

    // Another program that opened the old file now would write into the file the new one replaces.
    const struct { const char *operation; const char *stage; } cases[] = {
        {"compact", "compacted"}, {"compact", "checked"}, {"restore", "compacted"}, {"restore", "checked"},
    };
    // The stages stop short of "replaced", because the danger lies in the time before the new file
    // is in place: rows written to the old file then would vanish with it.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.stage);
        {
            ChildProgram child({QString::fromLatin1(c.operation), QString::fromLatin1(c.stage), path});
            ASSERT_TRUE(child.ready());
            // Stays 0 if the set opens after all, so the comparison below catches an opening that
            // succeeds as well as one refused for another reason.
            int refused = 0;
            try {
                openSet(path);
            } catch (const DbError &e) {
                refused = e.number();
            }
            EXPECT_EQ(refused, int(DbErr::InUse));
            child.kill();
        }
        // Once the operation is gone the set opens again, sound.
        EXPECT_TRUE(openSet(path)->integrityCheck());
    }
}

// Each operation on a disk that fills up while it writes: the failure is said with the operation's
// suffix, the set is reopened as it was, and nothing half-written is left beside it.
TEST_F(WholeFileTest, WorkOnADiskThatFillsUpLeavesTheSetAsItWas)
{
    addCustomers(core.CurrentDB.get(), 100, 3000);   // some 440 KiB
    // Moves the rows from the journal into the main file while there is still room, so the size
    // limit later meets the operation and not leftover work of the test.
    core.CurrentDB->checkpoint();
    const QStringList before = contentOf(core.CurrentDB.get());
    const QString internal = dir.filePath(QStringLiteral("storebak.dat"));
    const QString external = volumes.filePath(QStringLiteral("备份.KVB"));
    {
        QString target;
        ui.answer(MsgAnswer::Yes);
        ASSERT_EQ(BackupDataFile(context(), true, true, QString(), false, true, target, false, false), 1);
        target = external;
        ui.answer(MsgAnswer::Yes);
        // Written plain and uncompacted, so that the file to be joined in the external restore is
        // as large as the set and cannot fit under the limit.
        ASSERT_EQ(BackupDataFile(context(), false, true, QString(), false, false, target, true, false), 1);
    }
    // The bytes of the backup before the first failure. Comparing bytes also catches a backup that
    // was written anew with the same content.
    const QByteArray internalBefore = [&] {
        QFile f(internal);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // One operation and how its failure has to be reported. It takes the context as an argument
    // because the limit and the reopening are set up anew for each case.
    struct Case
    {
        const char *name;
        std::function<int(const AccountFileContext &)> run;
        QString failure;   // the last message
        QString reason;    // a message before it that names the refusal, when there is one
    };
    // The system's own text for a write beyond the size limit. It turns up where volumes are
    // written or joined; where SQLite writes the file, the same refusal appears as its "disk I/O
    // error".
    const QString tooLarge = QStringLiteral("File too large");
    const QList<Case> cases{
        {"compact", [](const AccountFileContext &ctx) { return CompactDataFile(ctx, false, QString(), false, false); },
         QStringLiteral("disk I/O error 整理压缩失败!"), {}},
        {"internal backup",
         [](const AccountFileContext &ctx) {
             QString target;
             return BackupDataFile(ctx, true, false, QString(), false, true, target, false, false);
         },
         QStringLiteral("disk I/O error 数据备份失败!"), {}},
        {"external backup of the plain file",
         [this](const AccountFileContext &ctx) {
             QString target = volumes.filePath(QStringLiteral("新备份.KVB"));
             return BackupDataFile(ctx, false, false, QString(), false, false, target, true, false);
         },
         QStringLiteral("数据分卷过程发生错误. 数据备份失败!"), tooLarge},
        {"internal restore",
         [](const AccountFileContext &ctx) {
             QString file, source;
             return RestoreDataFile(ctx, true, false, file, false, true, source);
         },
         QStringLiteral("disk I/O error 备份恢复失败!"), {}},
        {"external restore",
         [&external](const AccountFileContext &ctx) {
             QString file, source = external;
             return RestoreDataFile(ctx, false, false, file, false, true, source);
         },
         QStringLiteral("数据合并过程发生错误. 备份恢复失败!"), tooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // the operation's question
        AccountFileContext ctx = context();
        // 64 KiB against a set of some 440 KiB, so the limit strikes in the middle of the writing
        // and not at its very start.
        auto full = std::make_shared<test::FileSizeLimit>(64 * 1024);
        ASSERT_TRUE(full->ok());
        // The disk has room again by the time the set is opened after the failure.
        ctx.reopen = [&](const QString &p) {
            full->lift();
            // Replaces the default way of opening, so this hook must put the set back into core
            // itself; the checks below read it from there.
            core.CurrentDB.replace(openSet(p));
            return true;
        };
        EXPECT_EQ(c.run(ctx), 0);
        // Lifted here too in case the operation never came to reopen the set. The checks that
        // follow must not run under the limit.
        full->lift();
        EXPECT_EQ(ui.lastMessage(), c.failure);
        if (!c.reason.isEmpty()) {
            // The reason stands directly before the final message.
            EXPECT_EQ(ui.messages.value(ui.messages.size() - 2).text, c.reason);
        }
        ASSERT_TRUE(core.CurrentDB.isOpen());
        EXPECT_EQ(contentOf(core.CurrentDB.get()), before);
        // The new file that was being written has to be gone, while the backup made before the
        // failure stays in its place.
        EXPECT_EQ(filesBeside(), (QStringList{QStringLiteral("storage.dat"), QStringLiteral("storebak.dat")}));
        QFile kept(internal);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), internalBefore) << "the previous internal backup stays";
    }
}

} // namespace
} // namespace kv
