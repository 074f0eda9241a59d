#include "core/ViewSql.h"

#include "core/Periods.h"
#include "core/ResolveAlias.h"
#include "core/SchemaHelpers.h"
#include "core/SchemaViews.h"
#include "core/TableRows.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "platform/SqlDialect.h"
#include "platform/Values.h"
#include "core/DocKind.h"

#include <QSqlRecord>

#include <algorithm>
#include <sqlite3.h>
#include <array>

namespace kv {

namespace {

using Selects = std::array<QString, 4>;

// The record view's SELECT by kind (0..3 the register queries, 4 the profit query) and summary mode.
const std::array<Selects, 5> &documentSelects()
{
    static const std::array<Selects, 5> selects{{
    {{
        QStringLiteral("SELECT ALL * FROM 入库登记表"),
        QStringLiteral("SELECT 类别, SUM(入库登记表.数量) AS 数量, SUM(入库登记表.总额) AS 总额 FROM 入库登记表"),
        QStringLiteral("SELECT 类别, 名称, 单位, SUM(入库登记表.数量) AS 数量, SUM(入库登记表.总额) AS 总额 FROM 入库登记表"),
        QStringLiteral("SELECT 类别, 名称, 型号, 单位, SUM(入库登记表.数量) AS 数量, SUM(入库登记表.总额) AS 总额 FROM 入库登记表"),
    }},
    {{
        QStringLiteral("SELECT ALL * FROM 出库登记表"),
        QStringLiteral("SELECT 类别, SUM(出库登记表.数量) AS 数量, SUM(出库登记表.总额) AS 总额 FROM 出库登记表"),
        QStringLiteral("SELECT 类别, 名称, 单位, SUM(出库登记表.数量) AS 数量, SUM(出库登记表.总额) AS 总额 FROM 出库登记表"),
        QStringLiteral("SELECT 类别, 名称, 型号, 单位, SUM(出库登记表.数量) AS 数量, SUM(出库登记表.总额) AS 总额 FROM 出库登记表"),
    }},
    {{
        QStringLiteral("SELECT ALL * FROM 调拨登记表"),
        QStringLiteral("SELECT 类别, SUM(调拨登记表.数量) AS 数量 FROM 调拨登记表"),
        QStringLiteral("SELECT 类别, 名称, 单位, SUM(调拨登记表.数量) AS 数量 FROM 调拨登记表"),
        QStringLiteral("SELECT 类别, 名称, 型号, 单位, SUM(调拨登记表.数量) AS 数量 FROM 调拨登记表"),
    }},
    {{
        QStringLiteral("SELECT ALL * FROM 处理登记表"),
        QStringLiteral("SELECT 类别, 处理方式, SUM(处理登记表.数量) AS 数量, SUM(处理登记表.[待抵/消抵数量]) AS [待抵/消抵数量],SUM(处理登记表.价值) AS 价值, SUM(处理登记表.[待抵/消抵价值]) AS [待抵/消抵价值] FROM 处理登记表"),
        QStringLiteral("SELECT 类别, 名称, 处理方式, 单位, SUM(处理登记表.数量) AS 数量, SUM(处理登记表.[待抵/消抵数量]) AS [待抵/消抵数量],SUM(处理登记表.价值) AS 价值, SUM(处理登记表.[待抵/消抵价值]) AS [待抵/消抵价值] FROM 处理登记表"),
        QStringLiteral("SELECT 类别, 名称, 型号, 处理方式, 单位, SUM(处理登记表.数量) AS 数量, SUM(处理登记表.[待抵/消抵数量]) AS [待抵/消抵数量],SUM(处理登记表.价值) AS 价值, SUM(处理登记表.[待抵/消抵价值]) AS [待抵/消抵价值] FROM 处理登记表"),
    }},
    {{
        QStringLiteral("SELECT ALL * FROM 利润核算表"),
        QStringLiteral("SELECT 类别, SUM(利润核算表.数量) AS 数量, SUM(利润核算表.进货价) AS 进货价, SUM(利润核算表.出货价) AS 出货价, SUM(利润核算表.毛利润) AS 毛利润, SUM(利润核算表.增值税) AS 增值税, SUM(利润核算表.纯利润) AS 纯利润 FROM 利润核算表"),
        QStringLiteral("SELECT 类别, 名称, SUM(利润核算表.数量) AS 数量, 单位, SUM(利润核算表.进货价) AS 进货价, SUM(利润核算表.出货价) AS 出货价, SUM(利润核算表.毛利润) AS 毛利润, SUM(利润核算表.增值税) AS 增值税, SUM(利润核算表.纯利润) AS 纯利润 FROM 利润核算表"),
        QStringLiteral("SELECT 类别, 名称, 型号, SUM(利润核算表.数量) AS 数量, 单位, SUM(利润核算表.进货价) AS 进货价, SUM(利润核算表.出货价) AS 出货价, SUM(利润核算表.毛利润) AS 毛利润, SUM(利润核算表.增值税) AS 增值税, SUM(利润核算表.纯利润) AS 纯利润 FROM 利润核算表"),
    }},
    }};
    return selects;
}

// The stock view's SELECT by kind (0 库存数量表, 1 入库序列表, 2 盘库登记表, 3 盘库盈亏表) and summary mode.
const std::array<Selects, 4> &stockSelects()
{
    static const std::array<Selects, 4> selects{{
    {{
        QStringLiteral("SELECT ALL * FROM 库存数量表"),
        QStringLiteral("SELECT 类别, SUM(库存数量表.数量) AS 数量, SUM(库存数量表.价值总额) AS 价值总额 FROM 库存数量表"),
        QStringLiteral("SELECT 类别, 名称, 单位, SUM(库存数量表.数量) AS 数量, SUM(库存数量表.价值总额) AS 价值总额 FROM 库存数量表"),
        QStringLiteral("SELECT 类别, 名称, 型号, 单位, SUM(库存数量表.数量) AS 数量, SUM(库存数量表.价值总额) AS 价值总额 FROM 库存数量表"),
    }},
    {{
        QStringLiteral("SELECT ALL * FROM 入库序列表"),
        QStringLiteral("SELECT 类别, SUM(入库序列表.入库数量) AS 入库数量, SUM(入库序列表.入库总额) AS 入库总额 FROM 入库序列表"),
        QStringLiteral("SELECT 类别, 名称, 单位, SUM(入库序列表.入库数量) AS 入库数量, SUM(入库序列表.入库总额) AS 入库总额 FROM 入库序列表"),
        QStringLiteral("SELECT 类别, 名称, 型号, 单位, SUM(入库序列表.入库数量) AS 入库数量, SUM(入库序列表.入库总额) AS 入库总额 FROM 入库序列表"),
    }},
    {{
        QStringLiteral("SELECT ALL * FROM 盘库登记表"),
        QStringLiteral("SELECT 类别, Sum(盘库登记表.登记数量) AS 登记数量, Sum(盘库登记表.实际数量) AS 实际数量 FROM 盘库登记表"),
        QStringLiteral("SELECT 类别, 名称, Sum(盘库登记表.登记数量) AS 登记数量, Sum(盘库登记表.实际数量) AS 实际数量, 单位 FROM 盘库登记表"),
        QStringLiteral("SELECT 类别, 名称, 型号, Sum(盘库登记表.登记数量) AS 登记数量, Sum(盘库登记表.实际数量) AS 实际数量, 单位 FROM 盘库登记表"),
    }},
    {{
        QStringLiteral("SELECT ALL * FROM [盘库盈亏表]"),
        QStringLiteral("SELECT 类别, Sum(盘库盈亏表.盈亏数量) AS 盈亏数量, Sum(SGN(盘库盈亏表.盈亏数量) *盘库盈亏表.盈亏金额) AS 盈亏金额 FROM 盘库盈亏表"),
        QStringLiteral("SELECT 类别, 名称, Sum(盘库盈亏表.盈亏数量) AS 盈亏数量, Sum(SGN(盘库盈亏表.盈亏数量) *盘库盈亏表.盈亏金额) AS 盈亏金额, 单位 FROM 盘库盈亏表"),
        QStringLiteral("SELECT 类别, 名称, 型号, Sum(盘库盈亏表.盈亏数量) AS 盈亏数量, Sum(SGN(盘库盈亏表.盈亏数量) *盘库盈亏表.盈亏金额) AS 盈亏金额, 单位 FROM 盘库盈亏表"),
    }},
    }};
    return selects;
}

QString groupBy(int summaryMode)
{
    switch (summaryMode) {
    case 1: return QStringLiteral(" GROUP BY 类别");
    case 2: return QStringLiteral(" GROUP BY 类别, 名称, 单位");
    case 3: return QStringLiteral(" GROUP BY 类别, 名称, 型号, 单位");
    default: return {};
    }
}

QString sortPrefix(int sortMode)
{
    switch (sortMode) {
    case 1: return QStringLiteral("类别,");
    case 2: return QStringLiteral("类别,名称,");
    case 3: return QStringLiteral("类别,名称,型号,");
    default: return {};
    }
}

// The error the old engine gave for a grouped statement that names a column outside its groups and
// sums; SQLite would instead take the value of some row of the group.
constexpr int kNotInAggregate = 3122;

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name)
        if (!(c == u'_' || c.isLetterOrNumber() || c.isSurrogate()))
            return false;
    return true;
}

