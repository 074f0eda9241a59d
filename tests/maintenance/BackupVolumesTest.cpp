// The backup volume format: header and scrambling, the naming of a set, a payload cut over several
// diskettes and joined back, and the volumes the reader refuses.
#include "maintenance/BackupVolumes.h"
#include "VolumeDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace BackupVolume;

QByteArray randomBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    auto *gen = QRandomGenerator::global();
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(gen->bounded(256));
    return bytes;
}

TEST(BackupVolumeFormat, KeyBytesDependOnThePositionAloneAndStayBelow255)
{
    // These bytes are the format: volumes written before must stay readable.
    EXPECT_EQ(keyByte(1), keyByte(1));
    QList<int> first;
    for (qint64 p = 1; p <= 8; ++p)
        first.append(keyByte(p));
    int distinct = 0;
    for (qint64 p = 1; p <= 5000; ++p) {
        const int k = keyByte(p);
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 254);
        distinct += k != keyByte(p + 1);
    }
    EXPECT_GT(distinct, 4000);   // the key changes from byte to byte

    // Whole blocks get the keys of the byte-by-byte definition, far into large files too.
    for (qint64 at : {qint64(1), qint64(29) + (qint64(1) << 24), (qint64(1) << 28) + 3, (qint64(1) << 31) - 25000}) {
        QByteArray zeros(40000, '\0');
        scramble(zeros, at);
        for (int i = 0; i < zeros.size(); ++i)
            ASSERT_EQ(quint8(zeros[i]), keyByte(at + i)) << at << "+" << i;
    }

    // One block or several pieces give the same stored bytes.
    const QByteArray data = randomBytes(40000);
    QByteArray whole = data;
    scramble(whole, 29);
    QByteArray pieces;
    for (qint64 at = 0; at < data.size(); at += 7777) {
        QByteArray piece = data.mid(at, 7777);
        scramble(piece, 29 + at);
        pieces.append(piece);
    }
    EXPECT_EQ(whole, pieces);
    EXPECT_NE(whole, data);
    unscramble(whole, 29);
    EXPECT_EQ(whole, data);
}

TEST(BackupVolumeFormat, HeaderRoundTripAndItsStoredLayout)
{
    Header h;
    h.stamp = "20261214153000";
    h.cabinet = false;
    h.count = 3;
    h.number = 2;
    const QByteArray stored = encodeHeader(h, 77);
    ASSERT_EQ(stored.size(), kHeaderSize);
    // Every byte is scrambled by its position, the salt at position 1 included.
    EXPECT_EQ(quint8(stored.at(0)), (77 + keyByte(1)) % 256);
    EXPECT_EQ(quint8(stored.at(15)), ('V' + keyByte(16)) % 256);
    EXPECT_EQ(quint8(stored.at(26)), (3 + keyByte(27)) % 256);
    EXPECT_EQ(quint8(stored.at(27)), (2 + keyByte(28)) % 256);
    Header back;
    ASSERT_TRUE(decodeHeader(stored, back));
    EXPECT_EQ(back.stamp, h.stamp);
    EXPECT_FALSE(back.cabinet);
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(back.number, 2);
    // Another salt changes only the first byte.
    EXPECT_EQ(encodeHeader(h, 5).mid(1), stored.mid(1));

    h.cabinet = true;
    ASSERT_TRUE(decodeHeader(encodeHeader(h, 0), back));
    EXPECT_TRUE(back.cabinet);
    QByteArray foreign = encodeHeader(h, 0);
    foreign[20] = char(foreign[20] + 1);
    EXPECT_FALSE(decodeHeader(foreign, back));
    EXPECT_FALSE(decodeHeader(stored.left(20), back));
}

