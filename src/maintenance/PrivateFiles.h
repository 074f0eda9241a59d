#pragma once
// The private files of the whole-file operations: a unique name beside the file being made, removed
// with its journals unless kept, and syncing a file or a folder to disk before a rename counts.
#include <QString>

namespace kv {

// A private, unique name in a folder for a file about to be made there; the file and any journal
// SQLite left beside it are removed when the guard ends unless it was kept.
class TempPath
{
public:
    TempPath(const QString &folder, const QString &stem);
    ~TempPath();
    TempPath(const TempPath &) = delete;
    TempPath &operator=(const TempPath &) = delete;
    const QString &path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// True when the file (folder) is on the disk; false when it cannot be opened or the disk refused it.
bool syncFile(const QString &path);
bool syncFolder(const QString &folder);

} // namespace kv
