#pragma once
// The start-up decisions of the program that need no window: its title and version, the settings
// key, which account set to open, whether the tip of the day is shown, and where the program's
// optional files live. The windows of the start (splash, login, main window) are driven by
// mainwin/ui/MainProgram.
#include <QString>
#include <QUrl>

namespace kv {

class RegistrySettings;

// The program title, and the version shown in the splash and About windows.
QString ProgramTitle();   // "Varnolt"
struct ProgramVersion
{
    static constexpr int Major = 1;
    static constexpr int Minor = 3;
    static constexpr int Revision = 6;
};
// "Version 1.3.6 Beta".
QString ProgramVersionText();

// The application name of the per-user settings: title, major version, "." and minor version.
QString StartupSettingsKey(const QString &title = ProgramTitle(), int major = ProgramVersion::Major,
                           int minor = ProgramVersion::Minor);

struct StartupPlan
{
    int AppMode = 0;           // "AppMode" (default "0")
    QString accountSetPath;    // handed to OpenAccountSet
    bool defaultAccountSet = true;   // the program folder's "storage.dat"
};

// Which account set to open: "storage.dat" in the program folder (a separator added when the folder
// does not end in one), or, when "AppMode" is 1, the "DataPath" setting (default: the program folder
// itself) when it is not empty. An earlier version kept the default account set beside the
// executable: while the program folder has none, the one in legacyFolder (when given) is opened.
StartupPlan PlanStartup(const RegistrySettings &settings, const QString &programFolder,
                        const QString &legacyFolder = {});

// Whether the tip of the day is shown at the end of the start: "ShowTip" (default 1) read as a
// number equals 1.
bool StartupShowTip(const RegistrySettings &settings);

// The splash picture "face.bmp" of the program folder; empty when there is none.
QString SplashPicturePath(const QString &programFolder);

// The About window's two links: the configured home page ("HomePageAddress") and contact address
// ("ContactAddress", opened as a mail link), settings of section "Settings".
struct AboutLinks
{
    QString homePage;
    QString contact;
};
AboutLinks ReadAboutLinks(const RegistrySettings &settings);
// What a link may open: an http or https address, or a mail address (with or without "mailto:"),
// which becomes a mailto link. Anything else (files, programs, other schemes) gives an invalid QUrl.
QUrl AboutLinkUrl(const QString &address, bool mail);

} // namespace kv
