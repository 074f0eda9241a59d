#include "script/cEXExcute.h"

#include "script/EvalExpression.h"

#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/FieldValue.h"
#include "platform/KeptMessage.h"
#include "platform/LegacySupport.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "platform/UserSqlContext.h"
#include "platform/Values.h"
#include "posting/PostDocument.h"

#include <QCoreApplication>
#include <QDateTime>

namespace kv {

namespace {

QString quoted(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// A name as the old dialect writes it.
QString bracketed(const QString &name)
{
    return u'[' + name + u']';
}

// A table of the account set by name, letters compared without regard to case; its stored name.
QString schemaTable(Database &db, const QString &name)
{
    const QString wanted = name.trimmed();
    for (const QString &t : db.tables())
        if (t.compare(wanted, Qt::CaseInsensitive) == 0)
            return t;
    throw detail::makeError(DbErr::InputNotFound, wanted);
}

FieldDef schemaField(Database &db, const QString &table, const QString &name)
{
    const QString wanted = name.trimmed();
    for (const FieldDef &f : db.fields(table))
        if (f.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return f;
    throw detail::makeError(DbErr::ItemNotFound, wanted);
}

// A name as the author wrote it, without its blanks and without the brackets the old dialect
// writes a name in.
QString unbracketed(const QString &name)
{
    QString wanted = name.trimmed();
    if (wanted.size() > 2 && wanted.startsWith(u'[') && wanted.endsWith(u']') && wanted.count(u'[') == 1)
        wanted = wanted.mid(1, wanted.size() - 2).trimmed();
    return wanted;
}

// A column of a table or a saved query, for reading: its stored name, or none when the text names
// no column of it (a name in brackets counts as the name).
std::optional<QString> sourceColumn(Database &db, const QString &source, const QString &name)
{
    const QString wanted = unbracketed(name);
    for (const QString &c : db.columnNames(source))
        if (c.compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

// A table or a saved query of the account set by name, letters compared without regard to case (a
// name in brackets counts as the name).
std::optional<QString> namedSource(Database &db, const QString &name)
{
    const QString wanted = unbracketed(name);
    for (const QStringList &names : {db.tables(), db.views()})
        for (const QString &t : names)
            if (t.compare(wanted, Qt::CaseInsensitive) == 0)
                return t;
    return std::nullopt;
}

// A value the field cannot hold. The failure is shown to the user as it is, so it names the field
// and the value: the bare condition has no text of its own and made an empty warning box.
DbError typeMismatch(const FieldDef &field, const QString &value)
{
    return DbError(DbErr::TypeMismatch, QStringLiteral("数据类型不匹配: 字段[%1]不能存放[%2].").arg(field.name, value));
}

// A value text as a parameter of the field's type class: text, date/time or a number. An empty
// text is no date and no number: written into such a field it would leave it without a value (a
// goods item's stock value emptied by a script whose reading failed, which no later posting of the
// goods gets past), so it is refused as any other text the field cannot hold.
QVariant typedValue(const FieldDef &field, const QString &value)
{
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo:
        return value;
    case FieldType::Date: {
        if (value.trimmed().isEmpty())
            throw typeMismatch(field, value);
        // A date typed in full-width forms (２０２６－０３－０１) is the date it shows.
        const auto moment = legacy::parseDateText(halfWidthForms(value).trimmed());
        if (!moment)
            throw typeMismatch(field, value);
        return toDbDate(*moment);
    }
    case FieldType::Boolean: {
        const QString t = halfWidthForms(value).trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return 1;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return 0;
        if (!isNumericText(t))
            throw typeMismatch(field, value);
        return textValue(t) != 0 ? 1 : 0;
    }
    default:
        if (!isNumericText(value))
            throw typeMismatch(field, value);
        QString plain = halfWidthForms(value);
        plain.remove(u',');
        return textValue(plain);
    }
}

// The value as the field keeps it: a whole-number field rounds half to even, a currency field
// keeps four decimals.
QVariant storedValue(const FieldDef &field, const QVariant &value)
{
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Currency:
        return ConvertFieldValue(field, value);
    default:
        return value;
    }
}

// An empty condition is no condition the old engine accepted either.
void requireCondition(const QString &filter)
{
    if (filter.trimmed().isEmpty())
        throw DbError(DbErr::SyntaxError, QStringLiteral("SQL 语法错误: 缺少条件 (在语句末尾)"));
}

// The condition a script wrote, in SQLite's dialect.
QString criterion(const QString &filter)
{
    requireCondition(filter);
    return adaptLegacyCriterion(filter);
}

// One host-function call that may write: one transaction under the writer lock, rolled back when
// anything in it fails.
template <class Work>
void writing(Database &db, UserService &ui, Work work)
{
    Transaction transaction(db);
    // The lock is the call's first write: on a full disk or a read-only file it is the write that
    // fails, and the user is told that failure, not that another user holds the lock.
    KeptMessage refusal(ui);
    if (!LockSysRecord(db, refusal, false)) {
        if (refusal.text().isEmpty())
            throw detail::makeError(DbErr::RecordLocked);
        throw DbError(DbErr::General, refusal.text());
    }
    {
        UserSqlContext guard(db);
        guard.run(work);
    }
    transaction.commit();
}

} // namespace

cEXExcute::cEXExcute(Database &db, UserService &ui, RecordPicker pickRecord, std::function<QDateTime()> clock)
    : m_db(db), m_ui(ui), m_pickRecord(std::move(pickRecord)), m_clock(std::move(clock))
{
}

void cEXExcute::GetFunctions(Functions &functions)
{
    functions.Add(QStringLiteral("GetFromList(Table As String,Field As String,Value As String,ID as Numeric)"));
    functions.Add(QStringLiteral("UpdateList(Table As String,Field As String,Value As String"));
    functions.Add(QStringLiteral("ExcuteSQL(SQL as String)"));
    functions.Add(QStringLiteral("GetTBLValue(Table as String,Field as String,Filter as String,Value as String)"));
    functions.Add(QStringLiteral("SetTBLValue(Table as String,Field as String,Filter as String,Value as String)"));
    functions.Add(QStringLiteral("Debug(Value as string)"));
}

// The statement of ExcuteSQL, and the source, column and condition of GetTBLValue and the condition
// of SetTBLValue, are SQL that the script's author writes.
bool cEXExcute::TakesSqlText(const cFunction &funcInfo, int position) const
{
    const QString &name = funcInfo.Name();
    if (name == QLatin1String("ExcuteSQL"))
        return position == 1;
    if (name == QLatin1String("GetTBLValue"))
        return position >= 1 && position <= 3;
    if (name == QLatin1String("SetTBLValue"))
        return position == 3;
    return false;
}

void cEXExcute::Excute(cFunction &funcInfo)
{
    cVariants &p = funcInfo.Parametres();
    const QString &name = funcInfo.Name();
    if (name == QLatin1String("GetFromList"))
        GetFromList(p);
    else if (name == QLatin1String("UpdateList"))
        UpdateList(p);
    else if (name == QLatin1String("ExcuteSQL"))
        ExcuteSQL(p);
    else if (name == QLatin1String("GetTBLValue"))
        GetTBLValue(p);
    else if (name == QLatin1String("SetTBLValue"))
        SetTBLValue(p);
    // Debug does nothing.
}

void cEXExcute::report(const QString &text)
{
    m_ui.message(text, MsgIcon::Warning);
    QCoreApplication::processEvents();
}

void cEXExcute::GetFromList(cVariants &p)
{
    const qint32 id = qint32(textValue(p.Item(4).Value()));
    // The users' passwords are no list to pick from: a script would receive the one taken and could
    // show or store it. Refused as a failing picker ends: no value, the ID left as it was.
    if (p.Item(1).Value().trimmed().compare(QStringLiteral("系统信息表"), Qt::CaseInsensitive) == 0
        && p.Item(2).Value().trimmed().compare(QStringLiteral("Demo"), Qt::CaseInsensitive) == 0) {
        m_ui.message(QStringLiteral("不允许读取用户的密码。"), MsgIcon::Information);
        p.Item(3).setValue(QString());
        return;
    }
    PickedRecord picked{QString(), 0};
    if (m_pickRecord)
        picked = m_pickRecord(m_db, m_ui, p.Item(1).Value(), p.Item(2).Value(), p.Item(3).Value().trimmed(), id);
    p.Item(3).setValue(picked.key);
    p.Item(4).setValue(QString::number(picked.id));
}

void cEXExcute::UpdateList(cVariants &p)
{
    try {
        const QString table = schemaTable(m_db, p.Item(1).Value());
        const FieldDef field = schemaField(m_db, table, p.Item(2).Value());
        // A number is searched as the field keeps it: the row added for 1.23456 holds 1.2346, and a
        // search for the number as typed would never find it and add the same entry again. An empty
        // value is refused as no entry of a list of numbers or dates: no row would ever equal it, so
        // every call would add another row without a value.
        const QVariant value = storedValue(field, typedValue(field, p.Item(3).Value()));
        QStringList columns, marks;
        QVariantList values;
        for (const FieldDef &f : m_db.fields(table)) {
            if (f.name.compare(field.name, Qt::CaseInsensitive) == 0) {
                values << value;
            } else if (f.required && !f.autoIncrement) {
                // By the three classes of field types: a long text is one of "all other types".
                if (f.type == FieldType::Text)
                    values << QStringLiteral("N/A");
                else if (f.type == FieldType::Date)
                    values << toDbDate(m_clock ? m_clock() : QDateTime::currentDateTime());
                else
                    values << 0;
            } else {
                continue;
            }
            columns << quoted(f.name);
            marks << QStringLiteral("?");
        }
        writing(m_db, m_ui, [&] {
            const qint64 found = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?")
                                                 .arg(quoted(table), quoted(field.name)),
                                             {value})
                                     .toLongLong();
            if (found == 0)
                m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quoted(table), columns.join(u','), marks.join(u',')),
                          values);
        });
    } catch (const DbError &e) {
        report(e.message());
    }
}

