/*
 * Turns employee and partner names into IDs, registers goods at a position and answers stock
 * quantities. The name lookups share one row search, steered by a table description that the
 * employee flag selects. The goods functions pass the line to StockMove, and registration queries
 * first, because the result code of that query decides what is written next. RegisterGoods and
 * QueryStockQty turn exceptions into result codes, while the name lookups let them reach the
 * caller.
 */
#include "posting/Partners.h"

#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"
#include "posting/PostResult.h"
#include "posting/PosterSupport.h"
#include "posting/PostingState.h"
#include "posting/PostingValues.h"
#include "posting/StockMove.h"
#include "core/GoodsTable.h"

#include <QSqlQuery>
#include <QScopedValueRollback>

namespace kv {

namespace {

// These names are pasted into the SQL text, so they must stay fixed identifiers; values from the
// user go through bound parameters instead.
struct PartnerTable
{
    QString table;
    QString idField;
    QString nameField;
    // The flag columns GetCusEmpID accepts for this table; a role missing here raises before any
    // SQL runs.
    QStringList roles;
};

const PartnerTable &partnerTable(bool employee)
{
    static const PartnerTable employees{QStringLiteral("雇员信息表"), QStringLiteral("Emp_ID"), QStringLiteral("姓名"),
                                        {QStringLiteral("ITrans"), QStringLiteral("OTrans"), QStringLiteral("MTrans"),
                                         QStringLiteral("DTrans")}};
    static const PartnerTable partners{QStringLiteral("客户信息表"), QStringLiteral("Cus_ID"), QStringLiteral("客户名称"),
                                       {QStringLiteral("Supplier"), QStringLiteral("Customer"),
                                        QStringLiteral("Relative")}};
    return employee ? employees : partners;
}

} // namespace

// The row (lowest ID first) of the employee or partner named sName with the columns asked for: the
// postings and the lookups find the same one.
std::optional<QVariantList> rowByName(Database &db, const PartnerTable &t, const QString &columns, const QString &sName)
{
    return db.firstRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3=? ORDER BY %4 LIMIT 1")
                           .arg(columns, t.table, t.nameField, t.idField),
                       {boundText(sName)});
}

// Answers the ID of the named row, adding the row when there is none. A name already known gains
// the role asked for and keeps its others: a partner with Supplier 1 and Customer 0, asked for as
// Customer, ends with both at 1.
long GetCusEmpID(PostingContext &ctx, const QString &sName, const QString &sRoleField, bool bEmployee)
{
    const PartnerTable &t = partnerTable(bEmployee);
    QString role;
    for (const QString &r : t.roles)
        if (r.compare(sRoleField, Qt::CaseInsensitive) == 0)
            role = r;
    // The match ignores case but takes the table's own spelling, so "supplier" becomes Supplier.
    // The same word with bEmployee set raises, as employees have no such column.
    if (role.isEmpty())
        throw DbError(DbErr::ItemNotFound, QStringLiteral("在此集合中找不到项目。") + sRoleField);

    Database &db = ctx.db;
    // Run for every posted line: through the connection's kept statements.
    const auto found = rowByName(db, t, t.idField + QStringLiteral(", ") + role, sName);
    if (found) {
        const long id = long(found->at(0).toLongLong());
        const QVariant flag = found->at(1);
        // Only a stored false is switched on; a Null flag stays Null, and a flag already set costs
        // no write.
        if (!flag.isNull() && !toBool(flag))
            db.execAffected(QStringLiteral("UPDATE %1 SET %2=1 WHERE %3=?").arg(t.table, role, t.idField),
                            {qlonglong(id)});
        return id;
    }
    db.execAffected(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, 1)").arg(t.table, t.nameField, role),
                    {boundText(sName)});
    // Reads the ID through the rowid of the insert just made, so no other insert may come between
    // the two statements on this connection.
    return long(db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(t.idField, t.table),
                          {db.lastInsertRowId()})
                    .toLongLong());
}

// Pure lookup: an unknown name gives no value and, unlike in GetCusEmpID, adds no row and touches
// no role flag.
std::optional<long> FindCusEmpID(Database &db, const QString &sName, bool bEmployee)
{
    const PartnerTable &t = partnerTable(bEmployee);
    const auto found = rowByName(db, t, t.idField, sName);
    return found ? std::optional<long>(long(found->at(0).toLongLong())) : std::nullopt;
}

