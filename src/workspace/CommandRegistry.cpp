/*
 * Keeps the commands in a map sorted by name and decides whether each may run. Registration fills
 * an entry and signals it; run passes through allowed, which checks handler, right and rule in
 * that order, before it calls the handler.
 */
#include "workspace/CommandRegistry.h"

#include <QScopeGuard>

namespace kv {

CommandRegistry::CommandRegistry(std::function<bool(int, int)> hasRight, QObject *parent)
    : QObject(parent), m_hasRight(std::move(hasRight))
{
}

CommandDef &CommandRegistry::add(const QString &name, std::function<void()> handler)
{
    // Map nodes stay put when others are inserted, so this reference outlasts later registrations.
    CommandDef &def = m_commands[name];
    // Replacing a command also clears its right and rule, which must then be set again.
    def = CommandDef{name, std::move(handler), std::nullopt, {}};
    emit commandAdded(name);
    return def;
}

void CommandRegistry::addArray(const QString &arrayName, int first, int last,
                               const std::function<void(int index)> &handler)
{
    // Both ends count: 0 to 2 registers three members, and first above last registers none.
    for (int i = first; i <= last; ++i)
        add(memberName(arrayName, i), [handler, i] { handler(i); });
}

void CommandRegistry::remove(const QString &name)
{
    if (m_commands.erase(name))
        emit commandRemoved(name);
}

CommandDef *CommandRegistry::command(const QString &name)
{
    const auto it = m_commands.find(name);
    return it == m_commands.end() ? nullptr : &it->second;
}

const CommandDef *CommandRegistry::command(const QString &name) const
{
    const auto it = m_commands.find(name);
    return it == m_commands.end() ? nullptr : &it->second;
}

bool CommandRegistry::allowed(const QString &name) const
{
    const CommandDef *def = command(name);
    if (!def || !def->handler)
        return false;
    // Without a rights callback, a command that names a right is refused.
    if (def->right && !(m_hasRight && m_hasRight(def->right->index, def->right->category)))
        return false;
    return !def->enabled || def->enabled();
}

bool CommandRegistry::run(const QString &name)
{
    if (!allowed(name))
        return false;
    // A copy: the handler may replace or remove its own registration.
    const std::function<void()> handler = command(name)->handler;
    // Commands can nest, so this is a count; the guard lowers it even when the handler throws.
    ++m_running;
    const auto done = qScopeGuard([this] { --m_running; });
    handler();
    return true;
}

QStringList CommandRegistry::names() const
{
    QStringList list;
    for (const auto &entry : m_commands)
        list << entry.first;
    return list;
}

QString CommandRegistry::memberName(const QString &arrayName, int index)
{
    return arrayName + QLatin1Char('_') + QString::number(index);
}

} // namespace kv
