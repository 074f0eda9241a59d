#pragma once
// The per-user settings store (window placement, column widths, view choices, remembered folders):
// string values by application name, section and key, kept by QSettings in an INI file of the user.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

namespace kv {

// The application name of every per-user value of this program: its title followed directly by the
// major version, "." and the minor version.
QString AppRegKey();

class RegistrySettings
{
public:
    // The store of one application (default: AppRegKey()). An application name that is a folder path
    // is sanitised into a plain name.
    explicit RegistrySettings(const QString &appName = AppRegKey());
    ~RegistrySettings();
    RegistrySettings(const RegistrySettings &) = delete;
    RegistrySettings &operator=(const RegistrySettings &) = delete;

    QString appName() const { return m_appName; }
    // The stored text, or def when the value is missing.
    QString value(const QString &section, const QString &key, const QString &def = {}) const;
    bool contains(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &text);
    void remove(const QString &section, const QString &key);
    QStringList keys(const QString &section) const;
    // Writes pending changes to disk now; false when the store's file could not be written (the
    // changes are then kept only by this object).
    bool sync();
    // The file that holds the store.
    QString fileName() const;

    // The section every window and view of this program uses.
    static QString settingsSection() { return QStringLiteral("Settings"); }
    // Shorthands for that section.
    QString setting(const QString &key, const QString &def = {}) const
    { return value(settingsSection(), key, def); }
    void setSetting(const QString &key, const QString &text) { setValue(settingsSection(), key, text); }

    static QString sanitisedAppName(const QString &appName);

private:
    QString m_appName;
    std::unique_ptr<QSettings> m_settings;
};

// Values of the settings section read as the old run time converted a setting's text. A number is
// missing when the key is absent or its text no number. A whole number missing gives def, one
// outside [low, high] the fallback (a fraction rounds half to even). A flag reads True/False or a
// number (0 false); anything else gives def.
std::optional<double> StoredNumber(const RegistrySettings &store, const QString &key);
int StoredInt(const RegistrySettings &store, const QString &key, int def, int low, int high, int fallback);
bool StoredBool(const RegistrySettings &store, const QString &key, bool def);

} // namespace kv
