#include "stockcheck/ui/StockCheckWindows.h"

#include "core/StatusLine.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "posting/PostDocument.h"
#include "posting/PostingServices.h"
#include "stockcheck/CheckDifferences.h"
#include "stockcheck/RecordCorrections.h"
#include "stockcheck/StockCheck.h"
#include "stockcheck/TaxRates.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
#include <exception>

namespace kv {

namespace {

constexpr int kCheckRunning = 6;

QString member(const char *array, int index)
{
    return CommandRegistry::memberName(QString::fromLatin1(array), index);
}

// A posting run of check differences lets the main window's messages through between its lines, so
// the menus stay within reach while it works. The check's own commands must not start inside it: a
// second run would post the lines still open under another number, and the first would then report
// them as failed and undone; 结束盘库登记, still offered while an ended check posts its differences,
// would end it a second time and tell of another workstation. They wait with a beep, as the close
// box does, until the run is over.
const char *const kRunAtWork = "kvCheckDifferencesAtWork";

class RunAtWork
{
public:
    explicit RunAtWork(Workspace &ws) : m_ws(ws) { m_ws.setProperty(kRunAtWork, m_ws.property(kRunAtWork).toInt() + 1); }
    ~RunAtWork() { m_ws.setProperty(kRunAtWork, m_ws.property(kRunAtWork).toInt() - 1); }
    RunAtWork(const RunAtWork &) = delete;
    RunAtWork &operator=(const RunAtWork &) = delete;

private:
    Workspace &m_ws;
};

// True, after a beep, while a run is at work.
bool refusedWhileRunning(Workspace &ws)
{
    if (ws.property(kRunAtWork).toInt() <= 0)
        return false;
    ws.ui().beep();
    return true;
}

void applyRights(Workspace &ws, bool enhanced)
{
    if (auto apply = ws.services().get<ApplyRights>())
        apply(enhanced);
}

void requeryStock(Workspace &ws)
{
    if (ws.postingViews)
        ws.postingViews->requeryStockView();
}

// What a posting run of check differences needs of the windows.
DifferenceRunHooks runHooks(Workspace &ws)
{
    DifferenceRunHooks hooks;
    if (const clsPrivate *user = ws.currentUser())
        hooks.handler = user->Name;
    hooks.showProcessing = [&ws] {
        if (ws.view.GoodDir != 3)
            if (auto show = ws.services().get<ShowRecordKind>())
                show(3);
    };
    hooks.processEvents = [] { QCoreApplication::processEvents(); };
    return hooks;
}

// After differences were posted: both views show the new records and marks, the stock grid on the
// line the user was on, as after a posting (the differences are posted line after line).
void afterPosting(Workspace &ws)
{
    if (ws.postingViews) {
        ws.postingViews->requeryRecordView();
        ws.postingViews->requeryStockViewKeepingRow();
        ws.postingViews->showViewTotals(3);
    }
    // The reloads pass through rows without a current line, which switch the posting commands
    // off; the rights pass sets them for the view as it now stands.
    applyRights(ws, false);
    emit ws.recordsChanged(3, QVariant());
}

// 新建盘库登记 / 结束盘库登记 (mnuSubModify 2).
void startOrEndCheck(Workspace &ws)
{
    if (refusedWhileRunning(ws))
        return;
    UserService &ui = ws.ui();
    if (ws.view.StockViewKind != kCheckRunning) {
        if (ui.message(QStringLiteral("您确实要进行盘库操作吗?"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
            != MsgAnswer::No)
            StartNewCheck(ws);
        return;
    }
    // A count still being typed into its cell is one of the counts the check ends with.
    if (ws.postingViews && !ws.postingViews->saveStockEdit())
        return;
    // Every line is searched for a missing count, so a filter of the view goes first.
    if (!ws.view.ViewFilter[1].isEmpty()) {
        ws.view.ViewFilter[1].clear();
        requeryStock(ws);
        applyRights(ws, false);
    }
    const QVariant uncounted = FirstUncountedLine(ws.core.CurrentDB.get(), ws.settings.CheckID,
                                                  ws.postingViews ? ws.postingViews->viewStatement(1) : QString());
    if (uncounted.isValid()) {
        if (ws.postingViews)
            ws.postingViews->showStockRow(uncounted);
        ui.message(QStringLiteral("对不起!盘库记录表中部分\"实际数量\"尚未填写.不能完成盘库操作,但您可以退出本系统,以后继续."),
                   MsgIcon::Information);
        return;
    }
    const MsgAnswer answer = ui.message(QStringLiteral("现在可以结束盘库操作,保存盘库记录吗?"), MsgIcon::Question,
                                        MsgButtons::YesNoCancel, MsgAnswer::Yes);
    if (answer != MsgAnswer::Yes && answer != MsgAnswer::No)
        return;
    EndStockCheck(ws, answer == MsgAnswer::Yes);
    // Whatever the outcome, this window leaves the running state; a check that failed to end
    // still runs in the account set and shows again at the next opening.
    ws.view.StockViewKind = 2;
    ws.view.StockEditMode = false;
    requeryStock(ws);
    applyRights(ws, true);
}

// 自动盈亏匹配(单项) (mnuSubModify 6): the stock view's current difference.
void postCurrentDifference(Workspace &ws)
{
    if (refusedWhileRunning(ws))
        return;
    const RunAtWork atWork(ws);
    Recordset *line = ws.postingViews ? ws.postingViews->stockView() : nullptr;
    try {
        if (!line || line->isEmpty())
            throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
        if (toBool(line->value(QStringLiteral("处理完毕"))))
            return;
        PostingContext ctx = ws.postingContext();
        const DifferenceRun run = ProcessCheckDifferences(ctx, *line, false, runHooks(ws));
        if (run.asked)
            afterPosting(ws);
    } catch (const DbError &e) {
        ws.ui().message(e.message(), MsgIcon::Warning);
        ShowStatus(ws.ui(), QString(), false);
    }
}

// 自动盈亏匹配(全部) (mnuSubModify 7): the open gains, then the open losses.
void postAllDifferences(Workspace &ws)
{
    if (refusedWhileRunning(ws))
        return;
    const RunAtWork atWork(ws);
    PostingContext ctx = ws.postingContext();
    // The lines the differences view shows, its filter included.
    const QString shown = ws.postingViews ? ws.postingViews->viewStatement(1) : QString();
    bool asked = false;
    for (int sign : {1, -1}) {
        const DifferenceRun run = PostOpenDifferences(ctx, sign, runHooks(ws), shown);
        asked = run.asked || asked;
        // A view whose lines cannot be read (its rows summed up) ends the command at its first error.
        if (run.unread)
            break;
    }
    if (asked)
        afterPosting(ws);
    else
        requeryStock(ws);
}

// 删除库存记录 (mnuSubModify 0): a stock row or layer by hand.
void deleteStockRow(Workspace &ws)
{
    Recordset *row = ws.postingViews ? ws.postingViews->stockView() : nullptr;
    if (!row)
        return;
    if (!row->isEmpty())
        row->moveFirst();
    const int before = row->count();
    const int at = ws.postingViews->stockRowNumber();
    if (DeleteCurrentRecord(ws.ui(), *row, QString(), true) && row->count() < before) {
        requeryStock(ws);
        // The grid goes on to the row after the deleted one, or to the new last row when the last went.
        if (at >= 0)
            ws.postingViews->showStockRowNumber(at);
    }
}

// 初始单项货品 (mnuSubModify 8).
void clearGoods(Workspace &ws)
{
    Recordset *row = ws.postingViews ? ws.postingViews->stockView() : nullptr;
    if (!row || row->isEmpty()) {
        ws.ui().message(QStringLiteral("对不起!请先在右侧列表中指定要清理的货品!"), MsgIcon::Warning);
        ShowStatus(ws.ui(), QString(), false);
        return;
    }
    long id = long(row->integer(QStringLiteral("ID")));
    QString code;
    PostingContext ctx = ws.postingContext();
    if (ClearGoodsStock(ctx, id, code))
        requeryStock(ws);
}

// 货品数据统调 (mnuSubModify 9).
void adjustGoods(Workspace &ws)
{
    // A quantity still being typed into a stock cell is written first: the adjustment window reads the
    // goods' rows as they stand and writes its own changes straight into them. Written only when the
    // view was read again after the window closed, the typed value came back over the adjustment.
    if (ws.postingViews && !ws.postingViews->saveStockEdit())
        return;
    QString code;
    if (Recordset *row = ws.postingViews ? ws.postingViews->stockView() : nullptr; row && !row->isEmpty())
        code = row->text(QStringLiteral("货品编码"));
    if (auto show = ws.services().get<ShowModify>())
        show(code, -1, -1, true);
}

// 撤消/修改当前登记, 删除当前记录 (mnuCancel 0 to 2).
void correctRecord(Workspace &ws, int index)
{
    UserService &ui = ws.ui();
    Recordset *record = ws.postingViews ? ws.postingViews->recordView() : nullptr;
    if (!record || record->isEmpty()) {
        ui.message(QStringLiteral("对不起,无可用记录!"), MsgIcon::Information);
        QCoreApplication::processEvents();
        return;
    }
    const int kind = ws.view.GoodDir;
    try {
        switch (index) {
        case 0: {
            PostingContext ctx = ws.postingContext();
            PostingHosts hosts;
            hosts.views = ws.postingViews;
            hosts.lastUseTime = [&ws] { return ws.core.LastUseTime; };
            CancelCurrentRecord(ctx, hosts, kind);
            emit ws.recordsChanged(kind, QVariant());
            break;
        }
        case 1:
            if (ui.message(QStringLiteral("您确实想修改指定的登记记录吗?"), MsgIcon::Warning, MsgButtons::YesNo,
                           MsgAnswer::Yes)
                != MsgAnswer::Yes)
                return;
            ws.posting.ModifyMode = 1;
            try {
                ws.commands().run(member("mnuSubOperate", kind));
            } catch (...) {
                ws.posting.ModifyMode = 0;
                throw;
            }
            ws.posting.ModifyMode = 0;
            break;
        case 2: {
            const QVariant key = record->rowKey();
            if (DeletePostedRecord(ui, *record)) {
                ws.postingViews->requeryRecordView();
                ws.postingViews->showPosted(PostedRecord{kind, QString(), key, true, {}, false});
                ws.postingViews->showViewTotals(1);
                emit ws.recordsChanged(kind, key);
            }
            break;
        }
        default:
            break;
        }
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const DbError *>(&e);
        ui.message(db ? db->message() : QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

// 税率批量替代 (mnuRateOffset).
void replaceRates(Workspace &ws)
{
    UserService &ui = ws.ui();
    // A rate still being typed into a cell is written first, as ending the edit mode writes it: the
    // batch comes after it and gives that record the new rate too. Written later, when the view is
    // read again, it came back over the batch on the one record.
    if (ws.postingViews && !ws.postingViews->saveRecordEdit())
        return;
    const QString sql = ws.postingViews ? ws.postingViews->viewStatement(0) : QString();
    // The records the view shows, those not scrolled into sight included: not those its statement
    // would give now, after other workstations posted.
    const QVariantList shown = ws.postingViews && !sql.isEmpty() ? ws.postingViews->shownRowKeys(0) : QVariantList();
    Database &db = ws.core.CurrentDB.get();
    try {
        if (shown.isEmpty()) {
            ui.beep();
            return;
        }
        long rate = 0;
        for (;;) {
            const std::optional<QString> answer = ui.inputBox(
                QStringLiteral("税率批量替代功能将把现在显示的所有利润核算记录的税率替代为新值.与过滤功能组合,可以灵活快速的处理税率变动.\n\n请输入新值:"),
                QStringLiteral("批量税率替代"));
            if (!answer || answer->isEmpty())
                return;
            rate = RateFromText(*answer);
            if (rate != 0)
                break;
            const MsgAnswer zero = ui.message(QStringLiteral("对不起!您输入的新的税率信息转换成数值为0,您确认无误吗?"),
                                              MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::Yes);
            if (zero == MsgAnswer::Yes)
                break;
            if (zero != MsgAnswer::No)
                return;
        }
        ReplaceTaxRates(db, ui, sql, rate, shown);
    } catch (const std::exception &e) {
        const auto *dbe = dynamic_cast<const DbError *>(&e);
        ui.message(dbe ? dbe->message() : QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    if (ws.postingViews)
        ws.postingViews->requeryRecordView();
}

} // namespace

void StartNewCheck(Workspace &ws)
{
    if (!ws.core.CurrentDB.isOpen() || refusedWhileRunning(ws))
        return;
    // The new check's view is loaded while pending events run: 新建盘库登记 pressed again meanwhile
    // asked 您确实要进行盘库操作吗? a second time and then told of a check another workstation had
    // started, which was this one's own. The second press is refused as during any other check run.
    const RunAtWork atWork(ws);
    // Counted quantities are typed into line rows, not into groups.
    if (ws.view.SummaryMode != 0)
        if (auto end = ws.services().get<EndSummary>())
            end();
    PostingContext ctx = ws.postingContext();
    if (!StartStockCheck(ctx))
        return;
    if (ws.view.StockViewKind != 2) {
        if (auto show = ws.services().get<ShowStockKind>())
            show(2);
    } else {
        requeryStock(ws);
    }
    ws.view.StockViewKind = kCheckRunning;
    ws.view.StockEditMode = true;
    applyRights(ws, false);
}

bool EndStockCheck(Workspace &ws, bool keep)
{
    if (refusedWhileRunning(ws))
        return false;
    const RunAtWork atWork(ws);
    PostingContext ctx = ws.postingContext();
    const bool ended = EndStockCheck(ctx, keep, runHooks(ws));
    if (ended && keep)
        afterPosting(ws);
    return ended;
}

void registerStockCheckWindows(Workspace &ws)
{
    ws.services().provide<CreatNewCheck>([&ws] { StartNewCheck(ws); });
    // A user told at the opening that a check runs and that he may not maintain it is asked to log
    // in as someone else; one who does so through 更换当前用户 takes the running state as the opening
    // gives it, with the edit mode when he holds 维护盘库记录. The rights pass that follows the login
    // makes the grid and the check commands follow.
    QObject::connect(&ws, &Workspace::userChanged, &ws, [&ws] {
        if (ws.view.StockViewKind == kCheckRunning)
            ws.view.StockEditMode = ws.hasRight(10, 3);
    });

    CommandRegistry &commands = ws.commands();
    const MainViewState &view = ws.view;
    const auto stockKindRight = [&ws, &view](int kind) {
        return view.StockViewKind == kind && view.SummaryMode == 0 && ws.hasRight(6 + kind, 1);
    };
    commands.add(member("mnuSubModify", 0), [&ws] { deleteStockRow(ws); })
        .enabledWhen([stockKindRight] { return stockKindRight(0) || stockKindRight(1); });
    commands.add(member("mnuSubModify", 2), [&ws] { startOrEndCheck(ws); })
        .needsRight(10, 3)
        .enabledWhen([&ws] { return ws.core.CurrentDB.isOpen(); });
    commands.add(member("mnuSubModify", 4), [&ws] {
        if (ws.view.StockViewKind != kCheckRunning || !ws.postingViews || refusedWhileRunning(ws))
            return;
        // A count still being typed is the line's count: only lines nobody counted take their booked quantity.
        if (!ws.postingViews->saveStockEdit())
            return;
        try {
            // Another workstation may have ended the check since; the lines the view would show now
            // are another check's, which nobody here counts.
            PostingContext ctx = ws.postingContext();
            if (!StockCheckRunsHere(ctx)) {
                ws.ui().message(QStringLiteral("对不起!盘库操作已经在其他工作站结束!"), MsgIcon::Information);
                return;
            }
            FillCountedQuantities(ws.core.CurrentDB.get(), ws.postingViews->viewStatement(1), ws.settings.CheckID);
        } catch (const DbError &e) {
            ws.ui().message(e.message(), MsgIcon::Warning);
        }
        requeryStock(ws);
    }).enabledWhen([&view] { return view.StockViewKind == kCheckRunning && view.StockEditMode; });
    commands.add(member("mnuSubModify", 6), [&ws] { postCurrentDifference(ws); })
        .enabledWhen([&view] { return view.StockViewKind == 3 && view.StockEditMode; });
    commands.add(member("mnuSubModify", 7), [&ws] { postAllDifferences(ws); })
        .enabledWhen([&view] { return view.StockViewKind == 3 && view.StockEditMode; });
    commands.add(member("mnuSubModify", 8), [&ws] { clearGoods(ws); })
        .needsRight(12, 1)
        .enabledWhen([&view] { return (view.StockViewKind == 0 || view.StockViewKind == 1) && view.SummaryMode == 0; });
    commands.add(member("mnuSubModify", 9), [&ws] { adjustGoods(ws); })
        .needsRight(14, 1)
        .enabledWhen([&ws] { return ws.services().has<ShowModify>(); });
    for (int i = 0; i < 3; ++i)
        commands.add(member("mnuCancel", i), [&ws, i] { correctRecord(ws, i); })
            .enabledWhen([&ws, &view, i] {
                return view.GoodDir >= 0 && view.GoodDir <= 3 && ws.hasRight(view.GoodDir, 1)
                       && (i != 1 || view.GoodDir != 3);
            });
    commands.add(QStringLiteral("mnuRateOffset"), [&ws] { replaceRates(ws); })
        .needsRight(10, 1)
        .enabledWhen([&view] { return view.GoodDir == 4 && view.SummaryMode == 0; });
}

} // namespace kv
