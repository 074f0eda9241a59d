#pragma once
// What the program sets on the application before its first window: its names and icon, Qt's own
// texts (buttons of standard dialogs, the file dialog, context menus) in Simplified Chinese, the
// interface font, and Enter pressing the push button that has the focus.
class QApplication;
class QCoreApplication;

namespace kv {

// Names, icon, translations, font and button keys of the running program, and numbers written and
// read by the C library with the point whatever the desktop's locale. No display name is set: the desktop
// would append it to every window title.
void PrepareApplication(QApplication &app);

// Installs Qt's Simplified-Chinese translations (the system's qtbase catalogue). False when they are
// not installed; Qt's texts then stay English.
bool LoadQtTranslations(QCoreApplication &app);

} // namespace kv
