#pragma once
// What the user and group administration window needs of the account set beyond clsPrivate: the
// account lists it shows, the right that admits an administrator, and one transaction around each
// change it makes, so that a change either happens whole or leaves the accounts as they were.
#include "platform/HeldNotices.h"

#include <QList>
#include <QString>
#include <functional>

namespace kv {

class CurrentDB;
class clsPrivate;

// The right that admits a user to the administration window: 用户权限管理 (操作权限, index 13).
constexpr int kAccountAdminRight = 13;

// True when user is a logged-in account holding 用户权限管理. Reads memory only.
bool MayAdministerAccounts(const clsPrivate *user);

// One user or group row of 系统信息表 as the window lists it.
struct AccountRow
{
    int id = 0;
    QString name;      // Value
    bool locked = false;
    QString demo;      // the description of a group; never read for a user
};

// The users (type 0) or groups (type 1) of the account set, ordered by ID. Raises DbError.
QList<AccountRow> ReadAccountRows(CurrentDB &db, int type);
// The accounts of the given type whose ID is not in exclude, ordered by ID. Raises DbError.
QList<AccountRow> ReadAccountRowsExcept(CurrentDB &db, int type, const QList<int> &exclude);
// The ID of another account of the type (users and groups apart) whose name equals name under the
// account set's text comparison (letter case ignored); 0 when there is none. Raises DbError.
int OtherAccountNamed(CurrentDB &db, int type, const QString &name, int exceptId);
// Whether the account set still holds a user (type 0) or group (type 1) with that ID. Raises DbError.
bool AccountExists(CurrentDB &db, int type, int id);

// Passes every call on to the user service it wraps and notes whether a message reported a failure
// (warning or critical icon): clsPrivate shows its database failures and keeps going, and the window
// must not keep a change that went half wrong. While it holds, a message that only informs waits
// until release(): one box left open must not keep the account set locked for the other workstations.
class FailureWatch : public HeldNotices
{
public:
    explicit FailureWatch(UserService &target) : HeldNotices(target) {}

    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override;

    void reset() { m_failed = false; }
    bool failed() const { return m_failed; }

private:
    bool m_failed = false;
};

// Runs change inside one transaction (BEGIN IMMEDIATE: the writer lock of the account set) and keeps
// it only when change returns true and watch saw no failure reported meanwhile; otherwise every row it
// wrote is rolled back. The messages change shows that ask nothing appear after the transaction has
// ended, in their order. Returns whether the change was kept. Raises DbError when the transaction
// cannot begin (another workstation holds the lock past its bound) or cannot be committed.
bool RunAccountChange(CurrentDB &db, FailureWatch &watch, const std::function<bool()> &change);

} // namespace kv
