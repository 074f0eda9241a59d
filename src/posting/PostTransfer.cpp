#include "posting/Posters.h"

#include "platform/Database.h"
#include "platform/Values.h"
#include "posting/BatchAction.h"
#include "posting/Partners.h"
#include "posting/PostResult.h"
#include "posting/PosterSupport.h"
#include "posting/PostingState.h"
#include "posting/PostingValues.h"
#include "posting/RecordRows.h"
#include "posting/StockMove.h"
#include "core/DocKind.h"

namespace kv {

namespace {

constexpr int kKind = DocKind::Transfer;

bool isDefault(const QString &position)
{
    return position.compare(QStringLiteral("默认"), Qt::CaseInsensitive) == 0;
}

int postTransfer(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                 const QString &sUserText)
{
    padLine(sTexts, sValues);
    // Compared as the stock rows are found: a destination that the database takes for the source
    // (another letter case, full-width letters) is the same position, and a move to it would post a
    // transfer that moves nothing.
    if (sTexts.at(6).compare(sTexts.at(3), Qt::CaseInsensitive) == 0
        || ctx.db.scalar(QStringLiteral("SELECT ? = ? COLLATE KVTEXT"), {sTexts.at(6), sTexts.at(3)}).toInt() == 1)
        return code(PostResult::SamePosition);

    long goodsId = 0;
    if (const int r = findLineGoods(ctx, sTexts, sValues, goodsId))
        return r;

    const double quantity = readDouble(sValues.at(1));
    BatchAction batch;
    batch.Analyse(ctx.db, ctx.settings.MultiPos, goodsId, Currency(), quantity, 0, sTexts.at(3), ctx.now(), true);

    const long handlerId = GetCusEmpID(ctx, sTexts.at(5), QStringLiteral("MTrans"), true);

    setBatchHeader(ctx, kKind, batch, sValues.at(0), 0, handlerId);
    batch.Tag = sTexts.at(6);

    const bool ownPositions = batch.Batch() && ctx.settings.MultiPos;
    for (int i = 1; i <= batch.Count(); ++i) {
        cProduct &product = batch.Item(i);
        long id = product.GPID();

        FieldAssignments fields = lineGoodsColumns(kKind, {}, ctx.now(), {}, 0, handlerId);
        fields += saveBackAssignments(ctx, sUserText);
        updateGoods(ctx, id, fields);

        sValues[1] = numberText(product.Quantity());
        // "默认" as source takes each component from its own position; as destination it brings
        // each component back to its own position.
        QString source = batch.Depot();
        QString destination = batch.Tag;
        // Only kit components can have positions of their own; elsewhere "默认" names an ordinary
        // position, and reading it as "the line's own position" would move the goods onto itself.
        if (ownPositions) {
            if (isDefault(batch.Depot()))
                source = product.Depot();
            else if (isDefault(batch.Tag))
                destination = product.Depot();
        }
        sTexts[3] = source;
        sTexts[6] = destination;

        Currency cost;
        QString detail;
        QDateTime stamp = batch.DateTime();
        const int r = StockMove(ctx, sTexts, sValues, StockOp::Transfer, id, cost, detail, stamp);
        if (r != 0)
            return r;

        product.setDepot(source);
        InsertRecordRow(ctx, kKind, batch, product, sExValues, destination);
    }

    if (batch.Batch()) {
        postKitRow(ctx, kKind, batch, kitProduct(batch), sExValues, batch.Tag,
                   lineGoodsColumns(kKind, {}, ctx.now(), {}, 0, handlerId));
    }
    return 0;
}

} // namespace

int PostTransfer(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                 const QString &sUserText)
{
    return guardedResult([&] { return postTransfer(ctx, sTexts, sValues, sExValues, sUserText); });
}

} // namespace kv
