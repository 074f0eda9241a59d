#include "platform/FieldValue.h"

#include "platform/Currency.h"
#include "platform/DecimalText.h"
#include "platform/Values.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <utility>

namespace kv {

namespace {

// The old engine's "numeric field overflow".
constexpr int kNumericOverflow = 3349;

DbError typeMismatch(const QString &field)
{
    return DbError(DbErr::TypeMismatch, QStringLiteral("数据类型不匹配: [%1]").arg(field));
}

// False for a number that no amount can hold (a text that is no number at all is left to the type
// check).
bool amountInRange(const QVariant &value, const QString &text)
{
    if (value.typeId() == QMetaType::QString)
        return Currency::parse(text).has_value() || !readDecimalText(text).has_value();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Currency::holds(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
        return Currency::holdsWhole(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt: {
        const quint64 n = value.toULongLong();
        return n <= quint64(std::numeric_limits<qint64>::max()) && Currency::holdsWhole(qint64(n));
    }
    default:
        return true;
    }
}

} // namespace

std::optional<std::pair<qlonglong, qlonglong>> WholeNumberRange(FieldType type)
{
    switch (type) {
    case FieldType::Byte:
        return std::pair<qlonglong, qlonglong>{0, 255};
    case FieldType::Integer:
        return std::pair<qlonglong, qlonglong>{-32768, 32767};
    case FieldType::Long:
        return std::pair<qlonglong, qlonglong>{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    default:
        return std::nullopt;
    }
}

namespace {

// A number text rounded to the whole number, halves to even; std::nullopt for a text that is no
// number or has more than eighteen whole digits.
std::optional<qlonglong> wholeOfText(const QString &text)
{
    const auto d = readDecimalText(text);
    if (!d || d->point > 18)
        return std::nullopt;
    const long long count = static_cast<long long>(d->digits.size());
    qlonglong whole = 0;
    for (long long i = 0; i < d->point; ++i)
        whole = whole * 10 + (i < count ? d->digits[size_t(i)] - '0' : 0);
    const long long first = std::max(d->point, 0LL);   // the first digit after the point
    const int dropped = d->point >= 0 && first < count ? d->digits[size_t(first)] - '0' : 0;
    bool beyond = false;   // a digit other than 0 after the first dropped one
    for (long long i = d->point >= 0 ? first + 1 : 0; i < count; ++i)
        beyond = beyond || d->digits[size_t(i)] != '0';
    if (dropped > 5 || (dropped == 5 && (beyond || whole % 2 == 1)))
        ++whole;
    return d->negative ? -whole : whole;
}

} // namespace

QVariant ConvertFieldValue(const FieldDef &def, const QVariant &value)
{
    const QString &field = def.name;
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = isText ? value.toString().trimmed() : QString();
    // A number written into text keeps its digits: 1000000 must not become the text "1e+06".
    if (def.type == FieldType::Text || def.type == FieldType::Memo)
        return value.isNull() ? QVariant() : QVariant(plainValueText(value));
    if (value.isNull() || (isText && text.isEmpty()))
        return {};
    switch (def.type) {
    case FieldType::Boolean:
        // A text that says neither yes nor no is no value of the field: it is refused (and a change
        // of type leaves it empty) rather than stored as No.
        if (isText && text.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0
            && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 && text != QStringLiteral("是")
            && text != QStringLiteral("否")) {
            bool ok = false;
            text.toDouble(&ok);
            if (!ok)
                throw typeMismatch(field);
        }
        return toBool(value) ? 1 : 0;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: {
        const auto [lowest, highest] = *WholeNumberRange(def.type);
        if (const int type = value.typeId(); type == QMetaType::Double || type == QMetaType::Float) {
            // Rounded once, straight to the whole number: taken to four decimals first, 2.50004
            // would become the half 2.5 and then 2.
            const double whole = std::nearbyint(value.toDouble());   // the default mode: half to even
            if (!std::isfinite(whole) || whole < double(lowest) || whole > double(highest))
                throw DbError(kNumericOverflow, QStringLiteral("数值字段溢出: [%1]").arg(field));
            return qlonglong(whole);
        }
        const std::optional<Currency> n = isText ? Currency::parse(text) : Currency::fromVariant(value);
        if (!n)
            throw typeMismatch(field);
        // Whole-number columns take the number rounded half-to-even, as the old engine stored them,
        // and refuse one their type cannot hold rather than keep a number no reader expects. A text
        // is rounded from all its digits, not from the amount it makes at four decimals.
        const std::optional<qlonglong> typed = isText ? wholeOfText(text) : std::nullopt;
        const qlonglong whole = typed ? *typed : n->rounded(0).units() / Currency::Scale;
        if (whole < lowest || whole > highest)
            throw DbError(kNumericOverflow, QStringLiteral("数值字段溢出: [%1]").arg(field));
        return whole;
    }
    case FieldType::Currency: {
        // A number beyond the range of amounts is refused like a whole number beyond its column's,
        // rather than the largest amount stored in its place.
        if (!amountInRange(value, isText ? text : QString()))
            throw DbError(kNumericOverflow, QStringLiteral("数值字段溢出: [%1]").arg(field));
        const std::optional<Currency> n = isText ? Currency::parse(text) : Currency::fromVariant(value);
        if (!n)
            throw typeMismatch(field);
        return n->toDouble();
    }
    case FieldType::Single:
    case FieldType::Double: {
        bool ok = true;
        const double d = isText ? QString(text).remove(QLatin1Char(',')).toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            throw typeMismatch(field);
        return d;
    }
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDateTime)
            return toDbDate(value.toDateTime());
        if (value.typeId() == QMetaType::QDate)
            return toDbDate(value.toDate());
        for (const char *pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-M-d H:m:s", "yyyy-M-d H:m",
                                    "yyyy/M/d H:m:s", "yyyy/M/d H:m"}) {
            const QDateTime t = QDateTime::fromString(text, QLatin1String(pattern));
            if (t.isValid())
                return toDbDate(t);
        }
        for (const char *pattern : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
            const QDate d = QDate::fromString(text, QLatin1String(pattern));
            if (d.isValid())
                return toDbDate(d);
        }
        throw typeMismatch(field);
    }
    default:
        return value;
    }
}


} // namespace kv
