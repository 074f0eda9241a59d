#include "mainwin/GridEvents.h"

#include "mainwin/MainViewState.h"
#include "platform/DbError.h"
#include "platform/Values.h"
#include "core/DocKind.h"

#include <QStringList>

namespace kv {

namespace {

// A refusal of the reposition: the commands go off without a message.
struct Refusal
{
    int number;
};

QDateTime toMinute(const QDateTime &t)
{
    return t.addMSecs(-(qint64(t.time().second()) * 1000 + t.time().msec()));
}

} // namespace

qint64 MinutesCrossed(const QDateTime &from, const QDateTime &to)
{
    return toMinute(from).secsTo(toMinute(to)) / 60;
}

bool RepositionErrorIsSilent(int number)
{
    switch (number) {
    case 91: case 94: case 1000: case 1001: case 3021: case 3265: case 3420:
        return true;
    default:
        return false;
    }
}

CancelCommands DecideRecordReposition(const MainViewState &state, int cancelWindow, const RightTest &has,
                                      const RowField &field, const QDateTime &now)
{
    CancelCommands out;
    // Summary rows are sums over many records: none of them may be cancelled, modified or deleted.
    if (state.SummaryMode != 0)
        return out;
    try {
        if (state.GoodDir == DocKind::ProfitView)
            throw Refusal{1000};
        if (!isRecordKind(state.GoodDir))
            throw Refusal{1000};
        const QVariant bid = field(QStringLiteral("BID"));
        if (!bid.isNull() && bid.toLongLong() > 0)
            throw Refusal{1001};
        // Stored times are text; old data may hold a date serial.
        const QDateTime time = fromDbDate(field(QStringLiteral("时间")));
        if (!time.isValid())
            throw Refusal{94};
        if (MinutesCrossed(time, now) > cancelWindow)
            throw Refusal{1000};
        const bool entry = has && has(state.GoodDir, 1);
        out.cancel = entry;
        out.modify = entry && state.GoodDir != DocKind::Processing;
        // Deleting a record also needs 删除当前登记.
        out.remove = entry && has(5, 1);
    } catch (const Refusal &) {
        out = CancelCommands{};
    } catch (const DbError &e) {
        out = CancelCommands{};
        if (!RepositionErrorIsSilent(e.number()))
            out.warning = e.message();
    }
    return out;
}

GainLossCommands DecideStockReposition(const MainViewState &state, const RowField &field)
{
    GainLossCommands out;
    if (!(state.StockViewKind == 3 && state.StockEditMode))
        return out;
    out.apply = true;
    try {
        // Read as the mark command and the check windows read it, so the caption offers what the
        // command then does to a line marked 是 by a spreadsheet import.
        const bool processed = toBool(field(QStringLiteral("处理完毕")));
        out.markVisible = true;
        out.markCaption = processed ? QStringLiteral("标记为未处理(&D)") : QStringLiteral("标记为已处理(&D)");
        out.matchOneEnabled = !processed;
    } catch (const DbError &e) {
        out.markVisible = false;
        out.markCaption.clear();
        out.matchOneEnabled = false;
        out.matchAllTouched = true;
        if (!RepositionErrorIsSilent(e.number()))
            out.warning = e.message();
    }
    return out;
}

bool ColumnTakesEdit(int index, const QString &caption)
{
    if (index == 0)
        return caption == QStringLiteral("增值税率(‰)");
    static const QStringList stock{QStringLiteral("数量"), QStringLiteral("实际数量"), QStringLiteral("入库数量"),
                                   QStringLiteral("盈亏金额")};
    return index == 1 && stock.contains(caption);
}

bool ColumnLooksEditable(int index, const QString &caption)
{
    return ColumnTakesEdit(index, caption) || (index == 1 && caption == QStringLiteral("货位"));
}

std::optional<bool> EditorLookAfterMove(const MainViewState &state, int index, int column, int previousColumn,
                                        const QString &caption)
{
    if (column == previousColumn)
        return std::nullopt;
    if (index == 0 ? !state.RateEditMode : !state.StockEditMode)
        return std::nullopt;
    return ColumnLooksEditable(index, caption);
}

} // namespace kv
