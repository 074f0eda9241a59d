/*
 * Keeps an editable copy of a table's fields and checks the names a user types for them.
 * LoadFieldEdits joins the fields of the database with the descriptor's lists and the stored
 * user-field definitions; AddFieldEdit and RenameFieldEdit then change that copy in memory, and
 * DefinitionString turns the result back into definition text. Deleting is only a flag, so a
 * deleted entry still holds its name and can be restored. The names that must not be used, as
 * gathered by NamesShownBesideRecordTable, are passed in by the caller as taken.
 */
#include "options/FieldEdits.h"

#include "core/DocKind.h"
#include "core/Schema.h"
#include "core/SchemaHelpers.h"
#include "core/SchemaViews.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kv {

const QList<FieldTypeChoice> &FieldTypeList()
{
    static const QList<FieldTypeChoice> list{
        {QStringLiteral("字节型"), 2},   {QStringLiteral("整型"), 3},     {QStringLiteral("长整型"), 4},
        {QStringLiteral("单精度型"), 6}, {QStringLiteral("双精度型"), 7}, {QStringLiteral("是/否型"), 1},
        {QStringLiteral("文本型"), 10},  {QStringLiteral("货币型"), 5},   {QStringLiteral("日期/时间型"), 8},
    };
    return list;
}

bool IsListedFieldType(int code)
{
    for (const FieldTypeChoice &c : FieldTypeList())
        if (c.code == code)
            return true;
    return false;
}

QString SizeTextOf(int type, int width)
{
    // Only text shows its own width: type 10 with width 50 gives "50", the other known types a
    // fixed size. An unknown code gives an empty string.
    switch (type) {
    case 1: return QStringLiteral("1bit");
    case 2: return QStringLiteral("1");
    case 3: return QStringLiteral("2");
    case 4:
    case 6: return QStringLiteral("4");
    case 5:
    case 7:
    case 8: return QStringLiteral("8");
    case 10: return QString::number(width);
    default: return {};
    }
}

