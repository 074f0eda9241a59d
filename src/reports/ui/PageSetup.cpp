#include "reports/ui/PageSetup.h"

#include "reports/PrinterSettings.h"
#include "reports/ui/clsPrintDialog.h"

namespace kv {

void mnuFilePageSetup(PrinterState &printers, RegistrySettings &settings, QWidget *parent)
{
    try {
        clsPrintDialog dialog;
        // The setup form, page numbers selected, no selection choice, no printing to a file
        // (a PDF file is a printer of its own here).
        dialog.Flags = 0x80046;
        dialog.setMin(1);
        dialog.setFromPage(3);
        dialog.setToPage(5);
        dialog.setMax(100);
        dialog.ShowPrinter(printers, parent);
    } catch (...) {
        // Whatever happened, the printer that is current now is what the next start restores.
    }
    SavePrinterSettings(printers, settings);
}

} // namespace kv