TEST(BackupVolumeFormat, VolumeNames)
{
    const struct { const char *first; int n; const char *expected; } cases[] = {
        {"/b/20261214.KVB", 1, "/b/20261214.KVB"},
        {"/b/20261214.KVB", 2, "/b/20261214.002"},
        {"/b/20261214.KVB", 255, "/b/20261214.255"},
        {"/b/backup", 1, "/b/backup.KVB"},
        {"/b/backup", 3, "/b/backup.003"},
        {"/b/old.001", 1, "/b/old.001"},
        {"/b/old.001", 2, "/b/old.002"},
        {"/b/a.b.c", 1, "/b/a.b.c"},
        {"/b/a.b.c", 12, "/b/a.012"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(volumePath(QString::fromUtf8(c.first), c.n), QString::fromUtf8(c.expected)) << c.first << " " << c.n;
}

class VolumeSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(disk.isValid());
        payload = work.filePath(QStringLiteral("payload.bin"));
        joined = work.filePath(QStringLiteral("joined.bin"));
    }
    // Writes a payload of `size` bytes over diskettes and returns how many volumes were written.
    int writeOverDiskettes(qint64 size)
    {
        data = randomBytes(size);
        writeAll(payload, data);
        ui.reactions.push_back({QStringLiteral("磁盘已满."), [this] { diskette.change(); }});
        QString target = disk.filePath(QStringLiteral("20261214.KVB"));
        const int result = WriteBackupVolumes(io(), payload, target, false);
        EXPECT_EQ(result, 1);
        return QDir(disk.path()).entryList(QDir::Files).size();
    }
    VolumeIO io() { return VolumeIO{ui, diskette, false, {}}; }

    QTemporaryDir work;
    QTemporaryDir disk;
    QString payload, joined;
    QByteArray data;
    ReactingUserService ui;
    Diskette diskette{disk.path()};
    Roomy work_;
};

TEST_F(VolumeSetTest, PayloadCutOverThreeDiskettesJoinsBackByteForByte)
{
    const qint64 room = 1457664 - kPayloadReserve;
    const int volumes = writeOverDiskettes(2 * room + 12345);
    EXPECT_EQ(volumes, 3);
    // Every volume but the last fills the disk to capacity − 4,048 bytes.
    EXPECT_EQ(QFileInfo(disk.filePath(QStringLiteral("20261214.KVB"))).size(), 1457664 - kVolumeReserve);
    EXPECT_EQ(QFileInfo(disk.filePath(QStringLiteral("20261214.002"))).size(), 1457664 - kVolumeReserve);
    EXPECT_EQ(QFileInfo(disk.filePath(QStringLiteral("20261214.003"))).size(), kHeaderSize + 12345);
    int changes = 0;
    for (const auto &m : ui.messages)
        changes += m.text.startsWith(QStringLiteral("磁盘已满."));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("备份结束.请取出该盘,并标注为:\n数据备份#20261214.003")));

    bool compressed = true;
    VolumeIO reader{ui, work_, true, {}};
    QString first = disk.filePath(QStringLiteral("20261214.KVB"));
    ASSERT_EQ(ReadBackupVolumes(reader, first, joined, compressed), 1);
    EXPECT_FALSE(compressed);
    EXPECT_EQ(first, disk.filePath(QStringLiteral("20261214.003")));
    EXPECT_EQ(readAll(joined), data);
}

TEST_F(VolumeSetTest, EmptyPayloadIsOneHeaderOnlyVolume)
{
    EXPECT_EQ(writeOverDiskettes(0), 1);
    EXPECT_EQ(QFileInfo(disk.filePath(QStringLiteral("20261214.KVB"))).size(), kHeaderSize);
    bool compressed = false;
    VolumeIO reader{ui, work_, true, {}};
    QString first = disk.filePath(QStringLiteral("20261214.KVB"));
    ASSERT_EQ(ReadBackupVolumes(reader, first, joined, compressed), 1);
    EXPECT_TRUE(QFileInfo::exists(joined));
    EXPECT_EQ(QFileInfo(joined).size(), 0);
}

