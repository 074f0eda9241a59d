#pragma once
// Partners and employees by name, goods registration (kind 5), the stock query (kind 6) and the
// total stock of one goods item.
#include "platform/Currency.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

class Database;
struct PostingContext;

// The ID of the employee (bEmployee) or partner named sName, created when missing; the role flag
// sRoleField (ITrans, OTrans, MTrans, DTrans; Supplier, Customer, Relative) is set when it is False.
// Raises DbError or EngineError; the poster turns them into its result.
long GetCusEmpID(PostingContext &ctx, const QString &sName, const QString &sRoleField, bool bEmployee);
// The ID GetCusEmpID finds for the name, without creating one; nothing when no one has that name.
// Raises DbError.
std::optional<long> FindCusEmpID(Database &db, const QString &sName, bool bEmployee);

// Registers the goods of a registration line with its opening stock at the position, or opening
// stock of a registered goods at a new position; makes goods codes when ShieldMode is 1.
// Answers the PostResult (0, 4, 5, 6, 7, 9 or 1); sValues(4) may receive a code made here.
int RegisterGoods(PostingContext &ctx, QStringList &sTexts, QStringList &sValues);

// The quantity of the line's goods at its position (over all positions in summary mode) into
// sValues(1). Answers the PostResult; after a failure sValues(1) is empty.
int QueryStockQty(PostingContext &ctx, QStringList &sTexts, QStringList &sValues);

// The quantity of the goods over all positions: 0 without stock rows, −1 when it cannot be read.
Currency GetStockSum(PostingContext &ctx, long lGoodsID);
// The same sum, empty when it cannot be read. The posters read it this way: a stock-in of a negative
// quantity may leave the goods below zero over all positions, and such a sum is no failure.
std::optional<Currency> readStockSum(PostingContext &ctx, long lGoodsID);

} // namespace kv
