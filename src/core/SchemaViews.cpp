/*
 * Builds the SELECT text behind the saved queries and creates them as database views. Each query
 * collects its output columns in a SelectBuilder, in the order of the calls, and then closes them
 * with a FROM clause made of joins. The four registers and the profit query share recordFrom,
 * which ties a record table to its goods and its handling employee. The functions that return SQL
 * only compose text; CreateSavedQueries alone touches the database. The column sets in
 * SchemaSeed.cpp list the same output names, so renaming a column here means renaming it there
 * too.
 */
#include "core/SchemaViews.h"
#include "core/DocKind.h"
#include "core/SchemaHelpers.h"
#include "core/TableRows.h"

#include <utility>

namespace kv {

namespace {

const QString kGoods = QStringLiteral("货品信息表");
const QString kEmployees = QStringLiteral("雇员信息表");
const QString kPartners = QStringLiteral("客户信息表");
// Holds rows of several types under one ID sequence: the processing register takes mode names from
// it, the login query operator names.
const QString kSys = QStringLiteral("系统信息表");

// Both parts are quoted because column names here contain characters such as "(", "‰" and "/",
// which would break a bare identifier.
QString qualified(const QString &table, const QString &column)
{
    return quotedName(table) + QLatin1Char('.') + quotedName(column);
}

// One output column: the expression and the name the view gives it. Every column is named
// explicitly, so the view's column names never depend on how SQLite derives them.
struct Column
{
    // Goes into the statement exactly as given, so it must arrive with its identifiers quoted; the
    // name is quoted later, in select().
    QString expr;
    QString name;
};

class SelectBuilder
{
public:
    SelectBuilder &col(const QString &table, const QString &column, const QString &as = {})
    {
        m_cols.append({qualified(table, column), as.isEmpty() ? column : as});
        return *this;
    }
    SelectBuilder &expr(const QString &expression, const QString &as)
    {
        m_cols.append({expression, as});
        return *this;
    }
    // Adds the user-defined columns at this point of the list. Blank names, which a definition
    // without a column yields, are skipped and the others trimmed; a name left over must exist in
    // the table, as nothing here checks it.
    SelectBuilder &userColumns(const QString &table, const QStringList &names)
    {
        for (const QString &n : names)
            if (!n.trimmed().isEmpty())
                col(table, n.trimmed());
        return *this;
    }
    // The from text is appended unchanged, so callers pass quoted names, and may add further joins
    // to it or a WHERE clause after the result.
    QString select(const QString &from) const
    {
        QStringList parts;
        for (const Column &c : m_cols)
            parts.append(c.expr + QStringLiteral(" AS ") + quotedName(c.name));
        return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
               + from;
    }

private:
    QList<Column> m_cols;
};

// An inner join: a row without a partner in the joined table drops out of the view. Both sides are
// ready-made qualified names.
QString join(const QString &table, const QString &left, const QString &right)
{
    return QStringLiteral(" INNER JOIN ") + quotedName(table) + QStringLiteral(" ON ") + left
           + QStringLiteral(" = ") + right;
}

// 货品信息表 joined with a record table by the goods ID, then with the handling employee.
QString recordFrom(const QString &record)
{
    // A record appears only when both its goods and its handler still exist. The text ends after
    // the last join, so callers can append more.
    return quotedName(kGoods) + join(record, qualified(kGoods, "ID"), qualified(record, "ID"))
           + join(kEmployees, qualified(record, "经办人ID"), qualified(kEmployees, "Emp_ID"));
}

// Suppliers and customers share one table, so the record's Sup_ID is matched against Cus_ID there.
QString stockInSql(const QStringList &user)
{
    const QString r = RecordTableName(DocKind::StockIn);
    SelectBuilder b;
    b.col(r, "ID").col(r, "入库单号").userColumns(r, user)
        .col(kGoods, "货品编码").col(kGoods, "类别").col(kGoods, "名称").col(kGoods, "型号")
        .col(kGoods, "单位").col(kGoods, "Complex", "套件")
        .col(r, "数量").col(r, "BID").col(r, "单价").col(r, "总额").col(r, "时间").col(r, "经办人ID")
        .col(kEmployees, "姓名", "经办人").col(r, "货位").col(r, "Sup_ID")
        .col(kPartners, "客户名称", "供货单位");
    return b.select(recordFrom(r) + join(kPartners, qualified(r, "Sup_ID"), qualified(kPartners, "Cus_ID")));
}

// The word forms two column names: 领料 gives 领料人 for the handler and 领料单位 for the partner, the
// names the OutItem column set uses.
QString stockOutSql(const QStringList &user, const QString &word)
{
    const QString r = RecordTableName(DocKind::StockOut);
    SelectBuilder b;
    b.col(r, "ID").col(r, "出库单号").userColumns(r, user)
        .col(kGoods, "货品编码").col(kGoods, "类别").col(kGoods, "名称").col(kGoods, "型号")
        .col(kGoods, "Complex", "套件")
        .col(r, "货位").col(r, "数量").col(r, "BID").col(kGoods, "单位").col(r, "单价").col(r, "进货价")
        .col(r, "总额").col(r, "时间").col(r, "经办人ID").col(kEmployees, "姓名", word + QStringLiteral("人"))
        .col(r, "Cus_ID").col(kPartners, "客户名称", word + QStringLiteral("单位"))
        .col(r, "增值税率(‰)").col(r, "备注");
    return b.select(recordFrom(r) + join(kPartners, qualified(r, "Cus_ID"), qualified(kPartners, "Cus_ID")));
}

// A transfer names no outside partner, so the goods and employee joins suffice.
QString transferSql(const QStringList &user)
{
    const QString r = RecordTableName(DocKind::Transfer);
    SelectBuilder b;
    b.col(r, "ID").col(r, "调拨单号").userColumns(r, user)
        .col(kGoods, "货品编码").col(kGoods, "类别").col(kGoods, "名称").col(kGoods, "型号")
        .col(kGoods, "Complex", "套件")
        .col(r, "当前货位").col(r, "数量").col(r, "BID").col(kGoods, "单位").col(r, "经办人ID")
        .col(kEmployees, "姓名", "经办人").col(r, "时间").col(r, "目的货位");
    return b.select(recordFrom(r));
}

QString processingSql(const QStringList &user)
{
    const QString r = RecordTableName(DocKind::Processing);
    SelectBuilder b;
    b.col(r, "M_ID").col(r, "ID").col(r, "处理单号").userColumns(r, user)
        .col(kGoods, "货品编码").col(kGoods, "类别").col(kGoods, "名称").col(kGoods, "型号")
        .col(kGoods, "Complex", "套件")
        .col(r, "货位").col(r, "BID").col(r, "单价").col(r, "数量").col(r, "相关数量", "待抵/消抵数量")
        .col(r, "价值").col(r, "相关价值", "待抵/消抵价值").col(kGoods, "单位").col(r, "经办人ID")
        .col(kEmployees, "姓名", "经办人").col(r, "时间").col(r, "RalUnit_ID")
        .col(kPartners, "客户名称", "相关单位").col(r, "DumpMode_ID").col(kSys, "Value", "处理方式")
        .col(r, "备注").col(r, "RalRecs_ID");
    // Both joins are inner, so a record is listed only if its mode and its related unit each match
    // a row.
    return b.select(recordFrom(r)
                    + join(kSys, qualified(r, "DumpMode_ID"), qualified(kSys, "ID"))
                    + join(kPartners, qualified(r, "RalUnit_ID"), qualified(kPartners, "Cus_ID")));
}

} // namespace

// The list is indexed by the kind itself, so its order must follow the DocKind values. The
// isRecordKind test keeps at() within range; another kind gives an empty name.
QString RecordTableName(int kind)
{
    static const QStringList names{QStringLiteral("入库记录表"), QStringLiteral("出库记录表"),
                                   QStringLiteral("调拨记录表"), QStringLiteral("处理记录表")};
    return isRecordKind(kind) ? names.at(kind) : QString();
}

// These are the views, named 登记表, as against the 记录表 tables they read; the same index order
// applies.
QString RegisterQueryName(int kind)
{
    static const QStringList names{QStringLiteral("入库登记表"), QStringLiteral("出库登记表"),
                                   QStringLiteral("调拨登记表"), QStringLiteral("处理登记表")};
    return isRecordKind(kind) ? names.at(kind) : QString();
}

// The party word matters to the stock-out register alone. An unknown kind gives an empty
// statement.
QString RegisterQuerySql(int kind, const QStringList &userColumns, const QString &outPartyWord)
{
    switch (kind) {
    case DocKind::StockIn: return stockInSql(userColumns);
    case DocKind::StockOut: return stockOutSql(userColumns, outPartyWord);
    case DocKind::Transfer: return transferSql(userColumns);
    case DocKind::Processing: return processingSql(userColumns);
    default: return {};
    }
}

// Reads stock-out records without joining the partner table, so a row here does not depend on its
// Cus_ID.
QString ProfitQuerySql(const QStringList &userColumns)
{
    const QString r = RecordTableName(DocKind::StockOut);
    const QString total = qualified(r, "总额");
    const QString cost = qualified(r, "进货价");
    const QString rate = qualified(r, "增值税率(‰)");
    // The tax is the profit's share taken exactly and rounded once, half to even, to four decimals
    // (13 at 170 ‰ gives 1.8889; 0.0117 at 40 ‰, 0.00045, gives 0.0004), and the net profit is the
    // two amounts shown beside it subtracted (11.1111; 0.0113), so every row adds up.
    const QString gross = QStringLiteral("(%1 - %2)").arg(total, cost);
    // The third argument is the divisor: the profit counts as including the tax, so 170 ‰ is 170
    // parts of 1170, and 13 × 170 / 1170 = 1.88889 before rounding. A rate of 0 gives no tax.
    const QString tax = QStringLiteral("kv_curmul(%1, %2, %2 + 1000)").arg(gross, rate);
    SelectBuilder b;
    b.col(kGoods, "Complex", "套件").userColumns(r, userColumns)
        .col(r, "出库单号").col(r, "BID").col(kGoods, "货品编码").col(kGoods, "类别").col(kGoods, "名称")
        .col(kGoods, "型号").col(r, "货位").col(r, "数量").col(kGoods, "单位").col(r, "单价").col(r, "进货价")
        .col(r, "总额", "出货价")
        .expr(QStringLiteral("CCur(%1)").arg(gross), "毛利润")
        .col(r, "增值税率(‰)")
        .expr(tax, "增值税")
        .expr(QStringLiteral("CCur(CCur(%1) - %2)").arg(gross, tax), "纯利润")
        .col(kEmployees, "姓名", "经办人").col(r, "时间");
    return b.select(recordFrom(r));
}

// Gives one line for each stock row, so goods kept at two locations appear twice, both valued at
// the goods' single average price: 3 and 2 pieces at 2.50 give 7.50 and 5.00. Rows of quantity 0
// stay in.
QString StockQuantityQuerySql()
{
    const QString s = QStringLiteral("当前库存表");
    SelectBuilder b;
    b.col(kGoods, "货品编码").col(kGoods, "类别").col(kGoods, "名称").col(kGoods, "型号").col(kGoods, "单位")
        .col(s, "货位").col(s, "数量").col(kGoods, "平均单价")
        // Two amounts multiplied as amounts are: exactly, with one rounding half to even.
        .expr(QStringLiteral("kv_curmul(%1, %2)").arg(qualified(s, "数量"), qualified(kGoods, "平均单价")),
              "价值总额")
        .col(s, "ID");
    return b.select(quotedName(s) + join(kGoods, qualified(kGoods, "ID"), qualified(s, "ID")));
}

// The layer's total is read as stored, not worked out from quantity and price.
QString LayerQuerySql()
{
    const QString l = QStringLiteral("库存序列表");
    SelectBuilder b;
    b.col(kGoods, "货品编码").col(kGoods, "类别").col(kGoods, "名称").col(kGoods, "型号")
        .col(l, "数量", "入库数量").col(kGoods, "单位").col(l, "单价").col(l, "时标").col(l, "总额", "入库总额")
        .col(l, "ID");
    return b.select(quotedName(l) + join(kGoods, qualified(kGoods, "ID"), qualified(l, "ID")));
}

QString ZeroStockQuerySql()
{
    // Kits hold no stock of their own, so they are not listed. Plain goods are those whose mark
    // reads as no, as the posting reads it: a mark imported as the word False or 否, or left empty,
    // kept such goods off the list while they were posted as plain goods.
    SelectBuilder b;
    b.col(kGoods, "货品编码").col(kGoods, "类别").col(kGoods, "名称").col(kGoods, "型号").col(kGoods, "单位")
        .col(kGoods, "默认货位").col(kGoods, "入库单价").col(kGoods, "出库单价").col(kGoods, "访问时间")
        .col(kGoods, "ID");
    // Goods are listed when no stock row of theirs differs from 0, which covers goods without any
    // row. Quantities are tested row by row, not summed: rows of 0 and 0 list the goods, 0 and 3
    // do not, nor do 5 and -5.
    return b.select(quotedName(kGoods))
           + QStringLiteral(" WHERE NOT %1 AND NOT EXISTS (SELECT 1 FROM %2 WHERE %3 = %4 AND %5 <> 0)")
                 .arg(YesSql(qualified(kGoods, "Complex")), quotedName(QStringLiteral("当前库存表")),
                      qualified(QStringLiteral("当前库存表"), "ID"), qualified(kGoods, "ID"),
                      qualified(QStringLiteral("当前库存表"), "数量"));
}

QString LoginQuerySql()
{
    const QString u = QStringLiteral("使用记录表");
    SelectBuilder b;
    b.col(u, "ID").col(u, "用户ID").col(kSys, "Value", "用户名").col(u, "开始时间").col(u, "结束时间");
    // The left join keeps sessions whose operator row is gone, with an empty user name. The Type
    // test has to stay in the ON clause: in a WHERE it would drop exactly those sessions.
    return b.select(quotedName(u) + QStringLiteral(" LEFT JOIN ") + quotedName(kSys) + QStringLiteral(" ON ")
                    + qualified(kSys, "ID") + QStringLiteral(" = ") + qualified(u, "用户ID")
                    + QStringLiteral(" AND ") + qualified(kSys, "Type") + QStringLiteral(" = 'Operator'"));
}

void CreateSavedQueries(Database &db)
{
    // Relies on the record kinds being consecutive from StockIn to Processing. User columns and
    // the party word are left at their declared defaults here.
    for (int kind = DocKind::StockIn; kind <= DocKind::Processing; ++kind)
        db.createView(RegisterQueryName(kind), RegisterQuerySql(kind), RecordTableName(kind));
    db.createView(kProfitQuery, ProfitQuerySql(), RecordTableName(DocKind::StockOut));
    db.createView(kStockQuantityQuery, StockQuantityQuerySql(), QStringLiteral("当前库存表"));
    db.createView(kLayerQuery, LayerQuerySql(), QStringLiteral("库存序列表"));
    db.createView(kZeroStockQuery, ZeroStockQuerySql());
    db.createView(kLoginQuery, LoginQuerySql());
}

} // namespace kv
