#pragma once
// Cabinet files (MSZIP) of one file, packed and unpacked in this process: the compressed payload of
// an external backup. The rest of the program sees only paths and error texts, not the library.
#include <QString>
#include <functional>

namespace kv::Cabinet {

// The largest file one cabinet holds here. The format counts a folder's blocks of 32 KiB in 16 bits
// and keeps the whole cabinet below 2 GiB; this leaves room for the blocks' own overhead when the
// data does not compress.
constexpr qint64 kLargestFile = qint64(0x7FF00000);

// Packs the file at source as the single file `name` of a new cabinet at target (which must not
// exist; it is made readable by its owner only). False with the reason in *error; a partial target
// is removed. progress (may be empty) is called on the caller's thread every 50 ms while the work
// runs on another.
bool pack(const QString &source, const QString &name, const QString &target, QString *error,
          const std::function<void()> &progress = {});

// Unpacks the single file of the cabinet at source into target (which must not exist), through a
// private folder beside target. Refuses a cabinet that is damaged, holds other than one file, or
// whose file comes out in another size than the cabinet says. False with the reason in *error;
// nothing is left at target then. progress as for pack.
bool unpack(const QString &source, const QString &target, QString *error, const std::function<void()> &progress = {});

} // namespace kv::Cabinet
