/*
 * Prepares the searches of the record picker without running them: the functions only turn their
 * arguments into field lists, patterns and SQL. trackKind names the table, key and hidden fields;
 * visibleTrackFields and trackColumnList can turn the table's fields into the SELECT list for
 * buildTrackStatement, which takes its pattern from trackPattern. trackKeyStatement reads one
 * row's key by its ID. Search text and ID are bound values, while the filter becomes part of the
 * SQL text.
 */
#include "core/TrackQuery.h"

#include "platform/SqlDialect.h"
#include "core/TableRows.h"

namespace kv {

TrackKind trackKind(int nKind, const QString &sTable, const QString &sField)
{
    switch (nKind) {
    case 0:
        return {QStringLiteral("货品信息表"), QStringLiteral("货品编码"),
                QStringLiteral("货品编码;类别;名称;型号;Complex,套件"), QString(), QStringLiteral("ID"),
                QStringLiteral("辅助货品选择")};
    case 1:
        return {QStringLiteral("客户信息表"), QStringLiteral("客户名称"), QString(),
                QStringLiteral("Cus_ID;Supplier;Customer;Relative"), QStringLiteral("Cus_ID"),
                QStringLiteral("辅助客户选择")};
    case 2:
        return {QStringLiteral("雇员信息表"), QStringLiteral("姓名"), QString(), QStringLiteral("Emp_ID;*Trans"),
                QStringLiteral("Emp_ID"), QStringLiteral("辅助雇员选择")};
    default: {
        // The settings table keeps the users' passwords in its Demo column: a picker over it lists
        // every other column, never that one.
        const bool settingsTable = sTable.trimmed().compare(QStringLiteral("系统信息表"), Qt::CaseInsensitive) == 0;
        // Here the row key is taken to be in a column named ID, and the title is made from the
        // field: 姓名 gives 辅助姓名选择.
        return {sTable, sField, QString(), settingsTable ? QStringLiteral("Demo") : QString(), QStringLiteral("ID"),
                QStringLiteral("辅助") + sField + QStringLiteral("选择")};
    }
    }
}

QStringList trackMatchModes()
{
    // The digit in front is the mode trackPattern switches on, so the entries must keep this
    // order.
    return {QStringLiteral("0-左端匹配"), QStringLiteral("1-右端匹配"), QStringLiteral("2-任意匹配"),
            QStringLiteral("3-严格匹配"), QStringLiteral("4-所有记录")};
}

// For AB, modes 0 to 3 give AB*, *AB, *AB* and AB. An empty text in mode 3 gives an empty pattern
// and so, like mode 4, sets no search condition.
QString trackPattern(int mode, const QString &sTrack)
{
    switch (mode) {
    case 0: return sTrack + QLatin1Char('*');
    case 1: return QLatin1Char('*') + sTrack;
    case 2: return QLatin1Char('*') + sTrack + QLatin1Char('*');
    case 3: return sTrack;
    default: return QString();
    }
}

QStringList visibleTrackFields(const QList<FieldDef> &fields, const QString &sHids)
{
    const QStringList hidden = sHids.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList names;
    for (const FieldDef &f : fields) {
        bool hide = false;
        for (const QString &h : hidden) {
            const QString entry = h.trimmed();
            // Only an entry with a star is a pattern: *Trans hides ITrans and OTrans, while Cus_ID
            // hides just that field.
            hide = entry.contains(QLatin1Char('*')) ? wildcardMatch(f.name, entry)
                                                    : entry.compare(f.name, Qt::CaseInsensitive) == 0;
            if (hide)
                break;
        }
        if (!hide)
            names.append(f.name);
    }
    return names;
}

QStringList trackColumnList(const QStringList &fieldNames, const QString &idName)
{
    QStringList list = fieldNames;
    if (idName.isEmpty())
        return list;
    // An ID field already listed keeps its place, so it is not certain to be the first column.
    for (const QString &n : fieldNames)
        if (n.compare(idName, Qt::CaseInsensitive) == 0)
            return list;
    list.prepend(idName);
    return list;
}

TrackStatement buildTrackStatement(const QStringList &columns, const QString &table, const QString &keyField,
                                   const QString &pattern, const QString &filter)
{
    TrackStatement st;
    QStringList cols;
    for (const QString &c : columns)
        cols.append(quotedName(c));
    st.sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quotedName(table);
    QStringList conditions;
    if (!pattern.isEmpty()) {
        conditions.append(quotedName(keyField) + QStringLiteral(" LIKE ?"));
        st.params.append(pattern);
    }
    // The parentheses matter when the filter holds an OR: without them, rows that fit only its
    // last part would pass whatever the search text.
    if (!filter.trimmed().isEmpty())
        conditions.append(QLatin1Char('(') + adaptLegacyCriterion(filter) + QLatin1Char(')'));
    if (!conditions.isEmpty())
        st.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    st.sql += QStringLiteral(" ORDER BY ") + quotedName(keyField);
    return st;
}

TrackStatement trackKeyStatement(const QString &table, const QString &keyField, const QString &idField,
                                 const QVariant &id, const QString &filter)
{
    // The ID is compared with =, so stars in it have no special meaning and a null ID finds no
    // row.
    TrackStatement st{QStringLiteral("SELECT ") + quotedName(keyField) + QStringLiteral(" FROM ") + quotedName(table)
                          + QStringLiteral(" WHERE ") + quotedName(idField) + QStringLiteral(" = ?"),
                      {id}};
    if (!filter.trimmed().isEmpty())
        st.sql += QStringLiteral(" AND (") + adaptLegacyCriterion(filter) + QLatin1Char(')');
    return st;
}

} // namespace kv
