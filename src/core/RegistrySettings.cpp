#include "core/RegistrySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {
const QString kProgramTitle = QStringLiteral("Varnolt");
constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 3;

QString organisation()
{
    const QString org = QCoreApplication::organizationName();
    return org.isEmpty() ? QStringLiteral("StockKeeper") : org;
}
// The store holds the account-set password among other settings: its folder and file are the
// user's alone. The file is made before QSettings first writes it, because QSettings replaces the
// file with a new one that keeps the rights of the old one, and a file it makes itself would be
// readable by everyone under the usual umask.
void makeStorePrivate(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}
} // namespace

QString AppRegKey()
{
    return kProgramTitle + QString::number(kMajorVersion) + QLatin1Char('.') + QString::number(kMinorVersion);
}

QString RegistrySettings::sanitisedAppName(const QString &appName)
{
    // A folder path would otherwise turn into nested folders (or escape the settings folder) in the
    // INI store.
    QString name = appName.trimmed();
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            c = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? AppRegKey() : name;
}

RegistrySettings::RegistrySettings(const QString &appName)
    : m_appName(sanitisedAppName(appName)),
      m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, organisation(),
                                             m_appName))
{
    makeStorePrivate(m_settings->fileName());
}

RegistrySettings::~RegistrySettings() = default;

static QString keyPath(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

QString RegistrySettings::value(const QString &section, const QString &key, const QString &def) const
{
    const QVariant v = m_settings->value(keyPath(section, key));
    if (!v.isValid())
        return def;
    // An INI value with unquoted commas (written by hand or another tool) reads back as a list.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

bool RegistrySettings::contains(const QString &section, const QString &key) const
{
    return m_settings->contains(keyPath(section, key));
}

void RegistrySettings::setValue(const QString &section, const QString &key, const QString &text)
{
    m_settings->setValue(keyPath(section, key), text);
}

void RegistrySettings::remove(const QString &section, const QString &key)
{
    m_settings->remove(keyPath(section, key));
}

QStringList RegistrySettings::keys(const QString &section) const
{
    m_settings->beginGroup(section);
    const QStringList list = m_settings->childKeys();
    m_settings->endGroup();
    return list;
}

bool RegistrySettings::sync()
{
    m_settings->sync();
    // A format error only says that a line of the file as read could not be understood (a section
    // name cut off, a byte-order mark, a hand-made line); what could be read is kept and the file is
    // written whole all the same. QSettings keeps that state for good, so taking it for a failed
    // write reported every later save as lost.
    return m_settings->status() != QSettings::AccessError;
}

QString RegistrySettings::fileName() const { return m_settings->fileName(); }

std::optional<double> StoredNumber(const RegistrySettings &store, const QString &key)
{
    if (!store.contains(RegistrySettings::settingsSection(), key))
        return std::nullopt;
    bool ok = false;
    const double value = store.setting(key).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int StoredInt(const RegistrySettings &store, const QString &key, int def, int low, int high, int fallback)
{
    const std::optional<double> number = StoredNumber(store, key);
    if (!number)
        return def;
    // Whole numbers as the old run time converted them: halves to the even integer.
    const double rounded = std::nearbyint(*number);
    if (rounded < low || rounded > high)
        return fallback;
    return int(rounded);
}

bool StoredBool(const RegistrySettings &store, const QString &key, bool def)
{
    const QString text = store.setting(key).trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<double> number = StoredNumber(store, key))
        return *number != 0;
    return def;
}

} // namespace kv
