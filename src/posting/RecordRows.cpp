/*
 * Writes the record row of a stock line and works out the next batch number of a document and the
 * next goods ID. The kind picks the table and its number column, and the type of that column
 * decides how a document number is bound, so that a search finds the rows as they were stored.
 * Both next numbers are the highest one read plus one: they reserve nothing, so no other writer
 * may come between the reading and the insert that uses them.
 */
#include "posting/RecordRows.h"

#include "core/SchemaHelpers.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"
#include "posting/BatchAction.h"
#include "posting/PostResult.h"
#include "posting/PosterSupport.h"
#include "posting/PostingState.h"
#include "posting/PostingValues.h"
#include "core/DocKind.h"
#include "core/TableRows.h"

#include <QSqlQuery>
#include <cmath>

namespace kv {

namespace {

// The kind is the index here and in the number columns below, so both lists keep the same order
// and a kind must be checked before it is used.
const QString kTables[] = {QStringLiteral("入库记录表"), QStringLiteral("出库记录表"),
                           QStringLiteral("调拨记录表"), QStringLiteral("处理记录表")};
const QString kNumberColumns[] = {QStringLiteral("入库单号"), QStringLiteral("出库单号"),
                                  QStringLiteral("调拨单号"), QStringLiteral("处理单号")};

} // namespace

void InsertRecordRow(PostingContext &ctx, int kind, const BatchAction &oBatch, const cProduct &oProduct,
                     const QStringList &sExValues, const QString &sDestination)
{
    // Processing records have a table in the lists but are refused here, since their rows are not
    // built from these columns.
    if (kind < DocKind::StockIn || kind > DocKind::Transfer)
        throw DbError(DbErr::ObjectNotFound, QStringLiteral("不支持的登记类别。"));
    const QString &table = kTables[kind];

    // Gathers the raw values first; they are converted further down, once the definition of each
    // column is known.
    QList<QPair<QString, QVariant>> columns;
    auto add = [&columns](const QString &name, const QVariant &value) { columns.append({name, value}); };
    add(QStringLiteral("ID"), qlonglong(oProduct.GPID()));
    add(kNumberColumns[kind], oBatch.OrderNo());
    add(QStringLiteral("数量"), Currency::fromDoubleInRange(oProduct.Quantity()).toVariant());
    // A transfer changes no value, so it has neither price nor total; further down it takes two
    // positions where the other kinds take one.
    if (kind != DocKind::Transfer) {
        add(QStringLiteral("单价"), oProduct.Price().toVariant());
        add(QStringLiteral("总额"), Currency::fromDoubleInRange(oProduct.Total()).toVariant());
    }
    add(QStringLiteral("时间"), toDbDate(oBatch.DateTime()));
    if (kind == DocKind::Transfer) {
        add(QStringLiteral("当前货位"), oProduct.Depot());
        add(QStringLiteral("目的货位"), sDestination);
    } else {
        add(QStringLiteral("货位"), oProduct.Depot());
    }
    add(QStringLiteral("经办人ID"), qlonglong(oBatch.GMID()));
    // The party of the line goes to a different column by direction, and a transfer row has none.
    if (kind == DocKind::StockIn)
        add(QStringLiteral("Sup_ID"), qlonglong(oBatch.GCID()));
    if (kind == DocKind::StockOut) {
        add(QStringLiteral("Cus_ID"), qlonglong(oBatch.GCID()));
        add(QStringLiteral("增值税率(‰)"), qlonglong(oProduct.Tax()));
        add(QStringLiteral("进货价"), oProduct.Cost().toVariant());
        add(QStringLiteral("备注"), oProduct.CostDetail());
    }
    add(QStringLiteral("BID"), int(oBatch.BID()));

    const QStringList userFields = ActionExColumn(ctx.settings, kind, 0);
    if (!userFields.isEmpty()) {
        // The values are matched to the user fields by place alone, so a differing count would put
        // values into the wrong columns. Without user fields for the kind, sExValues is ignored.
        if (sExValues.size() != userFields.size())
            throw DbError(DbErr::General, QStringLiteral("用户字段的值与定义的数目不符。"));
        for (int i = 0; i < userFields.size(); ++i)
            add(userFields.at(i), sExValues.at(i));
    }

    const QList<FieldDef> defs = ctx.db.fields(table);
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const auto &[name, value] : columns) {
        const FieldDef *def = nullptr;
        // Names are compared without regard to case, and the statement then uses the spelling of
        // the definition. A column the table lacks raises an error before anything is written.
        for (const FieldDef &f : defs) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                def = &f;
                break;
            }
        }
        if (!def)
            throw DbError(DbErr::ItemNotFound, QStringLiteral("在此集合中找不到项目。") + name);
        names << quotedName(def->name);
        marks << QStringLiteral("?");
        // The document number takes its own conversion because an empty one must be refused, where
        // another field might store Null. Each value is converted before the statement runs, so a
        // refused value leaves no row behind.
        values << (name == kNumberColumns[kind] ? orderNumberValue(*def, value.toString())
                                                : prepareFieldValue(*def, value));
    }
    // Through the connection's kept statements: preparing this INSERT compiles the table's rounding
    // triggers into it, which costs more than the insert itself.
    ctx.db.execAffected(QStringLiteral("INSERT INTO ") + quotedName(table) + QStringLiteral(" (") + names.join(QLatin1Char(','))
                    + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                values);
}

