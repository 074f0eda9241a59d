#include "reports/PrinterSettings.h"

#include "core/RegistrySettings.h"
#include "platform/UserService.h"
#include "platform/print/PaperSizes.h"
#include "platform/print/PrintDevice.h"
#include "platform/print/PrinterState.h"
#include "reports/ReportError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace kv {

namespace {

const QString kPrinter = QStringLiteral("Printer");
const QString kPaperSize = QStringLiteral("PaperSize");
const QString kOrientation = QStringLiteral("Orientation");
// The file the PDF printer writes is part of that printer's choice, as a printer's port is: a
// choice kept without it would print into the default file after the next start.
const QString kPrinterFile = QStringLiteral("PrinterFile");

int wholeNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // "inf" and "nan" read as numbers here, but are none.
    if (!ok || !std::isfinite(value))
        throw ReportError(ReportErr::TypeMismatch, QStringLiteral("类型不匹配"));
    // A whole number of 16 bits, as the settings were read into: halves go to the even number.
    const double whole = std::nearbyint(value);
    if (whole < -32768 || whole > 32767)
        throw ReportError(ReportErr::Overflow, QStringLiteral("溢出"));
    return int(whole);
}

PrintDeviceError refused()
{
    return PrintDeviceError(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
}

} // namespace

QString PdfFileAsChosen(const QString &typed)
{
    // Taken as it stands, a name without its folder would be written into whatever folder the
    // program happened to be started from, where the user never looks; a file dialog reads it in
    // the folder it shows, and "~" as the home.
    const QString name = typed.trimmed();
    if (name == QLatin1String("~"))
        return QDir::homePath();
    if (name.startsWith(QLatin1String("~/")))
        return QDir::home().filePath(name.mid(2));
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return QDir(QFileInfo(PrinterState::defaultPdfFile()).absolutePath()).filePath(name);
}

void SavePrinterSettings(const PrinterState &printers, RegistrySettings &settings)
{
    settings.setSetting(kPrinter, printers.current.deviceName);
    settings.setSetting(kPaperSize, QString::number(printers.current.paperSize));
    settings.setSetting(kOrientation, QString::number(printers.current.orientation));
    settings.setSetting(kPrinterFile, printers.current.outputFile);
    settings.sync();
}

void RestorePrinterSettings(PrinterState &printers, RegistrySettings &settings, UserService &ui)
{
    const QString stored = settings.setting(kPrinter);
    if (stored.isEmpty())
        return;
    try {
        // The stored paper and orientation are applied to the current printer too: the printer
        // object starts with the printer's own defaults, not with what the user chose.
        if (printers.current.deviceName.compare(stored, Qt::CaseInsensitive) != 0
            && !printers.selectPrinter(stored))
            return;
        // Every printer carries the file along, so it comes back whichever printer does.
        if (const QString file = PdfFileAsChosen(settings.setting(kPrinterFile)); !file.isEmpty())
            printers.current.outputFile = file;
        QCoreApplication::processEvents();

        const QString paper = settings.setting(kPaperSize);
        if (!paper.isEmpty()) {
            const int code = wholeNumber(paper);
            if (!pageSizeForCode(code, printers.current.userPaper).isValid())
                throw refused();
            printers.current.paperSize = code;
            QCoreApplication::processEvents();
        }
        const QString orientation = settings.setting(kOrientation);
        if (!orientation.isEmpty()) {
            const int value = wholeNumber(orientation);
            if (value != kPortrait && value != kLandscape)
                throw refused();
            printers.current.orientation = value;
            QCoreApplication::processEvents();
        }
    } catch (const ReportError &e) {
        ui.message(e.description(), MsgIcon::Information);
    } catch (const PrintDeviceError &e) {
        ui.message(e.message(), MsgIcon::Information);
    }
}

} // namespace kv
