#include "maintenance/ImportEngine.h"

#include "core/RegistrySettings.h"
#include "core/SchemaHelpers.h"
#include "core/WorkingSettings.h"
#include "maintenance/ImportSources.h"
#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/DbError.h"
#include "platform/FieldDef.h"
#include "platform/FieldValue.h"
#include "platform/SqlDialect.h"
#include "platform/TextUtil.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "posting/PostDocument.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kv {

namespace {

using detail::quoteId;

constexpr const char *kTargetKey = "__kv_import_key";

bool isNumberType(int t) { return (t >= 1 && t <= 7) || t == 15 || t == 17 || (t >= 19 && t <= 21); }
bool isDateType(int t) { return t == 8 || t == 22 || t == 23; }
bool isTextType(int t) { return t == 10 || t == 12 || t == 18; }

// A number written as the run time writes a double: up to 15 significant digits, no grouping.
// An amount of a hundred thousand million or more is written as the amount it is: its four
// decimals need more than 15 digits, and cut to 15 an amount read from the source (or a sum of
// amounts) would reach the set cents away from what the source holds.
QString numberText(double v)
{
    if (const std::optional<Currency> amount = Currency::fromLargeStoredDouble(v))
        return amount->toString();
    QString s = QString::number(v, 'g', 15);
    if (s.contains(QLatin1Char('e')))
        s = QString::number(v, 'f', 15).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return s;
}

// A text that is a number as a whole (blanks around it allowed).
std::optional<double> wholeNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QDateTime readDate(const QString &text)
{
    QString t = text.trimmed();
    // The long date of the Chinese locale (2024年1月5日, a time may follow), as the old engine read
    // it and as people type dates into the sheets they import.
    static const QRegularExpression longDate(QStringLiteral("^(\\d{4})年(\\d{1,2})月(\\d{1,2})日\\s*(.*)$"));
    if (const QRegularExpressionMatch m = longDate.match(t); m.hasMatch())
        t = QStringLiteral("%1-%2-%3 %4").arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4)).trimmed();
    QDateTime d = fromDbDate(t);
    if (d.isValid())
        return d;
    // The day and the time of day are read apart and then put on the local clock: read as one moment,
    // a midnight the clock skips (the day summer time begins at 00:00) came back as 01:00.
    static const struct
    {
        const char *day;
        char separator;   // 0: a day alone
        const char *time;
    } forms[] = {{"yyyy-MM-dd", 0, ""},          {"yyyy/M/d", 0, ""},          {"yyyy/M/d", ' ', "H:mm:ss"},
                 {"yyyy/M/d", ' ', "H:mm"},      {"yyyy-MM-dd", ' ', "HH:mm"}, {"yyyy-M-d", 0, ""},
                 {"yyyyMMdd", 0, ""},            {"yyyy-MM-dd", 'T', "HH:mm:ss"}};
    for (const auto &form : forms) {
        const qsizetype at = form.separator ? t.indexOf(QLatin1Char(form.separator)) : t.size();
        if (at < 0)
            continue;
        const QDate day = QDate::fromString(t.left(at), QString::fromLatin1(form.day));
        const QTime time = form.separator ? QTime::fromString(t.mid(at + 1), QString::fromLatin1(form.time)) : QTime(0, 0);
        if (day.isValid() && time.isValid())
            return localDateTime(day, time);
    }
    // A time of day alone lies on the zero date, as the set keeps a bare time and shows it; read
    // as a moment it fell on 1900-01-01, a day of its own.
    for (const char *format : {"H:mm:ss", "H:mm"})
        if (const QTime time = QTime::fromString(t, QString::fromLatin1(format)); time.isValid())
            return QDateTime(QDate(1899, 12, 30), time);
    return {};
}

QString displayLiteral(const QVariant &value, const QString &quote)
{
    if (value.isNull())
        return quote + quote;
    QString text = value.toString();
    if (quote == u"'")
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return quote + text + quote;
}

// A part of an error item as one field of one line: the item's fields are told apart by tabs and
// the log keeps an item per line, so a tab or a line break of an imported value is shown as a blank.
QString oneField(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (const QChar c : {QChar(u'\t'), QChar(u'\r'), QChar(u'\n')})
        text.replace(c, QLatin1Char(' '));
    return text;
}

struct KeyPlan
{
    QStringList columns;
    QStringList quotes;
    QVector<int> positions;
    QStringList terms, nullTerms;   // each column's condition for a value and for null
};

// Thrown to end a run: the message was shown already (or is shown by the caller).
struct RunEnded { };

} // namespace

