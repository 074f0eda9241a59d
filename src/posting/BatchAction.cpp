/*
 * Breaks one goods line into the items to be posted: a simple product gives a single item, a
 * product group one item per row of its component table. Analyse empties the object, keeps the
 * line's own values in the header fields and fills the list through Add. Callers then reach the
 * items by position, counted from 1. When Analyse returns normally the list has at least one item;
 * when it throws, the list is empty.
 */
#include "posting/BatchAction.h"

#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/Values.h"
#include "posting/PostResult.h"
#include "posting/PostingValues.h"
#include "core/GoodsTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kv {

// m_precision is not reset here, so Analyse, which starts with this call, still rounds by the
// value set before it.
void BatchAction::Clear()
{
    m_items.clear();
    m_bid = 0;
    m_gpid = 0;
    m_gmid = 0;
    m_gcid = 0;
    m_price = Currency();
    m_quantity = 0;
    m_total = 0;
    m_batch = false;
}

void BatchAction::Analyse(Database &db, bool multiPos, long GPID, Currency Price, double Quantity,
                          double Total, const QString &Depot, const QDateTime &DateTime,
                          bool LoadDefaultDepot)
{
    Clear();
    try {
        const auto goods = goodsRowById(db, GPID, {QStringLiteral("Complex")});
        if (!goods)
            throw EngineError(ErrProductNotFound, QStringLiteral("BatchAction"),
                              QStringLiteral("Product not find."));
        const QVariant complex = goods->at(0);

        m_gpid = GPID;
        m_price = Price;
        m_quantity = Quantity;
        m_total = Total;
        m_depot = Depot;
        m_dateTime = DateTime;

        // A null flag is an error, not a "no": the line is refused instead of being posted as a
        // simple product.
        if (complex.isNull())
            throw DbError(DbErr::TypeMismatch, QStringLiteral("无效使用 Null"));

        if (!toBool(complex)) {
            m_batch = false;
            Add(GPID, Price, Quantity, Total, Depot);
            return;
        }

        m_batch = true;
        // Rows in the order they were stored: the last one takes the residual of the total.
        // The component locations are read while this workstation has the option on; another
        // workstation may have switched it off since and dropped the column, and the account set
        // then keeps every component at the line's location.
        const QString sql = multiPos
            ? QStringLiteral("SELECT GID, Qty, Price, * FROM 套件配置表 WHERE CID=? ORDER BY rowid")
            : QStringLiteral("SELECT GID, Qty, Price FROM 套件配置表 WHERE CID=? ORDER BY rowid");
        QSqlQuery rows = db.exec(sql, {qlonglong(GPID)});
        const int positionColumn = multiPos ? rows.record().indexOf(QStringLiteral("Position")) : -1;
        // With neither condition met, the components stay at the line's location even if they have
        // one of their own.
        const bool ownPositions = positionColumn >= 0
            && (Depot.compare(QStringLiteral("默认"), Qt::CaseInsensitive) == 0 || LoadDefaultDepot);
        const int decimals = int(m_precision);
        double runningSum = 0;
        while (rows.next()) {
            // Components are added as they are: one that is itself a group is not broken down
            // further.
            const long componentId = long(rows.value(0).toLongLong());
            // The total is worked out from the rounded quantity. With 2 decimals, 3 groups of
            // 0.333 each give 1.00, and at price 10 a total of 10.00, not 9.99.
            const double quantity = roundHalfEven(Quantity * Currency::fromVariant(rows.value(1)).toDouble(),
                                                  decimals);
            const Currency price = Currency::fromVariant(rows.value(2));
            const double total = roundHalfEven(price.toDouble() * quantity, decimals);
            QString depot = Depot;
            if (ownPositions) {
                const QString own = rows.value(positionColumn).toString();
                if (!own.isEmpty())
                    depot = own;
            }
            Add(componentId, price, quantity, total, depot);
            runningSum += total;
        }
        rows.finish();
        if (m_items.empty())
            throw EngineError(ErrGroupEmpty, QStringLiteral("BatchAction"),
                              QStringLiteral("Product group is empty."));
        // Component totals of 30 and 60 against a line total of 100 leave 10 over, so the last
        // becomes 100 - 90 + 60 = 70. Its price and quantity stay unchanged.
        if (runningSum != Total) {
            cProduct &last = m_items.back();
            last.setTotal(Total - runningSum + last.Total());
        }
    } catch (...) {
        Clear();
        throw;
    }
}

// Use the returned reference only until the list next changes.
cProduct &BatchAction::Add(long GPID, Currency Price, double Quantity, double Total, const QString &Depot)
{
    cProduct product;
    product.setGPID(GPID);
    product.setPrice(Price);
    product.setQuantity(Quantity);
    product.setTotal(Total);
    product.setDepot(Depot);
    m_items.push_back(product);
    return m_items.back();
}

cProduct &BatchAction::Item(int index)
{
    if (index < 1 || index > Count())
        throw EngineError(9, QString(), QStringLiteral("下标越界"));
    return m_items[std::size_t(index - 1)];
}

const cProduct &BatchAction::Item(int index) const
{
    return const_cast<BatchAction *>(this)->Item(index);
}

void BatchAction::Remove(int index)
{
    // Called for its range check alone, which throws before anything is erased. Later items move
    // down one position.
    Item(index);
    m_items.erase(m_items.begin() + (index - 1));
}

} // namespace kv
