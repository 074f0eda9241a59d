#include "stockcheck/TaxRates.h"

#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "posting/PostDocument.h"

#include <cmath>

namespace kv {

long RateFromText(const QString &text)
{
    // nearbyint rounds in the default mode, to nearest with halves to the even neighbour.
    return long(std::nearbyint(Currency::fromLeadingNumber(text).toDouble()));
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
