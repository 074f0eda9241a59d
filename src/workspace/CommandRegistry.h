#pragma once
// The commands of the program's menus and toolbar, filled by the window libraries of the subsystems.
// A command is known by the name of its menu entry ("mnuTotal"; a member of a menu array by its
// member name, "mnuInfoMan_0"). It carries its handler, the right the user must hold to run it and
// an optional rule that says whether it can run now. The main window binds every registered command
// to its entry; the rights pass enables an entry only while the registry allows its command, so an
// entry whose window nobody registered stays disabled.
//
//     ws.commands().add(QStringLiteral("mnuTotal"), [&] { showTotals(ws); })
//         .needsRight(9, 2)
//         .enabledWhen([&ws] { return ws.view.StockViewKind != 6; });
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace kv {

// A right of the user's rights table: its index and category (as clsPrivate::prvValue reads them).
struct CommandRight
{
    int index = 0;
    int category = 0;
};

struct CommandDef
{
    QString name;
    std::function<void()> handler;
    std::optional<CommandRight> right;   // none: the command asks no right of its own
    std::function<bool()> enabled;       // none: enabled whenever the right is held

    // Chaining helpers for registration.
    CommandDef &needsRight(int index, int category)
    {
        right = CommandRight{index, category};
        return *this;
    }
    CommandDef &enabledWhen(std::function<bool()> rule)
    {
        enabled = std::move(rule);
        return *this;
    }
};

class CommandRegistry : public QObject
{
    Q_OBJECT
public:
    // hasRight answers whether the current user holds a right; without one no right is held.
    explicit CommandRegistry(std::function<bool(int index, int category)> hasRight = {}, QObject *parent = nullptr);

    // Registers the command, replacing one of the same name; the returned entry stays valid for the
    // registry's lifetime, for needsRight and enabledWhen.
    CommandDef &add(const QString &name, std::function<void()> handler);
    // Registers the members first..last of a menu array ("mnuInfoMan" → "mnuInfoMan_0"...), each
    // calling handler with its index; the same right and rule can be set on each afterwards with
    // command(...).
    void addArray(const QString &arrayName, int first, int last, const std::function<void(int index)> &handler);
    // Removes a command (its entry becomes disabled at the next rights pass).
    void remove(const QString &name);

    // The command of that name, nullptr when none is registered.
    CommandDef *command(const QString &name);
    const CommandDef *command(const QString &name) const;
    bool contains(const QString &name) const { return command(name) != nullptr; }
    // Whether the command may run now: registered with a handler, its right held, its rule true.
    bool allowed(const QString &name) const;
    // Runs the command when allowed (the right is asked again: shortcuts and toolbar reach this too);
    // false when it did not run.
    bool run(const QString &name);
    // How many commands are running now: a long command lets the message loop run, so another
    // event (the main window's close box among them) may arrive while it is still on its way.
    int running() const { return m_running; }
    QStringList names() const;

    // The member name of a menu array: "mnuX", 3 → "mnuX_3".
    static QString memberName(const QString &arrayName, int index);

signals:
    // A command was registered (or replaced) after the menus were bound: they bind it too.
    void commandAdded(const QString &name);
    void commandRemoved(const QString &name);

private:
    std::function<bool(int, int)> m_hasRight;
    std::map<QString, CommandDef> m_commands;
    int m_running = 0;
};

} // namespace kv
