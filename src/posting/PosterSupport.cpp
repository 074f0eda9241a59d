/*
 * Holds the steps that the posters share. Before the loop a poster pads its line, finds the goods
 * and fills the batch header; within it, it reads the goods totals, builds column assignments and
 * writes them to the goods row; for a kit it ends with the kit's own row. Typed text passes
 * through prepareFieldValue, which fits it to the type of its column. Most failures are raised as
 * exceptions, while findLineGoods answers a result code that the poster must check.
 */
#include "posting/PosterSupport.h"

#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/FieldValue.h"
#include "platform/LegacySupport.h"
#include "platform/Values.h"
#include "posting/BatchAction.h"
#include "posting/GoodInfLine.h"
#include "posting/PostResult.h"
#include "posting/PostingState.h"
#include "posting/PostingValues.h"
#include "posting/RecordRows.h"
#include "posting/StockMove.h"
#include "core/DocKind.h"
#include "core/GoodsTable.h"

#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace kv {

namespace {

// Being noreturn, it can end a function such as dateOf that has to return a value.
[[noreturn]] void throwMismatch()
{
    throw DbError(DbErr::TypeMismatch, QStringLiteral("数据类型不匹配。"));
}

qint64 wholeNumber(const QString &text, qint64 low, qint64 high)
{
    double v = 0;
    // Text that is not a number is reported as a database type mismatch, the same error that a bad
    // date gives.
    try {
        v = readDouble(text);
    } catch (const EngineError &) {
        throwMismatch();
    }
    // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The range is checked
    // after rounding: for a byte, 255.4 is stored as 255, but 255.5 becomes 256 and is refused.
    v = roundHalfEven(v, 0);
    if (v < double(low) || v > double(high))
        throw EngineError(6, QString(), QStringLiteral("溢出"));
    return qint64(v);
}

// A date as the user typed it: "2024-3-5", "2024/03/05 8:05", with or without leading zeros.
QDateTime dateOf(const QString &text)
{
    if (const auto date = legacy::parseDateText(text))
        return *date;
    throwMismatch();
}

} // namespace

