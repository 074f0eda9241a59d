#pragma once
// How the posters read the value texts of a line and write numbers back into it: prices as
// currency, quantities and totals as doubles, every rounding half to even at the decimal value
// the number was written as.
#include "platform/Currency.h"

#include <QString>
#include <QStringList>

namespace kv {

// Rounds half to even at `decimals` decimals, judging the tie on the shortest decimal text of the
// double (so 0.03125 gives 0.0312 and 0.09375 gives 0.0938 at four decimals).
double roundHalfEven(double value, int decimals);
// The shortest plain decimal text that reads back as the same double: "6", "0.3", "-12.5".
QString numberText(double value);
// A value text as a currency value; EngineError "类型不匹配" when it is not a number.
Currency readCurrency(const QString &text);
// A value text as a double; EngineError "类型不匹配" when it is not a number.
double readDouble(const QString &text);
// A quantity text as the stock move takes it, thousands separators and all ("1,000" is a thousand);
// a text that is no number is read by the number it begins with (0 without one).
Currency readLineQuantity(const QString &text);
// False when the quantity, price or total of a line is a number that no amount can hold.
bool lineAmountsFit(const QStringList &sValues);
// A text as a bound value: empty stays an empty text, never Null (Qt binds a null QString as Null).
// Not named like the scripts' textValue: an inline function of the same name and parameters would be
// one symbol with it, and a build that does not inline it would call the other.
inline QString boundText(const QString &text) { return text.isNull() ? QStringLiteral("") : text; }
// The error the old run time raised for a text that is not a number.
[[noreturn]] void throwTypeMismatch();

} // namespace kv
