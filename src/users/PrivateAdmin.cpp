/*
 * Reads and checks account rows in the system table and runs account changes inside one
 * transaction. The two list readers share one query, whose rows become AccountRow values. For a
 * change, FailureWatch sits in the path of the messages: the flag it raises on a warning or
 * critical one decides, together with the change's own result, between commit and rollback.
 */
#include "users/PrivateAdmin.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"

#include "core/CurrentDB.h"
#include "core/SysInfoTable.h"
#include "platform/Database.h"
#include "platform/Values.h"

#include <QSqlQuery>
#include <utility>

namespace kv {

namespace {

QString accountType(int type)
{
    return type == 1 ? QStringLiteral("Group") : QStringLiteral("Operator");
}

// Reads the columns by position, so the select in ReadAccountRowsExcept must keep the order ID,
// Value, No, Demo.
AccountRow rowOf(const QSqlQuery &q)
{
    AccountRow row;
    row.id = q.value(0).toInt();
    row.name = q.value(1).toString();
    // Old account sets may hold the flag as -1 or as the word True.
    row.locked = toBool(q.value(2));
    row.demo = q.value(3).toString();
    // Only one leading marker is cut off, and only from a locked row; an unlocked row keeps it as
    // text.
    if (row.locked && row.demo.startsWith(QChar(kLockMarker)))
        row.demo.remove(0, 1);
    return row;
}

} // namespace

// Null and ID 0 are refused before the right is looked up.
bool MayAdministerAccounts(const clsPrivate *user)
{
    return user && user->ID() != 0 && user->prvValue(kAccountAdminRight, OperationRights);
}

QList<AccountRow> ReadAccountRows(CurrentDB &db, int type)
{
    return ReadAccountRowsExcept(db, type, {});
}

QList<AccountRow> ReadAccountRowsExcept(CurrentDB &db, int type, const QList<int> &exclude)
{
    ColumnMatches where{{QStringLiteral("Type"), accountType(type)}};
    if (!exclude.isEmpty()) {
        QVariantList ids;
        for (int id : exclude)
            ids << id;
        where.append({QStringLiteral("ID"), ids, ColumnMatch::NotIn});
    }
    QSqlQuery q = sysInfoRows(db.get())
                      .select({QStringLiteral("ID"), QStringLiteral("Value"), QStringLiteral("No"), QStringLiteral("Demo")},
                              where, {QStringLiteral("ID")});
    QList<AccountRow> rows;
    while (q.next()) {
        AccountRow row = rowOf(q);
        // A user's Demo holds its password: it never leaves this function.
        if (type != 1)
            row.demo.clear();
        rows.append(row);
    }
    return rows;
}

// Leaving out exceptId lets an account keep its own name; no match gives an empty value, which
// toInt turns into 0.
int OtherAccountNamed(CurrentDB &db, int type, const QString &name, int exceptId)
{
    return sysInfoRows(db.get())
        .first(QStringLiteral("ID"),
               {{QStringLiteral("Type"), accountType(type)},
                {QStringLiteral("Value"), name, ColumnMatch::EqualText},
                {QStringLiteral("ID"), exceptId, ColumnMatch::NotEqual}},
               {QStringLiteral("ID")})
        .toInt();
}

bool AccountExists(CurrentDB &db, int type, int id)
{
    return sysInfoRows(db.get()).exists({{QStringLiteral("ID"), id}, {QStringLiteral("Type"), accountType(type)}});
}

MsgAnswer FailureWatch::message(const QString &text, MsgIcon icon, MsgButtons buttons,
                                MsgAnswer defaultAnswer, const QString &title)
{
    if (icon == MsgIcon::Warning || icon == MsgIcon::Critical)
        m_failed = true;
    return HeldNotices::message(text, icon, buttons, defaultAnswer, title);
}

bool RunAccountChange(CurrentDB &db, FailureWatch &watch, const std::function<bool()> &change)
{
    Database &data = db.get();
    // A failure noted during an earlier change would otherwise roll this one back.
    watch.reset();
    // What the change has to say is shown once the transaction has ended, committed or not.
    struct Release
    {
        FailureWatch &watch;
        ~Release() { watch.release(); }
    } release{watch};
    watch.hold();
    // Declared after release and so destroyed before it, also on an exception: the held messages
    // appear only when the transaction is over.
    Transaction transaction(data);
    // The change has to run first, as failed() reflects the messages it shows.
    const bool ok = change() && !watch.failed();
    if (!ok) {
        transaction.rollback();
        return false;
    }
    transaction.commit();
    return true;
}

} // namespace kv
