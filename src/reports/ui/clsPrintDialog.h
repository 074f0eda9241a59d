#pragma once
// The printer dialog of the program: it offers the installed printers and a PDF file, with paper,
// orientation, copies and two-sided printing, and makes what the user chose the current printer.
// The page range values are kept within 0 ≤ Min ≤ FromPage ≤ ToPage ≤ Max.
#include <QtGlobal>

class QWidget;

namespace kv {

class PrinterState;

class clsPrintDialog
{
public:
    // Option bits the dialog takes: the print-setup form (no page range) and the like.
    static constexpr qint32 PrintSetup = 0x40;

    qint32 Flags = 0;
    bool CancelError = false;   // cancelling raises ReportError(32755, "Cancel.")

    short Min() const { return m_min; }
    short FromPage() const { return m_from; }
    short ToPage() const { return m_to; }
    short Max() const { return m_max; }
    // Each writer stores its value (0 for a negative one) and moves the others out of its way.
    void setMin(short value);
    void setFromPage(short value);
    void setToPage(short value);
    void setMax(short value);

    // Shows the dialog modally. True when the user confirmed: the chosen printer is then current
    // with the chosen paper, orientation, copies and two-sided setting (and, for the print form,
    // the chosen page range is in FromPage and ToPage). False when cancelled.
    bool ShowPrinter(PrinterState &printers, QWidget *parent = nullptr);

private:
    short m_min = 0, m_from = 0, m_to = 0, m_max = 0;
};

} // namespace kv