TEST_F(VolumeSetTest, MissingWrongAndDamagedVolumesAreRefused)
{
    const qint64 room = 1457664 - kPayloadReserve;
    ASSERT_EQ(writeOverDiskettes(2 * room + 100), 3);
    const QString v2 = disk.filePath(QStringLiteral("20261214.002"));
    const QString v3 = disk.filePath(QStringLiteral("20261214.003"));
    const QString kept = work.filePath(QStringLiteral("kept.003"));
    VolumeIO reader{ui, work_, true, {}};

    // Missing volume 3: asked for by its full path; Retry with the file back in place completes.
    ASSERT_TRUE(QFile::rename(v3, kept));
    ui.clear();
    ui.reactions.push_back({QStringLiteral("需要下列文件:"), [&] { QFile::rename(kept, v3); }});
    ui.answer(MsgAnswer::Retry);
    bool compressed = false;
    QString first = disk.filePath(QStringLiteral("20261214.KVB"));
    ASSERT_EQ(ReadBackupVolumes(reader, first, joined, compressed), 1);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("需要下列文件:\n") + v3 + QStringLiteral("\n请更换磁盘或替换文件后继续.."));
    EXPECT_EQ(readAll(joined), data);
    ui.reactions.clear();

    // A volume of another backup (another stamp) in place of volume 2.
    const QByteArray original2 = readAll(v2);
    QByteArray other = original2;
    Header h;
    ASSERT_TRUE(decodeHeader(other, h));
    h.stamp = "19990101000000";
    other.replace(0, kHeaderSize, encodeHeader(h, 1));
    writeAll(v2, other);
    ui.clear();
    ui.answer(MsgAnswer::Cancel);
    first = disk.filePath(QStringLiteral("20261214.KVB"));
    EXPECT_EQ(ReadBackupVolumes(reader, first, joined, compressed), 0);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("对不起!指定文件卷号错误.\n")));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("对不起!指定文件卷号错误."));

    // A damaged header.
    QByteArray damaged = original2;
    damaged[18] = char(damaged[18] ^ 0x5A);
    writeAll(v2, damaged);
    ui.clear();
    ui.answer(MsgAnswer::Cancel);
    first = disk.filePath(QStringLiteral("20261214.KVB"));
    EXPECT_EQ(ReadBackupVolumes(reader, first, joined, compressed), 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定备份文件格式无法识别!非专用备份文件或文件已受损坏.\n20261214.002"));

    // Volume 2 chosen as the first.
    writeAll(v2, original2);
    ui.clear();
    ui.answer(MsgAnswer::Cancel);
    first = v2;
    EXPECT_EQ(ReadBackupVolumes(reader, first, joined, compressed), 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!指定文件卷号错误."));
}

TEST_F(VolumeSetTest, WriterPromptsAndRefusals)
{
    data = randomBytes(5000);
    writeAll(payload, data);

    // A name clash on a fixed disk: No asks to rename, then Yes deletes and writes.
    diskette.m_kind = VolumeMedium::Kind::Fixed;
    const QString clash = disk.filePath(QStringLiteral("backup.KVB"));
    writeAll(clash, "old");
    ui.answer(MsgAnswer::No);
    ui.answer(MsgAnswer::Ok);
    ui.answer(MsgAnswer::Yes);
    QString target = QStringLiteral(" ") + disk.filePath(QStringLiteral("backup")) + QStringLiteral(" ");
    ASSERT_EQ(WriteBackupVolumes(io(), payload, target, true), 1);
    EXPECT_EQ(target, clash);
    ASSERT_GE(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("备份磁盘上存在与备份文件重名的文件,删除吗?\n") + clash);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("请将同名文件更名或移动到其它目录.按'确定'后继续."));
    bool compressed = false;
    VolumeIO reader{ui, work_, true, {}};
    ASSERT_EQ(ReadBackupVolumes(reader, target, joined, compressed), 1);
    EXPECT_TRUE(compressed);
    EXPECT_EQ(readAll(joined), data);

    // Too little room on a fixed disk.
    Diskette tiny(disk.path(), 1000);
    tiny.m_kind = VolumeMedium::Kind::Fixed;
    ui.clear();
    target = disk.filePath(QStringLiteral("tiny.KVB"));
    EXPECT_EQ(WriteBackupVolumes(VolumeIO{ui, tiny, true, {}}, payload, target, false), 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!磁盘空间不足或只读,请清理当前磁盘或选择其它磁盘后重试."));
    EXPECT_FALSE(QFileInfo::exists(target));

    // More than 255 volumes would be needed: refused before anything is written.
    writeAll(payload, randomBytes(300 * (5000 - kPayloadReserve)));
    Diskette small(disk.path(), 5000);
    ui.clear();
    target = disk.filePath(QStringLiteral("many.KVB"));
    EXPECT_EQ(WriteBackupVolumes(VolumeIO{ui, small, true, {}}, payload, target, false), 0);
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("255")));
    EXPECT_FALSE(QFileInfo::exists(disk.filePath(QStringLiteral("many.KVB"))));

    // A folder that does not exist.
    ui.clear();
    target = disk.filePath(QStringLiteral("nowhere/x.KVB"));
    EXPECT_EQ(WriteBackupVolumes(io(), payload, target, false), 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!磁盘不可用或路径不合法."));
}

