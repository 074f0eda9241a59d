#pragma once
// The expansion of one document line into stock lines (one for plain goods, one per component for a
// kit, amounts rounded half to even with the residual of the total on the last component), and the
// header of the line that the record-row writer needs.
#include "posting/cProduct.h"

#include <QDateTime>
#include <QString>
#include <deque>

namespace kv {

class Database;

class BatchAction
{
public:
    // Object errors of the expansion (the object-error base plus 3001 and 3002).
    static constexpr int ErrProductNotFound = -2147221504 + 3001;
    static constexpr int ErrGroupEmpty = -2147221504 + 3002;

    QString Tag;   // free for the poster: the transfer keeps its destination here

    unsigned char BID() const { return m_bid; }
    void setBID(unsigned char v) { m_bid = v; }
    long GCID() const { return m_gcid; }
    void setGCID(long v) { m_gcid = v; }
    long GMID() const { return m_gmid; }
    void setGMID(long v) { m_gmid = v; }
    const QString &OrderNo() const { return m_orderNo; }
    void setOrderNo(const QString &v) { m_orderNo = v; }
    const QDateTime &DateTime() const { return m_dateTime; }
    const QString &Depot() const { return m_depot; }
    bool Batch() const { return m_batch; }
    long Precision() const { return m_precision; }
    void setPrecision(long v) { m_precision = v; }
    long GPID() const { return m_gpid; }
    double Total() const { return m_total; }
    double Quantity() const { return m_quantity; }
    Currency Price() const { return m_price; }

    // Empties the stock lines and the partner, employee, batch, goods and amounts; keeps OrderNo,
    // Depot, DateTime, Precision and Tag.
    void Clear();
    // Expands a line. multiPos: kit components may have positions of their own (套件配置表.Position).
    // Raises EngineError 3001 "Product not find." / 3002 "Product group is empty." (source
    // "BatchAction") or a DbError; after a failure the object is cleared.
    void Analyse(Database &db, bool multiPos, long GPID, Currency Price, double Quantity, double Total,
                 const QString &Depot, const QDateTime &DateTime, bool LoadDefaultDepot);
    // The new line stays where it is while more lines are added.
    cProduct &Add(long GPID, Currency Price, double Quantity, double Total, const QString &Depot);
    cProduct &Item(int index);   // position from 1
    const cProduct &Item(int index) const;
    int Count() const { return int(m_items.size()); }
    void Remove(int index);      // position from 1

    std::deque<cProduct>::iterator begin() { return m_items.begin(); }
    std::deque<cProduct>::iterator end() { return m_items.end(); }

private:
    std::deque<cProduct> m_items;
    unsigned char m_bid = 0;
    long m_gcid = 0;
    long m_gmid = 0;
    QString m_orderNo;
    QDateTime m_dateTime;
    QString m_depot;
    bool m_batch = false;
    long m_precision = 4;
    long m_gpid = 0;
    double m_total = 0;
    double m_quantity = 0;
    Currency m_price;
};

} // namespace kv
