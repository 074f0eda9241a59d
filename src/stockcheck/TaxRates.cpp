#include "stockcheck/TaxRates.h"

#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "posting/PostDocument.h"

#include <cfenv>
#include <cmath>

namespace kv {

long RateFromText(const QString &text)
{
    const double value = Currency::fromLeadingNumber(text).toDouble();
    std::fesetround(FE_TONEAREST);   // halves to the even neighbour
    return long(std::nearbyint(value));
}

int ReplaceTaxRates(Database &db, UserService &ui, const QString &profitViewSql, long rate)
{
    Transaction t(db);
    if (!LockSysRecord(db, ui))
        throw DbError(DbErr::RecordLocked, QStringLiteral("对不起!试图锁定表时,遇到访问冲突.请稍候再试."));
    const int changed = db.execAffected(
        QStringLiteral("UPDATE 出库记录表 SET \"增值税率(‰)\"=? WHERE rowid IN (SELECT _RowKey FROM (%1))").arg(profitViewSql),
        {qlonglong(rate)});
    t.commit();
    return changed;
}

} // namespace kv