int SizeFromText(const QString &sizeText)
{
    // Reads the leading digits and stops at the first other character: "50" gives 50, "1bit" gives
    // 1, and a text without leading digits gives 0.
    int n = 0;
    for (const QChar c : sizeText) {
        if (!c.isDigit())
            break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

FieldEdits LoadFieldEdits(Database &db, const CustomTableInfo &info, const WorkingSettings &settings)
{
    FieldEdits edits;
    if (info.tableName.isEmpty())
        return edits;
    QStringList names, columns, flags;
    const int kind = RecordKindOfTable(info.tableName);
    // The three lists run in parallel: entry k of each belongs to the same user field, as its
    // name, goods column and save flag.
    if (info.scripted && kind >= 0) {
        names = ActionExColumn(settings, kind, 0);
        columns = ActionExColumn(settings, kind, 1);
        flags = ActionExColumn(settings, kind, 2);
    }
    // The program's own columns of a built-in table are never user fields, whatever their names.
    const TableSchema *own = BuiltInTableSchema(info.tableName);
    const auto builtInField = [own](const QString &name) {
        if (!own)
            return false;
        for (const FieldDef &f : own->fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const QList<FieldDef> fields = db.fields(info.tableName);
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields.at(i);
        FieldEdit e;
        e.oldName = e.name = f.name;
        e.position = i;
        e.type = int(f.type);
        e.size = f.size;
        // A hidden pattern ("*_ID") hides the program's own columns, never a field a user added.
        e.hidden = MatchesHiddenList(f.name, info.hiddenFields) && (!own || builtInField(f.name));
        // Any one of the three reasons is enough, so a table that takes no new fields has all its
        // fields protected.
        e.isProtected = MatchesCoreList(f.name, info.coreFields) || !info.fieldsMayBeAdded || builtInField(f.name);
        e.required = f.required;
        e.allowEmpty = f.allowZeroLength;
        for (int k = 0; k < names.size(); ++k) {
            if (names.at(k).compare(f.name, Qt::CaseInsensitive) == 0) {
                // value(k) gives an empty string when a list is shorter than the names, so an
                // incomplete definition means no goods column and a cleared flag.
                e.defaultGoodsColumn = columns.value(k);
                e.saveNewValue = flags.value(k).toDouble() != 0;
                break;
            }
        }
        edits.append(e);
    }
    return edits;
}

QStringList DefaultGoodsColumns(Database &db, UserService &ui)
{
    QString lead = QStringLiteral("ID;货品编码;类别;名称;型号;单位;内部单价;平均单价;库存总额;警戒库存");
    const QString list = BuildSelectSQL(QStringLiteral("货品信息表"), lead, QStringLiteral("*_ID;访问时间"), false, db, ui);
    // The entry for "none" comes first and is there even when the column list comes back empty.
    QStringList columns{QStringLiteral("(无)")};
    if (!list.isEmpty())
        columns << list.split(QLatin1Char(','));
    return columns;
}

QString InvalidNameReason(const QString &name)
{
    // The checks run in order and the first that fails supplies the text; an empty result means
    // that the name can be used.
    if (name.trimmed().isEmpty())
        return QStringLiteral("名称不能为空。");
    if (name.size() > kMaxNameLength)
        return QStringLiteral("名称[%1]太长,最多 %2 个字符。").arg(name, QString::number(kMaxNameLength));
    // Format characters, such as a zero-width joiner, are invisible, so two names could look alike
    // and still differ.
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("名称中不能有控制字符。");
    // DefinitionString separates its parts with commas and its items with semicolons; a name
    // containing either would break the stored text apart in the wrong place.
    if (name.contains(QLatin1Char(';')) || name.contains(QLatin1Char(',')))
        return QStringLiteral("名称[%1]中不能有分号(;)或逗号(,)。").arg(name);
    // The names the old engine refused: the statements of the old dialect (queries, scripts, the
    // descriptors' SELECTs) quote a name in brackets and qualify it with a full stop.
    for (const char c : {'.', '!', '`', '[', ']'})
        if (name.contains(QLatin1Char(c)))
            return QStringLiteral("名称[%1]中不能有句点(.)、感叹号(!)、重音符(`)或方括号([ ])。").arg(name);
    // The engine's own objects, ours, and the row keys every table and view carries.
    for (const char *prefix : {"sqlite_", "MSysKV"})
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return QStringLiteral("名称[%1]是系统保留的名称。").arg(name);
    // The first three are SQLite's names for the row number; a column so named would hide it from
    // statements that address rows by rowid.
    for (const char *reserved : {"rowid", "oid", "_rowid_", "_RowKey"})
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return QStringLiteral("名称[%1]是系统保留的名称。").arg(name);
    return {};
}

namespace {
int indexOfName(const FieldEdits &edits, const QString &name)
{
    // Deleted entries are found too; callers decide what that means.
    for (int i = 0; i < edits.size(); ++i)
        if (edits.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

QStringList NamesShownBesideRecordTable(Database &db, const QString &table)
{
    int kind = -1;
    for (int k = DocKind::StockIn; k <= DocKind::Processing; ++k)
        if (RecordTableName(k).compare(table, Qt::CaseInsensitive) == 0)
            kind = k;
    // Other tables have no such views, so no additional names are taken for them.
    if (kind < 0)
        return {};
    QStringList own;
    // The table's own fields are left out of the result: they are already among the edits, where
    // indexOfName finds a clash.
    for (const FieldDef &f : db.fields(RecordTableName(kind)))
        own << f.name;
    QStringList taken;
    QStringList views{RegisterQuerySql(kind)};
    if (kind == DocKind::StockOut) {
        // The out-party columns take the other word when the application mode changes (领料人 and
        // 领料单位 become 提货人 and 提货单位): a field of either name would then stand beside one of
        // them under the same name, and the views and column sets would show the one for the other.
        views << RegisterQuerySql(kind, {}, QStringLiteral("提货")) << ProfitQuerySql();
    }
    for (const QString &sql : std::as_const(views)) {
        // No rows are fetched; the record of the empty result still carries the column names.
        const QSqlRecord columns = db.exec(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(sql)).record();
        for (int i = 0; i < columns.count(); ++i)
            if (!own.contains(columns.fieldName(i), Qt::CaseInsensitive) && !taken.contains(columns.fieldName(i), Qt::CaseInsensitive))
                taken << columns.fieldName(i);
    }
    return taken;
}

int AddFieldEdit(FieldEdits &edits, const QString &typed, QString *message, const QStringList &taken)
{
    const QString name = typed.trimmed();
    // Checked before the edits, so even a deleted field is not restored while a view shows another
    // column of that name. On refusal the reason goes to message, which must point to a string.
    if (taken.contains(name, Qt::CaseInsensitive)) {
        *message = QStringLiteral("对不起!同名的字段已经存在!");
        return -1;
    }
    const int at = indexOfName(edits, name);
    if (at >= 0) {
        if (edits.at(at).deleted) {
            // The old entry is revived with its type, size and defaults instead of adding a second
            // one. The name rules are not applied, so an existing field whose name they would
            // refuse can still come back.
            edits[at].deleted = false;
            return at;
        }
        *message = QStringLiteral("对不起!同名的字段已经存在!");
        return -1;
    }
    if (const QString reason = InvalidNameReason(name); !reason.isEmpty()) {
        *message = reason;
        return -1;
    }
    FieldEdit e;
    // A new entry starts with equal names as well, so comparing oldName with name does not tell a
    // new field from an unchanged one.
    e.oldName = e.name = name;
    edits.append(e);
    return int(edits.size()) - 1;
}

bool RenameFieldEdit(FieldEdits &edits, int index, const QString &typed, QString *message, const QStringList &taken)
{
    const QString name = typed.trimmed();
    // An empty entry or one differing only in case counts as done and changes nothing: typing
    // "QTY" over "Qty" returns true and leaves "Qty".
    if (name.isEmpty() || name.compare(edits.at(index).name, Qt::CaseInsensitive) == 0)
        return true;
    // The name of a deleted entry is refused as well, unlike in AddFieldEdit, because renaming
    // cannot revive that entry.
    if (indexOfName(edits, name) >= 0 || taken.contains(name, Qt::CaseInsensitive)) {
        *message = QStringLiteral("对不起!指定的字段已经存在!");
        return false;
    }
    if (const QString reason = InvalidNameReason(name); !reason.isEmpty()) {
        *message = reason;
        return false;
    }
    // oldName stays as it was, so the entry can still be traced to the field it was loaded from.
    edits[index].name = name;
    return true;
}

QString DefinitionString(const FieldEdits &edits)
{
    QStringList items;
    // Only the user's own remaining fields are written, in the order name, goods column, flag,
    // which LoadFieldEdits asks for as columns 0, 1 and 2. Two fields might give "产地,型号,1;颜色,,0",
    // the second having no goods column.
    for (const FieldEdit &e : edits)
        if (!e.hidden && !e.isProtected && !e.deleted)
            items << e.name + QLatin1Char(',') + e.defaultGoodsColumn + QLatin1Char(',')
                         + (e.saveNewValue ? QLatin1Char('1') : QLatin1Char('0'));
    return items.join(QLatin1Char(';'));
}

} // namespace kv
