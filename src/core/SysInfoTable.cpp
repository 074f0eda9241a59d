/*
 * Runs single parameterised statements on the settings table and hands back a row count, an open
 * query, an unexecuted statement or an ID. Both updates choose the new value inside the SQL, so
 * nothing is read beforehand that could be out of date by the time of the write.
 */
#include "core/SysInfoTable.h"

#include "platform/DbError.h"

namespace kv {

int flipLockRow(Database &db)
{
    // A No of 0 becomes 1; any other value, Null included, falls to ELSE and becomes 0.
    return db.execAffected(QStringLiteral("UPDATE ") + quotedName(kSysTable)
                           + QStringLiteral(" SET \"No\" = CASE WHEN \"No\"=0 THEN 1 ELSE 0 END WHERE \"ID\"=?"),
                           {kLockRowId});
}

int setDemoByLock(Database &db, const QVariant &id, const QString &type, const QString &markedDemo,
                  const QString &demo)
{
    // The values bind in placeholder order, so both Demo texts precede id and type. A Null No
    // takes the unmarked demo.
    return db.execAffected(QStringLiteral("UPDATE ") + quotedName(kSysTable)
                               + QStringLiteral(" SET \"Demo\" = CASE WHEN \"No\"<>0 THEN ? ELSE ? END "
                                                "WHERE \"ID\"=? AND \"Type\"=?"),
                           {markedDemo, demo, id, type});
}

QSqlQuery groupsOfUser(Database &db, const QVariant &userId)
{
    // The cast sorts "9" before "10", which text order would reverse.
    return db.exec(QStringLiteral("SELECT \"Value\" FROM ") + quotedName(kSysTable)
                       + QStringLiteral(" WHERE \"Type\"=? AND \"No\"=? ORDER BY CAST(\"Value\" AS INTEGER)"),
                   {QStringLiteral("GRelation"), userId});
}

Statement valuesOfTypeStatement(const QString &type)
{
    // In the order the rows were stored, as the options pages list them: the index on (Type, No)
    // would otherwise order processing modes by the mode each is related to.
    return selectStatement(kSysTable, {QStringLiteral("Value"), QStringLiteral("ID")},
                           {{QStringLiteral("Type"), type}}, {QStringLiteral("ID")});
}

int ColumnSetID(Database &db, const QString &layout, const QString &item)
{
    const QVariant id = sysInfoRows(db).first(QStringLiteral("ID"),
                                              {{QStringLiteral("Type"), QStringLiteral("Item")},
                                               {QStringLiteral("Demo"), layout},
                                               {QStringLiteral("Value"), item}},
                                              {QStringLiteral("ID")});
    // Without this check toInt would turn the Null into 0, which a caller could take for an ID.
    if (id.isNull())
        throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
    return id.toInt();
}

} // namespace kv
