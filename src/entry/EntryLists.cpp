/*
 * Turns a combo's index and the entry mode into a SELECT with its bound values, and reads the
 * result into list items. EntryListQuery touches no database; ReadEntryList runs what it built. An
 * empty statement is the agreed sign for "no list" and passes through both without an error. The
 * narrowing texts travel as parameters, so only column, table and role names fixed in the code are
 * put into those statements.
 */
#include "entry/EntryLists.h"

#include "platform/Database.h"
#include "core/DocKind.h"
#include "core/SysInfoTable.h"
#include "core/GoodsTable.h"
#include "core/SchemaHelpers.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kv {

namespace {

const QString kStockTable = QStringLiteral("当前库存表");
const QString kStockView = QStringLiteral("库存数量表");

QString distinctOf(const QString &column, const QString &source)
{
    return QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(column, source);
}

// The narrowing list may be shorter than the columns; a text that is not there counts as empty.
QString narrowingText(const QStringList &narrowing, int i)
{
    return i < narrowing.size() ? narrowing.at(i) : QString();
}

// Narrows a cascade list by the texts of the combos before it. An empty text also names goods whose
// field holds Null, as goods stored by other tools or earlier builds do, so that the cascade reaches
// them as the goods lookups do.
void narrowBy(EntryListSource &s, const QStringList &columns, const QStringList &narrowing)
{
    // Each column adds one term and its value twice, so two columns give the parameters a, a, b,
    // b. Terms and parameters must be added in the same order, since the values are matched by
    // position.
    QStringList terms;
    for (int i = 0; i < columns.size(); ++i) {
        const QString bound = TextOrNullBound(narrowingText(narrowing, i));
        terms << TextOrNullSql(columns.at(i));
        s.params << bound << bound;
    }
    // Expects a statement without a WHERE of its own and at least one column.
    s.sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// The role flag of 雇员信息表 for the handler list of a mode.
QString handlerRole(int entryMode)
{
    static const QStringList roles{QStringLiteral("ITrans"), QStringLiteral("OTrans"), QStringLiteral("MTrans"),
                                   QStringLiteral("DTrans")};
    // The mode itself is the index into roles, so the check must come before at(), which does not
    // allow an index out of range.
    return isRecordKind(entryMode) ? roles.at(entryMode) : QString();
}

// The partner flag of 客户信息表 for the party list; transfers list locations instead.
QString partyRole(int entryMode)
{
    switch (entryMode) {
    case DocKind::StockIn: return QStringLiteral("Supplier");
    case DocKind::StockOut: return QStringLiteral("Customer");
    case DocKind::Processing: return QStringLiteral("Relative");
    default: return QString();
    }
}

} // namespace

QString EntryGoodsSource(int entryMode)
{
    // Serves the lists of combos 0, 1, 2 and 4; the location lists read the stock sources in every
    // mode.
    return entryMode == DocKind::StockIn || entryMode == DocKind::GoodsRegistration ? kGoodsTable : kStockView;
}

EntryListSource EntryListQuery(int entryMode, int index, bool bCascade, const QStringList &narrowing)
{
    const QString goods = EntryGoodsSource(entryMode);
    EntryListSource s;
    switch (index) {
    case 0:
        s.sql = distinctOf(QStringLiteral("类别"), goods);
        break;
    case 1:
        s.sql = distinctOf(QStringLiteral("名称"), goods);
        if (bCascade)
            narrowBy(s, {QStringLiteral("类别")}, narrowing);
        break;
    case 2:
        s.sql = distinctOf(QStringLiteral("型号"), goods);
        if (bCascade)
            narrowBy(s, {QStringLiteral("类别"), QStringLiteral("名称")}, narrowing);
        break;
    case 3:
        // Narrowing needs the goods columns beside the location, so it reads the view; the plain
        // list takes the locations from the stock table.
        if (bCascade) {
            s.sql = distinctOf(QStringLiteral("货位"), kStockView);
            narrowBy(s, {QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("型号")}, narrowing);
        } else {
            s.sql = distinctOf(QStringLiteral("货位"), kStockTable);
        }
        break;
    case 4:
        s.sql = distinctOf(QStringLiteral("单位"), goods);
        break;
    case 5: {
        const QString role = handlerRole(entryMode);
        // A mode without a role leaves the statement empty, so the combo gets no items.
        if (!role.isEmpty())
            s.sql = QStringLiteral("SELECT DISTINCT 姓名,Emp_ID FROM 雇员信息表 WHERE %1").arg(YesSql(role));
        break;
    }
    case 6:
        // In a transfer the other party is a location, so this list has one column and its items
        // keep datum 0. It is not narrowed, even with bCascade.
        if (entryMode == DocKind::Transfer) {
            s.sql = distinctOf(QStringLiteral("货位"), kStockTable);
        } else {
            const QString role = partyRole(entryMode);
            // DISTINCT covers name and ID together, so two partners of the same name both stay in
            // the list, told apart by their datum.
            if (!role.isEmpty())
                s.sql = QStringLiteral("SELECT DISTINCT 客户名称,Cus_ID FROM 客户信息表 WHERE %1").arg(YesSql(role));
        }
        break;
    case 7:
    {
        // The statement comes with its own parameters, which must be taken along with its text.
        const Statement modes = valuesOfTypeStatement(QStringLiteral("DumpMode"));
        s.sql = modes.sql;
        s.params << modes.params;
    }
        break;
    default:
        break;
    }
    return s;
}

QList<EntryListItem> ReadEntryList(Database &db, const EntryListSource &source)
{
    QList<EntryListItem> items;
    if (source.sql.isEmpty())
        return items;
    QSqlQuery q = db.exec(source.sql, source.params);
    // The number of columns, not the combo index, decides whether a datum is read, so a new
    // two-column query must have its ID second.
    const bool withDatum = q.record().count() > 1;
    while (q.next()) {
        EntryListItem item;
        item.text = q.value(0).isNull() ? QString() : q.value(0).toString();
        // A NULL ID becomes 0, the same datum that one-column lists have.
        if (withDatum)
            item.datum = qint32(q.value(1).toLongLong());
        items << item;
    }
    return items;
}

} // namespace kv
