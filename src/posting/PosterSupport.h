#pragma once
// What the stock-in, stock-out and transfer posters share: the goods record they read and write,
// the save-back fields of the line, and the conversion of a text to the type of its field.
#include "platform/Currency.h"
#include "platform/FieldDef.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDateTime;

namespace kv {

struct PostingContext;
class BatchAction;
class cProduct;

// Column name and value, in the order they are set; a later value for a column wins.
using FieldAssignments = QList<QPair<QString, QVariant>>;

// A value for a column of the given field. A text is read as a value of the field's type (an empty
// text: Null where allowed, else an empty text where allowed, else EngineError 1000 "Null not
// allowed:<field>" for texts and DbError for other types); other values are bound as they are.
QVariant prepareFieldValue(const FieldDef &field, const QVariant &value);

// The document number of a record row as its number column takes it. An empty number is refused
// under text numbers as under whole numbers (which cannot read it): stored as Null, the record
// could never be cancelled or corrected, since both read its number back.
QVariant orderNumberValue(const FieldDef &field, const QString &number);

// The tax rate of a registration line as the goods' field holds it: a whole number per mille, half
// to even; raises for a text that is no number and for a number beyond the field.
QVariant goodsTaxRateValue(PostingContext &ctx, const QString &text);

// The save-back text (lines "field<TAB>value" separated by CR LF) as assignments to 货品信息表;
// lines with an empty value are skipped. A line without a TAB or naming no field of 货品信息表
// raises an error.
FieldAssignments saveBackAssignments(PostingContext &ctx, const QString &sUserText);

struct GoodsTotals
{
    Currency stockValue;   // 库存总额
    long taxRate = 0;      // 增值税率
};
// Reads the stock value and tax rate of one goods row; raises when the row is missing, its stock
// value is empty, or its tax rate is empty and needTaxRate (a stock-in has no use for the rate).
GoodsTotals readGoodsTotals(PostingContext &ctx, long goodsId, bool needTaxRate = true);
// Writes the assignments to one goods row; raises when the row is missing.
void updateGoods(PostingContext &ctx, long goodsId, const FieldAssignments &assignments);

// A currency value divided by a quantity (taken to the four decimals the stock holds) as doubles,
// the quotient rounded to four decimals; raises "除数为零" for a quantity that holds as zero.
Currency divideByQuantity(Currency value, double quantity);

// Pads the line to eight texts and five values, so the posters can write back every slot.
void padLine(QStringList &sTexts, QStringList &sValues);

// Finds the goods of a line by a stock query (the goods need not be at the line's position yet).
// Returns 0 to go on, else the result the poster stops with.
int findLineGoods(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, long &goodsId);

// Fills the header of an expanded line: number, party, handler, and the next batch number of the
// document when the line is a kit.
void setBatchHeader(PostingContext &ctx, int kind, BatchAction &batch, const QString &orderNo, long partyId,
                    long handlerId);

// The goods columns a line of the kind writes besides the stock value and average: the last price of
// its direction (stock-in and stock-out only), the access time, and for stock-in and stock-out the
// default position and the party; always the handler.
FieldAssignments lineGoodsColumns(int kind, Currency price, const QDateTime &time, const QString &position,
                                  long partyId, long handlerId);

// The kit's own stock line: the kit, its quantity and position.
cProduct kitProduct(const BatchAction &batch);
// Writes the kit's own record row after its components and updates the kit's goods row.
void postKitRow(PostingContext &ctx, int kind, const BatchAction &batch, const cProduct &kit,
                const QStringList &sExValues, const QString &destination, const FieldAssignments &goodsColumns);

} // namespace kv
