#include "mainwin/StockChangeWatch.h"

#include "core/SchemaViews.h"
#include "mainwin/MainViews.h"
#include "platform/Database.h"
#include "platform/DbError.h"

namespace kv {

namespace {

// The goods table's and the stock table's triggers each note the items of their old and new row.
QString noteTrigger(const QString &name, const QString &event, const QString &table, const QString &items)
{
    return QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 BEFORE %2 ON main.\"%3\" "
                          "WHEN (SELECT armed FROM temp.kv_stock_watch) BEGIN "
                          "INSERT INTO kv_stock_before (ID, rows, units) "
                          "SELECT i.ID, (SELECT COUNT(*) FROM main.\"%4\" WHERE ID = i.ID), "
                          "(SELECT SUM(%5) FROM main.\"%4\" WHERE ID = i.ID) FROM (%6) AS i "
                          "WHERE i.ID IS NOT NULL AND i.ID NOT IN (SELECT ID FROM temp.kv_stock_before); END")
        .arg(name, event, table, kStockQuantityQuery, StockValueUnitsSql(), items);
}

// Counts the stock rows written or deleted: a row that goes and another that comes in one posting
// (all of a location moved to a new one) leave the number of rows as it was. A trigger's statements
// may not name the schema of the table they write; the temporary table is found without it.
QString countTrigger(const QString &name, const QString &event, const QString &counter)
{
    return QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER %2 ON main.\"当前库存表\" "
                          "WHEN (SELECT armed FROM temp.kv_stock_watch) BEGIN "
                          "UPDATE kv_stock_watch SET %3 = %3 + 1; END")
        .arg(name, event, counter);
}

} // namespace

void StockChangeWatch::install(Database &db)
{
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS kv_stock_watch (armed INTEGER, came INTEGER, gone INTEGER)"));
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS kv_stock_before "
                           "(ID INTEGER PRIMARY KEY, rows INTEGER, units INTEGER)"));
    db.exec(QStringLiteral("DELETE FROM temp.kv_stock_watch"));
    db.exec(QStringLiteral("INSERT INTO temp.kv_stock_watch VALUES (0, 0, 0)"));
    const QString stock = QStringLiteral("当前库存表");
    const QString goods = QStringLiteral("货品信息表");
    db.exec(noteTrigger(QStringLiteral("kv_stock_insert"), QStringLiteral("INSERT"), stock,
                        QStringLiteral("SELECT NEW.ID AS ID")));
    db.exec(noteTrigger(QStringLiteral("kv_stock_update"), QStringLiteral("UPDATE"), stock,
                        QStringLiteral("SELECT OLD.ID AS ID UNION SELECT NEW.ID")));
    db.exec(noteTrigger(QStringLiteral("kv_stock_delete"), QStringLiteral("DELETE"), stock,
                        QStringLiteral("SELECT OLD.ID AS ID")));
    db.exec(countTrigger(QStringLiteral("kv_stock_came"), QStringLiteral("INSERT"), QStringLiteral("came")));
    db.exec(countTrigger(QStringLiteral("kv_stock_gone"), QStringLiteral("DELETE"), QStringLiteral("gone")));
    db.exec(noteTrigger(QStringLiteral("kv_goods_update"), QStringLiteral("UPDATE"), goods,
                        QStringLiteral("SELECT OLD.ID AS ID UNION SELECT NEW.ID")));
    db.exec(noteTrigger(QStringLiteral("kv_goods_delete"), QStringLiteral("DELETE"), goods,
                        QStringLiteral("SELECT OLD.ID AS ID")));
    m_installed = &db;
}

void StockChangeWatch::arm(Database &db)
{
    m_armed = false;
    const auto start = [this, &db] {
        if (m_installed != &db)
            install(db);
        db.execAffected(QStringLiteral("DELETE FROM temp.kv_stock_before"));
        db.execAffected(QStringLiteral("UPDATE temp.kv_stock_watch SET armed = 1, came = 0, gone = 0"));
        m_armed = true;
    };
    try {
        start();
    } catch (const DbError &) {
        // Another connection at the same address (an account set opened again) has no triggers yet.
        m_installed = nullptr;
        try {
            start();
        } catch (const DbError &) {
            // An account set without the stock tables, or a connection that takes no temporary
            // objects: the views are read again after each posting.
            m_installed = nullptr;
        }
    }
}

void StockChangeWatch::disarm()
{
    if (!m_armed || !m_installed)
        return;
    m_armed = false;
    try {
        m_installed->execAffected(QStringLiteral("UPDATE temp.kv_stock_watch SET armed = 0"));
    } catch (const DbError &) {
        m_installed = nullptr;   // made again at the next arm
    }
}

std::optional<StockChangeWatch::Change> StockChangeWatch::change(Database &db) const
{
    if (!m_armed || m_installed != &db)
        return std::nullopt;
    // Run on statements the connection keeps: they are the same after every posting.
    Change change;
    qint64 rowsBefore = 0, unitsBefore = 0;
    db.forEachRow(QStringLiteral("SELECT ID, rows, units FROM temp.kv_stock_before"), {}, [&](const QVariantList &row) {
        change.goods.append(row.at(0).toLongLong());
        rowsBefore += row.at(1).toLongLong();
        unitsBefore += row.at(2).toLongLong();
        return true;
    });
    if (change.goods.isEmpty())
        return change;
    if (const std::optional<QVariantList> counted = db.firstRow(QStringLiteral("SELECT came, gone FROM temp.kv_stock_watch"))) {
        change.rowsCame = counted->at(0).toLongLong();
        change.rowsGone = counted->at(1).toLongLong();
    }
    static const QString nowSql =
        QStringLiteral("SELECT COUNT(*), SUM(%1) FROM \"%2\" WHERE ID IN (SELECT ID FROM temp.kv_stock_before)")
            .arg(StockValueUnitsSql(), kStockQuantityQuery);
    const std::optional<QVariantList> now = db.firstRow(nowSql);
    change.addedRows = now ? now->at(0).toLongLong() - rowsBefore : -rowsBefore;
    change.addedValue = Currency::fromUnits((now ? now->at(1).toLongLong() : 0) - unitsBefore);
    db.forEachRow(QStringLiteral("SELECT rowid FROM \"当前库存表\" WHERE ID IN (SELECT ID FROM temp.kv_stock_before)"), {},
                  [&](const QVariantList &row) {
                      change.rows.append(row.at(0).toLongLong());
                      return true;
                  });
    return change;
}

} // namespace kv