// A column name as the statement writes it: bare when it is a plain word, else bracketed, so that a
// name that is no column fails instead of being read as something else.
QString columnRef(const QString &name)
{
    if (isPlainName(name))
        return name;
    if (name.size() > 2 && name.startsWith(u'[') && name.endsWith(u']') && name.count(u']') == 1)
        return name;
    if (!name.contains(u']'))
        return u'[' + name + u']';
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// One result column of one of the fixed SELECTs above: its expression and its name.
struct OutputColumn
{
    QString expression;
    QString name;
};

QList<OutputColumn> outputColumns(const QString &select)
{
    const qsizetype from = select.indexOf(QLatin1String(" FROM "));
    const QString list = select.mid(7, from - 7);
    QList<OutputColumn> columns;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= list.size(); ++i) {
        const QChar c = i < list.size() ? list.at(i) : QChar(u',');
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            const QString item = list.mid(start, i - start).trimmed();
            OutputColumn column{item, item};
            const qsizetype as = item.lastIndexOf(QLatin1String(" AS "), -1, Qt::CaseInsensitive);
            if (as >= 0) {
                column.expression = item.left(as).trimmed();
                column.name = item.mid(as + 4).trimmed();
            }
            if (column.name.startsWith(u'[') && column.name.endsWith(u']'))
                column.name = column.name.mid(1, column.name.size() - 2);
            columns << column;
            start = i + 1;
        }
    }
    return columns;
}

