// Cabinet files of one file: the bytes come back as they went in, the caller's thread stays free
// while a large file is packed, and an existing file is never overwritten by an unpacking.
#include "maintenance/Cabinet.h"
#include "VolumeDoubles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Cabinet, RoundTripKeepsTheBytesWhileTheCallersThreadRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Half text that compresses, half noise that does not, over many of the format's 32 KiB blocks.
    QByteArray data;
    for (int i = 0; data.size() < 4 << 20; ++i)
        data += QByteArray::number(i) + " 仓库A区第三排货架\n";
    QByteArray noise(4 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    data += noise;
    const QString source = dir.filePath(QStringLiteral("set.dat"));
    writeAll(source, data);

    QList<QThread *> threads;
    const auto progress = [&] { threads.append(QThread::currentThread()); };
    const QString packed = dir.filePath(QStringLiteral("set.cab"));
    QString error;
    ASSERT_TRUE(Cabinet::pack(source, QStringLiteral("Storage.tmp"), packed, &error, progress)) << error.toStdString();
    EXPECT_LT(QFileInfo(packed).size(), data.size());
    EXPECT_EQ(QFile::permissions(packed) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const QString unpacked = dir.filePath(QStringLiteral("back.dat"));
    ASSERT_TRUE(Cabinet::unpack(packed, unpacked, &error, progress)) << error.toStdString();
    EXPECT_EQ(readAll(unpacked), data);
    // Window messages run on the caller's thread only.
    for (QThread *t : threads)
        EXPECT_EQ(t, QThread::currentThread());
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("back.dat"), QStringLiteral("set.cab"), QStringLiteral("set.dat")}));

    // An existing file is neither packed over nor unpacked over.
    EXPECT_FALSE(Cabinet::pack(source, QStringLiteral("Storage.tmp"), unpacked, &error));
    EXPECT_FALSE(Cabinet::unpack(packed, source, &error));
    EXPECT_EQ(readAll(source), data);
    EXPECT_EQ(readAll(unpacked), data);
    // A file that is not a cabinet.
    EXPECT_FALSE(Cabinet::unpack(source, dir.filePath(QStringLiteral("none.dat")), &error));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.dat"))));
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// What a folder holds besides its sound cabinet, hidden entries included.
QStringList othersIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(QStringLiteral("damaged.cab"));
    return names;
}

// A cabinet comes from a backup volume, which the user may have picked from anywhere: a name inside
// it never picks where its file goes, and a damaged one is refused with nothing left behind.
TEST(Cabinet, ANameThatClimbsOutOfTheFolderStaysInTheTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("restore")));
    const QString source = dir.filePath(QStringLiteral("set.dat"));
    writeAll(source, QByteArrayLiteral("账套数据"));
    for (const char *name : {"../../escape.dat", "/tmp/escape.dat", "..\\..\\escape.dat", "restore/../../escape.dat"}) {
        SCOPED_TRACE(name);
        const QString packed = dir.filePath(QStringLiteral("set.cab"));
        QString error;
        ASSERT_TRUE(Cabinet::pack(source, QString::fromLatin1(name), packed, &error)) << error.toStdString();
        const QString target = dir.filePath(QStringLiteral("restore/back.dat"));
        ASSERT_TRUE(Cabinet::unpack(packed, target, &error)) << error.toStdString();
        EXPECT_EQ(readAll(target), QByteArrayLiteral("账套数据"));
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("restore"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("back.dat")});
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape.dat"))));
        QFile::remove(target);
        QFile::remove(packed);
    }
}

TEST(Cabinet, DamagedCabinetsAreUnpackedWholeOrRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Several of the format's 32 KiB blocks, some compressing and some not.
    QByteArray data;
    for (int i = 0; data.size() < 70000; ++i)
        data += QByteArray::number(i) + " 货位甲\n";
    QByteArray noise(30000, Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    data += noise;
    const QString source = dir.filePath(QStringLiteral("set.dat"));
    writeAll(source, data);
    const QString packed = dir.filePath(QStringLiteral("set.cab"));
    QString error;
    ASSERT_TRUE(Cabinet::pack(source, QStringLiteral("Storage.tmp"), packed, &error)) << error.toStdString();
    const QByteArray sound = readAll(packed);
    ASSERT_GT(sound.size(), 200);

    QDir(dir.path()).mkdir(QStringLiteral("work"));
    const QString work = dir.filePath(QStringLiteral("work"));
    const QString damagedPath = dir.filePath(QStringLiteral("work/damaged.cab"));
    const QString target = dir.filePath(QStringLiteral("work/back.dat"));
    for (const quint32 start : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << "random run " << start);
        QRandomGenerator random(start);
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE(::testing::Message() << "round " << round);
            QByteArray bytes = sound;
            const int kind = random.bounded(5);
            // The cabinet's header, its folder and file entries and the first block's header lie in
            // the first 0x60 bytes.
            const int within = kind <= 1 ? 0x60 : int(bytes.size());
            const int changes = 1 + random.bounded(4);
            for (int i = 0; i < changes; ++i) {
                const int at = random.bounded(within);
                bytes[at] = random.bounded(2) ? char(random.bounded(256)) : char(0xFF);
            }
            if (kind == 2)
                bytes.truncate(random.bounded(int(bytes.size())));
            else if (kind == 3)
                bytes.append(QByteArray(1 + random.bounded(3000), char(random.bounded(256))));
            writeAll(damagedPath, bytes);
            const bool unpacked = Cabinet::unpack(damagedPath, target, &error);
            if (unpacked) {
                // The blocks' checksums let no damaged byte through: the file comes out whole, under
                // the chosen name alone.
                EXPECT_EQ(readAll(target), data);
                EXPECT_EQ(othersIn(work), QStringList{QStringLiteral("back.dat")});
            } else {
                EXPECT_FALSE(error.isEmpty());
                EXPECT_EQ(othersIn(work), QStringList{});
            }
            QFile::remove(target);
        }
    }
}

} // namespace
} // namespace kv
