#include "core/SchemaHelpers.h"

#include "core/WorkingSettings.h"
#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "core/DocKind.h"
#include "core/TableRows.h"

#include <QCoreApplication>

namespace kv {

namespace {

// The message of the second reporting style: the text, an empty line, "错误:" and the error number
// in square brackets.
QString withErrorNumber(const DbError &e)
{
    return e.message() + QStringLiteral("\n\n错误:[") + QString::number(e.number()) + QLatin1Char(']');
}

// Everything from the first " AS " (any letter case) on is cut off.
QString withoutAlias(const QString &entry)
{
    const qsizetype at = entry.indexOf(QLatin1String(" AS "), 0, Qt::CaseInsensitive);
    return at < 0 ? entry : entry.left(at);
}

// A name as a statement writes it: bare when it is a plain word, in brackets otherwise (the names
// the customization window accepts may hold blanks and brackets).
QString sqlName(const QString &name)
{
    bool plain = !name.isEmpty() && !name.at(0).isDigit();
    for (const QChar c : name)
        plain = plain && (c == u'_' || c.isLetterOrNumber() || c.isSurrogate());
    if (plain || (name.startsWith(u'[') && name.endsWith(u']')) || name.contains(u']'))
        return name;
    return u'[' + name + u']';
}

// A column entry of the list ("name" or "name AS alias") as a statement writes it.
QString sqlEntry(const QString &entry)
{
    const qsizetype at = entry.indexOf(QLatin1String(" AS "), 0, Qt::CaseInsensitive);
    if (at < 0)
        return sqlName(entry);
    return sqlName(entry.left(at)) + entry.mid(at, 4) + sqlName(entry.mid(at + 4));
}

bool containsName(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The indexes of a table as their names and statements, so that those the conversion of a column
// takes away can be made again over the new column of the same name.
QList<QPair<QString, QString>> tableIndexes(Database &db, const QString &table)
{
    QList<QPair<QString, QString>> indexes;
    QSqlQuery rows = db.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                            "AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL"),
                             {table});
    while (rows.next())
        indexes.append({rows.value(0).toString(), rows.value(1).toString()});
    return indexes;
}

// Converts one column to Currency: it keeps its name and values (rounded half to even to four
// decimals) and moves to the end of the table. Dropping the old column drops the indexes over it;
// they are made again, so a converted key stays a key (a unique one that the rounding made
// ambiguous fails, and with it the whole conversion).
void currencizeColumn(Database &db, const QString &table, const QString &column)
{
    const QString tmp = QStringLiteral("Tmp_1");
    const QList<QPair<QString, QString>> indexes = tableIndexes(db, table);
    db.addField(table, FieldDef::of(tmp, FieldType::Currency));
    {
        QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid, %1 FROM %2").arg(quotedName(column), quotedName(table)));
        QList<QPair<QVariant, QVariant>> values;
        while (rows.next())
            values.append({rows.value(0), rows.value(1)});
        for (const auto &[key, value] : values) {
            const QVariant rounded = value.isNull() ? QVariant() : Currency::fromVariant(value).toVariant();
            db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quotedName(table), quotedName(tmp)),
                    {rounded, key});
        }
    }
    db.dropField(table, column);
    db.addField(table, FieldDef::of(column, FieldType::Currency));
    db.exec(QStringLiteral("UPDATE %1 SET %2 = %3").arg(quotedName(table), quotedName(column), quotedName(tmp)));
    db.dropField(table, tmp);

    QStringList kept;
    for (const auto &ix : tableIndexes(db, table))
        kept.append(ix.first);
    for (const auto &[name, sql] : indexes)
        if (!kept.contains(name, Qt::CaseInsensitive))
            db.remakeFromDefinition(sql);
}

} // namespace

int CurrencizeFields(Database &db, UserService &ui)
{
    try {
        Transaction trans(db);
        int count = 0;
        for (const QString &table : db.tables()) {
            QStringList columns;
            for (const FieldDef &f : db.fields(table))
                if (f.type == FieldType::Single || f.type == FieldType::Double)
                    columns.append(f.name);
            if (columns.isEmpty())
                continue;
            for (const QString &c : columns)
                currencizeColumn(db, table, c);
            count += int(columns.size());
        }
        trans.commit();
        return count;
    } catch (const std::exception &) {
        QCoreApplication::processEvents();
        return -1;
    }
}

