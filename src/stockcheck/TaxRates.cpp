#include "stockcheck/TaxRates.h"

#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/DecimalText.h"
#include "platform/FieldDef.h"
#include "platform/FieldValue.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"
#include "posting/PostDocument.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace kv {

std::optional<QString> LocaleNumberText(const QString &typed, const QLocale &locale)
{
    if (locale.groupSeparator() == QLatin1String(",") && locale.decimalPoint() == QLatin1String("."))
        return std::nullopt;   // the program's own form reads it alike
    return localeNumberText(QString(typed).remove(QChar(0xFFE5)).remove(QChar(0x00A5)), locale);
}

double TypedNumber(const QString &typed, bool *overflow)
{
    // Typed in full-width forms, a number is the same number, not a text without leading digits
    // that reads 0.
    QString text = halfWidthForms(typed);
    // Read in the user's locale first: under a decimal comma "12,5" is twelve and a half, where the
    // program's own form would take the comma for a thousands separator and read 125.
    if (const std::optional<QString> plain = LocaleNumberText(text))
        text = *plain;
    if (const auto number = readDecimalText(text, {.separators = true, .currencySign = true})) {
        if (overflow)
            *overflow = false;
        const double value = decimalTextToDouble(*number);
        if (!std::isfinite(value)) {
            if (overflow)
                *overflow = true;
            return 0;
        }
        return value;
    }
    return leadingNumber(text, overflow);
}

long RateFromText(const QString &text)
{
    // The number typed is rounded once, straight to a whole number: taking it to an amount's four
    // decimals first would make 16.50001 the tie 16.5 and round it down. nearbyint rounds in the
    // default mode, to nearest with halves to the even neighbour.
    bool overflowed = false;
    const double rate = std::nearbyint(TypedNumber(text, &overflowed));
    if (overflowed || !(std::fabs(rate) <= double(std::numeric_limits<qint32>::max())))
        throw std::overflow_error("溢出");
    return long(rate);
}

int ReplaceTaxRates(Database &db, UserService &ui, const QString &profitViewSql, long rate,
                    const std::optional<QVariantList> &shownKeys)
{
    // The rate column is a short whole number: a rate it cannot hold is refused as a numeric field
    // overflow before any record takes it.
    const QVariant stored = ConvertFieldValue(FieldDef::of(QStringLiteral("增值税率(‰)"), FieldType::Integer), qlonglong(rate));
    Transaction t(db);
    if (!LockSysRecord(db, ui))
        throw DbError(DbErr::RecordLocked, QStringLiteral("对不起!试图锁定表时,遇到访问冲突.请稍候再试."));
    const QString update =
        QStringLiteral("UPDATE 出库记录表 SET \"增值税率(‰)\"=? WHERE rowid IN (SELECT _RowKey FROM (%1))").arg(profitViewSql);
    int changed = 0;
    if (!shownKeys) {
        changed = db.execAffected(update, {stored});
    } else {
        // A record another workstation posted since the view was read is not among those the user
        // saw and meant; the keys go in bounded groups, as a statement takes only so many values.
        constexpr qsizetype kGroup = 500;
        for (qsizetype from = 0; from < shownKeys->size(); from += kGroup) {
            const QVariantList group = shownKeys->mid(from, kGroup);
            QVariantList params{stored};
            params += group;
            QStringList marks(group.size(), QStringLiteral("?"));
            changed += db.execAffected(update + QStringLiteral(" AND rowid IN (%1)").arg(marks.join(QLatin1Char(','))), params);
        }
    }
    t.commit();
    return changed;
}

} // namespace kv
