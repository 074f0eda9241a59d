#pragma once
// The printer choice kept in the per-user settings store (section "Settings": "Printer",
// "PaperSize", "Orientation", and "PrinterFile", the file the PDF printer writes) and chosen again
// when the program starts.
#include <QString>

namespace kv {

class PrinterState;
class RegistrySettings;
class UserService;

// The file the PDF printer is to write, for a name as the user typed it or a settings store holds it:
// trimmed; a name without its folder in the folder of the default file (the documents folder); a
// leading "~" the user's home. An absolute name stays as it is.
QString PdfFileAsChosen(const QString &typed);

// Writes the current printer's name, paper-size code, orientation (1 portrait, 2 landscape) and the
// PDF printer's file.
void SavePrinterSettings(const PrinterState &printers, RegistrySettings &settings);

// Makes the stored printer current again (names compared without regard to case) and gives it the
// stored paper size and orientation, also when it is the current printer already; a stored PDF file
// becomes the PDF printer's file again. A printer that is no longer installed changes nothing and
// says nothing. An empty paper size or orientation
// leaves that setting alone; a value that is not a number or that the printer refuses ends the
// restoring with its description (information icon), keeping what was set before it.
void RestorePrinterSettings(PrinterState &printers, RegistrySettings &settings, UserService &ui);

} // namespace kv
