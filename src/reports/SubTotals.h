#pragma once
// The summaries of the posted lines of the record view's period: per supplier, per receiving party,
// per handling employee and per document number. Each is one statement of the query road (old
// dialect, shown in a result window); the supplier and receiving-party summaries read two temporary
// views, qdfTmp1 (the subtotal per party) and qdfTmp2 (the goods per party).
#include <QString>

#include <functional>

namespace kv {

class Database;

struct SubTotalQuery
{
    QString title;
    QString tmp1;        // the statement of qdfTmp1; empty when the summary needs none
    QString tmp2;
    QString statement;   // what the result window shows
};

// index 0 supplier, 1 receiving party, 2 employee, 3 document summary; goodDir the record view's kind;
// criteria the period as " #start# AND #end#" (from start up to, not including, end on 时间); reportTitle(kind) the
// report title of the period for a record kind (入库登记月报表 …). An account set whose record table
// has BID leaves the lines of kits out of the sums. False when the summary has nothing for this kind
// (the employee summary of the transfer and profit views, an unknown kind or index).
bool BuildSubTotal(Database &db, int index, int goodDir, const QString &operModeWord, const QString &criteria,
                   const std::function<QString(int kind)> &reportTitle, SubTotalQuery &out);

} // namespace kv
