#pragma once
// The script engine as the program's windows get it: properties of the registered widgets by their
// old names (Text, Enabled, Visible, Locked, Left/Top/Width/Height in twips, BackColor, ForeColor,
// ...), a Text set as if typed, and GetFromList's picker.
#include "script/ActionScriptEngine.h"

#include <functional>

namespace kv {

class WidgetControlAccess : public ControlAccess
{
public:
    QString property(QObject *control, const QString &name) const override;
    void setProperty(QObject *control, const QString &name, const QString &value) const override;
};

// The engine factory of the running program; userName gives the logged-in user's name.
ScriptHost ProgramScriptHost(std::function<QString()> userName);

} // namespace kv
