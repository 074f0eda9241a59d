/*
 * Answers the start-up questions from the settings, the folders passed in and a few file checks.
 * The functions share no state, so the caller may use them in any order. PlanStartup settles the
 * account set path in steps where a later one overrides an earlier: program folder, legacy folder,
 * configured path. ReadAboutLinks hands out the addresses as configured, and AboutLinkUrl decides
 * whether one may be opened.
 */
#include "mainwin/Startup.h"

#include "core/FileHelpers.h"
#include "core/RegistrySettings.h"
#include "platform/TextUtil.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

QString ProgramTitle()
{
    return QStringLiteral("Varnolt");
}

QString ProgramVersionText()
{
    return QStringLiteral("Version %1.%2.%3 Beta")
        .arg(ProgramVersion::Major)
        .arg(ProgramVersion::Minor)
        .arg(ProgramVersion::Revision);
}

QString StartupSettingsKey(const QString &title, int major, int minor)
{
    // The defaults give "Varnolt1.3"; the revision is left out, so a change of it alone keeps the
    // same key.
    return title + QString::number(major) + QLatin1Char('.') + QString::number(minor);
}


StartupPlan PlanStartup(const RegistrySettings &settings, const QString &programFolder, const QString &legacyFolder)
{
    StartupPlan plan;
    plan.AppMode = int(leadingNumber(settings.setting(QStringLiteral("AppMode"), QStringLiteral("0"))));
    QString folder = programFolder;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    plan.accountSetPath = folder + QStringLiteral("storage.dat");
    // An existing set in the program folder wins; taking the legacy one leaves defaultAccountSet
    // true.
    if (!legacyFolder.isEmpty() && !QFileInfo::exists(plan.accountSetPath)) {
        const QString old = QDir(legacyFolder).filePath(QStringLiteral("storage.dat"));
        if (QFileInfo(old).isFile())
            plan.accountSetPath = old;
    }
    // Runs last, so a configured path replaces the legacy one too. With an empty "DataPath" the
    // path found above stays, while AppMode remains 1.
    if (plan.AppMode == 1) {
        const QString dataPath = settings.setting(QStringLiteral("DataPath"), programFolder);
        if (!dataPath.isEmpty()) {
            plan.accountSetPath = dataPath;
            plan.defaultAccountSet = false;
        }
    }
    return plan;
}

bool StartupShowTip(const RegistrySettings &settings)
{
    return leadingNumber(settings.setting(QStringLiteral("ShowTip"), QStringLiteral("1"))) == 1;
}

QString SplashPicturePath(const QString &programFolder)
{
    const QString path = QDir(programFolder).filePath(QStringLiteral("face.bmp"));
    return QFileInfo(path).isFile() ? path : QString();
}

AboutLinks ReadAboutLinks(const RegistrySettings &settings)
{
    AboutLinks links;
    links.homePage = settings.setting(QStringLiteral("HomePageAddress"), QStringLiteral("https://www.example.com/"));
    links.contact = settings.setting(QStringLiteral("ContactAddress"), QStringLiteral("support@example.com"));
    return links;
}

QUrl AboutLinkUrl(const QString &address, bool mail)
{
    const QUrl url = shellOpenTarget(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid())
        return {};
    // The scheme must match the kind of link: a web address asked for as mail gives an invalid
    // QUrl, as does a mailto one asked for as a page.
    if (mail)
        return scheme == QLatin1String("mailto") ? url : QUrl();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url;
    return {};
}

} // namespace kv
