#pragma once
// How scripts read and write the properties of a registered window control by name (GETPARA and
// SETPARA). Names are compared without regard to letter case and the old names (Text, Enabled,
// Visible, Locked, Tag, ...) are mapped onto the Qt properties; values travel as texts. The base
// works on any QObject through its meta-object; the windows add what needs widgets.
#include <QString>

class QObject;

namespace kv {

class ControlAccess
{
public:
    virtual ~ControlAccess() = default;
    // The property as text. Raises ScriptError 438 when the control has no such property.
    virtual QString property(QObject *control, const QString &name) const;
    // Sets the property from a text, so that the control raises its own change signals as when the
    // user types. Raises ScriptError 438 for an unknown property, 13 for a value it cannot take.
    virtual void setProperty(QObject *control, const QString &name, const QString &value) const;

protected:
    // The Qt property name for an old property name, "" when the control has none.
    static QString qtPropertyName(const QObject *control, const QString &name);
};

} // namespace kv
