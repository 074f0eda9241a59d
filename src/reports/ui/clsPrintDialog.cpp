/*
 * Keeps four page numbers in order and runs the printer dialog with them. Each setter stores its
 * own value first and then pushes the other three up or down, so the latest call wins. ShowPrinter
 * hands the numbers and the printer state to the dialog and takes the choice back only when it is
 * accepted.
 */
#include "reports/ui/clsPrintDialog.h"

#include "platform/print/PrinterState.h"
#include "reports/ReportError.h"
#include "reports/ui/PrintSetupDialog.h"

#include <algorithm>

namespace kv {

namespace {

short clampLow(short value)
{
    return value < 0 ? 0 : value;
}

} // namespace

void clsPrintDialog::setMin(short value)
{
    m_min = clampLow(value);
    m_from = std::max(m_from, m_min);
    m_to = std::max(m_to, m_min);
    m_max = std::max(m_max, m_min);
}

void clsPrintDialog::setFromPage(short value)
{
    m_from = clampLow(value);
    m_to = std::max(m_to, m_from);
    m_max = std::max(m_max, m_from);
    m_min = std::min(m_min, m_from);
}

void clsPrintDialog::setToPage(short value)
{
    m_to = clampLow(value);
    m_max = std::max(m_max, m_to);
    m_from = std::min(m_from, m_to);
    m_min = std::min(m_min, m_to);
}

// With 1, 2, 5 and 10 stored, setMax(3) lowers ToPage to 3 and leaves FromPage at 2 and Min at 1.
void clsPrintDialog::setMax(short value)
{
    m_max = clampLow(value);
    m_to = std::min(m_to, m_max);
    m_from = std::min(m_from, m_max);
    m_min = std::min(m_min, m_max);
}

bool clsPrintDialog::ShowPrinter(PrinterState &printers, QWidget *parent)
{
    PrintSetupDialog dialog(printers, !(Flags & PrintSetup), parent);
    dialog.setPageRange(m_min, m_from, m_to, m_max);
    if (dialog.exec() != QDialog::Accepted) {
        if (CancelError)
            throw ReportError(32755, QStringLiteral("Cancel."), QStringLiteral("clsPrintDialog"));
        return false;
    }
    // The range comes back as the dialog gives it, without the writers' rules.
    m_from = dialog.fromPage();
    m_to = dialog.toPage();
    printers.current = dialog.choice();
    return true;
}

} // namespace kv