QString QuoteCharOf(int fieldType)
{
    if (isDateType(fieldType))
        return QStringLiteral("#");
    if (isTextType(fieldType))
        return QStringLiteral("'");
    return {};
}

void ApplyFieldDefaults(ImportField &field, const QDateTime &now)
{
    const int t = field.FieldType;
    if (t == 1 || (t >= 2 && t <= 7) || t == 15 || t == 17 || (t >= 19 && t <= 21)) {
        field.DefaultValue = QStringLiteral("0");
        field.CombineMode = 1;
    } else if (t == 8) {
        field.DefaultValue = toDbDate(now);
        field.CombineMode = 0;
    } else if (t == 22 || t == 23) {
        field.DefaultValue = now.time().toString(QStringLiteral("HH:mm:ss"));
        field.CombineMode = 0;
    } else if (isTextType(t)) {
        field.DefaultValue.clear();
        field.CombineMode = 0;
    } else {
        field.DefaultValue.clear();
        field.CombineMode = 1;
    }
}

int FieldTypeByName(const QVector<ImportField> &fields, const QString &name)
{
    for (const ImportField &f : fields)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return f.FieldType;
    return 3;
}

int FieldIndexByName(const QVector<ImportField> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

ImportOptions LoadImportOptions()
{
    RegistrySettings store;
    ImportOptions o;
    // A stored choice that is none of the three offered (edited by hand, or left by another program)
    // counts as not stored: the default, not a neighbouring choice.
    o.errAction = StoredInt(store, QStringLiteral("ErrAction"), 1, 0, 2, 1);
    o.expAction = StoredInt(store, QStringLiteral("ExpAction"), 0, 0, 2, 0);
    o.noneZero = StoredBool(store, QStringLiteral("NoneZero"), true);
    return o;
}

void SaveImportOptions(const ImportOptions &options)
{
    RegistrySettings store;
    store.setSetting(QStringLiteral("ErrAction"), QString::number(options.errAction));
    store.setSetting(QStringLiteral("ExpAction"), QString::number(options.expAction));
    store.setSetting(QStringLiteral("NoneZero"), options.noneZero ? QStringLiteral("True") : QStringLiteral("False"));
    store.sync();
}

std::optional<QString> ConvertDefaultValue(int fieldType, const QString &text)
{
    if (isNumberType(fieldType))
        return numberText(leadingNumber(text));
    if (isDateType(fieldType)) {
        const QDateTime d = readDate(text);
        if (!d.isValid())
            return std::nullopt;
        return fieldType == 8 ? toDbDate(d) : d.time().toString(QStringLiteral("HH:mm:ss"));
    }
    return text.trimmed();
}

// The view SQL of a descriptor in the database's dialect, without its closing ";".
static QString viewSqlOf(const TableInfo &info)
{
    return detail::trimStatement(adaptLegacySql(detail::trimStatement(info.SelectSql)));
}

QString ImportViewSql(const TableInfo &info)
{
    return viewSqlOf(info);
}

TableInfo ImportTableInfo(Database &db, const QString &table, const WorkingSettings &settings, UserService &ui)
{
    TableInfo info = GetTableInfo(table, false, nullptr, QString(), db, settings, ui);
    // A set of an older format keeps its records without the batch column (BID): its view leaves the
    // column out, as its record views do, instead of naming a column the table does not have.
    const QString batch = info.TableName + QStringLiteral(".BID");
    if (!info.TableName.isEmpty() && info.SelectSql.contains(batch)
        && !FieldExists(&db, info.TableName, QStringLiteral("BID"))) {
        info.SelectSql.remove(QRegularExpression(QRegularExpression::escape(batch) + QStringLiteral("\\s*,\\s*")));
        QStringList core = info.CoreColumns.split(QLatin1Char(';'));
        core.removeIf([](const QString &c) { return c.trimmed().compare(QLatin1String("BID"), Qt::CaseInsensitive) == 0; });
        info.CoreColumns = core.join(QLatin1Char(';'));
    }
    // Kit components keep a location of their own while the set has the column for it: it is read
    // and written with the other columns of a kit line, or a merged kit would take every component
    // from the location of the line that issues it.
    const QString kits = QStringLiteral("套件配置表");
    const int from = info.SelectSql.indexOf(QStringLiteral(" FROM "));
    if (info.TableName.compare(kits, Qt::CaseInsensitive) == 0 && from > 0
        && !info.SelectSql.left(from).contains(QStringLiteral(".Position"), Qt::CaseInsensitive)
        && FieldExists(&db, kits, QStringLiteral("Position")))
        info.SelectSql.insert(from, QStringLiteral(", ") + kits + QStringLiteral(".Position"));
    return info;
}

ImportTableMap BuildImportFields(Database &db, const QString &table, const WorkingSettings &settings,
                                 UserService &ui, const QDateTime &now)
{
    const TableInfo info = ImportTableInfo(db, table, settings, ui);
    if (info.ViewName.isEmpty())
        throw DbError(1000, QStringLiteral("非法的数据表名称!"));
    ImportTableMap map;
    map.table = info.TableName;
    detail::Statement statement(db.handle(), viewSqlOf(info) + QStringLiteral(" LIMIT 0"));
    for (int i = 0; i < statement.columnCount(); ++i) {
        const QString name = statement.columnName(i);
        bool alias = false;
        for (const TableRelation &r : info.Relations)
            alias = alias || r.Alias.compare(name, Qt::CaseInsensitive) == 0;
        if (alias)
            continue;
        ImportField f;
        f.Ordinal = i;
        f.Name = name;
        f.FieldType = 10;
        const QString originTable = statement.originTable(i), originColumn = statement.originColumn(i);
        if (!originTable.isEmpty())
            if (const auto def = db.field(originTable, originColumn))
                f.FieldType = int(def->type);
        f.QuoteChar = QuoteCharOf(f.FieldType);
        ApplyFieldDefaults(f, now);
        map.fields.append(f);
    }
    for (const QString &core : info.CoreColumns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        for (ImportField &f : map.fields)
            if (f.Name.compare(core.trimmed(), Qt::CaseInsensitive) == 0) {
                f.Mandatory = f.Selected = true;
                break;
            }
    map.uniqueKeys = info.UniqueKeys;
    for (const TableRelation &r : info.Relations)
        for (ImportField &f : map.fields)
            if (f.Name.compare(r.Caption, Qt::CaseInsensitive) == 0) {
                f.Relation = r;
                f.Relation.Enabled = true;
                break;
            }
    for (const QString &q : info.QuantityField.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        for (ImportField &f : map.fields)
            if (f.Name.compare(q, Qt::CaseInsensitive) == 0)
                f.NonZero = true;
    return map;
}

ImportSummary ImportTable(ImportRequest &req)
{
    Database &db = req.db;
    UserService &ui = req.ui;
    QVector<ImportField> &fields = req.fields;
    ImportSummary sum;
    const auto busy = [&](bool idle, const QString &text) {
        if (req.hooks.busy)
            req.hooks.busy(idle, text);
    };
    const auto error = [&](const QString &description, const QString &reference) {
        sum.errors << QString::number(sum.rows) + QLatin1Char('\t') + oneField(description) + QLatin1Char('\t')
                          + oneField(reference);
    };
    const auto stopQuestion = [&](const QString &text) {
        ui.setWaitCursor(false);
        const bool stop = ui.message(text + QStringLiteral("确实要终止吗?"), MsgIcon::Question, MsgButtons::YesNo,
                                     MsgAnswer::No)
                          == MsgAnswer::Yes;
        ui.setWaitCursor(!stop);
        return stop;
    };

    ui.setWaitCursor(true);
    bool committed = false;
    bool stopped = false;
    try {
        Transaction transaction(db);
        if (!LockSysRecord(db, ui, true))
            throw DbError(1001, QStringLiteral("无法锁定数据表!原因可能是其他用户在处理本帐套中的数据."));
        busy(true, QStringLiteral("正在自动构建处理逻辑,请稍候.."));

        // The key plans, the zero filter.
        QVector<KeyPlan> plans;
        for (const QString &key : req.uniqueKeys) {
            KeyPlan plan;
            for (const QString &column : key.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                plan.columns << column.trimmed();
                plan.quotes << QuoteCharOf(FieldTypeByName(fields, column.trimmed()));
                plan.positions << FieldIndexByName(fields, column.trimmed());
                const ImportField &f = fields.value(plan.positions.last());
                plan.terms << quoteId(f.Relation.Enabled ? f.Relation.Alias : plan.columns.last()) + QStringLiteral(" = ?");
                // A missing text is stored as null by some sets and as the empty text by others:
                // either one meets a row whose value is missing.
                const QString quoted = quoteId(plan.columns.last());
                plan.nullTerms << (!f.Relation.Enabled && isTextType(f.FieldType)
                                       ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(quoted)
                                       : quoted + QStringLiteral(" IS NULL"));
            }
            plans << plan;
        }
        // Fields not imported take part in key checks with what a new record gets, never with a
        // value left from an earlier row or run.
        for (ImportField &f : fields)
            if (!f.Selected) {
                f.Value = QVariant();
                f.Relation.ResolvedKey = 0;
            }
        bool zeroFilter = false;
        for (const ImportField &f : fields)
            zeroFilter = zeroFilter || (req.options.noneZero && f.Selected && f.NonZero);

        // The target: its descriptor view with the base table's row key in front.
        const TableInfo info = ImportTableInfo(db, req.targetTable, req.settings, ui);
        if (info.ViewName.isEmpty()) {
            if (stopQuestion(QStringLiteral("非法的数据表名称!")))
                throw RunEnded{};
        }
        const QString base = info.TableName;
        const std::optional<QString> keyed =
            detail::addRowKey(viewSqlOf(info), base, QStringLiteral("rowid"), QString::fromLatin1(kTargetKey));
        if (!keyed)
            throw DbError(1000, QStringLiteral("非法的数据表名称!"));
        const QString targetSql = *keyed;
        // Where each field is written: the base table's column behind the view column (an alias for a
        // looked-up field).
        QHash<QString, QString> origins;
        {
            detail::Statement shape(db.handle(), targetSql + QStringLiteral(" LIMIT 0"));
            for (int i = 1; i < shape.columnCount(); ++i)
                if (shape.originTable(i).compare(base, Qt::CaseInsensitive) == 0)
                    origins.insert(shape.columnName(i).toLower(), shape.originColumn(i));
        }
        QVector<QString> writeColumn(fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            const ImportField &f = fields[i];
            if (!f.Selected)
                continue;
            const QString viewColumn = f.Relation.Enabled ? f.Relation.Alias : f.Name;
            writeColumn[i] = origins.value(viewColumn.toLower());
            if (writeColumn[i].isEmpty())
                throw DbError(DbErr::FieldNotUpdatable, QStringLiteral("字段[%1]无法写入数据表[%2].").arg(f.Name, base));
        }

        // The lookups: one prepared search per related table and field (names from the descriptors),
        // and one for a missing value: a record named by an empty text (a partner or a handler
        // without a name) is found whether its set stores that name as null or as the empty text.
        // It reads two, for a missing value names a record only when one alone has none.
        QHash<QString, QSqlQuery> lookups, emptyLookups;
        for (ImportField &f : fields) {
            if (!f.Selected || !f.Relation.Enabled)
                continue;
            const QString key = f.Relation.RelTable.toLower() + QLatin1Char('\n') + f.Relation.RelField.toLower();
            if (!lookups.contains(key)) {
                const QString field = quoteId(f.Relation.RelField);
                QString select = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(quoteId(f.Relation.RelKey), quoteId(f.Relation.RelTable));
                // The settings table holds rows of many kinds (settings, users, groups, plans, processing
                // modes) whose names are unique only within their kind. What a record names there is its
                // processing mode: a user or a plan of that name made before the mode is none, and a name
                // that only such a row holds names no mode.
                if (f.Relation.RelTable.compare(QStringLiteral("系统信息表"), Qt::CaseInsensitive) == 0)
                    select += QStringLiteral("Type = 'DumpMode' AND ");
                QSqlQuery q(db.connection()), empty(db.connection());
                q.setForwardOnly(true);
                empty.setForwardOnly(true);
                if (!q.prepare(select + field + QStringLiteral(" = ? LIMIT 1"))
                    || !empty.prepare(select + QStringLiteral("(%1 IS NULL OR %1 = '') LIMIT 2").arg(field)))
                    throw DbError(DbErr::General, QStringLiteral("相关表[%1]无法查询.").arg(f.Relation.RelTable));
                lookups.insert(key, q);
                emptyLookups.insert(key, empty);
            }
            f.Relation.LookupIndex = int(std::distance(lookups.begin(), lookups.find(key)));
        }

        const int count = req.rows.count();
        if (req.hooks.sourceCount)
            req.hooks.sourceCount(count);
        busy(false, QStringLiteral("完成进度:"));
        if (req.hooks.progress)
            req.hooks.progress(0);

        // Values that a field's type refuses are reported, never replaced by a default.
        const auto typedValue = [](const ImportField &f, const QVariant &v, QString *why) -> std::optional<QVariant> {
            if (v.isNull())
                return QVariant();
            const QString text = v.toString();
            if (f.FieldType == 1) {
                if (text.trimmed().isEmpty())
                    return QVariant();   // the column keeps its default, as for an empty number
                if (const auto n = wholeNumber(text))
                    return QVariant(*n != 0 ? 1 : 0);
                *why = QStringLiteral("字段[%1]的值[%2]不是有效的逻辑值.").arg(f.Name, text);
                return std::nullopt;
            }
            if (isNumberType(f.FieldType)) {
                if (text.trimmed().isEmpty())
                    return QVariant();   // the column keeps its default
                if (const auto n = wholeNumber(text)) {
                    // Byte, Integer and Long hold whole numbers: a fraction is rounded half to even,
                    // as the old engine converted it; a number beyond the range is refused.
                    const auto range = WholeNumberRange(FieldType(f.FieldType));
                    if (!range) {
                        // An amount column holds what an amount holds; a larger number is refused
                        // rather than stored as the largest amount.
                        if (FieldType(f.FieldType) == FieldType::Currency && !Currency::holds(*n)) {
                            *why = QStringLiteral("字段[%1]的值[%2]超出了数值范围.").arg(f.Name, text);
                            return std::nullopt;
                        }
                        return QVariant(*n);
                    }
                    const double whole = std::nearbyint(*n);
                    if (whole >= double(range->first) && whole <= double(range->second))
                        return QVariant(qlonglong(whole));
                    *why = QStringLiteral("字段[%1]的值[%2]超出了数值范围.").arg(f.Name, text);
                    return std::nullopt;
                }
                *why = QStringLiteral("字段[%1]的值[%2]不是有效的数值.").arg(f.Name, text);
                return std::nullopt;
            }
            if (isDateType(f.FieldType)) {
                if (text.trimmed().isEmpty())
                    return QVariant();
                const QDateTime d = readDate(text);
                if (d.isValid())
                    return QVariant(toDbDate(d));
                *why = QStringLiteral("字段[%1]的值[%2]不是有效的日期.").arg(f.Name, text);
                return std::nullopt;
            }
            return v;
        };

        // The source positions of each field, read once for the run.
        QVector<QVector<int>> sourcePositions(fields.size());
        for (int fi = 0; fi < fields.size(); ++fi)
            for (const QString &p : fields[fi].SourceFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                sourcePositions[fi] << p.toInt();

        QHash<QString, QSqlQuery> keySearches;
        // The keys of the target's records in order, read once when a conflict first names the row it
        // met: that row number is the record's place among them. Counting the records before it for
        // every conflict made a list imported twice cost its length over again for each of its rows.
        std::optional<QVector<qint64>> knownKeys;
        QVector<QVariant> source;
        for (;;) {
            if (!req.rows.next(source))
                break;
            ++sum.rows;
            int state = 0;
            QString conflict;
            bool rowError = false;
            // Mapping. A part that is no number cannot be added: it is refused, not read as 0.
            QVector<QString> notNumber(fields.size());
            for (int fi = 0; fi < fields.size(); ++fi) {
                ImportField &f = fields[fi];
                if (!f.Selected)
                    continue;
                if (!f.SourceFields.isEmpty()) {
                    QString s;
                    for (const int p : std::as_const(sourcePositions[fi])) {
                        const QVariant cell = source.value(p);
                        QString v;
                        if (cell.typeId() == QMetaType::Double)
                            v = numberText(cell.toDouble());
                        else
                            v = cell.isNull() ? QString() : cell.toString();
                        if (f.FieldType == 1) {
                            if (v.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                                v = QStringLiteral("-1");
                            else if (v.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                                v = QStringLiteral("0");
                        }
                        if (f.CombineMode == 0) {
                            s += v.trimmed();
                        } else {
                            if (!v.trimmed().isEmpty() && !wholeNumber(v) && notNumber[fi].isEmpty())
                                notNumber[fi] = v;
                            s = numberText(leadingNumber(s) + leadingNumber(v));
                        }
                    }
                    f.Value = s;
                } else {
                    f.Value = f.DefaultValue;
                }
                if (f.Value.toString().isEmpty() && isTextType(f.FieldType))
                    f.Value = QVariant();
            }
            // Zero filter. A quantity with a part that is no number is no zero: added up it reads as
            // 0, and the row was left out as a zero row where, without the filter, it is refused for
            // what it holds.
            bool zero = false;
            if (zeroFilter)
                for (int fi = 0; fi < fields.size(); ++fi) {
                    const ImportField &f = fields[fi];
                    if (f.Selected && f.NonZero && !f.Value.isNull() && notNumber[fi].isEmpty())
                        if (const auto n = wholeNumber(f.Value.toString()); n && *n == 0)
                            zero = true;
                }
            QVector<QVariant> values(fields.size());
            if (zero) {
                state = 2;
                ++sum.zeroRows;
            } else {
                // Lookups, from this row's values only.
                for (ImportField &f : fields) {
                    if (!f.Selected || !f.Relation.Enabled)
                        continue;
                    f.Relation.ResolvedKey = 0;
                    const QString key = f.Relation.RelTable.toLower() + QLatin1Char('\n') + f.Relation.RelField.toLower();
                    // The settings rows hold many kinds of rows without a value: a missing name of a
                    // processing mode names none of them.
                    const bool missing = (f.Value.isNull() || f.Value.toString().isEmpty())
                                         && f.Relation.RelTable.compare(QStringLiteral("系统信息表"), Qt::CaseInsensitive) != 0;
                    QSqlQuery &q = missing ? emptyLookups[key] : lookups[key];
                    if (!missing)
                        q.bindValue(0, toDbValue(f.Value));
                    if (!q.exec())
                        throw DbError(DbErr::General, q.lastError().text());
                    const bool found = q.next();
                    const QVariant foundKey = found ? q.value(0) : QVariant();
                    if (found && missing && q.next()) {
                        // Two goods without a code (or two partners without a name) are two: the
                        // row cannot say which it means, and taking the first gave one the other's
                        // stock and records.
                        error(QStringLiteral("字段[") + f.Name + QStringLiteral("]无值,相关表[") + f.Relation.RelTable
                                  + QStringLiteral("]中无值的记录不止一条."),
                              QStringLiteral("[]"));
                        rowError = true;
                    } else if (found) {
                        f.Relation.ResolvedKey = foundKey.toInt();
                    } else {
                        error(QStringLiteral("字段[") + f.Name + QStringLiteral("]在相关表[") + f.Relation.RelTable
                                  + QStringLiteral("]中无记录."),
                              QLatin1Char('[') + f.Value.toString() + QLatin1Char(']'));
                        rowError = true;
                    }
                    q.finish();
                }
                // Values of the types the columns hold.
                for (int i = 0; i < fields.size(); ++i) {
                    const ImportField &f = fields[i];
                    if (!f.Selected || f.Relation.Enabled)
                        continue;
                    if (!notNumber[i].isEmpty()) {
                        error(QStringLiteral("字段[%1]的值[%2]不是有效的数值.").arg(f.Name, notNumber[i]),
                              QLatin1Char('[') + notNumber[i] + QLatin1Char(']'));
                        rowError = true;
                        continue;
                    }
                    QString why;
                    if (const auto v = typedValue(f, f.Value, &why)) {
                        values[i] = *v;
                    } else {
                        error(why, displayLiteral(f.Value, f.QuoteChar));
                        rowError = true;
                    }
                }
                // Unique keys: each key alone, then all of them together.
                if (!plans.isEmpty()) {
                    // The condition of a key plan on this row's values; a term's text depends only
                    // on whether its value is null, so the few shapes are prepared once.
                    const auto termsOf = [&](const KeyPlan &plan, QStringList &where, QVariantList &params) {
                        for (int c = 0; c < plan.columns.size(); ++c) {
                            const ImportField &f = fields.value(plan.positions[c]);
                            if (f.Relation.Enabled) {
                                where << plan.terms[c];
                                params << f.Relation.ResolvedKey;
                            } else {
                                const QVariant v = f.Selected ? values.value(plan.positions[c]) : QVariant();
                                where << (v.isNull() ? plan.nullTerms[c] : plan.terms[c]);
                                if (!v.isNull())
                                    params << toDbValue(v);
                            }
                        }
                    };
                    // The criterion as the user is shown it, made only for a collision.
                    const auto shownOf = [&](const KeyPlan &plan) {
                        QStringList shown;
                        for (int c = 0; c < plan.columns.size(); ++c) {
                            const ImportField &f = fields.value(plan.positions[c]);
                            if (f.Relation.Enabled)
                                shown << QLatin1Char('[') + f.Relation.Alias + QStringLiteral("]=") + QString::number(f.Relation.ResolvedKey);
                            else
                                shown << QLatin1Char('[') + plan.columns[c] + QStringLiteral("]=") + displayLiteral(f.Value, plan.quotes[c]);
                        }
                        return shown;
                    };
                    // Each search is prepared once per run (its shape changes only with null values).
                    const auto find = [&](const QStringList &where, const QVariantList &params) -> QVariant {
                        const QString condition = where.join(QStringLiteral(" AND "));
                        auto it = keySearches.find(condition);
                        if (it == keySearches.end()) {
                            const QString sql = QStringLiteral("SELECT %1 FROM (%2) WHERE %3 LIMIT 1")
                                                    .arg(QString::fromLatin1(kTargetKey), targetSql, condition);
                            QSqlQuery q(db.connection());
                            q.setForwardOnly(true);
                            if (!q.prepare(sql))
                                throw DbError(DbErr::General, q.lastError().text());
                            it = keySearches.insert(condition, q);
                        }
                        QSqlQuery &q = it.value();
                        for (int i = 0; i < params.size(); ++i)
                            q.bindValue(i, params[i]);
                        if (!q.exec())
                            throw DbError(DbErr::General, q.lastError().text());
                        const QVariant found = q.next() ? q.value(0) : QVariant();
                        q.finish();
                        return found;
                    };
                    const auto position = [&](const QVariant &key) {
                        if (!knownKeys) {
                            knownKeys.emplace();
                            QSqlQuery keys = db.exec(QStringLiteral("SELECT %1 FROM (%2) ORDER BY %1")
                                                         .arg(QString::fromLatin1(kTargetKey), targetSql));
                            while (keys.next())
                                knownKeys->append(keys.value(0).toLongLong());
                        }
                        const qint64 wanted = key.toLongLong();
                        const auto at = std::lower_bound(knownKeys->cbegin(), knownKeys->cend(), wanted);
                        if (at != knownKeys->cend() && *at == wanted)
                            return qint64(at - knownKeys->cbegin()) + 1;
                        // A record this run added after the keys were read: those come after them all.
                        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) WHERE %2 < ?")
                                             .arg(targetSql, QString::fromLatin1(kTargetKey)),
                                         {key})
                                   .toLongLong()
                               + 1;
                    };
                    // A key of which the row holds no value at all names no record when the row is
                    // known by another key: goods without a code are told apart by their category,
                    // name and model, and the first of them took every other for itself.
                    const auto holdsNothing = [&](const KeyPlan &plan) {
                        for (int c = 0; c < plan.columns.size(); ++c) {
                            const ImportField &f = fields.value(plan.positions[c]);
                            if (f.Relation.Enabled || (f.Selected && !values.value(plan.positions[c]).isNull()))
                                return false;
                        }
                        return true;
                    };
                    QVector<bool> blank(plans.size());
                    bool knownByAKey = false;
                    for (int p = 0; p < plans.size(); ++p) {
                        blank[p] = holdsNothing(plans[p]);
                        knownByAKey = knownByAKey || !blank[p];
                    }
                    QStringList allWhere;
                    QVariantList allParams;
                    QList<std::pair<const KeyPlan *, QVariant>> collisions;   // each key met, with the record met
                    for (int p = 0; p < plans.size(); ++p) {
                        const KeyPlan &plan = plans[p];
                        QStringList where;
                        QVariantList params;
                        termsOf(plan, where, params);
                        allWhere << where;
                        allParams << params;
                        if (blank[p] && knownByAKey)
                            continue;
                        const QVariant found = find(where, params);
                        if (found.isValid() && !found.isNull())
                            collisions.append({&plan, found});
                    }
                    const bool single = !collisions.isEmpty();
                    QVariant fullKey;
                    if (single) {
                        fullKey = find(allWhere, allParams);
                        if (fullKey.isNull())
                            fullKey = QVariant();
                    }
                    const bool full = fullKey.isValid();
                    if (full)
                        state = req.options.expAction == 0 ? 3 : req.options.expAction == 1 ? 2 : 1;
                    else if (single)
                        state = req.options.expAction == 1 ? 2 : 3;
                    // The conflict text only for a row that becomes an error: its row numbers are
                    // counted through the target, which a row passed over or updating its twin does
                    // not need (a merge meets every record the open set shares with the other).
                    if (state == 3 && full) {
                        QStringList allShown;
                        for (const KeyPlan &plan : plans)
                            allShown << shownOf(plan);
                        conflict = QStringLiteral(";排它条件:") + allShown.join(QStringLiteral(" And "))
                                   + QStringLiteral(";冲突行号:") + QString::number(position(fullKey));
                    } else if (state == 3) {
                        for (const auto &[plan, found] : std::as_const(collisions))
                            conflict += QStringLiteral(";排它条件:") + shownOf(*plan).join(QStringLiteral(" And "))
                                        + QStringLiteral(";冲突行号:") + QString::number(position(found));
                    }
                    if (state == 3) {
                        error(full ? QStringLiteral("具有相同关键字的记录已经存在.") : QStringLiteral("单个排它性关键字已经存在"),
                              (fields.isEmpty() ? QString() : fields[0].Value.toString()) + conflict);
                        rowError = true;
                    }
                    if (state == 1)
                        values.append(fullKey);   // the record to update, kept behind the field values
                }
            }
            // Writing.
            if (!rowError && (state == 0 || state == 1)) {
                QStringList columns;
                QVariantList params;
                for (int i = 0; i < fields.size(); ++i) {
                    const ImportField &f = fields[i];
                    if (!f.Selected)
                        continue;
                    const bool added = req.accumulate.contains(f.Name, Qt::CaseInsensitive);
                    if (state == 1 && !req.accumulate.isEmpty() && !added)
                        continue;   // an accumulating update touches only the added columns
                    const QVariant v = f.Relation.Enabled ? QVariant(f.Relation.ResolvedKey) : values[i];
                    if (v.isNull() && (isNumberType(f.FieldType) || isDateType(f.FieldType)))
                        continue;   // an empty number or date keeps the column's default, or the stored value
                    columns << quoteId(writeColumn[i]);
                    params << toDbValue(v);
                }
                try {
                    if (state == 0) {
                        QStringList marks;
                        for (int i = 0; i < columns.size(); ++i)
                            marks << QStringLiteral("?");
                        // The same statement text for every row: the database keeps it prepared.
                        db.execAffected(columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteId(base))
                                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                        .arg(quoteId(base), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                params);
                        ++sum.added;
                    } else if (!columns.isEmpty()) {
                        QStringList sets;
                        for (const QString &c : columns)
                            sets << (req.accumulate.isEmpty() ? c + QStringLiteral(" = ?")
                                                              : c + QStringLiteral(" = IFNULL(") + c + QStringLiteral(", 0) + ?"));
                        params << values.last();
                        db.execAffected(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteId(base), sets.join(QLatin1Char(','))), params);
                        ++sum.updated;
                    }
                } catch (const DbError &e) {
                    // The target refused a value: this row is an error, the others go on. Anything
                    // else (a full disk, a failing file) ends the run.
                    const int n = e.number();
                    if (n != DbErr::ValueTooLong && n != DbErr::RequiredIsNull && n != DbErr::ZeroLengthNotAllowed
                        && n != DbErr::DuplicateKey)
                        throw;
                    error(e.message(), fields.isEmpty() ? QString() : fields[0].Value.toString());
                    rowError = true;
                }
            }
            if (rowError && req.options.errAction == 0)
                break;
            // Progress.
            if (sum.rows % 20 == 0) {
                QString text = QStringLiteral("完成记录:") + QString::number(sum.rows);
                if (!sum.errors.isEmpty())
                    text += QStringLiteral(" 错误:") + QString::number(sum.errors.size());
                if (req.hooks.stopRequested && req.hooks.stopRequested()) {
                    if (stopQuestion(QStringLiteral("处理过程被用户中断!"))) {
                        stopped = true;
                        break;
                    }
                }
                busy(false, text);
                if (req.hooks.progress && count > 0)
                    req.hooks.progress(int(qint64(sum.rows) * 100 / count));
            }
        }

        QString totals = QStringLiteral("共处理记录:") + QString::number(sum.rows);
        if (!sum.errors.isEmpty())
            totals += QStringLiteral(" 错误:") + QString::number(sum.errors.size());
        if (sum.zeroRows > 0)
            totals += QStringLiteral(" 非法零数值记录:") + QString::number(sum.zeroRows);
        busy(true, totals);

        if (!stopped && (sum.errors.isEmpty() || req.options.errAction == 2)) {
            transaction.commit();
            committed = true;
        } else {
            transaction.rollback();
        }
    } catch (const RunEnded &) {
    } catch (const DbError &e) {
        ui.setWaitCursor(false);
        ui.message(e.message() + QStringLiteral("\r\n\r\n[错误:") + QString::number(e.number()) + QLatin1Char(']'),
                   MsgIcon::Warning);
    } catch (const std::exception &e) {
        ui.setWaitCursor(false);
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    ui.setWaitCursor(false);

    const QString askList = QStringLiteral("数据处理过程发生错误.您是否想查看错误列表?");
    if (committed) {
        sum.result = 1;
        if (!req.silent) {
            // Rows left out for errors mean the source was not imported in full.
            QString text = sum.errors.isEmpty() ? QStringLiteral("恭喜!数据导入成功!") : QStringLiteral("数据未能全部导入!");
            text += QStringLiteral("\r\n新增记录:\t") + QString::number(sum.added);
            if (sum.updated > 0)
                text += QStringLiteral("\r\n更新记录:\t") + QString::number(sum.updated);
            if (sum.zeroRows > 0)
                text += QStringLiteral("\r\n非法零值记录:\t") + QString::number(sum.zeroRows);
            ui.message(text, MsgIcon::Information);
        }
        if (!sum.errors.isEmpty() && ui.askYesNo(askList, false) && req.hooks.showErrors)
            req.hooks.showErrors(sum.errors);
    } else if (sum.errors.isEmpty()) {
        if (!req.silent)
            ui.message(QStringLiteral("对不起!数据导入失败!"), MsgIcon::Information);
    } else if (ui.askYesNo(QStringLiteral("对不起!数据导入失败!") + askList, false) && req.hooks.showErrors) {
        req.hooks.showErrors(sum.errors);
    }
    busy(true, QString());
    return sum;
}

} // namespace kv
