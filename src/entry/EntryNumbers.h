#pragma once
// Reading the amounts of the entry window's value boxes as the user wrote or the formatter showed
// them ("1,200", "￥12.50", "(￥3.00)"), and the plain text the posting engine is handed.
#include "platform/Currency.h"

#include <QString>
#include <optional>

namespace kv {

// The amount of a box text: blanks around it, a sign or parentheses, "￥", thousands separators.
// std::nullopt when the text is not a number (or is empty).
std::optional<Currency> ReadEntryAmount(const QString &text);
// True when the box text is a number all the same, only one beyond the range of amounts.
bool EntryAmountBeyondRange(const QString &text);
// What the user is told about such a number.
QString EntryAmountBeyondRangeText();

// The text a posted value box carries: its amount as a plain number ("1200", "12.5") when the text
// reads as one, otherwise the text unchanged ("自动", an empty box, a document number with letters).
QString PlainEntryAmount(const QString &text);

} // namespace kv
