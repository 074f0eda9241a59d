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
