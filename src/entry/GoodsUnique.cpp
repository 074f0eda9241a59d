/*
 * Checks whether goods about to be stored would share a unique key with goods already there. Both
 * overloads bring their values into groups that checkKeyGroups pairs by position with the groups
 * of kGoodsUniqueFields, querying the stored goods once per group. The first clash, shortage of
 * values or database error ends the check, and all of these become a result of 0, with a message
 * unless bSilent is set.
 */
#include "entry/GoodsUnique.h"

#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/UserService.h"
#include "core/GoodsTable.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>

namespace kv {

namespace {

// Raised inside the check; its text is what the user is shown.
struct CheckFailure
{
    QString description;
};

// The stored goods that hold all values of one key group: their IDs.
QList<qint64> goodsHolding(Database &db, const QStringList &fields, const QStringList &values)
{
    // The conditions apply together. An empty value looks for a blank field, so goods lacking a
    // model can still clash with each other. The caller has made sure that there is a value for
    // each field.
    ColumnMatches where;
    for (int i = 0; i < fields.size(); ++i) {
        const QString &value = values.at(i);
        if (value.isEmpty())
            where.append({fields.at(i), {}, ColumnMatch::Blank});
        else
            where.append({fields.at(i), value});
    }
    QSqlQuery q = goodsRows(db).select({QStringLiteral("ID")}, where);
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// Checks each key group of kGoodsUniqueFields, in order, against the stored goods; valueGroups
// holds the values of each group.
int checkKeyGroups(Database &db, UserService &ui, const QList<QStringList> &valueGroups, bool bExisting,
                   long lGoodsID, bool bSilent)
{
    try {
        const QStringList groups = kGoodsUniqueFields.split(QLatin1Char(';'));
        for (int g = 0; g < groups.size(); ++g) {
            // Too few groups or values end the check with a message instead of an index out of
            // range; surplus ones are ignored.
            if (g >= valueGroups.size())
                throw CheckFailure{QStringLiteral("下标越界")};
            const QStringList fields = groups.at(g).split(QLatin1Char(','));
            const QStringList &values = valueGroups.at(g);
            if (values.size() < fields.size())
                throw CheckFailure{QStringLiteral("下标越界")};
            const QList<qint64> ids = goodsHolding(db, fields, values);
            // Goods being modified may find themselves: with bExisting and lGoodsID 7, the result
            // {7} passes, while {9} or {7, 9} clashes. For new goods a single hit is a clash.
            const bool clash = ids.size() > 1 || (ids.size() == 1 && !(bExisting && ids.first() == lGoodsID));
            if (clash)
                throw CheckFailure{QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[%1]").arg(groups.at(g))};
        }
        // Reached only when every key group has passed.
        return 1;
    } catch (const CheckFailure &failure) {
        if (!bSilent)
            ui.message(failure.description, MsgIcon::Warning);
    } catch (const DbError &e) {
        if (!bSilent)
            ui.message(e.message(), MsgIcon::Warning);
    }
    // Runs on failure only, shown or silent; pending events are handled before the caller gets its
    // 0.
    QCoreApplication::processEvents();
    return 0;
}

} // namespace

int CheckGoodsUnique(Database &db, UserService &ui, const QString &sKeys, bool bExisting, long lGoodsID,
                     bool bSilent)
{
    QList<QStringList> valueGroups;
    // Empty parts are kept, so "A,,B" still has B in third place. The values themselves must hold
    // no comma or semicolon; the overload with GoodsKeyValues takes them unsplit.
    for (const QString &group : sKeys.split(QLatin1Char(';')))
        valueGroups << group.split(QLatin1Char(','));
    return checkKeyGroups(db, ui, valueGroups, bExisting, lGoodsID, bSilent);
}

int CheckGoodsUnique(Database &db, UserService &ui, const GoodsKeyValues &keys, bool bExisting, long lGoodsID,
                     bool bSilent)
{
    // Groups and values must stand in the order of kGoodsUniqueFields, since they are matched by
    // position alone.
    return checkKeyGroups(db, ui, {{keys.code}, {keys.category, keys.name, keys.model}}, bExisting, lGoodsID,
                          bSilent);
}

} // namespace kv
