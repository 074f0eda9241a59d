/*
 * Sorts the format version stored in an account set into three outcomes: current, older but still
 * opened, or refused. CheckAccountVersion reads the setting and passes the text to
 * IsCurrentVersionFor, which decides; the two message functions only build text and show nothing.
 */
#include "core/AccountVersion.h"

#include "core/Schema.h"
#include "core/SysValues.h"

namespace kv {

const QStringList &AcceptedOlderVersions()
{
    static const QStringList versions{QStringLiteral("1.2.8"), QStringLiteral("1.3.0"), QStringLiteral("1.3.2")};
    return versions;
}

std::optional<bool> IsCurrentVersionFor(const QString &version)
{
    if (version == kCurrentFormatVersion)
        return true;
    // Whole entries are compared, so "1.3" does not pass for "1.3.0".
    if (AcceptedOlderVersions().contains(version))
        return false;
    return std::nullopt;
}

VersionCheck CheckAccountVersion(Database &db, UserService &ui)
{
    VersionCheck check;
    check.version = GetSysValue(QStringLiteral("Version"), QString(), db, ui);
    check.isCurrent = IsCurrentVersionFor(check.version);
    return check;
}

QString UnsupportedVersionText(const QString &version)
{
    return QStringLiteral("帐套为当前系统不支持的版本,要升级系统或帐套请与软件经销商联系!") + QStringLiteral("\n[")
           + version + QLatin1Char(']');
}

QString OldVersionNotice(const QString &version)
{
    QString text = QStringLiteral("系统检测到数据库当前版本为*。只有升级到新版才能使用系统的新功能。");
    return text.replace(QLatin1Char('*'), version);
}

} // namespace kv
