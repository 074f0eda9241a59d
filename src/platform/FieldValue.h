#pragma once
// How a value typed by the user (or given by a program) becomes what a column of the account set
// stores: the conversion the grids apply to an edited cell and the goods windows to a column they
// replace, so that one text gives one stored value wherever it is typed.
#include "platform/DbError.h"
#include "platform/FieldDef.h"

#include <QVariant>

#include <optional>
#include <utility>

namespace kv {

// The stored form of value for a column of type def.type: Text and Memo keep the text; an empty
// text or null gives null; numbers accept "1,234.5"; dates accept "YYYY-MM-DD[ HH:MM[:SS]]" with
// "-", "/" (and "." for a date alone). Raises DbError 3464 naming the column when the text is no
// value of that type, and 3349 when a whole number is out of its Byte, Integer or Long range or an
// amount out of the range of Currency.
QVariant ConvertFieldValue(const FieldDef &def, const QVariant &value);

// The lowest and highest value a Byte, Integer or Long column holds; nothing for other types.
std::optional<std::pair<qlonglong, qlonglong>> WholeNumberRange(FieldType type);

} // namespace kv