TEST_F(VolumeSetTest, CancelAtTheDiskChangeKeepsWhatWasWritten)
{
    const qint64 room = 1457664 - kPayloadReserve;
    data = randomBytes(2 * room);
    writeAll(payload, data);
    ui.answer(MsgAnswer::Cancel);
    QString target = disk.filePath(QStringLiteral("20261214.KVB"));
    EXPECT_EQ(WriteBackupVolumes(io(), payload, target, false), 0);
    EXPECT_TRUE(QFileInfo::exists(disk.filePath(QStringLiteral("20261214.KVB"))));
    EXPECT_FALSE(QFileInfo::exists(disk.filePath(QStringLiteral("20261214.002"))));
}


TEST_F(VolumeSetTest, ADiskThatIsNotEmptyIsChangedAndTheWritingGoesOn)
{
    const QString junk = disk.filePath(QStringLiteral("letters.doc"));
    const QString target = disk.filePath(QStringLiteral("20261214.KVB"));
    VolumeIO reader{ui, work_, true, {}};

    // The payload would fit an empty disk but not this one: Retry once another disk is in.
    {
        Diskette small(disk.path(), 100000);
        writeAll(junk, QByteArray(60000, 'j'));
        data = randomBytes(50000);
        writeAll(payload, data);
        ui.clear();
        ui.reactions = {{QStringLiteral("对不起!当前磁盘空间不足,请更换磁盘后再试."), [&] { small.change(); }}};
        QString first = target;
        ASSERT_EQ(WriteBackupVolumes(VolumeIO{ui, small, true, {}}, payload, first, false), 1);
        ASSERT_EQ(ui.messages.size(), 2);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::RetryCancel);
        EXPECT_EQ(ui.messages[1].text, QStringLiteral("备份结束.请取出该盘,并标注为:\n数据备份#20261214.KVB"));
        EXPECT_FALSE(QFileInfo::exists(disk.filePath(QStringLiteral("20261214.002"))));
        bool compressed = true;
        QString from = target;
        ASSERT_EQ(ReadBackupVolumes(reader, from, joined, compressed), 1);
        EXPECT_EQ(readAll(joined), data);
        QFile::remove(target);
        QFile::remove(junk);
    }

    // The second disk of a set holds a file already: asked for an empty one, then the set goes on.
    {
        const qint64 capacity = 16384 + kPayloadReserve;
        Diskette diskette2(disk.path(), capacity);
        data = randomBytes(2 * 16384 + 500);
        writeAll(payload, data);
        ui.clear();
        bool junkPut = false;
        ui.reactions = {
            {QStringLiteral("磁盘已满."),
             [&] {
                 diskette2.change();
                 if (!junkPut) {   // the next disk is not empty
                     writeAll(junk, QByteArray(capacity / 2, 'j'));
                     junkPut = true;
                 }
             }},
            {QStringLiteral("对不起!磁盘未空"), [&] { diskette2.change(); }},
        };
        QString first = target;
        ASSERT_EQ(WriteBackupVolumes(VolumeIO{ui, diskette2, true, {}}, payload, first, false), 1);
        int notEmpty = 0;
        for (const auto &m : ui.messages)
            notEmpty += m.text.startsWith(QStringLiteral("对不起!磁盘未空"));
        EXPECT_EQ(notEmpty, 1);
        EXPECT_EQ(first, disk.filePath(QStringLiteral("20261214.003")));
        bool compressed = true;
        QString from = target;
        ASSERT_EQ(ReadBackupVolumes(reader, from, joined, compressed), 1);
        EXPECT_EQ(readAll(joined), data);
    }
}

} // namespace
} // namespace kv