QStringList outputNames(const QString &select)
{
    QStringList names;
    for (const OutputColumn &c : outputColumns(select))
        names << c.name;
    return names;
}

// A filter made on the grid of a summary may name a summed column by the expression behind it, as
// the filter window writes it (SUM(入库登记表.数量)>10): on the summed rows that is the column itself.
// A sum of amounts is read as the amount it is (CCur): added in floating point, 0.1 and 0.2 make no
// 0.3, and the 0.3 the grid shows would find no row.
QString summedColumnsByName(QString filter, const QString &select)
{
    QList<OutputColumn> columns = outputColumns(select);
    std::sort(columns.begin(), columns.end(), [](const OutputColumn &a, const OutputColumn &b) {
        return a.expression.size() > b.expression.size();
    });
    for (const OutputColumn &c : std::as_const(columns)) {
        if (c.expression == c.name)
            continue;
        const QString column = u'[' + c.name + u']';
        const bool sum = c.expression.startsWith(QLatin1String("SUM("), Qt::CaseInsensitive);
        filter.replace(c.expression, sum ? QStringLiteral("CCur(") + column + u')' : column, Qt::CaseInsensitive);
    }
    return filter;
}

bool containsName(const QStringList &names, const QString &name)
{
    QString bare = name;
    if (bare.size() > 2 && bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    for (const QString &n : names)
        if (n.compare(bare, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString normalisedOrder(QString &sortOrder)
{
    if (sortOrder.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DESC");
    sortOrder = QStringLiteral("ASC");
    return sortOrder;
}

// Puts the filter, the order and (in a summary) the check of the sort column on a statement that
// has its FROM, WHERE and GROUP BY. In a summary the filter applies to the summed rows: the grouped
// statement becomes a derived table, so a name in the filter means the summed column (a HAVING
// would read an input column of the same name, 数量 or 总额, from some row of the group).
QString finish(QString statement, const QString &select, int summaryMode, int sortMode,
               const QString &sortField, QString &sortOrder, const QString &filter)
{
    const QString order = normalisedOrder(sortOrder);
    const bool summary = summaryMode > 0;
    const QString criterion = filter.trimmed().isEmpty()
                                  ? QString()
                                  : adaptLegacyCriterion(summary ? summedColumnsByName(filter, select) : filter);
    QString prefix;
    if (!sortField.isEmpty() && sortMode > 0 && !(summary && summaryMode < sortMode))
        prefix = sortPrefix(sortMode);

    if (summary && !sortField.isEmpty() && !containsName(outputNames(select), sortField))
        throw DbError(kNotInAggregate,
                      QStringLiteral("试图执行的查询中不包含作为合计函数一部分的特定表达式 '%1' 。").arg(sortField));

    if (summary && !criterion.isEmpty()) {
        statement = QStringLiteral("SELECT * FROM (") + statement + QStringLiteral(") WHERE (") + criterion
                    + u')';
        if (!sortField.isEmpty())
            statement += QStringLiteral(" ORDER BY ") + prefix + columnRef(sortField) + u' ' + order;
        return statement;
    }
    if (!criterion.isEmpty())
        statement += (statement.contains(QLatin1String(" WHERE ")) ? QStringLiteral(" AND (")
                                                                     : QStringLiteral(" WHERE ("))
                     + criterion + u')';
    if (!sortField.isEmpty()) {
        // The expression behind the sort column's alias, so a summed column sorts by its sum.
        const std::optional<QString> resolved = TryResolveAlias(select, sortField);
        if (!resolved)
            throw DbError(DbErr::SyntaxError, kUnbalancedParentheses);
        const QString expression = *resolved == sortField ? columnRef(sortField) : *resolved;
        statement += QStringLiteral(" ORDER BY ") + prefix + expression + u' ' + order;
    }
    return statement;
}

QString dateLiteral(const QDateTime &time)
{
    return u'\'' + toDbDate(time) + u'\'';
}

// Half-open, so a posting at the boundary of two periods is in one of them only.
QString periodCriterion(const ViewDates &dates)
{
    return QStringLiteral("(时间 >= %1 AND 时间 < %2)").arg(dateLiteral(dates.start), dateLiteral(dates.end));
}

// The column of `table` that a column of the view shows as it is, or empty (another table, an
// expression, a renamed column, no such column).
QString recordColumnOf(Database &db, const QString &view, const QString &column, const QString &table)
{
    const QByteArray text = QStringLiteral("SELECT %1 FROM \"%2\"").arg(columnRef(column), view).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    QString origin;
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt, nullptr) == SQLITE_OK && stmt
        && sqlite3_column_count(stmt) == 1
        && QString::fromUtf8(sqlite3_column_table_name(stmt, 0)).compare(table, Qt::CaseInsensitive) == 0) {
        origin = QString::fromUtf8(sqlite3_column_origin_name(stmt, 0));
        if (origin.compare(column, Qt::CaseInsensitive) != 0)
            origin.clear();
    }
    sqlite3_finalize(stmt);
    return origin;
}

} // namespace

void RebuildRegisterQueries(int kind, Database &db, const WorkingSettings &settings)
{
    const QString query = RegisterQueryName(kind);
    if (query.isEmpty())
        throw DbError(DbErr::General, QStringLiteral("下标越界"));
    const QStringList userColumns = ActionExColumn(settings, kind, 0);
    const QString word = settings.OperModeWord.isEmpty() ? OperModeWordFor(settings.OperMode)
                                                         : settings.OperModeWord;
    Transaction transaction(db);
    const auto replace = [&db](const QString &name, const QString &sql, const QString &base) {
        // A user field named as a column the query shows beside it (an out-party column under the
        // other application mode's word) would give the view two columns of one name; the engine
        // renames the second, and every reader takes the user's field for the other.
        const QSqlRecord columns = db.exec(sql + QStringLiteral(" LIMIT 0")).record();
        QStringList names;
        for (int i = 0; i < columns.count(); ++i) {
            if (names.contains(columns.fieldName(i), Qt::CaseInsensitive))
                throw DbError(DbErr::General, QStringLiteral("查询 '%1' 中有两个名为 '%2' 的字段,请先在数据库定制中为用户字段改名。")
                                                  .arg(name, columns.fieldName(i)));
            names << columns.fieldName(i);
        }
        db.dropView(name);
        db.createView(name, sql, base);
        // SQLite keeps a view that names a missing column until it is read: read it now, so such a
        // definition fails here and the old query stays.
        db.exec(QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(name));
    };
    replace(query, RegisterQuerySql(kind, userColumns, word), RecordTableName(kind));
    if (kind == DocKind::StockOut)
        replace(kProfitQuery, ProfitQuerySql(userColumns), RecordTableName(DocKind::StockOut));
    transaction.commit();
}

QString BuildDocumentViewSQL(Database &db, int kind, int timeStep, ViewDates &dates, int summaryMode,
                             int sortMode, const QString &sortField, QString &sortOrder,
                             const QString &filter, bool showAll, bool batchMode)
{
    if (sortOrder.isEmpty())
        sortOrder = QStringLiteral("ASC");
    if (kind < DocKind::StockIn || kind > DocKind::ProfitView || summaryMode < 0 || summaryMode > 3)
        return {};
    const QString select = documentSelects()[kind][summaryMode];
    QString statement = select;

    QStringList criteria;
    if (!showAll) {
        dates.end = periodEnd(timeStep, dates.start, dates.end);
        criteria << periodCriterion(dates);
    }
    const QString recordTable = RecordTableName(kind == DocKind::ProfitView ? DocKind::StockOut : kind);
    if (FieldExists(&db, recordTable, QStringLiteral("BID"))) {
        // Batch mode shows a kit as its own row; otherwise by its components. The statement is also
        // read in the old dialect (the data filter), and the kit mark's conditions are written in
        // what both dialects know.
        const QString mark = QStringLiteral("套件");
        criteria << (batchMode ? QStringLiteral("(((BID>0) AND %1) OR ((BID=0) AND %2))")
                                     .arg(KitGoodsSql(mark), PlainGoodsSql(mark))
                               : PlainGoodsSql(mark));
    }
    if (!criteria.isEmpty())
        statement += QStringLiteral(" WHERE ") + criteria.join(QStringLiteral(" AND "));
    if (summaryMode > 0) {
        statement += groupBy(summaryMode);
        if (kind == DocKind::Processing)
            statement += QStringLiteral(", 处理方式");
    }
    return finish(statement, select, summaryMode, sortMode, sortField, sortOrder, filter);
}

namespace {

// The record table's column behind a column of the record view of that kind, shown under its own
// name; empty when there is none.
QString recordColumnOfKind(Database &db, int kind, const QString &field)
{
    if (kind < DocKind::StockIn || kind > DocKind::ProfitView || field.isEmpty())
        return {};
    const QString view = kind == DocKind::ProfitView ? kProfitQuery : RegisterQueryName(kind);
    return recordColumnOf(db, view, field, RecordTableName(kind == DocKind::ProfitView ? DocKind::StockOut : kind));
}

// FROM and WHERE of the record table's rows of the period.
QString recordRowsOfPeriod(int kind, const ViewDates &dates, bool showAll)
{
    QString sql = QStringLiteral(" FROM \"%1\"").arg(RecordTableName(kind == DocKind::ProfitView ? DocKind::StockOut : kind));
    if (!showAll)
        sql += QStringLiteral(" WHERE ") + periodCriterion(dates);
    return sql;
}

} // namespace

QString BuildDocumentKeySQL(Database &db, int kind, const ViewDates &dates, int sortMode, const QString &sortField,
                            const QString &sortOrder, bool showAll)
{
    if (sortMode != 0)
        return {};
    const QString column = recordColumnOfKind(db, kind, sortField);
    if (column.isEmpty())
        return {};
    const QString order = sortOrder.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("DESC") : QStringLiteral("ASC");
    return QStringLiteral("SELECT rowid") + recordRowsOfPeriod(kind, dates, showAll)
           + QStringLiteral(" ORDER BY %1 %2, rowid").arg(quotedName(column), order);
}

QString BuildDocumentKeyTotalsSQL(Database &db, int kind, const ViewDates &dates, const QString &moneyField,
                                  bool showAll)
{
    if (kind < DocKind::StockIn || kind > DocKind::ProfitView)
        return {};
    if (moneyField.isEmpty())
        return QStringLiteral("SELECT rowid") + recordRowsOfPeriod(kind, dates, showAll);
    const QString column = recordColumnOfKind(db, kind, moneyField);
    if (column.isEmpty())
        return {};
    return QStringLiteral("SELECT %1").arg(quotedName(column)) + recordRowsOfPeriod(kind, dates, showAll);
}

QString BuildStockViewSQL(int kind, int summaryMode, int sortMode, const QString &sortField,
                          QString &sortOrder, const QString &filter)
{
    if (sortOrder.isEmpty())
        sortOrder = QStringLiteral("ASC");
    if (summaryMode < 0 || summaryMode > 3 || kind < 0)
        return {};
    const int table = kind % 4 == 2 ? 2 : kind;
    if (table > 3)
        return {};
    const QString select = stockSelects()[table][summaryMode];
    return finish(select + groupBy(summaryMode), select, summaryMode, sortMode, sortField, sortOrder, filter);
}

} // namespace kv
