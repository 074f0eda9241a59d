/*
 * Cuts a backup payload into numbered volume files and joins such files back into one payload. The
 * writer first measures the target medium to settle how many volumes are needed, then sends
 * consecutive slices of the one open payload through the scrambler, syncs each volume and reads
 * its header back. The reader lets the first volume's header decide how many more to expect, and
 * compares the later ones with it before their bytes are unscrambled and appended. Both count file
 * positions from 1 and start again in each volume, so the header covers 1 to 28 and the slice
 * begins at 29.
 */
#include "maintenance/BackupVolumes.h"

#include "core/FileHelpers.h"
#include "core/StatusLine.h"
#include "platform/Database.h"
#include "platform/UserService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cstring>
#include <limits>
#include <unistd.h>

namespace kv {

namespace BackupVolume {

namespace {

// The offset of the scrambler's positions. Changing it makes every earlier backup unreadable.
constexpr qint64 kScramblerOffset = 19730;

// The generator: a 24-bit linear congruential generator started from the bits of the start value
// taken as a single-precision number, so k(p) is the same on every platform and build. The key is the
// integer part of 255 × state / 2^24, computed in integers; with a 32-bit start value the loops over
// it vectorise.
template<typename Start> inline quint8 keyFrom(Start start)
{
    // A float holds integers exactly only up to 2^24, so beyond that neighbouring start values can
    // round to the same number and share a key: -16777217 becomes -16777216. This rounding is part
    // of the stored format; computing in double would give other keys for large positions.
    const float f = static_cast<float>(start);
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    // The shift folds the sign and upper exponent bits, which the mask would drop, into the low
    // byte of the state.
    quint32 state = (bits + (bits >> 24)) & 0xFFFFFFu;
    // The product may wrap at 2^32 without harm, because only its low 24 bits are kept.
    state = (state * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    // The state is below 2^24, so 255 times it still fits in 32 bits and the result never exceeds
    // 254.
    return quint8((state * 255u) >> 24);
}

const QString kVolumeExtension = QStringLiteral(".KVB");

} // namespace

// The start value is the negated sum of position and offset. Position 1 gives -19731, whose float
// bits are 0xC69A2600; folding makes the state 0x9A26C6, the generator step turns it into
// 15712881, and 255 × 15712881 / 2^24 gives the key 238.
int keyByte(qint64 position)
{
    return keyFrom(-(position + kScramblerOffset));
}

namespace {

// Adds (Sign 1) or subtracts (Sign -1) the keys of the positions whose start values count down from
// `first`. The loop runs over 32-bit lanes: it is vectorised, and cloned for processors with wider
// vectors, since every byte of a backup passes through it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KV_VECTOR_LOOP __attribute__((target_clones("avx2", "default"), optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define KV_VECTOR_LOOP
#endif

// The caller must make sure that first - i stays within qint32 for the whole run, since signed
// overflow is undefined; applyKeys tests this before it calls.
KV_VECTOR_LOOP void addKeysUp(quint8 *data, qint32 size, qint32 first)
{
    for (qint32 i = 0; i < size; ++i)
        data[i] = quint8(data[i] + keyFrom(first - i));
}

KV_VECTOR_LOOP void addKeysDown(quint8 *data, qint32 size, qint32 first)
{
    for (qint32 i = 0; i < size; ++i)
        data[i] = quint8(data[i] - keyFrom(first - i));
}

// Changes the bytes in place. Keys depend on position alone, so data may be passed in blocks of
// any size, provided that position is the file position of the block's first byte. Arithmetic is
// modulo 256, which makes the two signs exact inverses: with key 238, byte 65 is stored as 47, and
// 47 - 238 comes back as 65.
template<int Sign> void applyKeys(QByteArray &bytes, qint64 position)
{
    auto *data = reinterpret_cast<quint8 *>(bytes.data());
    const qint64 start = -(position + kScramblerOffset);
    const qsizetype size = bytes.size();
    // Start values fall as positions rise, so the lowest one is near start - size. If that still
    // fits in 32 bits, the vectorised loops can be used.
    if (start - size > std::numeric_limits<qint32>::min() && size < std::numeric_limits<qint32>::max()) {
        if constexpr (Sign > 0)
            addKeysUp(data, qint32(size), qint32(start));
        else
            addKeysDown(data, qint32(size), qint32(start));
        return;
    }
    // Positions past roughly 2 GiB are handled here with 64-bit start values. A start value that
    // fits both widths converts to the same float, so the choice of loop does not alter the stored
    // bytes.
    for (qsizetype i = 0; i < size; ++i)
        data[i] = quint8(data[i] + Sign * keyFrom(start - i));
}

} // namespace

void scramble(QByteArray &bytes, qint64 position)
{
    applyKeys<1>(bytes, position);
}

void unscramble(QByteArray &bytes, qint64 position)
{
    applyKeys<-1>(bytes, position);
}

// Lays out the salt at offset 0, the stamp at 1 to 14, the marker at 15 to 25, the count at 26 and
// the number at 27. Count and number get one byte each, so 256 would be stored as 0; the caller
// keeps them within kMaxVolumes.
QByteArray encodeHeader(const Header &header, quint8 salt)
{
    QByteArray bytes;
    bytes.reserve(kHeaderSize);
    bytes.append(char(salt));
    // Cutting and padding keep the stamp at exactly 14 bytes, since any other length would shift
    // the marker and the numbers behind it.
    bytes.append(header.stamp.left(14).leftJustified(14, '0'));
    bytes.append(header.cabinet ? kCabinetMarker : kPlainMarker, 11);
    bytes.append(char(quint8(header.count)));
    bytes.append(char(quint8(header.number)));
    scramble(bytes, 1);
    return bytes;
}

// Leaves header untouched when it returns false. The salt is skipped, and the count and number are
// handed over unjudged; ReadBackupVolumes checks them.
bool decodeHeader(const QByteArray &scrambled, Header &header)
{
    if (scrambled.size() < kHeaderSize)
        return false;
    QByteArray bytes = scrambled.left(kHeaderSize);
    unscramble(bytes, 1);
    const QByteArray marker = bytes.mid(15, 11);
    if (marker == QByteArray(kCabinetMarker, 11))
        header.cabinet = true;
    else if (marker == QByteArray(kPlainMarker, 11))
        header.cabinet = false;
    else
        return false;
    header.stamp = bytes.mid(1, 14);
    header.count = quint8(bytes.at(26));
    header.number = quint8(bytes.at(27));
    return true;
}

QString volumePath(const QString &firstPath, int number)
{
    const QFileInfo info(firstPath.trimmed());
    const QString name = info.fileName();
    // The split is at the first dot, not the last: "set.old.KVB" has the base "set" and the
    // extension ".old.KVB", so its second volume is "set.002". A plain "set" becomes "set.KVB" as
    // volume 1 and "set.012" as volume 12.
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? kVolumeExtension : name.mid(dot);
    const QString file = number <= 1 ? base + extension
                                     : base + QLatin1Char('.') + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    return QDir(info.absolutePath()).filePath(file);
}

} // namespace BackupVolume

// --- the medium ---

namespace {

QString mountRoot(const QString &folder)
{
    return QStorageInfo(folder).rootPath();
}

} // namespace

bool SystemVolumeMedium::available(const QString &folder) const
{
    const QFileInfo info(folder);
    return info.isAbsolute() && info.isDir() && QStorageInfo(folder).isValid();
}

VolumeMedium::Kind SystemVolumeMedium::kind(const QString &folder) const
{
    // Asked first, so a network share mounted below /media still counts as network and its space
    // is not measured by the writer.
    if (isOnNetworkFileSystem(folder))
        return Kind::Network;
    const QStorageInfo storage(folder);
    const QString root = storage.rootPath();
    if (root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/")))
        return Kind::Removable;
    // /dev/sdb1 → /sys/block/sdb/removable
    QString device = QString::fromLocal8Bit(storage.device());
    if (device.startsWith(QStringLiteral("/dev/"))) {
        device = device.mid(5);
        // Strips a partition number until the name is that of a whole disk. The existence test
        // protects digits that belong to the disk's own name, as in sr0.
        while (!device.isEmpty() && device.back().isDigit() && !QFileInfo::exists(QStringLiteral("/sys/block/") + device))
            device.chop(1);
        QFile flag(QStringLiteral("/sys/block/%1/removable").arg(device));
        // A flag that cannot be opened leaves the medium classed as fixed, which means the writer
        // will not offer to split a backup across it.
        if (flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1")
            return Kind::Removable;
    }
    return Kind::Fixed;
}

qint64 SystemVolumeMedium::capacity(const QString &folder) const
{
    return QStorageInfo(mountRoot(folder)).bytesTotal();
}

qint64 SystemVolumeMedium::freeSpace(const QString &folder) const
{
    QStorageInfo storage(folder);
    storage.refresh();
    return storage.bytesAvailable();
}

// --- writer and reader ---

namespace {

using namespace BackupVolume;

const QString kBadPath = QStringLiteral("对不起!磁盘不可用或路径不合法.");
const QString kWrongVolume = QStringLiteral("对不起!指定文件卷号错误.");

struct Progress
{
    const VolumeIO &io;
    // The idle callback runs even in quiet mode, because windows must keep responding whether or
    // not the status text is shown.
    void show(qint64 done) const
    {
        if (!io.quiet)
            ShowStatus(io.ui, QStringLiteral("已处理%1字节,").arg(done), true);
        if (io.idle)
            io.idle();
    }
    void clear() const
    {
        if (!io.quiet)
            ShowStatus(io.ui, QString(), false);
    }
};

// Writes the slice [from, from + length) of the payload scrambled after the header of a new volume
// file; false after reporting a failure.
bool writeVolume(const VolumeIO &io, QFile &payload, const QString &path, const Header &header, qint64 length,
                 qint64 &copied)
{
    QFile volume(path);
    // The error text arrives as a finished string, so closing the file afterwards cannot clear it.
    auto fail = [&](const QString &error) {
        io.ui.setWaitCursor(false);
        io.ui.message(error, MsgIcon::Warning);
        volume.close();
        return false;
    };
    io.ui.setWaitCursor(true);
    // A volume the folder refuses is named: the system's text names neither it nor the folder.
    if (!volume.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(QStringLiteral("无法创建文件 ") + QDir::toNativeSeparators(path));
    // The result is ignored, so a file system that cannot store such permissions does not stop the
    // backup.
    volume.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const quint8 salt = quint8(QRandomGenerator::global()->bounded(255));
    // Every write is offered whole: a disk that fills up takes part of a block and refuses the
    // rest, and only the refusal tells the user why.
    if (!writeWhole(volume, encodeHeader(header, salt)))
        return fail(volume.errorString());
    qint64 position = kHeaderSize + 1;
    qint64 left = length;
    QByteArray block;
    while (left > 0) {
        block.resize(std::min<qint64>(left, kBlockSize));
        // Reads on from where the previous volume stopped. The payload's own file position carries
        // the slices from volume to volume, so volumes have to be written in ascending order from
        // the same open file.
        const qint64 size = payload.read(block.data(), block.size());
        // Bytes are still owed here, so an end of file means the payload became shorter than the
        // length measured at the start.
        if (size <= 0)
            return fail(payload.error() != QFileDevice::NoError ? payload.errorString()
                                                                : QStringLiteral("备份数据读取不完整."));
        // A read may return less than was asked for; scrambling and counting must go by what
        // really came.
        block.resize(size);
        scramble(block, position);
        if (!writeWhole(volume, block))
            return fail(volume.errorString());
        position += size;
        left -= size;
        copied += size;
        Progress{io}.show(copied);
    }
    if (!io.quiet)
        ShowStatus(io.ui, QStringLiteral("正在将数据写入磁盘,"), true);
    // The data must have left the system's cache before the caller asks the user to take the disk
    // out.
    if (!volume.flush() || ::fsync(volume.handle()) != 0)
        return fail(volume.errorString());
    volume.close();

    // Read back what was written: the header and the length must be what the set needs.
    QFile check(path);
    Header back;
    // The size is compared first, which catches a cut-off volume. The stamp comparison relies on
    // the caller's stamp having exactly 14 characters, as encodeHeader would pad or cut any other.
    if (!check.open(QIODevice::ReadOnly) || check.size() != kHeaderSize + length
        || !decodeHeader(check.read(kHeaderSize), back) || back.stamp != header.stamp || back.count != header.count
        || back.number != header.number || back.cabinet != header.cabinet)
        return fail(QStringLiteral("备份卷写入后校验失败:") + path);
    io.ui.setWaitCursor(false);
    return true;
}

} // namespace

int WriteBackupVolumes(const VolumeIO &io, const QString &source, QString &target, bool compressed)
{
    UserService &ui = io.ui;
    target = target.trimmed();
    const QString folder = QFileInfo(target).absolutePath();
    if (target.isEmpty() || !io.medium.available(folder)) {
        ui.message(kBadPath, MsgIcon::Warning);
        return 0;
    }
    QFile payload(source.trimmed());
    if (!payload.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        ui.message(payload.errorString(), MsgIcon::Warning);
        return 0;
    }
    const qint64 length = payload.size();
    const VolumeMedium::Kind kind = io.medium.kind(folder);
    qint64 capacity = io.medium.capacity(folder);
    int count = 1;
    // A network target skips the measuring and gets a single volume; a lack of space there shows
    // up as a write error.
    if (kind != VolumeMedium::Kind::Network) {
        for (;;) {
            const qint64 free = io.medium.freeSpace(folder);
            // With 996000 bytes free, a payload of 1000000 is still tried as one volume, because
            // it is below 1001000.
            if (length < free + kFreeSlack)
                break;
            if (kind != VolumeMedium::Kind::Removable) {
                ui.message(QStringLiteral("对不起!磁盘空间不足或只读,请清理当前磁盘或选择其它磁盘后重试."), MsgIcon::Information);
                return 0;
            }
            // The medium would be large enough if it were empty, so another disk is requested
            // instead of splitting. The replacement may differ in size, hence the new capacity
            // reading.
            if (capacity > length + 4000) {
                if (ui.message(QStringLiteral("对不起!当前磁盘空间不足,请更换磁盘后再试."), MsgIcon::Information,
                               MsgButtons::RetryCancel, MsgAnswer::Retry)
                    != MsgAnswer::Retry)
                    return 0;
                capacity = io.medium.capacity(folder);
                continue;
            }
            const qint64 room = capacity - kPayloadReserve;
            // Rounds up. A capacity of 1457664 leaves room for 1453588 bytes, so a payload of
            // 3000000 needs 3 volumes. A medium without any room gets a count above the limit and
            // is refused below. At this point room is less than the payload, so the result is at
            // least 2.
            const qint64 needed = room > 0 ? (length + room - 1) / room : qint64(kMaxVolumes) + 1;
            // The volume number is one byte: refuse before anything is written.
            if (needed > kMaxVolumes) {
                ui.message(QStringLiteral("对不起!备份数据需要%1张以上的磁盘,超出了分卷备份的上限%2张,请选择容量更大的磁盘.")
                               .arg(needed)
                               .arg(kMaxVolumes),
                           MsgIcon::Warning);
                return 0;
            }
            count = int(needed);
            break;
        }
    }

    Header header;
    // Taken once for the whole set: the reader uses the stamp to tell volumes of one backup from
    // those of another.
    header.stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    header.cabinet = compressed;
    header.count = count;
    // Disks inserted later are judged by this same capacity. Less the header it equals the room
    // used for the count above, so the slices add up: 1453588, 1453588 and 92824 for the 3000000
    // bytes of that example.
    const qint64 largest = capacity - kVolumeReserve;
    qint64 copied = 0;
    QString written;
    const auto cancelled = [&] {
        Progress{io}.clear();
        ui.setWaitCursor(false);
        return 0;
    };

    for (int n = 1; n <= count; ++n) {
        if (n > 1
            && ui.message(QStringLiteral("磁盘已满.请取出该盘,并标注为:\n数据备份#%1\n\n插入新盘,按\"确定\"继续..")
                              .arg(QFileInfo(written).fileName()),
                          MsgIcon::Information, MsgButtons::OkCancel, MsgAnswer::Ok)
                   != MsgAnswer::Ok)
            return cancelled();
        const QString path = volumePath(target, n);
        for (;;) {
            if (count > 1) {
                const qint64 free = io.medium.freeSpace(folder);
                // A disk passes if it can take all that remains plus the slack, or one full
                // volume. The last disk may therefore be smaller than the others.
                if (!(free >= length - copied + kFreeSlack || free >= largest)) {
                    // Formatting is left to the system's own tools: ask for an empty medium.
                    if (ui.message(QStringLiteral("对不起!磁盘未空或部分损坏,请更换磁盘,按'确定'后继续."), MsgIcon::Information,
                                   MsgButtons::RetryCancel, MsgAnswer::Retry)
                        != MsgAnswer::Retry)
                        return cancelled();
                    continue;
                }
            }
            if (QFileInfo::exists(path)) {
                const MsgAnswer a = ui.message(QStringLiteral("备份磁盘上存在与备份文件重名的文件,删除吗?\n") + path,
                                               MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::No);
                if (a == MsgAnswer::Cancel)
                    return cancelled();
                if (a == MsgAnswer::Yes) {
                    if (!QFile::remove(path)) {
                        ui.message(QStringLiteral("对不起!无法删除文件:") + path, MsgIcon::Warning);
                        return cancelled();
                    }
                } else {
                    ui.message(kind == VolumeMedium::Kind::Removable
                                   ? QStringLiteral("请更换磁盘,按'确定'后继续.")
                                   : QStringLiteral("请将同名文件更名或移动到其它目录.按'确定'后继续."),
                               MsgIcon::Information);
                }
                // Starts over after either answer: a deletion changes the free space, and a
                // swapped disk or renamed file has to be examined afresh.
                continue;
            }
            break;
        }
        header.number = n;
        // A single volume takes the whole payload even if that exceeds the largest split size,
        // since it was admitted by free space or lies on a network.
        const qint64 slice = count == 1 ? length : std::min(length - copied, largest - kHeaderSize);
        if (!writeVolume(io, payload, path, header, slice, copied))
            return cancelled();
        written = path;
    }
    payload.close();
    // Changed only once the whole set is written; after a cancel or failure the caller still has
    // its trimmed first path.
    target = written;
    if (kind == VolumeMedium::Kind::Removable)
        ui.message(QStringLiteral("备份结束.请取出该盘,并标注为:\n数据备份#") + QFileInfo(written).fileName(),
                   MsgIcon::Information);
    Progress{io}.clear();
    ui.setWaitCursor(false);
    return 1;
}

int ReadBackupVolumes(const VolumeIO &io, QString &source, const QString &target, bool &compressed)
{
    UserService &ui = io.ui;
    source = source.trimmed();
    const QString joinedPath = target.trimmed();
    const QString folder = QFileInfo(joinedPath).absolutePath();
    if (source.isEmpty() || !io.medium.available(folder)) {
        ui.message(kBadPath, MsgIcon::Warning);
        return 0;
    }
    const qint64 free = io.medium.freeSpace(folder);
    // The result needs no check: usually nothing is there, and a file that could not be removed is
    // truncated or refused by the open below.
    QFile::remove(joinedPath);
    QFile joined(joinedPath);
    if (!joined.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        ui.message(joined.errorString(), MsgIcon::Warning);
        return 0;
    }
    joined.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto failed = [&](const QString &text) {
        ui.setWaitCursor(false);
        ui.message(text, MsgIcon::Warning);
        Progress{io}.clear();
        return 0;
    };

    Header first;
    qint64 done = 0;
    // The default count of 1 gets the loop to the first volume, whose header then replaces first
    // and sets the real limit.
    for (int n = 1; n <= first.count; ++n) {
        const QString path = volumePath(source, n);
        QFile volume(path);
        for (;;) {
            QString problem;
            Header header;
            if (!QFileInfo::exists(path)) {
                problem = QStringLiteral("需要下列文件:\n") + path;
            } else if (QFileInfo(path).size() > free - kFreeSlack) {
                return failed(QStringLiteral("对不起!磁盘空间不足或只读,请清理或选择其它磁盘后重试."));
            } else if (!volume.open(QIODevice::ReadOnly)) {
                return failed(volume.errorString());
            } else if (!decodeHeader(volume.read(kHeaderSize), header)) {
                // Volume 1 has nothing to be compared with, so only its number and count are
                // tested. A count of 0 must be refused, or the loop would end after one volume and
                // report success.
                problem = QStringLiteral("指定备份文件格式无法识别!非专用备份文件或文件已受损坏.\n") + QFileInfo(path).fileName();
            } else if ((n > 1 && (header.stamp != first.stamp || header.count != first.count)) || header.number != n
                       || header.count < 1) {
                problem = kWrongVolume;
            }
            if (problem.isEmpty()) {
                if (n == 1) {
                    first = header;
                    compressed = header.cabinet;
                }
                break;
            }
            // The same QFile is opened again on a retry, and opening one that is already open
            // fails.
            volume.close();
            if (ui.message(problem + QStringLiteral("\n请更换磁盘或替换文件后继续.."), MsgIcon::Warning,
                           MsgButtons::RetryCancel, MsgAnswer::Retry)
                != MsgAnswer::Retry)
                return failed(problem);
        }
        source = path;
        ui.setWaitCursor(true);
        // Reading the header has left the file at its 29th byte, and the keys restart there in
        // every volume, exactly as writeVolume applied them.
        qint64 position = kHeaderSize + 1;
        QByteArray block;
        for (;;) {
            block.resize(kBlockSize);
            const qint64 size = volume.read(block.data(), block.size());
            if (size < 0)
                return failed(volume.errorString());
            if (size == 0)
                break;
            block.resize(size);
            unscramble(block, position);
            position += block.size();
            if (!writeWhole(joined, block))
                return failed(joined.errorString());
            done += block.size();
            Progress{io}.show(done);
        }
        volume.close();
        ui.setWaitCursor(false);
    }
    // Not synced here: the restore syncs the file it keeps, and a joined file it only reads from
    // need not reach the disk.
    joined.close();
    // Looked at after closing, because some file systems report a failed write only then.
    if (joined.error() != QFileDevice::NoError)
        return failed(joined.errorString());
    Progress{io}.clear();
    return 1;
}

} // namespace kv
