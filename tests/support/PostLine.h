#pragma once
// One line posted as the entry window posts it: a stock-in, stock-out or transfer by the entry mode
// (0, 1, 2), in a transaction of its own that is kept only when the posting goes through. Gives the
// posting's result, 0 when it went through.
#include "platform/Database.h"
#include "posting/GoodInfLine.h"
#include "posting/Posters.h"

namespace kv::test {

inline int postLineAlone(Database &db, PostingContext &ctx, int kind, GoodInfLine &l)
{
    Transaction t(db);
    int r = 1;
    if (kind == 0)
        r = PostStockIn(ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText);
    else if (kind == 1)
        r = PostStockOut(ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText);
    else
        r = PostTransfer(ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText);
    if (r == 0)
        t.commit();
    else
        t.rollback();
    return r;
}

} // namespace kv::test
