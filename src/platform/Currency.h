#pragma once
// Exact fixed-point money and quantity value: a 64-bit count of ten-thousandths.
// Every rounding (from doubles, text, products and quotients) goes half-to-even at the fifth decimal.
#include <QString>
#include <QStringView>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

namespace kv {

class Currency
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromUnits(std::int64_t units) { Currency c; c.m_units = units; return c; }
    static constexpr Currency fromInt(std::int64_t whole) { return fromUnits(checked(whole, Scale)); }
    // Rounds half-to-even at four decimals (the decimal value the double was written from counts,
    // so 0.00005 rounds to 0.0000 and 0.00015 to 0.0002).
    // Values beyond the range take the nearest amount (stored values and displays never fail).
    static Currency fromDouble(double value);
    // The same for a value that must be held exactly as computed (a posted quantity, price or
    // total): NaN and values beyond the range raise std::overflow_error.
    static Currency fromDoubleInRange(double value);
    // The amount whose stored form (an amount column keeps a double) this double is: an amount of
    // four decimals written as a double reads back as exactly that amount. std::nullopt for any
    // other double (0.1 + 0.2, a third, NaN, a number beyond the range).
    static std::optional<Currency> fromStoredDouble(double value);
    // The same for a double of a hundred thousand million or more only, where the 15 significant
    // digits a double is shown with no longer hold four decimals; std::nullopt for smaller numbers.
    static std::optional<Currency> fromLargeStoredDouble(double value);
    // Whether an amount can hold this number (the extreme amounts written as doubles are the bounds:
    // they read back as themselves); false for NaN.
    static bool holds(double value);
    // The same for a whole number of yuan.
    static constexpr bool holdsWhole(std::int64_t whole)
    {
        return whole >= std::numeric_limits<std::int64_t>::min() / Scale
            && whole <= std::numeric_limits<std::int64_t>::max() / Scale;
    }
    // Parses a whole number text such as "-1234.56789" or "1,234.5" (thousands separators allowed,
    // blanks around it allowed); std::nullopt when the text is not a number or out of range.
    static std::optional<Currency> parse(QStringView text);
    // The number at the start of a text, as the old run time's Val did ("12.5kg" -> 12.5, "abc" -> 0);
    // a number beyond the range raises std::overflow_error.
    static Currency fromLeadingNumber(QStringView text);
    // Reads a database or script value: numbers, numeric texts, null/empty as 0.
    static Currency fromVariant(const QVariant &value);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    QVariant toVariant() const { return toDouble(); }
    // "." as decimal point, no thousands separator, no trailing zeros: "3.3333", "10", "-0.5".
    QString toString() const;
    // Fixed number of decimals (0..4), rounded half-to-even: toFixed(2) of 1.005 is "1.00".
    QString toFixed(int decimals) const;
    Currency rounded(int decimals) const;

    constexpr bool isZero() const { return m_units == 0; }
    // Every operation checks its range: a result that an amount cannot hold raises
    // std::overflow_error instead of wrapping round into a wrong amount.
    constexpr Currency operator-() const { return fromUnits(checked(m_units, -1)); }
    constexpr Currency operator+(Currency o) const { return fromUnits(checkedAdd(m_units, o.m_units)); }
    constexpr Currency operator-(Currency o) const { return fromUnits(checkedSub(m_units, o.m_units)); }
    Currency &operator+=(Currency o) { m_units = checkedAdd(m_units, o.m_units); return *this; }
    Currency &operator-=(Currency o) { m_units = checkedSub(m_units, o.m_units); return *this; }
    // Product and quotient of two amounts, rounded half-to-even to four decimals.
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;   // division by zero throws std::domain_error
    // This amount times n divided by d with one rounding at the end (a share of an amount, such as
    // the tax in a profit: profit × rate ÷ (rate + 1000)); d of zero throws std::domain_error.
    Currency mulDiv(Currency n, Currency d) const;
    // The unit price of two quantities at their prices taken together, (qa × pa + qb × pb) ÷ (qa + qb),
    // with one rounding at the end: the two values are added in full, so a price an amount holds comes
    // out even when the values do not fit an amount. std::nullopt when the price lies beyond an
    // amount's range; quantities adding up to zero throw std::domain_error.
    static std::optional<Currency> pooledPrice(Currency qa, Currency pa, Currency qb, Currency pb);
    constexpr Currency operator*(std::int64_t n) const { return fromUnits(checked(m_units, n)); }

    constexpr auto operator<=>(const Currency &) const = default;

private:
    [[noreturn]] static void overflow();
    static constexpr std::int64_t checkedAdd(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r))
            overflow();
        return r;
    }
    static constexpr std::int64_t checkedSub(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r))
            overflow();
        return r;
    }
    static constexpr std::int64_t checked(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r))
            overflow();
        return r;
    }

    std::int64_t m_units = 0;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::Currency)
