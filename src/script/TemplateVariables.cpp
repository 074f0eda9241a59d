#include "script/TemplateVariables.h"

#include "core/FileHelpers.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/DbError.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "platform/UserSqlContext.h"
#include "platform/Values.h"
#include "script/EvalExpression.h"

#include <QHash>

namespace kv {

namespace {

// The type of a table's field when it is a yes/no or a date field; none for any other, and for a
// table whose definition cannot be read (a temporary one of the connection).
std::optional<FieldType> textedFieldType(Database &db, const QString &table, const QString &column)
{
    try {
        const std::optional<FieldDef> def = db.field(table, column);
        if (def && (def->type == FieldType::Boolean || def->type == FieldType::Date))
            return def->type;
    } catch (const DbError &) {
    }
    return std::nullopt;
}

bool isPredefined(const QString &upperName)
{
    static const QStringList names{QStringLiteral("VBCRLF"), QStringLiteral("BSCHEDULE"),
                                   QStringLiteral("USERNAME"), QStringLiteral("SQFORMAT"),
                                   QStringLiteral("SAFORMAT")};
    return names.contains(upperName);
}

// Characters that end a #name reference.
bool endsName(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*')
           || c == QLatin1Char('/') || c == QLatin1Char('&');
}

QString conflictText() { return QStringLiteral("Conflicit varient define! Varient has existed!"); }

} // namespace

QString unquoted(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

void TemplateVariables::clear()
{
    m_vars.clear();
    m_recs.clear();
}

int TemplateVariables::findRec(const QString &upperName) const
{
    for (size_t i = 0; i < m_recs.size(); ++i)
        if (m_recs[i]->name == upperName)
            return int(i) + 1;
    return 0;
}

int TemplateVariables::findVar(const QString &upperName) const
{
    for (int i = 0; i < m_vars.size(); ++i)
        if (m_vars[i].name == upperName)
            return i + 1;
    return 0;
}

const TemplateVar *TemplateVariables::findScalar(const QString &upperName) const
{
    const int k = findVar(upperName);
    return k ? &m_vars[k - 1] : nullptr;
}

bool TemplateVariables::isScalar(const QString &name) const
{
    QString n = name.startsWith(QLatin1Char('#')) ? name.mid(1) : name;
    return findVar(n.toUpper()) != 0;
}

int TemplateVariables::declare(const QString &typeName, const QString &name)
{
    if (typeName.isEmpty())
        return 0;
    const QString type = typeName.toUpper();
    const QString upper = name.toUpper();
    if (findVar(upper)) {
        if (isPredefined(upper))
            return 1;
        m_ui.message(conflictText(), MsgIcon::Warning);
        return 0;
    }
    if (findRec(upper)) {
        m_ui.message(conflictText(), MsgIcon::Warning);
        return 0;
    }
    if (type == QLatin1String("STRING") || type == QLatin1String("NUMERIC")) {
        m_vars.append({upper, type, type == QLatin1String("NUMERIC") ? QStringLiteral("0") : QString(), false});
        return int(m_vars.size());
    }
    if (type == QLatin1String("RECORDSET")) {
        auto rec = std::make_unique<TemplateRecVar>();
        rec->name = upper;
        m_recs.push_back(std::move(rec));
        return int(m_recs.size());
    }
    m_ui.message(QStringLiteral("Ilegal varient type."), MsgIcon::Information);
    return 0;
}

int TemplateVariables::recordsetIndex(const QString &name, bool quiet)
{
    QString n = name.startsWith(QLatin1Char('#')) ? name.mid(1) : name;
    n = n.toUpper();
    const int k = n.isEmpty() ? 0 : findRec(n);
    if (!k && !quiet)
        m_ui.message(QStringLiteral("Undeclared varient:") + n, MsgIcon::Warning);
    return k;
}

int TemplateVariables::set(QString &name, const QString &value, bool quiet, bool indexOnly, bool userInput,
                           bool dataValue)
{
    if (name.startsWith(QLatin1Char('#')))
        name.remove(0, 1);
    if (name.isEmpty())
        return 0;
    name = name.toUpper();
    if (const int k = findRec(name))
        return indexOnly ? k : assignQuery(k, value, quiet);
    const int k = findVar(name);
    if (!k) {
        if (!quiet)
            m_ui.message(QStringLiteral("Undeclared varient:") + name, MsgIcon::Warning);
        return 0;
    }
    if (indexOnly)
        return k;
    TemplateVar &var = m_vars[k - 1];
    QString v = value;
    if (var.type == QLatin1String("STRING")) {
        if (!dataValue) {
            if (v.contains(QLatin1Char('#')) && !expand(v, true, false))
                return 0;
            v = unquoted(v);
        }
    } else if (isNumericText(v)) {
        // Stored as written, but in half-width forms: a number typed in full-width ones (１２) is
        // spliced into a query as the number it shows, where the database refused it.
        v = halfWidthForms(v);
    } else if (!compute(v)) {
        return 0;
    }
    // The variable may have moved if an expansion reported something; look it up again.
    TemplateVar &target = m_vars[k - 1];
    target.value = v;
    target.userInput = userInput;
    return k;
}

bool TemplateVariables::compute(QString &text)
{
    if (!expand(text, false, false))
        return false;
    const QString result = EvalArithmetic(text);
    if (result.isEmpty())
        return false;
    text = result;
    return true;
}

int TemplateVariables::assignQuery(int k, const QString &value, bool quiet)
{
    QString query = value;
    m_buildingQuery = true;
    const bool expanded = expand(query, true, false);
    m_buildingQuery = false;
    if (!expanded)
        return 0;
    query = unquoted(query).trimmed();
    if (!query.endsWith(QLatin1Char(';')))
        query += QLatin1Char(';');
    TemplateRecVar &rec = *m_recs[k - 1];
    rec.query = query;
    rec.records.reset();
    rec.typedFields.clear();
    try {
        if (!m_db)
            throw DbError(DbErr::General, QStringLiteral("没有打开的帐套"));
        // Template queries run as any user's statement does (password forms read as Null, the
        // time bound holds), and only read: as a sub-select nothing but a query compiles.
        QString sql = adaptLegacySql(query).trimmed();
        while (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral("\n)");
        struct Origin
        {
            QString name, table, column;
        };
        QList<Origin> origins;   // per column of the query: the table and field it is taken from
        {
            UserSqlContext guard(*m_db);
            guard.run([&] {
                rec.records = std::make_unique<Recordset>(*m_db, sql);
                const detail::Statement shape(m_db->handle(), sql);
                for (int i = 0; i < shape.columnCount(); ++i)
                    origins.append({shape.columnName(i), shape.originTable(i), shape.originColumn(i)});
            });
        }
        // A field taken as it is from a table's yes/no or date field, through a join or a saved
        // query too, is that field, as the old engine's recordsets kept their fields' types. (Field
        // definitions are read outside the template's own statement, which may read no schema.)
        // Fields are matched by name, the n-th of a name to the n-th.
        const QStringList names = rec.records->fieldNames();
        QHash<QString, int> seen;
        for (const Origin &o : std::as_const(origins)) {
            const int occurrence = seen[o.name]++;
            if (o.table.isEmpty())
                continue;
            const std::optional<FieldType> type = textedFieldType(*m_db, o.table, o.column);
            if (!type)
                continue;
            for (int j = 0, n = 0; j < names.size(); ++j)
                if (names.at(j) == o.name && n++ == occurrence) {
                    rec.typedFields.insert(j, *type);
                    break;
                }
        }
    } catch (const DbError &e) {
        if (!quiet)
            m_ui.message(e.message(), MsgIcon::Warning);
        return 0;
    } catch (const std::exception &e) {
        if (!quiet)
            m_ui.message(QString::fromStdString(e.what()), MsgIcon::Warning);
        return 0;
    }
    return k;
}

bool TemplateVariables::expand(QString &text, bool textMode, bool quiet)
{
    if (textMode && !text.contains(QLatin1Char('#')) && !text.contains(QLatin1Char('&')))
        return true;
    QString acc = textMode ? QStringLiteral("\"\"&") : QString();
    QString rest = text;
    for (;;) {
        const qsizetype hash = rest.indexOf(QLatin1Char('#'));
        if (hash < 0) {
            QString result = acc + rest;
            if (textMode)
                result.remove(QStringLiteral("\"&\""));
            text = result;
            return true;
        }
        QString prefix = acc + rest.left(hash);
        qsizetype end = hash + 1;
        while (end < rest.size() && !endsName(rest.at(end)))
            ++end;
        const QString name = rest.mid(hash + 1, end - hash - 1).toUpper();
        rest = rest.mid(end);
        if (name.isEmpty() && !quiet)
            return false;
        QString replacement;
        bool userInput = false;
        if (const TemplateVar *var = findScalar(name)) {
            replacement = var->value;
            userInput = var->userInput;
        } else if (!quiet) {
            m_ui.message(QStringLiteral("Varient [") + name + QStringLiteral("] has not declared yet!"),
                         MsgIcon::Warning);
            return false;
        } else {
            replacement = name;
        }
        // A value the user typed stays one literal inside the template's quotes, and so does a value
        // joined into a quoted literal of the query: a name read from a row (O'Brien) made the
        // query that looks it up fail.
        if (m_buildingQuery && (userInput || endsInsideSqlLiteral(prefix)))
            replacement.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (!textMode) {
            acc = prefix + replacement;
            continue;
        }
        QString head = prefix;
        while (head.endsWith(QLatin1Char(' ')))
            head.chop(1);
        if (!head.endsWith(QLatin1Char('&')))
            return false;
        prefix = head.left(head.size() - 1).trimmed();
        if (!rest.isEmpty()) {
            const QString tail = rest.trimmed();
            if (!tail.startsWith(QLatin1Char('&')))
                return false;
            rest = QLatin1Char('&') + tail.mid(1).trimmed();
        }
        acc = prefix + QStringLiteral("&\"") + replacement + QLatin1Char('"');
    }
}

bool ReadTplDoBlock(QIODevice &file, QStringList &lines)
{
    lines = QStringList{QStringLiteral("DO")};
    int nesting = 1;
    for (;;) {
        const QString line = ReadTextValue(file, QString()).toUpper();
        if (line.isEmpty())
            return false;
        lines.append(line);
        if (line == QLatin1String("LOOP")) {
            if (nesting == 1)
                return true;
            --nesting;
        } else if (line == QLatin1String("DO")) {
            ++nesting;
        }
    }
}

int FindTplLoopEnd(const QStringList &lines, int start, UserService &ui)
{
    int nesting = 1;
    for (int i = start + 1; i < lines.size(); ++i) {
        if (lines[i] == QLatin1String("LOOP")) {
            if (nesting == 1)
                return i;
            --nesting;
        } else if (lines[i] == QLatin1String("DO")) {
            ++nesting;
        }
    }
    ui.message(QStringLiteral("下标越界"), MsgIcon::Warning);
    return 0;
}

} // namespace kv
