#pragma once
// The whole-file lock of an account set. Every running program holds a shared lock on a lock file
// beside the set it has open ("<file name>.lock"); backup, restore and compaction need the set to
// themselves and take the lock exclusively, which fails while another program has the set open.
// The lock file, not the set itself, carries the lock, so it survives the set being replaced by a
// rename. Within one process the locks of one set share a single descriptor: taking the lock
// exclusively while this program holds it shared converts that lock, and letting go converts back.
#include <QString>
#include <memory>

namespace kv {

class AccountSetLock
{
public:
    ~AccountSetLock();
    AccountSetLock(const AccountSetLock &) = delete;
    AccountSetLock &operator=(const AccountSetLock &) = delete;

    // The lock file of the account set at path.
    static QString lockFilePath(const QString &accountSetPath);
    // The shared lock of a program that has the set open; nullptr when the lock file cannot be made
    // (a read-only folder) or another program holds the set exclusively.
    static std::unique_ptr<AccountSetLock> shared(const QString &accountSetPath);
    // The exclusive lock of a whole-file operation; nullptr while another program has the set open.
    static std::unique_ptr<AccountSetLock> exclusive(const QString &accountSetPath);

    bool isExclusive() const { return m_exclusive; }

private:
    AccountSetLock(QString key, bool exclusive) : m_key(std::move(key)), m_exclusive(exclusive) {}
    static std::unique_ptr<AccountSetLock> acquire(const QString &accountSetPath, bool exclusive);
    QString m_key;
    bool m_exclusive;
};

// What the user is told when another program has the set open.
QString setInUseText();

} // namespace kv
