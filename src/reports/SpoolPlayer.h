#pragma once
// Plays a spool file of the bill printer (script/SpoolFile.h) on a print device: positions and
// lengths in millimetres from the sheet's top left corner, font sizes in points, the pen in printer
// dots, a custom paper in twips.
#include <QString>

namespace kv {

class PrintDevice;
class UserService;

// Plays the spool at path (trimmed in place); nothing happens when no file is there. The document is
// ended at the end of the file (or by ENDDOC). An unknown instruction asks whether to skip it or
// quit; quitting, or a failure (a value that is not a number where one is needed, a font attribute
// or paper the printer refuses), throws the document away after saying why.
void PlayPrintFile(QString &path, PrintDevice &device, UserService &ui);

} // namespace kv
