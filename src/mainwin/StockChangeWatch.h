#pragma once
// What a posting did to the stock view's rows (库存数量表: one row per goods item and location, worth
// its quantity at the item's average price), so the view and its totals follow the posting without
// being read and counted again. While armed, temporary triggers of this connection (never stored in
// the file) note each goods item whose stock rows or average price the posting is about to change,
// with the count and value its rows had before the first change, and count the stock rows written
// and deleted.
#include "platform/Currency.h"

#include <QVector>
#include <optional>

namespace kv {

class Database;

class StockChangeWatch
{
public:
    struct Change
    {
        QVector<qint64> goods;   // the goods items changed
        QVector<qint64> rows;    // the row keys of their stock rows now
        qint64 addedRows = 0;    // stock rows now less stock rows before
        qint64 rowsCame = 0;     // stock rows written
        qint64 rowsGone = 0;     // stock rows deleted
        Currency addedValue;     // their value now less their value before
    };

    // Starts noting on this connection (the triggers are made on first use), forgetting earlier notes.
    // A failure leaves the watch off: the views are then read again.
    void arm(Database &db);
    // Stops noting; the notes stay until the next arm.
    void disarm();
    // What changed since arm; nothing when the watch was not armed on this connection.
    std::optional<Change> change(Database &db) const;

private:
    void install(Database &db);

    Database *m_installed = nullptr;   // the connection that has the triggers
    bool m_armed = false;
};

} // namespace kv