// Converts a value to what its column may hold, or throws. SQLite does not enforce the declared
// ranges, so the limits of the numeric types have to be kept here.
QVariant prepareFieldValue(const FieldDef &field, const QVariant &value)
{
    const bool isText = field.type == FieldType::Text || field.type == FieldType::Memo;
    if (value.typeId() != QMetaType::QString) {
        // A null stays null for a text column; toString alone would turn it into an empty string.
        if (isText)
            return value.isNull() ? QVariant() : QVariant(value.toString());
        return toDbValue(value);
    }
    const QString text = value.toString();
    if (isText) {
        // Empty text is stored as null where the column permits it, as an empty string where only
        // that is allowed, and is refused where neither is.
        if (!text.isEmpty())
            return text;
        if (!field.required)
            return QVariant();
        if (field.allowZeroLength)
            return boundText(text);
        throw EngineError(1000, QString(), QStringLiteral("Null not allowed:") + field.name);
    }
    // For the remaining types empty text is an error, not zero or null. A caller that means "no
    // value" must leave the column out, as saveBackAssignments does.
    if (text.isEmpty())
        throwMismatch();
    switch (field.type) {
    case FieldType::Date: {
        // The stored form (every date the posting itself writes) needs no parse and no reformat.
        const QStringView trimmed = QStringView(text).trimmed();
        // The surrounding blanks are dropped here too, so that the stored text has exactly the
        // database form.
        if (isDbDateText(trimmed))
            return trimmed.toString();
        return toDbDate(dateOf(text));
    }
    case FieldType::Boolean:
        // Read as every yes/no value of the account set is: the words, and any number but 0 as yes
        // (a reading to the whole number took 0.4 for no).
        return ConvertFieldValue(field, text);
    case FieldType::Byte:
        return wholeNumber(text, 0, 255);
    case FieldType::Integer:
        // A 16-bit field: SQLite would keep any larger number in it.
        return wholeNumber(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    case FieldType::Long:
        return wholeNumber(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case FieldType::Currency:
        // Only EngineError is turned into a mismatch. Another exception, such as
        // std::overflow_error, passes through and keeps its own result code.
        try {
            return readCurrency(text).toVariant();
        } catch (const EngineError &) {
            throwMismatch();
        }
    default: {
        double v = 0;
        try {
            v = readDouble(text);
        } catch (const EngineError &) {
            throwMismatch();
        }
        // A single-precision field: SQLite would keep a larger number in it.
        if (field.type == FieldType::Single && std::fabs(v) > double(std::numeric_limits<float>::max()))
            throw EngineError(6, QString(), QStringLiteral("溢出"));
        return v;
    }
    }
}

QVariant orderNumberValue(const FieldDef &field, const QString &number)
{
    // Checked here because prepareFieldValue would accept an empty number for a text column and
    // could store it as null.
    if (number.isEmpty())
        throwMismatch();
    return prepareFieldValue(field, number);
}

QVariant goodsTaxRateValue(PostingContext &ctx, const QString &text)
{
    const QString name = QStringLiteral("增值税率");
    const std::optional<FieldDef> field = ctx.db.field(kGoodsTable, name);
    // If the table definition lacks the column, the text is treated as a 16-bit whole number, with
    // the rounding and limits of that type.
    return prepareFieldValue(field ? *field : FieldDef::of(name, FieldType::Integer), text);
}

// Reads the text as lines of column name, TAB and value, separated by CR LF. First the lines are
// gathered, with continuation lines joined to their value, and only then are they converted, since
// a value is not complete until the next line with a TAB.
FieldAssignments saveBackAssignments(PostingContext &ctx, const QString &sUserText)
{
    FieldAssignments result;
    if (sUserText.isEmpty())
        return result;
    const QList<FieldDef> fields = ctx.db.fields(kGoodsTable);
    QList<QPair<QString, QString>> lines;
    for (const QString &line : sUserText.split(QStringLiteral("\r\n"))) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        // The split is at the first TAB, so further TABs stay part of the value. A continuation
        // line that holds a TAB would be taken for a new column.
        if (tab >= 0) {
            lines.append({line.left(tab), line.mid(tab + 1)});
            continue;
        }
        // Every field's line has its TAB, so a line without one is the rest of the value before
        // it: a value pasted with its line ends (a cell copied from a spreadsheet ends in one).
        // Read as a field line of its own, such a value failed the whole posting.
        if (lines.isEmpty())
            throw EngineError(9, QString(), QStringLiteral("下标越界"));
        lines.last().second += QStringLiteral("\r\n") + line;
    }
    for (const auto &[name, value] : std::as_const(lines)) {
        // An empty value leaves the column untouched, so this text cannot clear a column. The name
        // is not checked in that case either.
        if (value.isEmpty())
            continue;
        const FieldDef *def = nullptr;
        for (const FieldDef &f : fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                def = &f;
        if (!def)
            throw DbError(DbErr::ItemNotFound, QStringLiteral("在此集合中找不到项目。") + name);
        // The name is matched without regard to letter case, but the assignment carries the
        // spelling of the table definition.
        result.append({def->name, prepareFieldValue(*def, value)});
    }
    return result;
}

GoodsTotals readGoodsTotals(PostingContext &ctx, long goodsId, bool needTaxRate)
{
    const auto row = goodsRowById(ctx.db, goodsId, {QStringLiteral("库存总额"), QStringLiteral("增值税率")});
    if (!row)
        throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
    // A null stock value is refused because a new average worked out from it would be wrong
    // without any sign of it. The tax rate matters only to callers that ask for it.
    if (row->at(0).isNull() || (needTaxRate && row->at(1).isNull()))
        throw EngineError(94, QString(), QStringLiteral("无效使用 Null"));
    // A missing tax rate that the caller did not ask for reads as 0 here.
    return GoodsTotals{Currency::fromVariant(row->at(0)), long(row->at(1).toLongLong())};
}

void updateGoods(PostingContext &ctx, long goodsId, const FieldAssignments &assignments)
{
    // Exactly one row must change. An update that finds no goods row would otherwise pass
    // unnoticed, and the stock and the goods totals would drift apart.
    if (updateGoodsRow(ctx.db, goodsId, assignments) != 1)
        throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
}

Currency divideByQuantity(Currency value, double quantity)
{
    // Over the quantity as the stock holds it: a quantity typed to the fifth decimal moved as an
    // amount of four, and so did the cost that is divided here.
    const Currency held = Currency::fromDoubleInRange(quantity);
    // Tested after the conversion, because a small quantity can vanish in it: 0.00004 is not zero
    // as a double but is zero with four decimals.
    if (held.isZero())
        throw EngineError(11, QString(), QStringLiteral("除数为零"));
    return Currency::fromDouble(value.toDouble() / held.toDouble());
}

// Lengthens short lists with null strings and never shortens them. It has to run first, since the
// posters and the stock move address entries by fixed position.
void padLine(QStringList &sTexts, QStringList &sValues)
{
    while (sTexts.size() < LineText::Count)
        sTexts << QString();
    while (sValues.size() < LineValue::Count)
        sValues << QString();
}

int findLineGoods(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, long &goodsId)
{
    goodsId = 0;
    Currency cost;
    QString detail;
    QDateTime stamp;
    // Runs the stock move as a query, which hands back the goods id through the reference; the
    // cost, detail and time are not used.
    const int r = StockMove(ctx, sTexts, sValues, StockOp::Query, goodsId, cost, detail, stamp);
    // Goods that are known but not yet at the named position are no failure at this stage: goods
    // in may be the first to arrive there. Other codes go back to the poster.
    return r == code(PostResult::NotAtPosition) ? 0 : r;
}

void setBatchHeader(PostingContext &ctx, int kind, BatchAction &batch, const QString &orderNo, long partyId,
                    long handlerId)
{
    batch.setOrderNo(orderNo);
    batch.setGCID(partyId);
    batch.setGMID(handlerId);
    // Only a kit gets a batch number, which ties its rows together. NextBID is given the order
    // number read back from the batch, so setOrderNo must come first.
    if (batch.Batch())
        batch.setBID(NextBID(ctx, kind, batch.OrderNo()));
}

// Gives the goods columns that record the latest movement. The ids are cast to qlonglong because
// QVariant has no constructor for long.
FieldAssignments lineGoodsColumns(int kind, Currency price, const QDateTime &time, const QString &position,
                                  long partyId, long handlerId)
{
    switch (kind) {
    case DocKind::StockIn:
        return {{QStringLiteral("入库单价"), price.toVariant()},
                {QStringLiteral("访问时间"), toDbDate(time)},
                {QStringLiteral("默认货位"), boundText(position)},
                {QStringLiteral("Sup_ID"), qlonglong(partyId)},
                {QStringLiteral("ITrans_ID"), qlonglong(handlerId)}};
    case DocKind::StockOut:
        return {{QStringLiteral("出库单价"), price.toVariant()},
                {QStringLiteral("访问时间"), toDbDate(time)},
                {QStringLiteral("默认货位"), boundText(position)},
                {QStringLiteral("Cus_ID"), qlonglong(partyId)},
                {QStringLiteral("OTrans_ID"), qlonglong(handlerId)}};
    // A transfer changes neither price, usual position nor partner, so those arguments are ignored
    // here and callers pass empty ones.
    default:
        return {{QStringLiteral("访问时间"), toDbDate(time)}, {QStringLiteral("MTrans_ID"), qlonglong(handlerId)}};
    }
}

// Leaves price, total and cost at their initial state. The posters for goods in and out set them
// afterwards, while a transfer uses the kit as it is.
cProduct kitProduct(const BatchAction &batch)
{
    cProduct kit;
    kit.setGPID(batch.GPID());
    kit.setQuantity(batch.Quantity());
    kit.setDepot(batch.Depot());
    return kit;
}

// Writes the row of the kit as a whole and stamps its goods row. Stock is not moved here, because
// the poster's loop has already moved the components; doing it again would count the goods twice.
void postKitRow(PostingContext &ctx, int kind, const BatchAction &batch, const cProduct &kit,
                const QStringList &sExValues, const QString &destination, const FieldAssignments &goodsColumns)
{
    InsertRecordRow(ctx, kind, batch, kit, sExValues, destination);
    updateGoods(ctx, kit.GPID(), goodsColumns);
}

} // namespace kv
