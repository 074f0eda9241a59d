#pragma once
// The File menu's printer setup (打印设置) and the start-up restore of the printer choice.
class QWidget;

namespace kv {

class PrinterState;
class RegistrySettings;

// Shows the printer dialog in its setup form and stores the current printer's name, paper size and
// orientation in the settings store, also when the user cancelled.
void mnuFilePageSetup(PrinterState &printers, RegistrySettings &settings, QWidget *parent = nullptr);

} // namespace kv
