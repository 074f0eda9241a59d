#pragma once
// What the program sets on the application before its first window: its names and icon, Qt's own
// texts (buttons of standard dialogs, the file dialog, context menus) in Simplified Chinese, and the
// interface font.
#include <QFont>

class QApplication;
class QCoreApplication;

namespace kv {

// Names, icon, translations and font of the running program. No display name is set: the desktop
// would append it to every window title.
void PrepareApplication(QApplication &app);

// Installs Qt's Simplified-Chinese translations (the system's qtbase catalogue). False when they are
// not installed; Qt's texts then stay English.
bool LoadQtTranslations(QCoreApplication &app);

// The interface font: a Chinese face at the size of the old system's 9-point face, so that a Chinese
// character has the width the windows' layouts were drawn for (12 pixels at 96 dpi). The family is the
// first installed of WenQuanYi Zen Hei and Noto Sans CJK SC, else the default family.
QFont InterfaceFont();

} // namespace kv
