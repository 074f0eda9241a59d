#pragma once
// The document-script engine as the entry window uses it: one engine object per window holding the
// scripts of one document kind, the window controls that scripts address by name and the call of a
// script procedure. The engine is reached only through this interface. A ScriptHost without an
// engine makes none, and then no document has a script.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace kv {

class Database;
class UserService;

// A failure of the script engine's collections, with the run time's error number (5 not found,
// 9 out of range, 457 duplicate key) and its description.
class ScriptError : public std::runtime_error
{
public:
    static constexpr int NotFound = 5;
    static constexpr int OutOfRange = 9;
    static constexpr int DuplicateKey = 457;

    ScriptError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}
    int number() const { return m_number; }
    const QString &description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// One document-script engine (ActionScript). A new object holds no scripts, no host functions, no
// host controls and no variables.
class ActionScript
{
public:
    virtual ~ActionScript() = default;

    // Scripts.Import: replaces the scripts by the entries of a stored "ActScript" value. A bad
    // header raises ScriptError; the entries read before it stay.
    virtual void importScripts(const QString &stored) = 0;
    // iEXExcute (Let) with a new cEXExcute: the database host functions work on db.
    virtual void useDatabaseFunctions(Database &db, UserService &ui) = 0;
    // The clock the host functions stamp the rows they add with, the one the window posts by; none:
    // the system clock.
    virtual void useClock(std::function<QDateTime()> clock) { (void)clock; }
    // CControls.Add: makes control addressable by scripts under name (compared without regard to
    // letter case). A name already present raises ScriptError 457 and changes nothing. An empty
    // foreignName stands for the name itself. The control stays the caller's.
    virtual void addControl(const QString &name, QObject *control, const QString &foreignName = {}) = 0;
    // True when a script of that name (letter case ignored) was imported.
    virtual bool ExistScript(const QString &name) const = 0;
    // Runs the named procedure with args bound in order (a control is passed as a QObject*; it must
    // have been added). Arguments the procedure changes come back in args. A name without a script
    // runs nothing. Failures inside a script are reported by the engine itself.
    virtual long Excute(const QString &name, QVariantList &args) = 0;
    // The value, as text, of the parameter name of the procedure that the last Excute started (a
    // leading "#" ignored, letter case ignored): its final value when it ended normally, the bound
    // one when it failed. Calls it queued (the change events of the fields it set) run after it and
    // leave its outcome alone. ScriptError 5 when it has no such parameter.
    virtual QString parameterValue(const QString &name) const = 0;
    // True while a procedure runs (it lets waiting window messages run at fixed points).
    virtual bool running() const { return false; }
    // Calls `then` once the procedure now running and the calls queued behind it have ended; at once
    // when none runs.
    virtual void afterRun(std::function<void()> then) { then(); }
};

// Where windows get their engines from. The application installs the engine's factory; a host
// left without one reports that there is no script engine.
class ScriptHost
{
public:
    using Factory = std::function<std::unique_ptr<ActionScript>()>;

    ScriptHost() = default;
    explicit ScriptHost(Factory factory) : m_factory(std::move(factory)) {}

    bool hasEngine() const { return bool(m_factory); }
    // A new engine, or nullptr when the program has none.
    std::unique_ptr<ActionScript> newActionScript() const
    {
        return m_factory ? m_factory() : nullptr;
    }

private:
    Factory m_factory;
};

} // namespace kv
