#pragma once
// The number proposed for the next document of a kind: the successor of the kind's last number.
#include <QString>

namespace kv {

// With alphaNo off: the number at the start of sLast (blanks skipped, no number counts as 0) plus 1,
// written without leading zeros. With alphaNo on: the trailing run of digits plus 1, at least as
// wide as the run, after the text before the run. An empty text when the new number does not fit
// in a 32-bit signed integer.
QString NextBillCode(const QString &sLast, bool alphaNo);

// The numeric value at the start of a text as the old run time's Val read it: blanks anywhere are
// skipped, an optional sign, digits with one decimal point and an exponent; 0 without a number.
double LeadingNumber(const QString &text);

} // namespace kv
