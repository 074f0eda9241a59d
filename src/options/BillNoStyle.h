#pragma once
// The storage form of the document numbers of the four record tables: whole numbers, or text of
// twelve characters when document numbers may hold letters (the setting AlphaNo).
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

struct OptionsContext;

inline const QString kAskConvertNumbers =
    QStringLiteral("修改单据单号的样式,系统需要转换单号的数据存储格式.转换中部分单号信息可能丢失(字符型->数字型).\n\n"
                   "建议执行前备份数据库,继续吗?");

// The number a text document number becomes: its digits in their order (0 when none remain);
// nothing when they exceed the range of a whole number.
std::optional<qint64> DigitsOfNumber(const QString &text);

// Converts 入库单号, 出库单号, 调拨单号 and 处理单号 to text (wanted true) or to whole numbers, each
// keeping its name, position and indexes, and stores AlphaNo, all in one transaction, after the
// user agreed. True when nothing was to be done, the user declined, or the conversion was committed;
// false after a failure was shown and rolled back — also when converting to numbers would merge
// two different numbers or meets an empty one (the numbers concerned are listed). After the user
// agreed, the main views are reloaded whatever the outcome.
bool ConvertBillNoStyle(const OptionsContext &ctx, bool wanted);

} // namespace kv
