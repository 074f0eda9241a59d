/*
 * Keeps one account in memory and translates it to and from the rows of the system table. Load
 * turns the packed rights code into one array of booleans per category, and saving reverses that.
 * Edits go through a working copy of the selected category, which PrvPunch puts back into the
 * arrays before they are checked and packed. Create and PrvClone both run through Save, and the
 * state they set beforehand decides whether a missing row is added and an existing one refused or
 * overwritten.
 */
#include "users/clsPrivate.h"
#include "users/SealedPassword.h"
#include "users/Sessions.h"

#include "core/CurrentDB.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "core/SysInfoTable.h"

#include <QSqlQuery>
#include <exception>

namespace kv {

namespace {

// Values of Type, which decide what the other columns mean. Operator and Group rows hold the name
// in Value, the lock flag in No and the password or description in Demo. UPrivate and GPrivate
// rows hold the account's ID in No and its packed rights in Demo. A GRelation row holds the user's
// ID in No and the group's ID, as text, in Value.
const QString kOperator = QStringLiteral("Operator");
const QString kGroup = QStringLiteral("Group");
const QString kUPrivate = QStringLiteral("UPrivate");
const QString kGPrivate = QStringLiteral("GPrivate");
const QString kGRelation = QStringLiteral("GRelation");

const QString kID = QStringLiteral("ID");
const QString kType = QStringLiteral("Type");
const QString kNo = QStringLiteral("No");
const QString kValue = QStringLiteral("Value");
const QString kDemo = QStringLiteral("Demo");

// An account row (ID, No, Value, Demo) by ID and Type, or by Type and name (letter case ignored).
QSqlQuery selectAccount(Database &db, bool byId, int id, const QString &type, const QString &name)
{
    // Load reads these columns by position, so their order must not change without changing it
    // too.
    const QStringList columns{kID, kNo, kValue, kDemo};
    if (byId)
        return sysInfoRows(db).select(columns, {{kID, id}, {kType, type}}, {kID}, 1);
    return sysInfoRows(db).select(columns, {{kType, type}, {kValue, name, ColumnMatch::EqualText}}, {kID}, 1);
}

// The membership row of a user in a group.
ColumnMatches membership(int userId, int groupId)
{
    return {{kType, kGRelation}, {kNo, userId}, {kValue, QString::number(groupId)}};
}

void addMembership(Database &db, int userId, int groupId)
{
    sysInfoRows(db).insert({{kType, kGRelation}, {kNo, userId}, {kValue, QString::number(groupId)}});
}

} // namespace

clsPrivate::clsPrivate(const AccountContext &context) : m_ctx(context)
{
    // Sized before anything is loaded, so that index checks work on a fresh object and every right
    // starts as denied; fillArrays later keeps these sizes.
    for (int c = 0; c < kRightCategories; ++c)
        m_rights[c] = QVector<bool>(rightCount(c), false);
}

void clsPrivate::show(const QString &text, MsgIcon icon) const
{
    if (m_ctx.ui)
        m_ctx.ui->message(text, icon);
}

QString clsPrivate::typeName() const
{
    return m_type == 1 ? kGroup : kOperator;
}

QString clsPrivate::rightsTypeName() const
{
    return m_type == 1 ? kGPrivate : kUPrivate;
}

// --- identity ---------------------------------------------------------------------------------

void clsPrivate::setID(int vData)
{
    // The query runs before any member changes, so a DbError leaves the object as it was.
    QSqlQuery q = sysInfoRows(m_ctx.db->get()).select({kType}, {{kID, vData}});
    m_id = vData;
    m_state = PrivateState::Error;
    if (q.next()) {
        const QString type = q.value(0).toString();
        if (type.compare(kOperator, Qt::CaseInsensitive) == 0) {
            m_type = 0;
            m_state = PrivateState::Done;
        } else if (type.compare(kGroup, Qt::CaseInsensitive) == 0) {
            m_type = 1;
            m_state = PrivateState::Done;
        }
    }
    // An ID without an account row must not keep the senior administrator's protection from an
    // earlier load.
    if (m_state == PrivateState::Error)
        m_sysRemained = false;
}

void clsPrivate::setLocked(bool vData)
{
    if (!m_sysRemained)
        m_locked = vData;
}

void clsPrivate::setCombined(bool vData)
{
    if (m_type != 1)
        m_combined = vData;
}

// --- loading ----------------------------------------------------------------------------------

void clsPrivate::Load(bool bReferID, bool bSimplified, int /*lAppMode*/)
{
    try {
        Database &db = m_ctx.db->get();
        // The search is limited to the current type, so setPrvType() or setID() has to come first
        // when a group is meant.
        QSqlQuery q = selectAccount(db, bReferID, m_id, typeName(), Name);
        if (!q.next()) {
            m_state = PrivateState::NotFound;
            return;
        }
        // A search by name ignores letter case, so the stored spelling replaces the one given, and
        // the ID found serves the later queries.
        m_id = q.value(0).toInt();
        Name = q.value(2).toString();
        m_locked = toBool(q.value(1));
        // The marker is removed only from a locked account, since the text of an unlocked one may
        // itself begin with that character. Locked with Demo "ÿabc" gives "abc" here, and Save
        // puts the marker back.
        QString demo = q.value(3).toString();
        if (m_locked && demo.startsWith(QChar(kLockMarker)))
            demo.remove(0, 1);
        m_password = demo;
        m_state = PrivateState::Done;
        // A simplified load stops here: rights, memberships and the unsaved flag keep their
        // earlier values.
        if (bSimplified)
            return;

        // The selection is dropped because PrvPunch would otherwise copy the old working rights
        // over the newly loaded ones.
        m_category = -1;
        m_prvCount = 0;
        m_prvNames.clear();
        m_working.clear();

        // Needs the m_id set above, both to find the rights row and for DefaultRights, which
        // treats the senior administrator's ID specially. An empty or missing code means defaults,
        // not an account without rights.
        m_prvCode = sysInfoRows(db).first(kDemo, {{kType, rightsTypeName()}, {kNo, m_id}}, {kID}).toString();
        RightsDigits digits;
        if (!m_prvCode.isEmpty()) {
            UnpackRights(m_prvCode, digits, false);
        } else {
            for (int c = 0; c < kRightCategories; ++c)
                digits[c] = DefaultRights(c, RightsTemplate::NewAccount);
        }

        // Has to run before the combining below, which takes the groups from m_relIDs.
        readMemberships();

        if (m_combined && m_type == 0) {
            if (!m_relIDs.isEmpty()) {
                QVariantList ids;
                for (int id : std::as_const(m_relIDs))
                    ids << id;
                QSqlQuery groups =
                    sysInfoRows(db).select({kDemo}, {{kType, kGPrivate}, {kNo, ids, ColumnMatch::In}});
                while (groups.next()) {
                    const QString code = groups.value(0).toString();
                    // A group with no stored code adds nothing here; its defaults are not merged
                    // in.
                    if (!code.isEmpty())
                        UnpackRights(code, digits, true);
                }
            }
            // Applied after the groups are merged, so that the restriction covers the rights they
            // brought as well. Without an isCurrentVersion function the set counts as current.
            if (m_ctx.isCurrentVersion && !m_ctx.isCurrentVersion()) {
                for (int c = 0; c < kRightCategories; ++c)
                    digits[c] = maskRights(digits[c], DefaultRights(c, RightsTemplate::Restricted));
            }
        }

        fillArrays(digits);
        m_sysRemained = m_id == kSeniorAdministratorID;
        m_needSave = false;
        m_state = PrivateState::Done;
    } catch (const DbError &e) {
        show(e.message(), MsgIcon::Warning);
    }
}

void clsPrivate::readMemberships()
{
    Database &db = m_ctx.db->get();
    m_relIDs.clear();
    QSqlQuery q;
    // m_relIDs holds the other side of the link: group IDs for a user, user IDs for a group.
    if (m_type == 0)
        q = groupsOfUser(db, m_id);
    else
        q = sysInfoRows(db).select({kNo}, {{kType, kGRelation}, {kValue, QString::number(m_id)}}, {kNo});
    // Value is a text column, so IDs pass through a trimmed string whichever column they come
    // from.
    while (q.next())
        m_relIDs.append(q.value(0).toString().trimmed().toInt());
}

void clsPrivate::fillArrays(const RightsDigits &digits)
{
    for (int c = 0; c < kRightCategories; ++c) {
        QVector<bool> &rights = m_rights[c];
        // Digits that are missing or not '1' deny the right, so a short code is acceptable: "101"
        // for five rights gives true, false, true, false, false.
        for (int i = 0; i < rights.size(); ++i)
            rights[i] = i < digits[c].size() && digits[c].at(i) == u'1';
    }
    // View rights 5 to 8 are the four that SuitRight chooses from; the flag stays true when none
    // of them is granted.
    m_hideRight = true;
    for (int i = 5; i <= 8; ++i) {
        if (m_rights[ViewRights][i]) {
            m_hideRight = false;
            break;
        }
    }
}

// --- saving -----------------------------------------------------------------------------------

bool clsPrivate::isSeniorAdministratorName(const QString &name) const
{
    return sysInfoRows(m_ctx.db->get())
        .exists({{kID, kSeniorAdministratorID}, {kType, kOperator}, {kValue, name, ColumnMatch::EqualText}});
}

void clsPrivate::refuseSeniorName() const
{
    show(QStringLiteral("对不起!该名称属于系统用户,不能使用!"), MsgIcon::Information);
}

void clsPrivate::Save(bool bReferID, int lAction)
{
    try {
        Database &db = m_ctx.db->get();
        // Demo as it is stored: a locked account with password text "abc" is written as "ÿabc".
        const QString marked = m_locked ? QChar(kLockMarker) + m_password : m_password;
        QSqlQuery q = selectAccount(db, bReferID, m_id, typeName(), Name);
        if (!q.next()) {
            // Only a new account or a clone may add a row. An account that was loaded and has
            // since been deleted is reported as missing, not brought back.
            if (m_state != PrivateState::New && m_state != PrivateState::Cloning) {
                m_state = PrivateState::NotFound;
                return;
            }
            m_id = sysInfoRows(db)
                       .insert({{kType, typeName()}, {kValue, Name}, {kNo, m_locked ? -1 : 0}, {kDemo, marked}})
                       .toInt();
            m_state = PrivateState::Done;
        } else {
            // This is what keeps names unique within a type on creation: a new account finding a
            // row of its name stops before writing anything.
            if (m_state == PrivateState::New) {
                m_state = PrivateState::Taken;
                return;
            }
            const int rowId = q.value(0).toInt();
            // Ends the read before the same table is written below.
            q.finish();
            // The senior administrator's account is never overwritten from another account, and no
            // other user takes its name (which would make the login by name ambiguous).
            if (m_type == 0 && m_id != kSeniorAdministratorID
                && (rowId == kSeniorAdministratorID
                    || ((lAction & SaveAction::Name) && isSeniorAdministratorName(Name)))) {
                refuseSeniorName();
                m_state = PrivateState::Taken;
                return;
            }
            // When cloning onto an existing name, the object moves to that row here, and the
            // rights further down are written under its ID.
            m_id = rowId;
            ColumnValues sets;
            if (lAction & SaveAction::Name)
                sets.append({kValue, Name});
            if (lAction & SaveAction::Demo)
                sets.append({kDemo, marked});
            // The flag goes along with Demo because the marker in that text has to agree with it.
            if (lAction & (SaveAction::Demo | SaveAction::Lock))
                sets.append({kNo, m_locked ? -1 : 0});
            // With the Rights bit alone there is nothing to set in the account row.
            if (!sets.isEmpty())
                sysInfoRows(db).update(sets, {{kID, m_id}});
            m_state = PrivateState::Done;
        }

        // The senior administrator holds every right while no rights row is stored for it, so none is
        // ever written for it.
        if (!(lAction & SaveAction::Rights) || m_sysRemained || m_id == kSeniorAdministratorID)
            return;
        // Combined rights include those of the groups; storing them would turn them into the
        // user's own and they would outlast the membership. The account row has already been
        // written at this point.
        if (m_combined) {
            show(QStringLiteral("组合权限保存错误!"), MsgIcon::Warning);
            m_state = PrivateState::InvalidRights;
            return;
        }
        // Brings the working copy into m_rights without changing the selection; otherwise the
        // latest edits would be neither checked nor packed. With nothing selected it does nothing.
        PrvPunch(m_category);
        if (!checkRules()) {
            m_state = PrivateState::InvalidRights;
            return;
        }
        m_prvCode = PackRights();
        // Update first and insert when no row changed, so that repeated saves keep a single rights
        // row for the account.
        const int changed = sysInfoRows(db).update({{kDemo, m_prvCode}}, {{kType, rightsTypeName()}, {kNo, m_id}});
        if (changed == 0)
            sysInfoRows(db).insert({{kType, rightsTypeName()}, {kNo, m_id}, {kDemo, m_prvCode}});
        m_needSave = false;
        m_state = PrivateState::Done;
    } catch (const DbError &e) {
        show(e.message(), MsgIcon::Warning);
        m_state = PrivateState::Error;
        // Rights the account set refused to store are still unsaved: the flag stays as it was, so
        // that they are offered for saving again rather than dropped without a word.
    }
}

// Tests m_rights, so pending edits must have been brought in with PrvPunch. The first broken rule
// shows its message and ends the check.
bool clsPrivate::checkRules()
{
    const QVector<bool> &view = m_rights[ViewRights];
    const QVector<bool> &operation = m_rights[OperationRights];
    if (!(view[0] || view[1] || view[2] || view[3] || view[4])) {
        show(QStringLiteral("对不起!权限设置不合法.请至少允许查看入库、出库、调拨、处理、利润核算表之一!"),
             MsgIcon::Information);
        return false;
    }
    // Operation right i depends on view right i for the first four: granting operation 2 without
    // view 2 is refused, and the message names operation 2.
    for (int i = 0; i <= 3; ++i) {
        if (operation[i] && !view[i]) {
            // Selects the category at fault, so that the working copy and names afterwards belong
            // to the rights that need correcting.
            PrvPunch(OperationRights);
            show(QStringLiteral("对不起!允许进行入库、出库、调拨、处理等登记操作,必须具有对表的查看权限!")
                     + u'\n' + u'[' + rightNames(OperationRights).at(i) + u']',
                 MsgIcon::Information);
            return false;
        }
    }
    // Both view rights 7 and 8 are required here; one of them is not enough.
    if (m_rights[MaintenanceRights][10] && !(view[7] && view[8])) {
        show(QStringLiteral("对不起!允许管理盘库记录,则必需允许查看当前盘库表及盘库盈亏表!"),
             MsgIcon::Information);
        return false;
    }
    if (m_rights[QueryRights][9] && !view[4]) {
        show(QStringLiteral("对不起!允许进行税费及利润统计,则必需允许查看利润核算表!"),
             MsgIcon::Information);
        return false;
    }
    return true;
}

void clsPrivate::Create(const QString &vData)
{
    // A name of blanks only is refused whether it comes as the argument or was set beforehand.
    Name = (vData.isEmpty() ? Name : vData).trimmed();
    if (Name.isEmpty()) {
        m_state = PrivateState::EmptyName;
        return;
    }
    // Clears the old ID first, so that DefaultRights and Save do not take the new account for the
    // senior administrator when this object held that one before.
    m_id = 0;
    m_state = PrivateState::New;
    RightsDigits digits;
    for (int c = 0; c < kRightCategories; ++c)
        digits[c] = DefaultRights(c, RightsTemplate::NewAccount);
    fillArrays(digits);
    // A category left selected from earlier use must not carry old edits into the new account.
    if (m_category >= 0)
        m_working = m_rights[m_category];
    m_relIDs.clear();
    // A password or lock set on the object before Create is written by this same call.
    Save(false, SaveAction::All);
}

void clsPrivate::Kill()
{
    try {
        const TableRows rows = sysInfoRows(m_ctx.db->get());
        if (m_type == 1) {
            rows.remove({{kType, kGPrivate}, {kNo, m_id}});
            rows.remove({{kType, kGRelation}, {kValue, QString::number(m_id)}});
        } else {
            // Tested before anything is removed, so a refused deletion leaves the user's rights
            // and memberships whole.
            if (UserHasSessions(*m_ctx.db, m_id)) {
                m_state = PrivateState::Taken;
                return;
            }
            rows.remove({{kType, kUPrivate}, {kNo, m_id}});
            rows.remove({{kType, kGRelation}, {kNo, m_id}});
        }
        // The account row goes last: if an earlier removal fails, the account can still be found
        // and the deletion tried again.
        rows.remove({{kID, m_id}, {kType, typeName()}});
        m_state = PrivateState::NotFound;
    } catch (const DbError &e) {
        show(e.message(), MsgIcon::Warning);
        m_state = PrivateState::Error;
    }
}

void clsPrivate::PrvClone(const QString &sData)
{
    // Stands as the result of the early refusals below, unless they set another.
    m_state = PrivateState::Error;
    if (sData.isEmpty() || m_combined)
        return;
    if (sData == Name) {
        m_state = PrivateState::Taken;
        return;
    }
    try {
        if (m_type == 0 && m_id != kSeniorAdministratorID && isSeniorAdministratorName(sData)) {
            refuseSeniorName();
            return;
        }
    } catch (const DbError &e) {
        show(e.message(), MsgIcon::Warning);
        return;
    }

    // Save moves m_id to the clone's row and may still refuse the rights afterwards, so the old
    // identity is kept for going back. After success the object represents the clone, not the
    // source.
    const QString oldName = Name;
    const int oldId = m_id;
    const bool oldSysRemained = m_sysRemained;
    // In this state Save both adds a missing target and overwrites an existing one, where New
    // would refuse the latter.
    m_state = PrivateState::Cloning;
    Name = sData;
    Save(false, SaveAction::All);
    if (m_state != PrivateState::Done) {
        Name = oldName;
        m_id = oldId;
        m_sysRemained = oldSysRemained;
        return;
    }
    try {
        Database &db = m_ctx.db->get();
        if (m_type == 0) {
            // An overwritten target may have links of its own; they are removed so that it ends up
            // with exactly the source's.
            sysInfoRows(db).remove({{kType, kGRelation}, {kNo, m_id}});
            for (int rel : std::as_const(m_relIDs))
                addMembership(db, m_id, rel);
        } else {
            sysInfoRows(db).remove({{kType, kGRelation}, {kValue, QString::number(m_id)}});
            // For a group, m_relIDs holds users, hence the swapped arguments.
            for (int rel : std::as_const(m_relIDs))
                addMembership(db, rel, m_id);
        }
    } catch (const DbError &e) {
        show(e.message(), MsgIcon::Warning);
    }
}

// --- password ---------------------------------------------------------------------------------

bool clsPrivate::writeDemoKeepingLock(const QString &demo)
{
    Database &db = m_ctx.db->get();
    // The lock flag the account set holds decides the marker: an object loaded before the account
    // was locked must not unlock it by writing a password.
    const int changed = setDemoByLock(db, m_id, typeName(), QString(QChar(kLockMarker) + demo), demo);
    if (changed == 0)
        return false;
    // Read back so that the object agrees with the lock flag in the table, which may have changed
    // since it was loaded.
    m_locked = toBool(sysInfoRows(db).first(kNo, {{kID, m_id}}));
    return true;
}

void clsPrivate::NewPWD(const QString &vData)
{
    try {
        // A group's description is stored as plain text. If protecting throws, m_password keeps
        // its old value.
        m_password = m_type == 0 ? ProtectPassword(vData, m_ctx.passwordCost) : vData;
    } catch (const std::exception &e) {
        show(QString::fromLocal8Bit(e.what()), MsgIcon::Warning);
        m_state = PrivateState::Error;
        return;
    }
    // Without a loaded or saved account the value stays in memory, to be written by a later Create
    // or Save.
    if (m_state != PrivateState::Done)
        return;
    try {
        if (!writeDemoKeepingLock(m_password))
            m_state = PrivateState::NotFound;
    } catch (const DbError &e) {
        show(e.message(), MsgIcon::Warning);
        m_state = PrivateState::Error;
    }
}

void clsPrivate::upgradeClearPassword(const QString &protectedForm)
{
    // A failed rewrite leaves the clear password in place; the login itself has succeeded.
    if (protectedForm.isEmpty())
        return;
    try {
        // Memory follows only once a row was changed, so m_password does not claim a form that the
        // table lacks.
        if (writeDemoKeepingLock(protectedForm))
            m_password = protectedForm;
    } catch (const DbError &) {
    } catch (const std::exception &) {
    }
}

bool clsPrivate::CheckPWD(const QString &sOrignalPWD)
{
    if (m_state != PrivateState::Done)
        return false;
    const QString typed = sOrignalPWD.trimmed();
    if (!VerifyPassword(m_password, typed))
        return false;
    // Empty passwords, protected ones and group descriptions are left alone; only a user's clear
    // password is rewritten, and after it has matched.
    if (m_type == 0 && !m_password.isEmpty() && !IsProtectedPassword(m_password)) {
        try {
            upgradeClearPassword(ProtectPassword(typed, m_ctx.passwordCost));
        } catch (const std::exception &) {
        }
    }
    return true;
}

// Same course as the text version, but both the comparison and the new protected form come from
// the sealed object, so no clear text is handled here.
bool clsPrivate::CheckPWD(const SealedPassword &password)
{
    if (m_state != PrivateState::Done || !password.matches(m_password))
        return false;
    if (m_type == 0 && !m_password.isEmpty() && !IsProtectedPassword(m_password)) {
        try {
            upgradeClearPassword(password.protect(m_ctx.passwordCost));
        } catch (const std::exception &) {
        }
    }
    return true;
}

// --- memberships ------------------------------------------------------------------------------

void clsPrivate::AppendGroup(int lGroupID)
{
    // The outcome of an earlier operation does not block this one.
    m_state = PrivateState::Done;
    try {
        Database &db = m_ctx.db->get();
        const QString otherType = m_type == 0 ? kGroup : kOperator;
        const TableRows rows = sysInfoRows(db);
        // Both ends must exist with the expected types, so that no link points to a deleted
        // account or joins two of a kind.
        const bool otherFound = rows.exists({{kID, lGroupID}, {kType, otherType}});
        const bool selfFound = rows.exists({{kID, m_id}, {kType, typeName()}});
        if (!otherFound || !selfFound) {
            m_state = PrivateState::NotFound;
            return;
        }
        // lGroupID is a user's ID when this object is a group. User 20 adding group 31 and group
        // 31 adding user 20 therefore test and write the same row.
        const int userId = m_type == 0 ? m_id : lGroupID;
        const int groupId = m_type == 0 ? lGroupID : m_id;
        if (rows.exists(membership(userId, groupId))) {
            m_state = PrivateState::Taken;
            return;
        }
        addMembership(db, userId, groupId);
        // Added after the insert, so a database failure leaves the list unchanged.
        m_relIDs.append(lGroupID);
        m_state = PrivateState::Done;
    } catch (const DbError &e) {
        show(e.message(), MsgIcon::Warning);
        m_state = PrivateState::Error;
    }
}

void clsPrivate::DropGroup(int lGroupID)
{
    m_state = PrivateState::Done;
    // Dropping an ID that is not linked is no error: the state stays Done and the table is not
    // touched.
    const qsizetype pos = m_relIDs.indexOf(lGroupID);
    if (pos < 0)
        return;
    m_relIDs.remove(pos);
    try {
        const int userId = m_type == 0 ? m_id : lGroupID;
        const int groupId = m_type == 0 ? lGroupID : m_id;
        sysInfoRows(m_ctx.db->get()).remove(membership(userId, groupId));
    } catch (const DbError &e) {
        show(e.message(), MsgIcon::Warning);
        m_state = PrivateState::Error;
    }
}

int clsPrivate::RelIDs(int vData) const
{
    return vData >= 0 && vData < m_relIDs.size() ? m_relIDs.at(vData) : 0;
}

// Takes an account ID, not a position as RelIDs does. A missing row or a database failure gives an
// empty name.
QString clsPrivate::RelName(int vData) const
{
    try {
        return sysInfoRows(m_ctx.db->get()).first(kValue, {{kID, vData}}).toString();
    } catch (const DbError &) {
        return {};
    }
}

// --- rights -----------------------------------------------------------------------------------

QString clsPrivate::DefaultRights(int category, RightsTemplate which) const
{
    return defaultRights(category, which, m_id == kSeniorAdministratorID);
}

QString clsPrivate::PackRights() const
{
    RightsDigits digits;
    for (int c = 0; c < kRightCategories; ++c) {
        QString &d = digits[c];
        // Reads m_rights, so edits still in the working copy are left out. Rights true, false,
        // true become "101".
        for (bool granted : m_rights[c])
            d.append(granted ? u'1' : u'0');
    }
    return packRights(digits);
}

void clsPrivate::UnpackRights(const QString &code, RightsDigits &digits, bool merge) const
{
    unpackRights(code, digits, merge);
}

// Type -1 reads the working copy, including edits not yet applied; 0 and above read the applied
// arrays. A bad index shows a message and denies, while -1 with no category selected denies
// silently.
bool clsPrivate::prvValue(int vData, int lPrvType) const
{
    const QString outOfRange = QStringLiteral("下标越界");
    if (lPrvType < -1 || lPrvType >= kRightCategories) {
        show(outOfRange, MsgIcon::Warning);
        return false;
    }
    if (lPrvType == -1) {
        if (m_category < 0)
            return false;
        if (vData < 0 || vData >= m_working.size()) {
            show(outOfRange, MsgIcon::Warning);
            return false;
        }
        return m_working.at(vData);
    }
    const QVector<bool> &rights = m_rights[lPrvType];
    if (vData < 0 || vData >= rights.size()) {
        show(outOfRange, MsgIcon::Warning);
        return false;
    }
    return rights.at(vData);
}

void clsPrivate::SetPrvValue(int vData, bool bPrvValue)
{
    if (m_sysRemained)
        return;
    // m_prvCount is 0 until PrvPunch selects a category, so an edit before that is refused.
    if (vData < 0 || vData >= m_prvCount) {
        show(QStringLiteral("下标越界"), MsgIcon::Information);
        return;
    }
    // Setting the value already held does not mark the account unsaved; changing a right and then
    // changing it back does.
    if (m_working.at(vData) != bPrvValue) {
        m_working[vData] = bPrvValue;
        m_needSave = true;
    }
}

void clsPrivate::PrvPunch(int vData)
{
    if (vData < -1 || vData >= kRightCategories) {
        show(QStringLiteral("下标越界") + QStringLiteral("\n\n") + QStringLiteral("错误:[9]"),
             MsgIcon::Warning);
        return;
    }
    // The old category is stored before the switch, or its edits would be lost. Going from
    // category 0 to 1 writes the working copy to 0, then loads 1.
    if (m_category >= 0)
        m_rights[m_category] = m_working;
    // -1 or the current category just applies the edits and keeps the selection.
    if (vData == m_category || vData == -1)
        return;
    m_category = vData;
    m_working = m_rights[vData];
    m_prvCount = int(m_working.size());
    m_prvNames = rightNames(vData);
}

QString clsPrivate::PrvName(int vData) const
{
    if (vData < 0 || vData >= m_prvCount || vData >= m_prvNames.size()) {
        show(QStringLiteral("数组参数非法"), MsgIcon::Warning);
        return {};
    }
    return m_prvNames.at(vData);
}

int clsPrivate::SuitLeft(int lInit) const
{
    const QVector<bool> &view = m_rights[ViewRights];
    // The wish is kept if it is granted, otherwise the first granted view is taken: with views 2
    // and 4 granted, 1 gives 2 and 4 stays 4. With none granted the result is 0 as well.
    if (lInit >= 0 && lInit <= 4 && view[lInit])
        return lInit;
    for (int i = 0; i <= 4; ++i) {
        if (view[i])
            return i;
    }
    return 0;
}

int clsPrivate::SuitRight(int lInit) const
{
    const QVector<bool> &view = m_rights[ViewRights];
    // The low two bits bring any value into 0 to 3, so 6 becomes 2 and tests view right 7.
    const int k = lInit & 3;
    if (view[k + 5])
        return k;
    for (int i = 0; i <= 3; ++i) {
        if (view[i + 5])
            return i;
    }
    // 0 is returned here although its view is denied; HideRight() tells this case from a granted
    // 0.
    return 0;
}

} // namespace kv
