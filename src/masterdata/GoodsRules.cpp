#include "masterdata/GoodsRules.h"

#include "core/SchemaHelpers.h"
#include "entry/GoodsUnique.h"
#include "platform/Database.h"
#include "platform/DecimalText.h"
#include "platform/FieldValue.h"
#include "platform/LegacySupport.h"
#include "platform/TextUtil.h"
#include "platform/UserService.h"
#include "platform/Values.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTime>
#include <cmath>
#include <functional>
#include <optional>

namespace kv {

namespace {

QString quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

const QString kCategory = QStringLiteral("类别");
const QString kName = QStringLiteral("名称");

// Tables that name a goods item, with the column that holds its ID, in the order deletion asks them.
struct GoodsReference
{
    QString table;
    QString column;
    bool always;   // a table every account set holds; the others may be missing from older ones
};
const QList<GoodsReference> &goodsReferences()
{
    static const QList<GoodsReference> refs = {
        {QStringLiteral("入库记录表"), QStringLiteral("ID"), true},
        {QStringLiteral("出库记录表"), QStringLiteral("ID"), true},
        {QStringLiteral("调拨记录表"), QStringLiteral("ID"), true},
        {QStringLiteral("处理记录表"), QStringLiteral("ID"), true},
        {QStringLiteral("当前库存表"), QStringLiteral("ID"), true},
        {QStringLiteral("库存序列表"), QStringLiteral("ID"), true},
        // A component of another kit, a plan's item or a stock-check line would be left naming a
        // goods item that no longer exists, and postings of that kit or plan would fail.
        {QStringLiteral("套件配置表"), QStringLiteral("GID"), false},
        {QStringLiteral("计划项目表"), QStringLiteral("GID"), false},
        {QStringLiteral("盘库记录表"), QStringLiteral("Goods_ID"), false},
    };
    return refs;
}

const QString kKitTable = QStringLiteral("套件配置表");

bool isNumberType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

// The old engine's "numeric field overflow".
constexpr int kNumericOverflow = 3349;

// Whether the locale reads the text as a number of its own form, and which.
std::optional<double> localeNumber(const QString &text, const QLocale &locale)
{
    if (const std::optional<QString> plain = localeNumberText(text, locale))
        return plain->toDouble();
    return std::nullopt;
}

// A number typed in the user's locale, read as the old run time did: a locale number (group
// separators allowed) is written plainly first, then its leading number is taken. None for a number
// beyond every number type (1e400), which the old run time refused with an overflow.
std::optional<double> typedNumber(const QString &typed, const QLocale &locale)
{
    const QString text = halfWidthForms(typed);
    if (const std::optional<double> value = localeNumber(text, locale))
        return value;
    // An amount written with its currency sign, as the program shows amounts elsewhere ("￥6.00"
    // taken from the goods data adjustment window), is a number of the user's locale as well; its
    // leading number would be none, and the amount stored as 0.
    if (text.contains(QChar(0xFFE5)) || text.contains(QChar(0x00A5))) {
        // Shown there in the user's locale form ("￥1.234,50" in German), it is read in that form.
        const QString bare = QString(text).remove(QChar(0xFFE5)).remove(QChar(0x00A5));
        if (const std::optional<double> value = localeNumber(bare, locale))
            return value;
        if (const std::optional<DecimalText> number = readDecimalText(text, {.separators = true, .currencySign = true})) {
            const double amount = decimalTextToDouble(*number);
            if (!std::isfinite(amount))
                return std::nullopt;
            return amount;
        }
    }
    bool overflowed = false;
    const double leading = leadingNumber(text, &overflowed);
    if (overflowed)
        return std::nullopt;
    return leading;
}

// A day typed in the user's locale form. The locale's short form may write the year with two digits
// ("dd.MM.yy" in German, "M/d/yy" in American English) or with four ("dd/MM/yyyy" in French and
// British English, "yyyy/M/d" in Chinese); a year typed with the other number of digits is the same
// form, and a two-digit year is read through the old run time's window (00-29 this century, 30-99
// the last), never as 19xx: "05.03.24" is the fifth of March 2024, and so is "05/03/24" in French,
// never the third of May.
std::optional<QDate> localeDay(const QLocale &locale, const QString &text, const QString &pattern)
{
    QString wide = pattern;
    QString narrow = pattern;
    if (pattern.contains(QLatin1String("yyyy")))
        narrow.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    else
        wide.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QDate day = locale.toDate(text, wide);
    if (day.isValid())
        return day;
    if (narrow == wide)
        return std::nullopt;
    const QDate twoDigits = locale.toDate(text, narrow);
    if (!twoDigits.isValid())
        return std::nullopt;
    const int year = twoDigits.year() % 100;
    const QDate windowed(year < 30 ? 2000 + year : 1900 + year, twoDigits.month(), twoDigits.day());
    return windowed.isValid() ? std::optional<QDate>(windowed) : std::nullopt;
}

// A time of day typed in the user's locale form, with or without its seconds.
std::optional<QTime> localeTime(const QLocale &locale, const QString &text)
{
    const QString shortForm = locale.timeFormat(QLocale::ShortFormat);
    QString withSeconds = shortForm;
    if (!withSeconds.contains(QLatin1Char('s'))) {
        const qsizetype minutes = withSeconds.lastIndexOf(QLatin1String("mm"));
        if (minutes >= 0)
            withSeconds.insert(minutes + 2, QStringLiteral(":ss"));
    }
    for (const QString &pattern : {withSeconds, shortForm}) {
        const QTime time = locale.toTime(text, pattern);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

QVariant typedDate(const FieldDef &field, const QString &typed, const QLocale &locale)
{
    // Typed in the input method's full-width mode ("２０２４－０３－０５"), the date is the same date.
    const QString text = halfWidthForms(typed).trimmed();
    // The day and the time are read apart and joined as the wall clock reads them: a time the local
    // zone skips when summer time begins (02:30 on its last Sunday of March in Berlin) is still the
    // time typed, as the account set keeps times without their zone.
    // The locale's long form names the weekday ("yyyy年M月d日dddd"), which nobody types: the same
    // form without it ("2004年2月29日") is a date too.
    QString withoutWeekday = locale.dateFormat(QLocale::LongFormat);
    withoutWeekday.remove(QRegularExpression(QStringLiteral("d{3,}")));
    withoutWeekday = withoutWeekday.trimmed();
    while (withoutWeekday.startsWith(QLatin1Char(',')) || withoutWeekday.endsWith(QLatin1Char(',')))
        withoutWeekday = (withoutWeekday.startsWith(QLatin1Char(',')) ? withoutWeekday.mid(1) : withoutWeekday.chopped(1)).trimmed();
    for (const QString &dayPattern : {locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat), withoutWeekday}) {
        if (const std::optional<QDate> day = localeDay(locale, text, dayPattern))
            return toDbDate(*day);
        for (qsizetype i = text.indexOf(QLatin1Char(' ')); i > 0; i = text.indexOf(QLatin1Char(' '), i + 1)) {
            const std::optional<QDate> day = localeDay(locale, text.left(i).trimmed(), dayPattern);
            if (!day)
                continue;
            if (const std::optional<QTime> time = localeTime(locale, text.mid(i + 1).trimmed()))
                return day->toString(QStringLiteral("yyyy-MM-dd ")) + time->toString(QStringLiteral("HH:mm:ss"));
        }
    }
    if (const std::optional<QDateTime> t = legacy::parseDateText(text))
        return toDbDate(*t);
    return ConvertFieldValue(field, text);   // raises the type mismatch
}

QHash<QString, FieldDef> goodsFieldDefs(Database &db)
{
    QHash<QString, FieldDef> defs;
    for (const FieldDef &f : db.fields(goods::kTable))
        defs.insert(f.name.toLower(), f);
    return defs;
}

FieldDef defOf(const QHash<QString, FieldDef> &defs, const QString &field)
{
    const auto it = defs.constFind(field.toLower());
    if (it == defs.constEnd())
        throw DbError(DbErr::ItemNotFound, QStringLiteral("在此集合中找不到项目: [%1]").arg(field));
    return *it;
}

} // namespace

SqlCondition GoodsNodeCondition(const GoodsNode &node)
{
    SqlCondition c;
    const QString kit = YesSql(QStringLiteral("Complex"));
    c.text = node.kits ? QStringLiteral(" WHERE %1").arg(kit) : QStringLiteral(" WHERE (NOT %1)").arg(kit);
    const QString levels[2] = {kCategory, kName};
    for (int i = 0; i < node.texts.size() && i < 2; ++i) {
        // The node of an empty text stands for the goods without a value as well: a text left empty
        // in an editor is stored as Null.
        c.text += node.texts.at(i).isEmpty() ? QStringLiteral(" AND (%1 IS NULL OR %1 = ?)").arg(quoted(levels[i]))
                                             : QStringLiteral(" AND (%1 = ?)").arg(quoted(levels[i]));
        // An empty text goes as one, never as Null, which would match nothing.
        c.params << (node.texts.at(i).isEmpty() ? QStringLiteral("") : node.texts.at(i));
    }
    return c;
}

QString GoodsNodeCaption(const GoodsNode &node)
{
    QString caption = QLatin1Char('[') + (node.kits ? goods::kRootKits : goods::kRootGoods) + QLatin1Char(']');
    for (const QString &text : node.texts)
        caption += QStringLiteral("-[") + text + QLatin1Char(']');
    return caption;
}

QString GoodsListFields(Database &db, UserService &ui)
{
    QString leads = goods::kLeadFields;
    if (BuildSelectSQL(goods::kTable, leads, goods::kExcludedFields, false, db, ui).isEmpty())
        return {};
    QStringList entries;
    for (const QString &field : leads.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        entries << quoted(goods::kTable) + QLatin1Char('.') + quoted(field);
    return entries.join(QLatin1Char(','));
}

QString GoodsListSql(const QString &fields, const SqlCondition &condition)
{
    return QStringLiteral("SELECT %1.ID AS \"_RowKey\", %2 FROM %1%3 ORDER BY %1.%4")
        .arg(quoted(goods::kTable), fields, condition.text, quoted(QStringLiteral("货品编码")));
}

QStringList GoodsChildTexts(Database &db, const GoodsNode &node)
{
    if (node.texts.size() >= 2)
        return {};
    const QString field = quoted(node.texts.isEmpty() ? kCategory : kName);
    const SqlCondition c = GoodsNodeCondition(node);
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2%3 ORDER BY %1")
                              .arg(field, quoted(goods::kTable), c.text),
                          c.params);
    QStringList texts;
    while (q.next()) {
        // Null and the empty text come first and make one node.
        const QString text = q.value(0).isNull() ? QString() : q.value(0).toString();
        if (!text.isEmpty() || texts.isEmpty() || !texts.constFirst().isEmpty())
            texts << text;
    }
    return texts;
}

GoodsEditorLayout LayoutGoodsEditors(int frameWidth, int count, int editorHeight)
{
    GoodsEditorLayout layout;
    const int w = frameWidth - 30;
    // A frame narrower than one column still gets one, so that every editor has a place.
    layout.columns = qMax(1, w / 2800);
    layout.columnWidth = w / layout.columns;
    const int c = layout.columns;
    int column = (c - count % c) % c;
    int row = 0;
    for (int k = 0; k < count; ++k) {
        GoodsEditorPlace p;
        p.row = row;
        p.column = column;
        p.top = row * 360 + 240;
        p.left = column * layout.columnWidth + 1000;
        p.width = layout.columnWidth - 1150;
        layout.editors << p;
        column = (column + 1) % c;
        if (column == 0)
            ++row;
    }
    layout.frameHeight = layout.editors.isEmpty() ? 240 + 150 : layout.editors.last().top + editorHeight + 150;
    return layout;
}

int GoodsLabelLeft(const GoodsEditorPlace &place, int columnWidth, int labelWidth)
{
    return place.column * columnWidth + 950 - labelWidth;
}

QString RewriteTypedText(const QString &text, bool autoCapital)
{
    QString out = text;
    out.replace(QChar(0x3002), QLatin1Char('.'));
    if (autoCapital)
        for (QChar &ch : out)
            if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
                ch = QChar(ch.unicode() - 'a' + 'A');
    return out;
}

// Shown as "0.125" and saved unchanged under a locale whose decimal sign is a comma, a number became 125.
QString GoodsValueText(const QVariant &value)
{
    // An amount with all its decimals and never in exponent form (an alert stock of 100000 is no
    // "1e+05"); another number with fifteen significant digits, as the old run time wrote one.
    return plainValueText(value);
}

QString GoodsShownText(const QVariant &value)
{
    QString text = GoodsValueText(value);
    // The editors show the user's decimal point, as the save reads typed numbers.
    if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float)
        return inLocaleNumberForm(text);
    return text;
}

QString PlainLocaleNumber(const QString &typed, const QLocale &locale)
{
    if (locale.groupSeparator() == QLatin1String(",") && locale.decimalPoint() == QLatin1String("."))
        return typed;
    return localeNumberText(typed, locale).value_or(typed);
}

TypedValue ConvertTypedText(const FieldDef &field, const QString &typed, const QLocale &locale)
{
    const QString text = typed.trimmed();
    TypedValue result;
    if (field.type == FieldType::Date) {
        if (text.isEmpty()) {
            result.keep = field.required;
            return result;
        }
        result.value = typedDate(field, text, locale);
        return result;
    }
    if (isNumberType(field.type)) {
        const std::optional<double> number = text.isEmpty() ? 0.0 : typedNumber(text, locale);
        if (!number)
            throw DbError(kNumericOverflow, QStringLiteral("数值字段溢出: [%1]").arg(field.name));
        result.value = ConvertFieldValue(field, *number);
        return result;
    }
    if (text.isEmpty()) {
        if (!field.required)
            return result;   // Null
        if (!field.allowZeroLength)
            throw GoodsRefusal{QStringLiteral("字段[%1]不允许为空白!").arg(field.name)};
        result.value = QString();
        return result;
    }
    result.value = (field.type == FieldType::Text || field.type == FieldType::Memo)
                       ? QVariant(text) : ConvertFieldValue(field, text);
    return result;
}

QString GoodsKeyText(const QString &code, const QString &category, const QString &name, const QString &model)
{
    return code + QLatin1Char(';') + QStringList{category, name, model}.join(QLatin1Char(','));
}

qint64 InsertGoods(Database &db, const QStringList &fields, const QStringList &texts, bool kit,
                   const QLocale &locale)
{
    const QHash<QString, FieldDef> defs = goodsFieldDefs(db);
    QStringList columns, marks;
    QVariantList values;
    for (int k = 0; k < fields.size() && k < texts.size(); ++k) {
        const TypedValue v = ConvertTypedText(defOf(defs, fields.at(k)), texts.at(k), locale);
        if (v.keep)
            continue;
        columns << quoted(fields.at(k));
        marks << QStringLiteral("?");
        values << v.value;
    }
    Transaction transaction(db);
    if (columns.isEmpty())
        db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(goods::kTable)));
    else
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoted(goods::kTable), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values);
    const qint64 id = db.lastInsertRowId();
    if (kit)
        db.exec(QStringLiteral("UPDATE %1 SET Complex = 1 WHERE ID = ?").arg(quoted(goods::kTable)), {id});
    transaction.commit();
    return id;
}

