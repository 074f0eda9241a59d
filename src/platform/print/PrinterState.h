#pragma once
// The current printer of the program: which printer (a CUPS printer or a PDF file) and how its paper
// is set. Every printout goes to it; the printer setup changes it and the settings store keeps it
// between runs.
#include "platform/print/PrintDevice.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kv {

// The printer that writes a PDF file; offered beside the installed printers, so a machine without
// a printer can still print.
QString pdfPrinterName();

struct PrinterChoice
{
    QString deviceName;          // an installed printer's name, or pdfPrinterName()
    QString outputFile;          // the file the PDF printer writes
    int paperSize = 9;           // paper-size code (PaperSizes.h)
    QSizeF userPaper;            // millimetres, for the code kPaperUser
    int orientation = 1;         // kPortrait or kLandscape
    int copies = 1;
    int duplex = 1;              // 1 one-sided, 2 long edge, 3 short edge

    bool isPdf() const;
};

class PrinterState
{
public:
    // Starts on the system's default printer, or the PDF printer when there is none.
    PrinterState();

    // Installed printers in the system's order, the PDF printer last. Tests replace the source.
    QStringList installedPrinters() const;
    std::function<QStringList()> listPrinters;
    std::function<QString()> defaultPrinter;

    PrinterChoice current;

    // Makes an installed printer current with its own default paper (A4 for the PDF printer);
    // names are compared without regard to case. False when no installed printer has that name.
    bool selectPrinter(const QString &deviceName);
    // The PDF file written when no file was chosen: "报表.pdf" in the user's documents folder.
    static QString defaultPdfFile();

    // A device that prints on the current printer with its current settings; the document starts
    // with the first page drawn. Raises PrintDeviceError when the printer cannot be used.
    std::unique_ptr<PrintDevice> openDevice(const QString &documentName) const;
};

} // namespace kv