namespace {

// The number as a column of whole numbers holds it; none for another column or a number it refuses.
std::optional<qint64> heldWholeNumber(const std::optional<FieldDef> &field, const QString &sOrderNo)
{
    const bool wholeNumbers = field && (field->type == FieldType::Long || field->type == FieldType::Integer
                                        || field->type == FieldType::Byte);
    if (!wholeNumbers)
        return std::nullopt;
    // A text the column refuses means that no row can hold it as a number, so the conversion error
    // becomes an empty result instead of a failure.
    try {
        return prepareFieldValue(*field, sOrderNo).toLongLong();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

std::optional<qint64> HeldOrderNumber(PostingContext &ctx, int kind, const QString &sOrderNo)
{
    // The kind is tested before it indexes the lists of tables and columns.
    if (ctx.settings.AlphaNo || !isRecordKind(kind))
        return std::nullopt;
    return heldWholeNumber(ctx.db.field(kTables[kind], kNumberColumns[kind]), sOrderNo);
}

unsigned char NextBID(PostingContext &ctx, int kind, const QString &sOrderNo)
{
    try {
        if (!isRecordKind(kind))
            throw EngineError(1000, QString(), QStringLiteral("非法批操作。"));
        // The rows of the document are found by the number they hold: read by its start only,
        // "1,234" would count the batches of document 1, and two kit lines of document 1234 would
        // share one batch number.
        // Another workstation may have turned the numbers into text since this one read AlphaNo:
        // looked for as a number among texts, no row was ever found and every kit line of the
        // document got batch 1.
        const std::optional<FieldDef> field = ctx.db.field(kTables[kind], kNumberColumns[kind]);
        const bool heldAsText = field && (field->type == FieldType::Text || field->type == FieldType::Memo);
        const std::optional<qint64> held = ctx.settings.AlphaNo ? std::nullopt : heldWholeNumber(field, sOrderNo);
        // Text columns are searched by the text itself and whole-number columns by the number they
        // would store. The leading number is left for a text the column refuses and for columns of
        // other types.
        const QVariant number = ctx.settings.AlphaNo || heldAsText ? QVariant(sOrderNo)
                                : held                             ? QVariant(*held)
                                                                   : QVariant(leadingNumber(sOrderNo));
        const QVariant highest = ctx.db.scalar(QStringLiteral("SELECT BID FROM ") + quotedName(kTables[kind])
                                                   + QStringLiteral(" WHERE ") + quotedName(kNumberColumns[kind])
                                                   + QStringLiteral("=? ORDER BY BID DESC LIMIT 1"),
                                               {number});
        // No batch number was found for the document, so this line opens its first batch.
        if (highest.isNull())
            return 1;
        const qint64 next = highest.toLongLong() + 1;
        // The result is one byte: after batch 255 the cast would turn 256 into 0, so the overflow
        // is raised instead.
        if (next > 255)
            throw EngineError(6, QString(), QStringLiteral("溢出"));
        return static_cast<unsigned char>(next);
    } catch (const DbError &e) {
        // The message has already been shown when the exception reaches the caller, which still
        // needs it to stop the posting. Exceptions of other types pass without a message.
        ctx.ui.message(e.message(), MsgIcon::Warning);
        throw;
    } catch (const EngineError &e) {
        ctx.ui.message(e.description(), MsgIcon::Warning);
        throw;
    }
}

long NextID(PostingContext &ctx, const QString &sField, const QString &sTable)
{
    try {
        // sField goes into the statement unquoted, and the result is read back under the name ID,
        // so the selection must yield a column of that name.
        QSqlQuery q = ctx.db.exec(QStringLiteral("SELECT ") + sField + QStringLiteral(" FROM ") + quotedName(sTable)
                                  + QStringLiteral(" ORDER BY ID DESC LIMIT 1"));
        if (!q.next())
            return 1;
        return long(q.value(QStringLiteral("ID")).toLongLong() + 1);
    } catch (const DbError &e) {
        ctx.ui.message(e.message(), MsgIcon::Warning);
        // Unlike NextBID, the error ends here; a caller must test for 0 before using the result as
        // an ID.
        return 0;
    }
}

} // namespace kv