void UpdateGoods(Database &db, qint64 id, const QStringList &fields, const QStringList &texts,
                 const QLocale &locale)
{
    const QHash<QString, FieldDef> defs = goodsFieldDefs(db);
    QStringList sets;
    QVariantList values;
    for (int k = 0; k < fields.size() && k < texts.size(); ++k) {
        const TypedValue v = ConvertTypedText(defOf(defs, fields.at(k)), texts.at(k), locale);
        if (v.keep)
            continue;
        sets << quoted(fields.at(k)) + QStringLiteral(" = ?");
        values << v.value;
    }
    if (sets.isEmpty())
        return;
    values << id;
    if (db.execAffected(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?")
                            .arg(quoted(goods::kTable), sets.join(QLatin1Char(','))),
                        values)
        == 0)
        throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
}

QString GoodsReferencingTable(Database &db, qint64 id)
{
    for (const GoodsReference &ref : goodsReferences()) {
        if (!ref.always && !db.tableExists(ref.table))
            continue;
        const QVariant hit = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                           .arg(quoted(ref.table), quoted(ref.column)),
                                       {id});
        if (!hit.isNull())
            return ref.table;
    }
    return {};
}

QString GoodsInUseText(const QString &table)
{
    return QStringLiteral("不能删除指定货品信息.原因是下列数据表尚与之关联:\r\n[%1]").arg(table);
}

