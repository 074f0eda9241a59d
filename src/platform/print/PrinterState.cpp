/*
 * Keeps the chosen printer with its settings and opens print devices from them. The constructor
 * sets the two system queries first, because selecting the starting printer already calls them.
 * openDevice works on a copy of the current choice, so a default PDF path filled in there is not
 * stored as the user's own.
 */
#include "platform/print/PrinterState.h"

#include "platform/print/PaperSizes.h"
#include "platform/print/PrintDevice.h"
#include "platform/print/QPrinterDevice.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace kv {

QString pdfPrinterName()
{
    return QStringLiteral("打印到文件(PDF)");
}

bool PrinterChoice::isPdf() const
{
    return deviceName.compare(pdfPrinterName(), Qt::CaseInsensitive) == 0;
}

PrinterState::PrinterState()
    : listPrinters([] { return QPrinterInfo::availablePrinterNames(); }),
      defaultPrinter([] { return QPrinterInfo::defaultPrinterName(); })
{
    const QString def = defaultPrinter();
    // The fallback always finds its name, because installedPrinters appends the PDF printer even
    // to an empty list.
    if (def.isEmpty() || !selectPrinter(def))
        selectPrinter(pdfPrinterName());
}

QStringList PrinterState::installedPrinters() const
{
    QStringList names = listPrinters ? listPrinters() : QStringList();
    names.append(pdfPrinterName());
    return names;
}

bool PrinterState::selectPrinter(const QString &deviceName)
{
    for (const QString &name : installedPrinters()) {
        if (name.compare(deviceName, Qt::CaseInsensitive) != 0)
            continue;
        // A fresh choice resets orientation, copies and duplex to their defaults; only the output
        // file is carried over, so it survives a switch to another printer and back.
        PrinterChoice choice;
        choice.deviceName = name;
        choice.outputFile = current.outputFile;
        if (!choice.isPdf()) {
            const QPrinterInfo info = QPrinterInfo::printerInfo(name);
            // Without a valid default page size the paper code stays 9; a size that maps to
            // kPaperUser needs its millimetres kept beside the code.
            if (!info.isNull() && info.defaultPageSize().isValid())
                choice.paperSize = paperCodeFor(info.defaultPageSize());
            if (choice.paperSize == kPaperUser)
                choice.userPaper = info.defaultPageSize().size(QPageSize::Millimeter);
        }
        current = choice;
        return true;
    }
    return false;
}

QString PrinterState::defaultPdfFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("报表.pdf"));
}

std::unique_ptr<PrintDevice> PrinterState::openDevice(const QString &documentName) const
{
    PrinterChoice choice = current;
    if (choice.isPdf() && choice.outputFile.isEmpty()) {
        choice.outputFile = defaultPdfFile();
        QDir().mkpath(QFileInfo(choice.outputFile).absolutePath());
    }
    return std::make_unique<QPrinterDevice>(choice, documentName);
}

} // namespace kv
