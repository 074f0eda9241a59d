#pragma once
// Posting the differences of a stock check: each gain (counted above booked) becomes a goods-in
// processing line under the built-in mode "盘盈入库", each loss a goods-out line under "盘亏出库",
// posted one line per transaction under the writer lock; the check line is then marked 处理完毕 with
// the value posted as its 盈亏金额, in the same transaction.
#include <QString>
#include <functional>

namespace kv {

class Recordset;
struct PostingContext;

struct DifferenceRunHooks
{
    QString handler;                           // 经办人 of the lines: the logged-in user's name
    std::function<void()> showProcessing;      // the record view to processing records, before posting
    std::function<void()> processEvents;       // lets pending window messages run between lines
};

struct DifferenceRun
{
    bool asked = false;      // the document number was asked (the run started)
    bool cancelled = false;  // a prompt was cancelled
    int posted = 0;
    int failed = 0;
    bool unread = false;     // the lines could not be read (the error was shown): the command ends
};

// Posts the lines of a recordset over 盘库盈亏表 (writable through 盘库记录表): every line from the
// first when allLines, else only the current one. The mode comes from the sign of the first line's
// 盈亏数量. Asks one document number for the run and, for a mode with the user-defined price rule, a
// price per line. A line the poster refuses is rolled back and counted; the others stay posted.
// Lines of 处理完毕 True are the caller's to leave out.
DifferenceRun ProcessCheckDifferences(PostingContext &ctx, Recordset &lines, bool allLines,
                                      const DifferenceRunHooks &hooks = {});

} // namespace kv
