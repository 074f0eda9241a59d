#pragma once
// One stock line of an expanded document line: a plain goods item, or one component of a kit.
// Quantity and total stay doubles until they are stored; the price is a currency value.
#include "platform/Currency.h"

#include <QString>

namespace kv {

class cProduct
{
public:
    const QString &Depot() const { return m_depot; }
    void setDepot(const QString &v) { m_depot = v; }
    const QString &CostDetail() const { return m_costDetail; }
    void setCostDetail(const QString &v) { m_costDetail = v; }
    long Tax() const { return m_tax; }
    void setTax(long v) { m_tax = v; }
    Currency Cost() const { return m_cost; }
    void setCost(Currency v) { m_cost = v; }
    Currency Price() const { return m_price; }
    double Total() const { return m_total; }
    double Quantity() const { return m_quantity; }
    long GPID() const { return m_gpid; }

    // Set by the expansion and the posters only.
    void setPrice(Currency v) { m_price = v; }
    void setTotal(double v) { m_total = v; }
    void setQuantity(double v) { m_quantity = v; }
    void setGPID(long v) { m_gpid = v; }

private:
    long m_gpid = 0;
    double m_quantity = 0;
    double m_total = 0;
    Currency m_price;
    Currency m_cost;
    long m_tax = 0;
    QString m_costDetail;
    QString m_depot;
};

} // namespace kv
