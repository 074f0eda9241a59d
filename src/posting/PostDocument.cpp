#include "posting/PostDocument.h"

#include "core/SchemaViews.h"
#include "core/StatusLine.h"
#include "core/SysValues.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/HeldNotices.h"
#include "platform/Recordset.h"
#include "platform/TextUtil.h"
#include "posting/CancelRecord.h"
#include "posting/GoodInfLine.h"
#include "posting/Partners.h"
#include "posting/PostProcessing.h"
#include "posting/PostResult.h"
#include "posting/Posters.h"
#include "posting/PostingState.h"
#include "posting/PostingValues.h"
#include "posting/RecordRows.h"
#include "core/DocKind.h"
#include "core/LastUse.h"
#include "core/SysInfoTable.h"

#include <QSqlQuery>
#include <QThread>
#include <chrono>

namespace kv {

namespace {

const QString kBusy = QStringLiteral("正在处理数据,");
const QString kClockWrong = QStringLiteral("对不起!本软件检测到您计算机的时间不正常!请调整后再按确定.");
const QString kAffirm = QStringLiteral("您确认要提交的数据正确无误吗?");
const QString kPostedDespite = QStringLiteral("数据已经成功提交,但随后出现错误");
const QString kNumberColumns[] = {QStringLiteral("入库单号"), QStringLiteral("出库单号"), QStringLiteral("调拨单号"),
                                  QStringLiteral("处理单号")};
constexpr int kLockPauseMs = 50;

bool numbersDiffer(const QString &posted, const QString &last, bool alphaNo)
{
    if (alphaNo)
        return posted.compare(last, Qt::CaseInsensitive) != 0;
    const double postedWhole = roundHalfEven(leadingNumber(posted), 0);
    return roundHalfEven(leadingNumber(last) - postedWhole, 0) != 0;
}

// The criterion that finds the posted number in the record view; a text number is quoted so that an
// apostrophe in it stays part of the text.
QString numberCriterion(int kind, const QString &number, bool alphaNo)
{
    if (alphaNo) {
        QString quoted = number;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return kNumberColumns[kind] + QStringLiteral("='") + quoted + QLatin1Char('\'');
    }
    return kNumberColumns[kind] + QLatin1Char('=') + numberText(leadingNumber(number));
}

// The posted document number as its record rows hold it. Typed in another form than the rows keep
// ("1,234" for document 1234, "12.5" for 12), the last number is the held one: read by its start,
// "1,234" had the next window propose document 2, a number long in use.
QString postedNumber(PostingContext &ctx, int kind, const QString &typed)
{
    const std::optional<qint64> held = HeldOrderNumber(ctx, kind, typed);
    if (!held || leadingNumber(typed) == double(*held))
        return typed;
    return QString::number(*held);
}

// Whether a line that met unregistered goods would bring them into stock, so registering them first
// makes sense.
bool bringsGoodsIn(bool cancel, int goodDir, long direction)
{
    if (!cancel)
        return goodDir == DocKind::StockIn || (goodDir == DocKind::Processing && direction == 0);
    return goodDir == DocKind::StockOut || (goodDir == DocKind::Processing && direction == 1);
}

void setHeartbeat(const PostingHosts &hosts, bool on)
{
    if (hosts.views)
        hosts.views->setHeartbeat(on);
}

// A rolled-back attempt may have deleted a row of the record view (a cancel, the first half of a
// modification) or added one, and moved it on; the rows are read again and the record the user
// chose is current again, so that a retry replaces that record and not its neighbour. The next
// posting reads the view afresh anyway: a failure here is no failure of the posting.
void restoreRecordView(Recordset *view, const QVariant &key)
{
    if (!view)
        return;
    try {
        view->requery();
        if (!key.isValid() || key.isNull())
            return;
        const int kept = view->position();
        for (int row = 0; row < view->count(); ++row) {
            view->moveTo(row);
            if (view->rowKey() == key)
                return;
        }
        if (kept >= 0 && kept < view->count())
            view->moveTo(kept);
    } catch (const DbError &) {
    } catch (const EngineError &) {
    }
}

} // namespace

bool LockSysRecord(Database &db, UserService &ui, bool quiet)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + db.options().lockWait;
    for (;;) {
        try {
            if (flipLockRow(db) != 1)
                throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
            return true;
        } catch (const DbError &e) {
            if (e.number() == DbErr::RecordLocked && Clock::now() < deadline) {
                QThread::msleep(kLockPauseMs);
                continue;
            }
            if (!quiet)
                ui.message(e.message(), MsgIcon::Warning);
            return false;
        }
    }
}

