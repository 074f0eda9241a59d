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
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    if (group == QLatin1String(",") && point == QLatin1String("."))
        return std::nullopt;   // the program's own form reads it alike
    QString local = typed;
    local.remove(QChar(0xFFE5)).remove(QChar(0x00A5));
    local = local.trimmed();
    // A locale that groups with a blank takes every kind of blank for it, one that groups with an
    // apostrophe (Swiss German, the typographic one) the apostrophe a keyboard types.
    const QChar mark = group.size() == 1 ? group.at(0) : QChar();
    const bool blank = mark.isSpace() || mark == QChar(0x202F);
    const bool apostrophe = mark == QLatin1Char('\'') || mark == QChar(0x2019);
    for (QChar &ch : local)
        if ((blank && (ch.isSpace() || ch == QChar(0x202F)))
            || (apostrophe && (ch == QLatin1Char('\'') || ch == QChar(0x2019))))
            ch = mark;
    // A first group of a lone 0 ("0.125" under a German locale) makes no grouped number, whatever the
    // locale's reader accepts: nobody writes 125 so; it is a decimal point typed with the point key.
    QStringView digits = QStringView(local);
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
        digits = digits.mid(1).trimmed();
    if (digits.startsWith(QStringLiteral("0") + group))
        return std::nullopt;
    bool ok = false;
    locale.toDouble(local, &ok);
    if (!ok)
        return std::nullopt;
    local.remove(group);
    local.replace(point, QStringLiteral("."));
    return local;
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
