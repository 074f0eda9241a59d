#pragma once
// The one reader of decimal number texts, shared by amounts (Currency) and the formatter, so both
// agree on what a number written as text is.
#include <QStringView>
#include <optional>
#include <string>

namespace kv {

// A decimal number taken apart exactly: its significant digits (no leading zeros; empty for zero),
// how many of them stand before the decimal point (negative, or beyond the digit count, when the
// point lies outside them) and its sign.
struct DecimalText
{
    std::string digits;
    long long point = 0;
    bool negative = false;
};

struct DecimalSyntax
{
    bool separators = true;     // "," between digits of the integer part
    bool currencySign = false;  // a "￥" (or "¥") after the sign, and a "-" after it
    // Larger exponents count as this one: the value is beyond every range either way, and a
    // written "1e999999999" must not make the formatter write a billion digits.
    long long maxExponent = 100000;
};

// Reads "[sign][￥][-]digits[.digits][e[sign]digits]" with blanks around it; std::nullopt when the
// text is anything else (including an exponent letter without digits).
std::optional<DecimalText> readDecimalText(QStringView text, const DecimalSyntax &syntax = {});

// The double nearest the number, whatever the desktop's language: infinite beyond the largest
// double, zero below the smallest, as the C library's reading gives them.
double decimalTextToDouble(const DecimalText &number);

} // namespace kv