int RegisterGoods(PostingContext &ctx, QStringList &sTexts, QStringList &sValues)
{
    try {
        Database &db = ctx.db;
        // Slot 4, the goods code, is assigned by index below, so a shorter list has to be padded
        // first.
        while (sValues.size() <= 4)
            sValues << QString();
        long goodsId = 0;
        Currency cost;
        QString detail;
        QDateTime stamp;
        // The registration is about its own position: under a summary of the main window the stock
        // query sums every position, which would take a position without the goods for one holding it.
        int result = 0;
        {
            const QScopedValueRollback<long> ownPosition(ctx.state.SummaryMode, 0);
            result = StockMove(ctx, sTexts, sValues, StockOp::Query, goodsId, cost, detail, stamp);
        }

        if (result == code(PostResult::NotRegistered)) {
            // With ShieldMode 1 an empty code is filled with the goods ID the query left; a code
            // the user typed is kept.
            if (ctx.settings.ShieldMode == 1 && sValues.at(4).isEmpty())
                sValues[4] = QString::number(goodsId);
            result = StockMove(ctx, sTexts, sValues, StockOp::Register, goodsId, cost, detail, stamp);
        } else if (result == code(PostResult::NotAtPosition)) {
            // The goods exist but not at this position. A failed sum leaves here before anything
            // is written, since the average would otherwise rest on a wrong quantity.
            const auto stockSum = readStockSum(ctx, goodsId);
            if (!stockSum)
                return code(PostResult::NotAtPosition);
            const Currency sum = *stockSum;
            const QVariant stockValue = goodsRows(db).first(QStringLiteral("库存总额"), {{QStringLiteral("ID"), qlonglong(goodsId)}});
            // Kept to four decimals like every amount.
            const Currency newValue = Currency::fromVariant(stockValue) + readCurrency(sValues.value(3));
            // Old stock and the new line are merged before averaging: 10 pieces worth 50 plus a
            // line of 5 worth 40 give 15 pieces worth 90, an average of 6.
            const Currency newQuantity = sum + readLineQuantity(sValues.value(1));
            const Currency price = readCurrency(sValues.value(2));
            ColumnValues sets{{QStringLiteral("增值税率"), goodsTaxRateValue(ctx, sValues.value(0))},
                              {QStringLiteral("入库单价"), price.toVariant()},
                              {QStringLiteral("出库单价"), price.toVariant()},
                              {QStringLiteral("默认货位"), boundText(sTexts.value(3))},
                              {QStringLiteral("访问时间"), toDbDate(ctx.now())},
                              {QStringLiteral("库存总额"), newValue.toVariant()}};
            // Divided in double precision like every other average of the goods, so the goods
            // check works out the same figure.
            if (!newQuantity.isZero())
                sets.append({QStringLiteral("平均单价"), divideByQuantity(newValue, newQuantity.toDouble()).toVariant()});
            updateGoodsRow(db, goodsId, sets);
            // With no quantity in total there is no average and no stock to register, yet the
            // prices, tax rate and default position saved above remain.
            if (newQuantity.isZero())
                return code(PostResult::NotAtPosition);
            result = StockMove(ctx, sTexts, sValues, StockOp::Register, goodsId, cost, detail, stamp);
        } else if (result == 0) {
            result = code(PostResult::PositionHasGoods);
        }

        if (result == code(PostResult::CodeExists) && ctx.settings.ShieldMode == 1) {
            // Tries suffixes until a code is free: goods ID 12 gives 12-1, 12-2 and so on up to
            // 12-50. Any result other than CodeExists ends the loop, and the last code tried stays
            // in the line.
            for (int attempt = 1; attempt <= 50 && result == code(PostResult::CodeExists); ++attempt) {
                sValues[4] = QString::number(goodsId) + QLatin1Char('-') + QString::number(attempt);
                // A fresh copy for each attempt keeps the stem of the code the same, whatever
                // StockMove writes into its ID argument.
                long id = goodsId;
                result = StockMove(ctx, sTexts, sValues, StockOp::Register, id, cost, detail, stamp);
            }
        }
        return result;
    } catch (...) {
        return code(resultOfCurrentException());
    }
}

// Overwrites the line's quantity with the stock found. SummaryMode stays in force here, unlike in
// RegisterGoods, so under a summary the figure covers every position.
int QueryStockQty(PostingContext &ctx, QStringList &sTexts, QStringList &sValues)
{
    try {
        while (sValues.size() <= 4)
            sValues << QString();
        long goodsId = 0;
        Currency cost;
        QString detail;
        QDateTime stamp;
        const int result = StockMove(ctx, sTexts, sValues, StockOp::Query, goodsId, cost, detail, stamp);
        // Only a quantity this query found is handed back, never one of an earlier move.
        sValues[1] = result == 0 ? ctx.state.LastStockQty.toString() : QString();
        return result;
    } catch (...) {
        return code(PostResult::Failed);
    }
}

// Sums the goods over all positions. A failed read gives no value, which lets callers that compute
// averages stop instead of taking it for zero stock.
std::optional<Currency> readStockSum(PostingContext &ctx, long lGoodsID)
{
    try {
        return Currency::fromVariant(ctx.db.scalar(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=?"),
                                                   {qlonglong(lGoodsID)}));
    } catch (...) {
        return std::nullopt;
    }
}

// A failed read becomes -1, which looks the same as a real sum of -1; code that must tell them
// apart calls readStockSum.
Currency GetStockSum(PostingContext &ctx, long lGoodsID)
{
    return readStockSum(ctx, lGoodsID).value_or(Currency::fromInt(-1));
}

} // namespace kv
