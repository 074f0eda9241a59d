#pragma once
// The posters of stock-in, stock-out and transfer lines. Each runs inside the dispatcher's
// transaction under the writer lock, never begins, commits or rolls back, never shows a message, and
// answers a PostResult code (every failure, a database error included, becomes its code; a value
// too long for its field is 9). After the call the line holds the last stock line's values; sValues(0)
// is never written.
#include <QString>
#include <QStringList>

namespace kv {

struct PostingContext;

// Kind 0: goods record (price, time, position, supplier, handler, stock value, average, save-back
// fields), stock move and cost layer, 入库记录表 row, per stock line; then a kit's own row and record.
int PostStockIn(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                const QString &sUserText);
// Kind 1: stock move consuming cost layers, pricing by OperMode ("自动" price or total), goods
// record, 出库记录表 row with cost, CostDetail and tax rate, per stock line; then the kit's own row.
int PostStockOut(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                 const QString &sUserText);
// Kind 2: quantity from 货位 to 目的货位 ("默认" standing for each kit component's own position),
// handler and time on the goods, 调拨记录表 row; no value changes.
int PostTransfer(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                 const QString &sUserText);

} // namespace kv