void DeleteGoods(Database &db, qint64 id)
{
    Transaction transaction(db);
    const QString table = GoodsReferencingTable(db, id);
    if (!table.isEmpty())
        throw GoodsRefusal{GoodsInUseText(table)};
    db.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(quoted(goods::kTable)), {id});
    if (db.tableExists(kKitTable))
        db.exec(QStringLiteral("DELETE FROM %1 WHERE CID = ?").arg(quoted(kKitTable)), {id});
    transaction.commit();
}

namespace {

// The replace over the rows that listed() gives, read inside the replace's transaction.
void replaceGoodsRows(Database &db, UserService &ui, const std::function<QList<qint64>()> &listed,
                      const QString &field, const QString &text)
{
    const QStringList keyFields = {QStringLiteral("货品编码"), kCategory, kName, QStringLiteral("型号")};
    const bool keyColumn = keyFields.contains(field);
    const QHash<QString, FieldDef> defs = goodsFieldDefs(db);
    const FieldDef def = defOf(defs, field);
    // Blanks are no number, date or yes/no: the answer is refused as letters are, rather than read
    // as no value, which would leave every listed row without its figure and spoil the column's sums.
    if (def.type != FieldType::Text && def.type != FieldType::Memo && !text.isEmpty() && text.trimmed().isEmpty())
        throw DbError(DbErr::TypeMismatch, QStringLiteral("数据类型不匹配: [%1]").arg(def.name));
    // A number typed in full-width forms is the number the editors would save, not a type mismatch;
    // a number or a date is read as the user's locale writes it, as the editors read it ("12,5" under
    // a German locale is twelve and a half, never 125 in every listed row); a text is stored as typed.
    const QVariant stored = isNumberType(def.type)        ? ConvertFieldValue(def, PlainLocaleNumber(halfWidthForms(text)))
                            : def.type == FieldType::Date ? typedDate(def, text, QLocale())
                                                          : ConvertFieldValue(def, text);

    Transaction transaction(db);
    const QList<qint64> ids = listed();
    for (qint64 id : ids) {
        if (keyColumn) {
            QSqlQuery keys = db.exec(QStringLiteral("SELECT 货品编码, 类别, 名称, 型号 FROM %1 WHERE ID = ?")
                                         .arg(quoted(goods::kTable)),
                                     {id});
            QStringList values;
            if (keys.next())
                for (int i = 0; i < 4; ++i)
                    values << (keyFields.at(i) == field ? text : keys.value(i).toString());
            keys.finish();
            if (values.size() == 4
                && !CheckGoodsUnique(db, ui, GoodsKeyValues{values[0], values[1], values[2], values[3]}, true,
                                     long(id), false))
                throw GoodsRefusal{QStringLiteral("替代中发现排他性错误.\r\nID=%1").arg(id)};
        }
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(quoted(goods::kTable), quoted(field)),
                {stored, id});
    }
    transaction.commit();
}

} // namespace

void ReplaceGoodsColumn(Database &db, UserService &ui, const QString &listSql, const QVariantList &params,
                        const QString &field, const QString &text)
{
    replaceGoodsRows(
        db, ui,
        [&] {
            QList<qint64> ids;
            QSqlQuery rows = db.exec(QStringLiteral("SELECT \"_RowKey\" FROM (%1)").arg(listSql), params);
            while (rows.next())
                ids << rows.value(0).toLongLong();
            return ids;
        },
        field, text);
}

void ReplaceGoodsColumn(Database &db, UserService &ui, const QList<qint64> &ids, const QString &field,
                        const QString &text)
{
    replaceGoodsRows(db, ui, [&ids] { return ids; }, field, text);
}

} // namespace kv
