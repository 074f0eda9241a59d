#pragma once
// The sales receipt of a stock-out document: its lines with goods name, unit price, quantity and
// amount, the total and a closing line, printed twice side by side (two copies 50 mm wide) on a sheet
// 100 mm wide and 60 mm high, continued on further sheets when the document is long.
#include <QSizeF>

namespace kv {

class PrintDevice;
class Recordset;
class UserService;

// The receipt's sheet, millimetres: two copies of 50 mm side by side, 60 mm high.
constexpr double kReceiptCopyWidth = 50;
inline QSizeF receiptSheet() { return QSizeF(2 * kReceiptCopyWidth, 60); }

// Prints the rows of 出库登记表 from the current one to the end (名称, 单价, 数量, 总额) on p, whose
// sheet is the receipt's, and ends the document. No row: "对不起!没有可供打印的数据!". A failure is
// shown (its text and "错误:[number]"); it is not passed on. The rows stay open with the caller.
void PrintSalesReceipt(PrintDevice &p, Recordset &rows, UserService &ui);

} // namespace kv