namespace kv {
namespace {

using namespace BackupVolume;

// Volumes from anywhere: a set of three whose headers are changed, cut short or swapped, or one of
// whose volumes is missing or lengthened, is joined or refused with a message, never with a crash;
// a set the reader takes gives back the payload from its start. Each random run is named by its
// starting number; every question is answered with Cancel.
TEST_F(VolumeSetTest, DamagedVolumeSetsAreJoinedOrRefused)
{
    // Small disks, the payload more than what one takes with its slack.
    Diskette small(disk.path(), 20000);
    const qint64 room = 20000 - kPayloadReserve;
    data = randomBytes(2 * room + 321);
    writeAll(payload, data);
    ui.reactions.push_back({QStringLiteral("磁盘已满."), [&] { small.change(); }});
    QString target = disk.filePath(QStringLiteral("20261214.KVB"));
    ASSERT_EQ(WriteBackupVolumes(VolumeIO{ui, small, true, {}}, payload, target, false), 1);
    ui.reactions.clear();
    QStringList paths;
    QList<QByteArray> sound;
    for (int n = 1; n <= 3; ++n) {
        paths << volumePath(disk.filePath(QStringLiteral("20261214.KVB")), n);
        sound << readAll(paths.last());
    }
    ASSERT_EQ(sound.last().size(), kHeaderSize + 321);

    VolumeIO reader{ui, work_, true, {}};
    int joinedWhole = 0, refused = 0;
    for (const quint32 start : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << "random run " << start);
        QRandomGenerator random(start);
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(::testing::Message() << "round " << round);
            QList<QByteArray> volumes = sound;
            int extra = 0;
            const int v = random.bounded(3);
            const int kind = random.bounded(6);
            QByteArray &bytes = volumes[v];
            if (kind <= 2) {
                for (int i = 0, n = 1 + random.bounded(3); i < n; ++i)
                    bytes[random.bounded(kHeaderSize)] = char(random.bounded(256));
            } else if (kind == 3) {
                bytes.truncate(random.bounded(kHeaderSize + 1));
            } else if (kind == 4) {
                bytes = sound[(v + 1) % 3];
            } else {
                extra = 1 + random.bounded(100);
                bytes.append(QByteArray(extra, char(random.bounded(256))));
            }
            for (int n = 0; n < 3; ++n)
                writeAll(paths[n], volumes[n]);
            if (kind == 5 && random.bounded(2))
                QFile::remove(paths[v]);
            ui.clear();
            for (int i = 0; i < 4; ++i)
                ui.answer(MsgAnswer::Cancel);
            QString first = paths[0];
            bool compressed = false;
            const int result = ReadBackupVolumes(reader, first, joined, compressed);
            if (result == 1) {
                const QByteArray back = readAll(joined);
                // Bytes added after a volume's end join the payload (the format keeps no length),
                // in addition to all of it.
                if (extra > 0)
                    EXPECT_EQ(back.size(), data.size() + extra);
                else
                    EXPECT_TRUE(data.startsWith(back)) << back.size();
                joinedWhole += back == data;
            } else {
                EXPECT_EQ(result, 0);
                ASSERT_FALSE(ui.messages.isEmpty());
                ++refused;
            }
        }
    }
    // Both outcomes were reached.
    EXPECT_GT(joinedWhole, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace kv
