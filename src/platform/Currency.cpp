#include "platform/Currency.h"

#include "platform/DecimalText.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace kv {

namespace {

__extension__ typedef __int128 Int128;

constexpr std::int64_t MaxUnits = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MinUnits = std::numeric_limits<std::int64_t>::min();

// Divides exactly and rounds the quotient half-to-even; the divisor must not be zero.
Int128 divideHalfEven(Int128 numerator, Int128 divisor)
{
    if (divisor < 0) {
        numerator = -numerator;
        divisor = -divisor;
    }
    const bool negative = numerator < 0;
    const Int128 magnitude = negative ? -numerator : numerator;
    Int128 quotient = magnitude / divisor;
    const Int128 remainder = magnitude % divisor;
    const Int128 twice = remainder * 2;
    if (twice > divisor || (twice == divisor && (quotient & 1) != 0))
        ++quotient;
    return negative ? -quotient : quotient;
}

bool fitsUnits(Int128 value)
{
    return value >= Int128(MinUnits) && value <= Int128(MaxUnits);
}

// Units of ten-thousandths of the decimal, rounded half-to-even on the exact decimal digits;
// std::nullopt when the result does not fit.
std::optional<std::int64_t> unitsOf(const DecimalText &number)
{
    // The first `whole` digits make the integer count of units; the rest decide the rounding.
    if (number.digits.empty())
        return 0;
    const long long whole = number.point + 4;
    const long long count = static_cast<long long>(number.digits.size());
    Int128 units = 0;
    if (whole > 0) {
        // Leading zeros were stripped, so more than 19 places cannot fit 64 bits.
        if (whole > 20)
            return std::nullopt;
        for (long long i = 0; i < whole; ++i) {
            const int digit = i < count ? number.digits[std::size_t(i)] - '0' : 0;
            units = units * 10 + digit;
        }
    }
    const long long firstDropped = whole < 0 ? -1 : whole;
    if (firstDropped >= 0 && firstDropped < count) {
        const int dropped = number.digits[std::size_t(firstDropped)] - '0';
        bool restNonZero = false;
        for (long long i = firstDropped + 1; i < count && !restNonZero; ++i)
            restNonZero = number.digits[std::size_t(i)] != '0';
        if (dropped > 5 || (dropped == 5 && (restNonZero || (units & 1) != 0)))
            ++units;
    }
    if (number.negative)
        units = -units;
    if (!fitsUnits(units))
        return std::nullopt;
    return static_cast<std::int64_t>(units);
}

// Whole numbers too large for an amount take the nearest representable one rather than wrapping.
Currency fromWhole(Int128 whole)
{
    const Int128 units = whole * Currency::Scale;
    if (units > Int128(MaxUnits))
        return Currency::fromUnits(MaxUnits);
    if (units < Int128(MinUnits))
        return Currency::fromUnits(MinUnits);
    return Currency::fromUnits(static_cast<std::int64_t>(units));
}

QString unitsText(std::int64_t units, int decimals)
{
    const bool negative = units < 0;
    // Through unsigned so the most negative value has a magnitude too.
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(units)
                                             : std::uint64_t(units);
    const std::uint64_t whole = magnitude / Currency::Scale;
    std::uint64_t fraction = magnitude % Currency::Scale;
    QString text = QString::number(whole);
    if (decimals > 0) {
        for (int i = decimals; i < 4; ++i)
            fraction /= 10;
        text += u'.';
        text += QStringLiteral("%1").arg(fraction, decimals, 10, QLatin1Char('0'));
    }
    if (negative && magnitude != 0)
        text.prepend(u'-');
    return text;
}

} // namespace

Currency Currency::fromDouble(double value)
{
    // NaN has no amount; beyond the range the nearest representable amount is the honest answer.
    if (std::isnan(value))
        return Currency();
    if (std::isinf(value))
        return fromUnits(value > 0 ? MaxUnits : MinUnits);
    // The shortest text that reads back as this double is the decimal the value was written
    // from, so ties at the fifth decimal are judged on that text, not on the binary fraction.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    const auto number = readDecimalText(text, {.separators = false});
    if (!number)
        return Currency();
    if (const auto units = unitsOf(*number))
        return fromUnits(*units);
    return fromUnits(value > 0 ? MaxUnits : MinUnits);
}

void Currency::overflow()
{
    throw std::overflow_error("amount out of range");
}