PostOutcome PostDocument(PostingContext &ctx, const PostingHosts &hosts, QStringList &sTexts, QStringList &sValues,
                         QString &sLastCode, const QStringList &sExValues, const QString &sUserText)
{
    PostingState &state = ctx.state;
    UserService &ui = ctx.ui;
    Database &db = ctx.db;
    PostingViews *views = hosts.views;
    const int goodDir = views ? views->goodDir() : 0;

    for (;;) {
        HeldNotices held(ui);
        PostingContext inner{db, ctx.settings, state, held, ctx.clock};
        ui.setWaitCursor(false);
        ShowStatus(ui, kBusy, true);
        const bool cancel = state.UndoInProgress;
        const int kind = cancel ? goodDir : int(state.EntryMode);
        int nResult = 1;
        bool began = false;
        bool committed = false;
        bool heartbeatOff = false;
        bool noteAfterCommit = false;
        QString afterCommitError;
        Recordset *touchedView = nullptr;
        QVariant keyBefore;
        PostedRecord posted;
        bool replaces = false;   // a modification: the record is cancelled, then the line posted
        // The newest row of the kind's record table before the poster runs: the rows after it are the
        // ones this posting writes (a new row's key is above every key the table holds then).
        QVariant newestBefore;

        try {
            bool locked = true;
            if (kind != DocKind::StockQuery) {
                // A clock behind the last use would date postings before earlier ones.
                if (hosts.lastUseTime) {
                    while (hosts.lastUseTime() > ctx.now().addSecs(kClockToleranceSecs)) {
                        if (ui.message(kClockWrong, MsgIcon::Information, MsgButtons::OkCancel, MsgAnswer::Ok)
                            != MsgAnswer::Ok) {
                            ShowStatus(ui, QString(), false);
                            return code(PostResult::Declined);
                        }
                    }
                }
                if (ctx.settings.AffirmNeeded && !ui.askYesNo(kAffirm, false, MsgIcon::Question)) {
                    ShowStatus(ui, QString(), false);
                    return code(PostResult::Declined);
                }
                setHeartbeat(hosts, false);
                heartbeatOff = true;
                held.hold();
                try {
                    db.beginTrans();
                    began = true;
                } catch (const DbError &) {
                    // Another workstation held the file past the bound.
                    locked = false;
                }
                if (began && !LockSysRecord(db, held))
                    locked = false;
                if (!locked)
                    nResult = code(PostResult::SharingConflict);
            }

            if (locked) {
                ui.setWaitCursor(true);
                replaces = state.ModifyMode == 1 && isRecordKind(kind);
                // The record the view stands on is read only for the postings that work on it.
                const bool onViewRecord = cancel || replaces
                                          || (kind == DocKind::Processing && goodDir == DocKind::Processing && state.SummaryMode == 0);
                Recordset *recordView = views && onViewRecord ? views->recordView() : nullptr;
                if (recordView) {
                    touchedView = recordView;
                    if (!recordView->bof() && !recordView->eof())
                        keyBefore = recordView->rowKey();
                }
                bool go = true;
                // Only a document line replaces a record: a goods registration opened from the
                // modified line (or a stock query) must not cancel the record it stands beside.
                if (replaces) {
                    const QStringList texts = sTexts;
                    const QStringList values = sValues;
                    // The cancel loads the old row's mode; the edited line keeps the one entry gave it.
                    const clsDumpMode modeOfLine = state.CurrentDumpMode;
                    state.UndoInProgress = true;
                    nResult = recordView ? CancelRecord(inner, *recordView, goodDir, sTexts, sValues)
                                         : code(PostResult::Failed);
                    state.UndoInProgress = false;
                    go = nResult == 0;
                    if (go) {
                        sTexts = texts;
                        sValues = values;
                        state.CurrentDumpMode = modeOfLine;
                    }
                }
                // A quantity, price or total that no amount can hold is refused before any row
                // is written.
                if (go && !cancel && isRecordKind(kind) && !lineAmountsFit(sValues)) {
                    nResult = code(PostResult::ValueTooLong);
                    go = false;
                }
                // Read after the cancel half of a modification: the row it deletes may be the newest,
                // and its key then goes to the row that replaces it.
                if (go && !cancel && isRecordKind(kind))
                    newestBefore = db.scalar(QStringLiteral("SELECT max(rowid) FROM ") + RecordTableName(kind));
                if (go) {
                    if (cancel) {
                        nResult = recordView ? CancelRecord(inner, *recordView, goodDir, sTexts, sValues)
                                             : code(PostResult::Failed);
                    } else {
                        switch (kind) {
                        case DocKind::StockIn:
                            nResult = PostStockIn(inner, sTexts, sValues, sExValues, sUserText);
                            break;
                        case DocKind::StockOut:
                            nResult = PostStockOut(inner, sTexts, sValues, sExValues, sUserText);
                            break;
                        case DocKind::Transfer:
                            nResult = PostTransfer(inner, sTexts, sValues, sExValues, sUserText);
                            break;
                        case DocKind::Processing: {
                            // The processing row goes through the record view while it shows the
                            // processing register ungrouped.
                            Recordset *rows = recordView && goodDir == DocKind::Processing && state.SummaryMode == 0 ? recordView : nullptr;
                            nResult = PostProcessing(inner, sTexts, sValues, sExValues, sUserText, rows);
                            break;
                        }
                        case DocKind::GoodsRegistration:
                            nResult = RegisterGoods(inner, sTexts, sValues);
                            break;
                        case DocKind::StockQuery:
                            nResult = QueryStockQty(inner, sTexts, sValues);
                            break;
                        default:
                            break;
                        }
                    }
                }
            }

            if (kind != DocKind::StockQuery) {
                if (nResult != 0) {
                    if (began) {
                        began = false;
                        db.rollback();
                    }
                    held.release();
                    restoreRecordView(touchedView, keyBefore);
                    if (views)
                        views->requeryStockView();
                } else {
                    const QString number =
                        isRecordKind(kind) ? postedNumber(inner, kind, sValues.value(0)) : sValues.value(0);
                    // The caller's last number follows the commit: a posting whose commit is refused
                    // leaves it as it was, so that posting the line again stores its number.
                    // A cancel takes back a line of a document that may be older than the last one; its
                    // number must not become the last, or the next proposal would be a number in use and
                    // the next document would join that one.
                    const bool newLast =
                        !cancel && isRecordKind(kind) && numbersDiffer(number, sLastCode, ctx.settings.AlphaNo);
                    if (newLast) {
                        // The number only proposes the next one: failing to store it does not undo
                        // the posting (the setting's own failure has been shown).
                        try {
                            if (!SetSysValue(QStringLiteral("LastCode") + QString::number(kind), number, db, held))
                                noteAfterCommit = true;
                        } catch (...) {
                            noteAfterCommit = true;
                            afterCommitError = currentExceptionText();
                        }
                    }
                    if (cancel) {
                        posted = PostedRecord{kind, number, keyBefore, true, {}, false};
                    } else if (isRecordKind(kind)) {
                        QSqlQuery written = db.exec(QStringLiteral("SELECT min(rowid), max(rowid) FROM ")
                                                        + RecordTableName(kind) + QStringLiteral(" WHERE rowid > ?"),
                                                    {newestBefore.isNull() ? QVariant(qlonglong(0)) : newestBefore});
                        written.next();
                        posted = PostedRecord{kind, number, written.value(0), false, written.value(1), replaces};
                        written.finish();
                    }
                    db.commitTrans();
                    began = false;
                    committed = true;
                    held.release();
                    if (newLast)
                        sLastCode = number;
                    if (views && !views->refreshAfterPosting(posted)) {
                        views->requeryRecordView();
                        // The record view of another kind has no number column of this one: it
                        // does not hold the record, and looking for it there failed the posting
                        // that stood.
                        if (isRecordKind(kind) && state.SummaryMode == 0 && !views->showPosted(posted)
                            && kind == goodDir) {
                            Recordset *recordView = views->recordView();
                            if (recordView && !recordView->isEmpty())
                                recordView->findFirst(numberCriterion(kind, number, ctx.settings.AlphaNo));
                        }
                        views->requeryStockView();
                        views->showViewTotals(3);
                    }
                }
                setHeartbeat(hosts, true);
                heartbeatOff = false;
            }
        } catch (...) {
            const QString text = currentExceptionText();
            if (began) {
                try {
                    db.rollback();
                } catch (...) {
                }
                restoreRecordView(touchedView, keyBefore);
            }
            held.release();
            if (heartbeatOff)
                setHeartbeat(hosts, true);
            state.UndoInProgress = false;
            ShowStatus(ui, QString(), false);
            if (committed) {
                // The posting stands: saying it failed would have it entered twice.
                ui.message(kPostedDespite + QLatin1Char(':') + text, MsgIcon::Warning);
                return PostOutcome(0, posted);
            }
            // An amount beyond the range and a sharing conflict met at any step (the commit too)
            // have results of their own; nothing of the line was kept.
            const PostResult result = resultOfCurrentException();
            if (result == PostResult::ValueTooLong || result == PostResult::SharingConflict) {
                ui.message(postResultMessage(result), postResultIcon(result));
                return code(result);
            }
            ui.message(QStringLiteral("对不起,") + text, MsgIcon::Warning);
            return code(PostResult::Failed);
        }

        ShowStatus(ui, QString(), false);
        if (nResult == 0) {
            if (noteAfterCommit)
                ui.message(afterCommitError.isEmpty() ? kPostedDespite + QStringLiteral("。")
                                                      : kPostedDespite + QLatin1Char(':') + afterCommitError,
                           MsgIcon::Warning);
            return PostOutcome(0, posted);
        }
        if (nResult != code(PostResult::NotRegistered)) {
            ui.message(postResultMessage(PostResult(nResult), state.LastStockQty, sTexts.value(LineText::Unit)),
                       postResultIcon(PostResult(nResult)));
            return nResult;
        }

        // The kind being posted, else (a cancel, a registration, a query) the record view's kind.
        const int lineDir = !cancel && isRecordKind(kind) ? kind : goodDir;
        // Without a registration window (the user may not register goods) the question is not
        // asked: its Yes would register nothing.
        if (!bringsGoodsIn(cancel, lineDir, state.CurrentDumpMode.OperDirection()) || !hosts.registration) {
            ui.message(postResultMessage(PostResult::NotRegistered), MsgIcon::Information);
            return nResult;
        }
        if (ui.message(notRegisteredQuestion(), MsgIcon::Information, MsgButtons::YesNo, MsgAnswer::Yes)
            != MsgAnswer::Yes)
            return nResult;
        const long entryMode = state.EntryMode;
        state.EntryMode = DocKind::GoodsRegistration;
        QStringList texts = sTexts.mid(0, 7);
        QStringList values = sValues;
        while (values.size() < LineValue::Count)
            values << QString();
        values[LineValue::Quantity] = QStringLiteral("0");
        hosts.registration->showGoodsRegistration(texts, values);
        state.EntryMode = entryMode;
        // Again from the clock check, with a transaction and lock of its own.
    }
}

} // namespace kv
