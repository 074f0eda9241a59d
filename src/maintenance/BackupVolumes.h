#pragma once
// The volumes of an external backup: a payload file (a compacted copy of the account set, or a
// cabinet holding it) cut into numbered volume files, each with a 28-byte header, every byte stored
// scrambled by its position in the file. The writer asks for disk changes when the target is a
// removable medium too small for the payload; the reader checks every volume's header before it
// joins the payload back together.
#include <QByteArray>
#include <QString>
#include <functional>

namespace kv {

class UserService;

namespace BackupVolume {

constexpr int kHeaderSize = 28;
// The writer and reader pass the payload in blocks of this size (windows repaint between blocks).
constexpr int kBlockSize = 1 << 20;
constexpr int kMaxVolumes = 255;
// A volume file is at most the medium's capacity less this; its payload room 28 bytes less again.
constexpr qint64 kVolumeReserve = 4048;
constexpr qint64 kPayloadReserve = kVolumeReserve + kHeaderSize;
// A payload may exceed the measured free space by this much and still be tried as one volume.
constexpr qint64 kFreeSlack = 5000;

inline const char kCabinetMarker[] = "LORNAVETSIK";
inline const char kPlainMarker[] = "VETSIKLORNA";

// The key byte of file position p (1-based), 0..254; it depends on the position alone.
int keyByte(qint64 position);
// Scrambles (or unscrambles) bytes that lie at the file positions from `position` on.
void scramble(QByteArray &bytes, qint64 position);
void unscramble(QByteArray &bytes, qint64 position);

struct Header
{
    QByteArray stamp;    // "YYYYMMDDHHMMSS", the same in every volume of a set
    bool cabinet = false;
    int count = 1;
    int number = 1;
};
// The 28 header bytes, scrambled, with the salt byte given.
QByteArray encodeHeader(const Header &header, quint8 salt);
// Reads a scrambled header; false when the marker is neither of the two.
bool decodeHeader(const QByteArray &scrambled, Header &header);

// The path of volume n (1-based) of a set whose first volume is firstPath: the first keeps its name
// (".KVB" added when it has no dot), the later ones take the base and ".002", ".003", ...
QString volumePath(const QString &firstPath, int number);

} // namespace BackupVolume

// Where volumes go: what kind of medium a folder lies on, how large it is and how much is free.
// The program measures the real file system; tests simulate a diskette.
class VolumeMedium
{
public:
    enum class Kind { Network, Removable, Fixed };
    virtual ~VolumeMedium() = default;
    // False when the folder cannot be used (missing, not a folder).
    virtual bool available(const QString &folder) const = 0;
    virtual Kind kind(const QString &folder) const = 0;
    virtual qint64 capacity(const QString &folder) const = 0;
    virtual qint64 freeSpace(const QString &folder) const = 0;
};

// The file systems of this computer (QStorageInfo); removable media are those the system marks
// removable (the block device's "removable" flag, or mounted by udisks under /media or /run/media).
class SystemVolumeMedium : public VolumeMedium
{
public:
    bool available(const QString &folder) const override;
    Kind kind(const QString &folder) const override;
    qint64 capacity(const QString &folder) const override;
    qint64 freeSpace(const QString &folder) const override;
};

struct VolumeIO
{
    UserService &ui;
    const VolumeMedium &medium;
    bool quiet = false;
    // Lets window messages run between blocks (the program passes processEvents).
    std::function<void()> idle;
};

// Cuts the payload file into volumes starting at target (trimmed; on return the path of the last
// volume written). 1 when every volume was written, 0 after a refusal, a cancel or a reported error.
int WriteBackupVolumes(const VolumeIO &io, const QString &source, QString &target, bool compressed);
// Checks and joins the volumes starting at source (on return the last volume opened) into target,
// which is replaced. compressed receives the marker's meaning. 1 on success, 0 otherwise (reported).
int ReadBackupVolumes(const VolumeIO &io, QString &source, const QString &target, bool &compressed);

} // namespace kv
