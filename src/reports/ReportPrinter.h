#pragma once
// Printing a report from a window of the running program: the current printer is a service of the
// workspace (provided by the reports' window library), the operator is the logged-in user and the
// margins and wrap width are the open account set's settings.
#include "platform/print/PrinterState.h"
#include "reports/PrintReport.h"
#include "workspace/WindowServices.h"

namespace kv {

class Recordset;
class Workspace;

// The program's current printer.
KV_WINDOW_SERVICE(CurrentPrinter, PrinterState &());

// A device on the printer chosen in printers for a document of that name. Raises PrintDeviceError:
// the PDF printer's file is the open account set (75, the file is in use), or the printer's own
// refusals.
std::unique_ptr<PrintDevice> OpenPrinterDevice(Workspace &ws, const PrinterState &printers,
                                               const QString &documentName);

// A device on the current printer (the system's default when the service is missing) for a document
// of that name; nullptr after showing "发生错误: " and why the printer cannot be used.
std::unique_ptr<PrintDevice> OpenCurrentPrinter(Workspace &ws, const QString &documentName);

// PrintReport on the current printer (the system's default when the service is missing), with the
// logged-in user as the operator and "WrapWidth" of the open account set (0 when not set). A
// printer that cannot be opened is shown as "发生错误: " and its text; nothing is printed.
bool PrintReport(Workspace &ws, QVector<PrintColumn> &columns, const QString &title, Recordset &rs,
                 const QString &subtitle, const QString &closingText, const QString &groupField,
                 bool autoWidths, short &panels, bool &landscape);

} // namespace kv