void cEXExcute::ExcuteSQL(cVariants &p)
{
    try {
        writing(m_db, m_ui, [&] { m_db.execLegacy(p.Item(1).Value()); });
    } catch (const DbError &e) {
        report(e.message());
    }
}

void cEXExcute::GetTBLValue(cVariants &p)
{
    QString result;
    try {
        // What is read is a column of the source by its name, or any expression over it that the
        // script's author wrote in the old dialect (Sum(数量), 数量*单价); the source is a table or
        // a saved query by its name, or a source written in that dialect (a join).
        const QString tableText = p.Item(1).Value().trimmed();
        const QString fieldText = p.Item(2).Value();
        const QString filter = p.Item(3).Value();
        requireCondition(filter);
        QString statement;
        std::optional<FieldDef> def;
        if (const std::optional<QString> source = namedSource(m_db, tableText)) {
            // The statement is the author's text joined as written, so that a condition may go on
            // with the order in which its rows are taken (ID=12 ORDER BY 时间 DESC: the latest).
            const std::optional<QString> column = sourceColumn(m_db, *source, fieldText);
            statement = adaptLegacySql(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                           .arg(column ? bracketed(*column) : fieldText, bracketed(*source), filter));
            // (Field definitions are looked up outside the script's own statement, which may read
            // no schema.)
            if (column && m_db.tableExists(*source))
                def = m_db.field(*source, *column);
        } else if (tableText.contains(u' ')) {
            statement = adaptLegacySql(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                           .arg(fieldText, tableText, p.Item(3).Value()));
        } else {
            throw detail::makeError(DbErr::InputNotFound, tableText);
        }
        QVariant v;
        bool found = false;
        QString originTable, originColumn;
        {
            UserSqlContext guard(m_db);
            guard.run([&] {
                QSqlQuery q = m_db.exec(statement);
                found = q.next();
                if (found)
                    v = q.value(0);
                if (found && !def) {
                    const detail::Statement shape(m_db.handle(), statement);
                    originTable = shape.originTable(0);
                    originColumn = shape.originColumn(0);
                }
            });
        }
        // A column that a saved query or the author's join takes as it is from a table keeps that
        // table's field, as the old engine's queries kept their fields' types.
        if (!originTable.isEmpty())
            def = m_db.field(originTable, originColumn);
        // A yes/no column reads as the run time writes a Boolean, True or False, whatever number
        // stands for it in the file.
        const bool yesNo = def && def->type == FieldType::Boolean;
        if (!found)
            throw DbError(1000, QStringLiteral("指定条件记录不存在!"));
        if (v.isNull())
            throw DbError(94, QStringLiteral("无效使用 Null"));
        // A double reads as the run time writes one: the noise beyond 15 digits of a sum the
        // database worked out is no part of the amount. A number of a hundred thousand million or
        // more, a stored amount or a sum of amounts, reads to its four decimals, which need more
        // than 15 digits: cut, it would be written back cents away from what was read.
        if (v.typeId() == QMetaType::Double) {
            result = storedNumberText(v.toDouble());
        } else {
            result = v.toString();
        }
        // (A file another tool wrote may hold the words True and False, which are no numbers.)
        if (yesNo)
            result = toBool(v) ? QStringLiteral("True") : QStringLiteral("False");
    } catch (const DbError &e) {
        result.clear();
        report(e.message());
    }
    p.Item(4).setValue(result);
}

void cEXExcute::SetTBLValue(cVariants &p)
{
    try {
        const QString table = schemaTable(m_db, p.Item(1).Value());
        const FieldDef field = schemaField(m_db, table, p.Item(2).Value());
        const QString condition = criterion(p.Item(3).Value());
        const QVariant value = storedValue(field, typedValue(field, p.Item(4).Value()));
        writing(m_db, m_ui, [&] {
            m_db.exec(QStringLiteral("UPDATE %1 SET %2=? WHERE %3").arg(quoted(table), quoted(field.name), condition),
                      {value});
        });
    } catch (const DbError &e) {
        report(e.message());
    }
}

} // namespace kv
