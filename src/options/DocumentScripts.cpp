/*
 * Edits the event procedures of the record kinds as lists of "header:=body" strings and moves them
 * between those lists and the settings. Bodies are looked up and replaced in memory only; nothing
 * reaches the database until SaveScripts runs. On the way there StoredScriptText filters each list
 * and joins it with NUL characters, which StoredScripts splits again.
 */
#include "options/DocumentScripts.h"

#include "core/SysValues.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/UserService.h"

namespace kv {

namespace {

const QLatin1String kAssign(":=");

QString headerOf(const QString &item)
{
    // The first ":=" is the border, so a body may contain more of them. An item without one gives
    // an empty header, just like an item starting with ":=", which is why callers test for the
    // sign themselves.
    const qsizetype at = item.indexOf(kAssign);
    return at < 0 ? QString() : item.left(at);
}

QString trimmedBlanks(const QString &text)
{
    // Unlike QString::trimmed, this removes spaces only, so tabs and line breaks at the ends of a
    // script survive.
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// Raised when a setting could not be written: the save rolls back.
struct NotWritten {};

} // namespace

const QStringList &ScriptProcedureHeaders()
{
    // Headers are compared with their parameter lists included, and StoredScriptText drops an item
    // whose header is not listed here.
    static const QStringList headers{QStringLiteral("AfterUpdate"), QStringLiteral("KeyDown(Control,KeyCode,Shift)"),
                                     QStringLiteral("OnChange(Control)"), QStringLiteral("OnLoad"),
                                     QStringLiteral("OnUpdate(Cancel)")};
    return headers;
}

QString ScriptBody(const QStringList &items, const QString &header)
{
    for (const QString &item : items)
        if (item.indexOf(kAssign) >= 0 && headerOf(item) == header)
            return item.mid(item.indexOf(kAssign) + 2);
    return {};
}

void KeepScriptBody(QStringList &items, const QString &header, const QString &body)
{
    // An empty body does not remove the item: it stays as "OnLoad:=".
    const QString item = header + kAssign + trimmedBlanks(body);
    for (QString &existing : items) {
        if (existing.indexOf(kAssign) >= 0 && headerOf(existing) == header) {
            existing = item;
            return;
        }
    }
    items.append(item);
}

QString StoredScriptText(const QStringList &items)
{
    QStringList kept;
    for (const QString &item : items) {
        const QString header = headerOf(item);
        if (item.indexOf(kAssign) < 0)
            continue;
        for (const QString &known : ScriptProcedureHeaders())
            if (known.compare(header, Qt::CaseInsensitive) == 0) {
                // The item is kept in its own spelling, even where its header differs in case from
                // the listed one.
                kept << item;
                break;
            }
    }
    return kept.join(QChar(0));
}

QStringList StoredScripts(Database &db, UserService &ui, int kind)
{
    const QString stored = GetSysValue(QStringLiteral("ActScript") + QString::number(kind), QString(), db, ui);
    return stored.isEmpty() ? QStringList() : stored.split(QChar(0));
}

bool SaveScripts(Database &db, UserService &ui, const QList<QPair<int, QStringList>> &kinds)
{
    try {
        Transaction transaction(db);
        // SetSysValue reports failure by its result, so it is turned into an exception here:
        // leaving the block before the commit undoes the kinds already written.
        for (const auto &[kind, items] : kinds)
            if (!SetSysValue(QStringLiteral("ActScript") + QString::number(kind), StoredScriptText(items), db, ui))
                throw NotWritten{};
        transaction.commit();
        return true;
    } catch (const NotWritten &) {
        // SetSysValue has shown why.
        return false;
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        return false;
    } catch (const std::exception &e) {
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
        return false;
    }
}

} // namespace kv