Currency Currency::fromDoubleInRange(double value)
{
    if (!std::isfinite(value))
        overflow();
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto number = readDecimalText(QString::fromLatin1(buffer, result.ptr - buffer), {.separators = false});
    const auto units = number ? unitsOf(*number) : std::nullopt;
    if (!units)
        overflow();
    return fromUnits(*units);
}

bool Currency::holds(double value)
{
    return value >= fromUnits(MinUnits).toDouble() && value <= fromUnits(MaxUnits).toDouble();
}

std::optional<Currency> Currency::fromStoredDouble(double value)
{
    if (!holds(value))
        return std::nullopt;
    const Currency amount = fromDouble(value);
    if (amount.toDouble() != value)
        return std::nullopt;
    return amount;
}

std::optional<Currency> Currency::fromLargeStoredDouble(double value)
{
    constexpr double fifteenDigitsHoldFourDecimals = 1e11;
    if (!(std::fabs(value) >= fifteenDigitsHoldFourDecimals))
        return std::nullopt;
    return fromStoredDouble(value);
}

std::optional<Currency> Currency::parse(QStringView text)
{
    const auto number = readDecimalText(text);
    if (!number)
        return std::nullopt;
    const auto units = unitsOf(*number);
    if (!units)
        return std::nullopt;
    return fromUnits(*units);
}

Currency Currency::fromLeadingNumber(QStringView text)
{
    bool overflowed = false;
    const double value = leadingNumber(text.toString(), &overflowed);
    if (overflowed)
        overflow();
    return fromDoubleInRange(value);
}

Currency Currency::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return Currency();
    const int type = value.userType();
    if (type == qMetaTypeId<Currency>())
        return value.value<Currency>();
    switch (type) {
    case QMetaType::Bool:
        // The old run time's True is -1 wherever it becomes a number.
        return fromInt(value.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return fromWhole(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return fromWhole(Int128(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::QDateTime:
        return fromDouble(toDateSerial(value.toDateTime()));
    case QMetaType::QDate:
        // The day's serial is a whole number even where the local clock skips that midnight.
        return fromDouble(toDateSerial(localDateTime(value.toDate(), QTime(0, 0))));
    default:
        break;
    }
    const QString text = value.toString();
    // A text that is not a number reads as 0, as an empty one does: stored amounts are numbers,
    // and a stray text must not stop a total.
    if (const auto parsed = parse(text))
        return *parsed;
    return Currency();
}

QString Currency::toString() const
{
    QString text = unitsText(m_units, 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString Currency::toFixed(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    return unitsText(rounded(decimals).m_units, decimals);
}

Currency Currency::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    if (step == 1)
        return *this;
    const Int128 steps = divideHalfEven(m_units, step);
    const Int128 units = steps * step;
    if (!fitsUnits(units))
        throw std::overflow_error("amount out of range");
    return fromUnits(static_cast<std::int64_t>(units));
}

Currency Currency::operator*(Currency o) const
{
    const Int128 units = divideHalfEven(Int128(m_units) * Int128(o.m_units), Scale);
    if (!fitsUnits(units))
        throw std::overflow_error("amount out of range");
    return fromUnits(static_cast<std::int64_t>(units));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_units == 0)
        throw std::domain_error("division by zero");
    const Int128 units = divideHalfEven(Int128(m_units) * Scale, o.m_units);
    if (!fitsUnits(units))
        throw std::overflow_error("amount out of range");
    return fromUnits(static_cast<std::int64_t>(units));
}

Currency Currency::mulDiv(Currency n, Currency d) const
{
    if (d.m_units == 0)
        throw std::domain_error("division by zero");
    // Units times units over units is units again; the product of two amounts fits 128 bits.
    const Int128 units = divideHalfEven(Int128(m_units) * Int128(n.m_units), d.m_units);
    if (!fitsUnits(units))
        throw std::overflow_error("amount out of range");
    return fromUnits(static_cast<std::int64_t>(units));
}

std::optional<Currency> Currency::pooledPrice(Currency qa, Currency pa, Currency qb, Currency pb)
{
    const Int128 quantity = Int128(qa.m_units) + qb.m_units;
    if (quantity == 0)
        throw std::domain_error("division by zero");
    Int128 value = 0;
    if (__builtin_add_overflow(Int128(qa.m_units) * pa.m_units, Int128(qb.m_units) * pb.m_units, &value))
        return std::nullopt;
    const Int128 units = divideHalfEven(value, quantity);
    if (!fitsUnits(units))
        return std::nullopt;
    return fromUnits(static_cast<std::int64_t>(units));
}

} // namespace kv
