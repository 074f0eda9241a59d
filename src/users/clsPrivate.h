#pragma once
// One user or group account of the open account set: identity, name, lock, password (users) or
// description (groups), memberships and rights, all kept as rows of 系统信息表. The logged-in user
// (CurrentUser) is one of these, loaded with its groups' rights combined; every rights test of the
// program is prvValue() on it and reads memory only.
//
// Members report through CurrentState() (the PrivateState codes below) and show their own failures
// through the user service; only setID() lets a database failure reach its caller.
#include "platform/UserService.h"
#include "core/PasswordHash.h"
#include "users/Rights.h"

#include <QList>
#include <QString>
#include <QVector>
#include <functional>

namespace kv {

class CurrentDB;
class UserService;
class SealedPassword;

// The result code of the last operation of a clsPrivate.
namespace PrivateState {
constexpr int New = 0;            // nothing loaded or saved yet
constexpr int Done = 1;           // the account exists and was read or written
constexpr int Cloning = 4;        // only inside PrvClone
constexpr int NotFound = 8;       // not found, or deleted
constexpr int Taken = 16;         // name taken, cloning onto itself, already linked, still referenced
constexpr int Error = 32;         // database failure, no such row for setID(), refused clone
constexpr int EmptyName = 64;     // Create with an empty name
constexpr int InvalidRights = 128;// rights refused by a rule; nothing of the rights written
} // namespace PrivateState

// Bits of Save's lAction.
namespace SaveAction {
constexpr int Name = 1;
constexpr int Demo = 2;       // password or description, with the lock marker, and the lock flag
constexpr int Lock = 4;
constexpr int Rights = 8;
constexpr int All = 31;
} // namespace SaveAction

// What every account object reaches: the open account set, the user, and whether the open set has
// the current format (an older one restricts combined rights).
struct AccountContext
{
    CurrentDB *db = nullptr;
    UserService *ui = nullptr;
    std::function<bool()> isCurrentVersion;   // empty: the current format
    PasswordCost passwordCost = PasswordCost::Interactive;
};

// The ID of the built-in senior administrator.
constexpr int kSeniorAdministratorID = 13;
// Put in front of Demo while the account is locked.
inline constexpr char16_t kLockMarker = u'\u00FF';

class clsPrivate
{
public:
    explicit clsPrivate(const AccountContext &context);

    QString Name;      // account name
    int LogID = 0;     // the session's 使用记录表 row; written by the session code only

    // --- identity and state ---
    int ID() const { return m_id; }
    // Reads the row's kind: state 1 for a user or group row, 32 otherwise. Raises DbError.
    void setID(int vData);
    int PrvType() const { return m_type; }          // 0 user, 1 group
    void setPrvType(int vData) { m_type = vData; }
    bool Locked() const { return m_locked; }
    void setLocked(bool vData);                     // ignored for the senior administrator
    bool Combined() const { return m_combined; }
    void setCombined(bool vData);                   // ignored for a group
    int CurrentState() const { return m_state; }
    bool SysRemained() const { return m_sysRemained; }

    // --- account ---
    // Finds the account by ID (bReferID) or by Type and Name; bSimplified reads the account row only.
    // lAppMode is accepted and not used.
    void Load(bool bReferID, bool bSimplified, int lAppMode = 0);
    // Writes the parts named by the SaveAction bits; a new account (state 0) or a clone target is
    // added when missing. Rights are checked by the rules first and refused with a message (128).
    void Save(bool bReferID, int lAction);
    void Create(const QString &vData = {});
    void Kill();
    void PrvClone(const QString &sData);
    // Sets the password (users, stored protected) or description (groups); saved at once in state 1.
    void NewPWD(const QString &vData);
    // True when the account is loaded (state 1) and the trimmed text matches its password. A clear
    // stored password that matches is rewritten in the protected form.
    bool CheckPWD(const QString &sOrignalPWD);
    bool CheckPWD(const SealedPassword &password);

    // --- memberships ---
    void AppendGroup(int lGroupID);
    void DropGroup(int lGroupID);
    int RelIDs(int vData) const;
    int RelCount() const { return int(m_relIDs.size()); }
    bool IsRel(int lRelID) const { return m_relIDs.contains(lRelID); }
    QString RelName(int vData) const;

    // --- rights ---
    bool prvValue(int vData, int lPrvType) const;
    void SetPrvValue(int vData, bool bPrvValue);
    void PrvPunch(int vData);
    QString PrvName(int vData) const;
    int PrvCount() const { return m_prvCount; }
    bool NeedSave() const { return m_needSave; }
    // The rights a save wrote were not kept (the change around the save was undone): they are
    // pending again, to be offered for saving as edited ones are.
    void markRightsUnsaved() { m_needSave = true; }
    bool HideRight() const { return m_hideRight; }
    int SuitLeft(int lInit) const;
    int SuitRight(int lInit) const;
    // The PrvCode last read or written.
    QString PrvCode() const { return m_prvCode; }

private:
    QString typeName() const;
    QString rightsTypeName() const;
    QString DefaultRights(int category, RightsTemplate which) const;
    QString PackRights() const;
    void UnpackRights(const QString &code, RightsDigits &digits, bool merge) const;
    void fillArrays(const RightsDigits &digits);
    bool checkRules();
    void readMemberships();
    // Writes password or description keeping the lock flag the account set holds.
    bool writeDemoKeepingLock(const QString &demo);
    bool isSeniorAdministratorName(const QString &name) const;
    void upgradeClearPassword(const QString &protectedForm);
    void show(const QString &text, MsgIcon icon) const;
    void refuseSeniorName() const;

    AccountContext m_ctx;
    int m_type = 0;
    int m_id = 0;
    bool m_hideRight = false;
    std::array<QVector<bool>, kRightCategories> m_rights;
    int m_prvCount = 0;
    QStringList m_prvNames;
    QVector<bool> m_working;
    QVector<int> m_relIDs;
    bool m_locked = false;
    bool m_sysRemained = false;
    bool m_combined = false;
    bool m_needSave = false;
    QString m_password;        // as stored in Demo, without the lock marker
    int m_category = -1;
    int m_state = PrivateState::New;
    QString m_prvCode;
};

} // namespace kv
