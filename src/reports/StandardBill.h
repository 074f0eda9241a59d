#pragma once
// The standard bill of a posted document, laid out by the print template of its kind
// ("Import.tld", "Export.tld", "BTrans.tld", "DTrans.tld", installed beside the program) and
// printed on the current printer.
#include <QString>

namespace kv {

class Workspace;

// The PrintStandardBill service: prints the bill of the document billNumber of kind 0–3 (stock-in, stock-out, transfer,
// processing). A missing template is reported; the template reports its own failures.
void RunStandardBill(Workspace &ws, int kind, const QString &billNumber);

} // namespace kv