int AddTableField(Database &db, UserService &ui, const QString &table, const QString &name, FieldType type,
                  int ordinal, int attributes, int size)
{
    FieldDef field = FieldDef::of(name, type, size >= 0 ? size : 0);
    field.ordinal = ordinal >= 0 ? ordinal : -1;
    field.autoIncrement = (attributes & kAutoIncrementAttribute) != 0;
    try {
        if (FieldExists(&db, table, name))
            return 1;
        db.addField(table, field);
        return 1;
    } catch (const DbError &e) {
        if (e.number() == DbErr::FieldExists)
            return 1;
        ui.setWaitCursor(false);
        ui.message(withErrorNumber(e), MsgIcon::Warning);
        return 0;
    }
}

QString BuildSelectSQL(const QString &table, QString &leadColumns, const QString &excludes, bool full,
                       Database &db, UserService &ui, bool qualify, const QString &criteria)
{
    QString result;
    try {
        QStringList excluded = excludes.split(QLatin1Char(';'));
        for (QString &e : excluded)
            e = withoutAlias(e);
        QStringList leads = leadColumns.split(QLatin1Char(';'));
        for (QString &l : leads)
            l = withoutAlias(l);

        for (const FieldDef &f : db.fields(table)) {
            bool skip = false;
            for (const QString &e : excluded) {
                skip = e.contains(QLatin1Char('*')) ? wildcardMatch(f.name, e)
                                                     : f.name.compare(e, Qt::CaseInsensitive) == 0;
                if (skip)
                    break;
            }
            if (skip || containsName(leads, f.name))
                continue;
            leadColumns += QLatin1Char(';') + f.name;
        }
        if (leadColumns.startsWith(QLatin1Char(';')))
            leadColumns.remove(0, 1);

        // In a statement the names are written so that it runs; the list alone stays the names.
        const bool statement = full || qualify;
        QStringList entries = leadColumns.split(QLatin1Char(';'));
        for (QString &e : entries) {
            if (statement)
                e = sqlEntry(e);
            if (qualify)
                e = sqlName(table) + QLatin1Char('.') + e;
        }
        result = entries.join(QLatin1Char(','));
        if (full) {
            result = QStringLiteral("SELECT ") + result + QStringLiteral(" FROM ") + sqlName(table);
            if (!criteria.isEmpty())
                result += QStringLiteral(" WHERE ") + criteria;
            result += QLatin1Char(';');
        }
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        QCoreApplication::processEvents();
    }
    return result;
}

bool FieldExists(Database *db, const QString &table, const QString &field)
{
    if (!db)
        return false;
    try {
        if (!db->tableExists(table) || db->viewExists(table))
            return false;
        for (const FieldDef &f : db->fields(table))
            if (f.name.compare(field, Qt::CaseInsensitive) == 0)
                return true;
    } catch (...) {
    }
    return false;
}

QStringList ActionExColumn(const WorkingSettings &settings, int kind, int column)
{
    if (!isRecordKind(kind))
        return {};
    QStringList entries;
    for (const QString &item : settings.ActionEXDefs.value(kind).split(QLatin1Char(';'))) {
        if (item.trimmed().isEmpty())
            continue;
        const QStringList parts = item.split(QLatin1Char(','));
        entries.append(column >= 0 && column < parts.size() ? parts.at(column).trimmed() : QString());
    }
    return entries;
}

QString CurrentItemDemo(int summaryMode, int mapMode)
{
    if (summaryMode == 0) {
        switch (mapMode) {
        case 0: return QStringLiteral("Normal");
        case 1: return QStringLiteral("Good");
        case 2: return QStringLiteral("Position");
        default: return {};
        }
    }
    switch (summaryMode) {
    case 1: return QStringLiteral("KindGroup");
    case 2: return QStringLiteral("NameGroup");
    case 3: return QStringLiteral("TypeGroup");
    default: return {};
    }
}

QString YesSql(const QString &column)
{
    return QStringLiteral("(CASE WHEN %1 IS NULL THEN 0 WHEN typeof(%1) = 'text' THEN "
                          "upper(trim(%1)) IN ('TRUE', '是') OR CAST(%1 AS REAL) <> 0 ELSE %1 <> 0 END)")
        .arg(column);
}

QString PlainGoodsSql(const QString &column)
{
    return QStringLiteral("(iif(%1, 1, 0) = 0)").arg(column);
}

QString KitGoodsSql(const QString &column)
{
    return QStringLiteral("(iif(%1, 1, 0) <> 0)").arg(column);
}

QString TextOrNullSql(const QString &column)
{
    return QStringLiteral("(%1 = ? OR (%1 IS NULL AND ? = ''))").arg(column);
}

QString TextOrNullBound(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace kv
