#pragma once
// The record rows of stock-in, stock-out and transfer lines, the batch numbers that group the rows of
// one kit line, and the next free goods ID.
#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

class BatchAction;
class cProduct;
struct PostingContext;

// Writes the row of one stock line into the record table of kind (0 入库记录表, 1 出库记录表,
// 2 调拨记录表): the fixed columns of the kind, then the kind's user fields with sExValues in order.
// Every value is a bound parameter. Raises DbError (3163 for a value too long, other numbers for a
// value that does not fit its field) or EngineError 1000 "Null not allowed:<field>"; writes nothing then.
void InsertRecordRow(PostingContext &ctx, int kind, const BatchAction &oBatch, const cProduct &oProduct,
                     const QStringList &sExValues, const QString &sDestination);

// The document number sOrderNo of kind (0 to 3) as its record rows hold it, when the number column
// keeps numbers (AlphaNo off): the whole number the column makes of the text, so "1,234" is document
// 1234 and "12.5" document 12. std::nullopt for text numbers and for a text the column refuses.
std::optional<qint64> HeldOrderNumber(PostingContext &ctx, int kind, const QString &sOrderNo);

// The batch number of the next kit line of document sOrderNo of kind (0 to 3): 1 for the first,
// the highest so far + 1 after it. Shows the error's text and raises it again on failure, an
// overflow past 255 included.
unsigned char NextBID(PostingContext &ctx, int kind, const QString &sOrderNo);

// The highest ID of sTable + 1, or 1 for an empty table; 0 after showing the error on failure.
// sField and sTable come from the program, never from input.
long NextID(PostingContext &ctx, const QString &sField, const QString &sTable);

} // namespace kv
