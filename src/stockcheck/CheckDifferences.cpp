#include "stockcheck/CheckDifferences.h"

#include "stockcheck/StockCheck.h"
#include "stockcheck/TaxRates.h"

#include "core/SchemaHelpers.h"
#include "core/SchemaViews.h"
#include "core/StatusLine.h"
#include "core/SysValues.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"
#include "platform/TextUtil.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "posting/GoodInfLine.h"
#include "posting/PostDocument.h"
#include "posting/PostProcessing.h"
#include "posting/PostResult.h"
#include "posting/PostingState.h"
#include "posting/RecordRows.h"

#include <exception>
#include <optional>
#include <stdexcept>

namespace kv {

namespace {

const QString kGainMode = QStringLiteral("盘盈入库");
const QString kLossMode = QStringLiteral("盘亏出库");
const QString kRunFailed = QStringLiteral("盘库盈亏处理过程中出现异常错误!详情请咨询软件供应商.");

// The price of one line for a mode with the user-defined price rule; nullopt when the user cancels.
std::optional<Currency> askPrice(UserService &ui, bool gain, const QString &code)
{
    const QString prompt = (gain ? QStringLiteral("您将盘盈入库处理的单价设定为自定义,请为货品编码为")
                                 : QStringLiteral("您将盘亏出库处理的单价设定为自定义,请为货品编码为"))
                           + QLatin1Char('"') + code + QLatin1Char('"') + QStringLiteral("的货品输入处理单价:");
    const QString title = gain ? QStringLiteral("盘盈入库单价") : QStringLiteral("盘亏出库单价");
    for (;;) {
        const std::optional<QString> answer = ui.inputBox(prompt, title);
        const QString typed = answer ? answer->trimmed() : QString();
        if (typed.isEmpty())
            return std::nullopt;
        bool overflowed = false;
        const double number = TypedNumber(typed, &overflowed);
        if (overflowed)
            throw std::overflow_error("溢出");
        const Currency price = Currency::fromDoubleInRange(number);
        if (!price.isZero())
            return price;
        switch (ui.message(QStringLiteral("对不起!您输入的价格转换值为零,您确认无误吗?[") + typed + QLatin1Char(']'),
                           MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::Yes)) {
        case MsgAnswer::Yes: return price;
        case MsgAnswer::No: continue;
        default: return std::nullopt;
        }
    }
}

// The value a check line gives a user field of processing records: it has none of its own, so a
// field that may stay empty stays empty (a text that may be empty takes the empty text). One that
// must hold a value gets one by its type, as a goods item a posting registers does; left empty, it
// would make the poster refuse every line of the check, and no difference could ever be posted.
QString userFieldValue(const std::optional<FieldDef> &field, const QDateTime &now)
{
    if (!field || !field->required)
        return QString();   // no value: the field stays empty
    switch (field->type) {
    case FieldType::Text:
    case FieldType::Memo:
        if (field->allowZeroLength)
            return QString::fromLatin1("");   // the empty text, a value of its own
        return field->size > 0 ? QStringLiteral("N/A").left(field->size) : QStringLiteral("N/A");
    case FieldType::Date: return toDbDate(now);
    default: return QStringLiteral("0");
    }
}

// Makes the run's number the last number of processing documents, as a processing document posted
// in the entry window does: the window proposes the number after it, never this one again for a
// document of its own. Written inside the line's transaction; failing to write it (the setting shows
// its own failure) leaves the line posted, as the number only proposes the next one.
void noteLastNumber(PostingContext &ctx, const QString &number)
{
    const QString key = QStringLiteral("LastCode3");
    const std::optional<qint64> held = HeldOrderNumber(ctx, 3, number);
    const QString posted = held ? QString::number(*held) : number;
    const QString last = GetSysValue(key, QStringLiteral("0"), ctx.db, ctx.ui);
    const bool same = ctx.settings.AlphaNo ? posted.compare(last, Qt::CaseInsensitive) == 0
                                           : leadingNumber(posted) == leadingNumber(last);
    if (!same)
        SetSysValue(key, posted, ctx.db, ctx.ui);
}

void showCounts(UserService &ui, int posted, int failed)
{
    ShowStatus(ui,
               QStringLiteral("已成功处理记录:%1条;异常记录:%2条.").arg(posted).arg(failed), true);
}

} // namespace

DifferenceRun ProcessCheckDifferences(PostingContext &ctx, Recordset &lines, bool allLines,
                                      const DifferenceRunHooks &hooks)
{
    DifferenceRun run;
    UserService &ui = ctx.ui;
    if (lines.isEmpty())
        return run;
    if (allLines)
        lines.moveFirst();
    else if (lines.bof() || lines.eof())
        return run;

    try {
        ctx.state.EntryMode = 3;
        if (hooks.showProcessing)
            hooks.showProcessing();
        clsDumpMode &mode = ctx.state.CurrentDumpMode;
        const bool gain = lines.currency(QStringLiteral("盈亏数量")) > Currency();
        mode.Describe = gain ? kGainMode : kLossMode;
        ShowStatus(ui, gain ? QStringLiteral("正在处理盘盈记录,") : QStringLiteral("正在处理盘亏记录,"), true);
        mode.Load(ctx.db, ui, false);
        if (mode.CurrentState() != DumpModeState::Loaded)
            throw DbError(DbErr::General, mode.Describe);

        ui.setWaitCursor(false);
        const std::optional<QString> answer = ui.inputBox(QStringLiteral("请输入处理单号:"), mode.Describe + QStringLiteral("处理"));
        // While documents are numbered by numbers, "９００１" typed in the input method's full-width
        // mode is the number 9001: handed on as typed, it was no number and every line failed. A
        // number of letters and digits is kept as typed.
        const QString typed = answer ? answer->trimmed() : QString();
        const QString number = ctx.settings.AlphaNo ? typed : halfWidthForms(typed);
        if (number.isEmpty()) {
            run.cancelled = true;
            ShowStatus(ui, QString(), false);
            return run;
        }
        run.asked = true;
        ui.setWaitCursor(true);

        // The check has values only for the user fields of processing records that must hold one;
        // the others get no value and stay empty.
        QList<std::optional<FieldDef>> exFields;
        for (const QString &field : ActionExColumn(ctx.settings, 3, 0))
            exFields << ctx.db.field(RecordTableName(3), field);

        for (;;) {
            const Currency difference = lines.currency(QStringLiteral("盈亏数量"));
            const Currency quantity = difference < Currency() ? -difference : difference;
            const QString code = lines.text(QStringLiteral("货品编码"));
            GoodInfLine line = GoodInfLine::empty(3);
            line.sTexts[LineText::Category] = lines.text(QStringLiteral("类别"));
            line.sTexts[LineText::Name] = lines.text(QStringLiteral("名称"));
            line.sTexts[LineText::Model] = lines.text(QStringLiteral("型号"));
            line.sTexts[LineText::Position] = lines.text(QStringLiteral("货位"));
            line.sTexts[LineText::Unit] = lines.text(QStringLiteral("单位"));
            line.sTexts[LineText::Handler] = hooks.handler;
            line.sTexts[LineText::Party] = QStringLiteral("无");
            line.sTexts[LineText::DumpMode] = mode.Describe;
            line.sValues[LineValue::OrderNo] = number;
            line.sValues[LineValue::Quantity] = quantity.toString();
            line.sValues[LineValue::Code] = code;
            if (mode.DeelPrice() == long(PriceRule::Custom)) {
                ui.setWaitCursor(false);
                const std::optional<Currency> price = askPrice(ui, gain, code);
                if (!price) {
                    // Lines already posted stay posted; the rest stay open for a later run.
                    run.cancelled = true;
                    ShowStatus(ui, QString(), false);
                    return run;
                }
                ui.setWaitCursor(true);
                line.sValues[LineValue::Price] = price->toString();
                line.sValues[LineValue::Total] = (quantity * *price).toString();
            } else {
                line.sValues[LineValue::Price] = QStringLiteral("0");
                line.sValues[LineValue::Total] = QStringLiteral("0");
            }
            mode.RalRecID = long(lines.integer(QStringLiteral("ID")));
            // A date is the time this line is posted: a run may go on past midnight while a price
            // prompt stays open.
            QStringList exValues;
            const QDateTime postedAt = ctx.now();
            for (const std::optional<FieldDef> &field : exFields)
                exValues << userFieldValue(field, postedAt);

            std::optional<Transaction> t;
            if (!BeginLocked(t, ctx.db, ui)) {
                ShowStatus(ui, QString(), false);
                ui.message(QStringLiteral("试图共享锁定操作失败,请稍候在试!"), MsgIcon::Information);
                return run;
            }
            // The lines were read before the run; another workstation working on the same check may
            // have posted a line since, or counted it again. Under the lock the line is final: one
            // done meanwhile is not posted a second time, and one whose difference is no longer the
            // one read is not posted with it; either is left as a refused line is. (A line gone
            // altogether fails when it is marked, and ends the run.)
            const std::optional<QVariantList> now = ctx.db.firstRow(
                QStringLiteral("SELECT 处理完毕, 实际数量 - 登记数量 FROM 盘库记录表 WHERE ID=?"), {qlonglong(mode.RalRecID)});
            const bool stale = now && (toBool(now->at(0)) || Currency::fromVariant(now->at(1)) != difference);
            const int r = stale ? kv::code(PostResult::Failed)
                                : PostProcessing(ctx, line.sTexts, line.sValues, exValues, QString());
            if (r != 0) {
                t->rollback();
                ++run.failed;
                if (run.failed % 10 == 0)
                    showCounts(ui, run.posted, run.failed);
            } else {
                // The check line is marked in the posting's own transaction: both stand or neither.
                if (ctx.db.execAffected(QStringLiteral("UPDATE 盘库记录表 SET 处理完毕=1, 盈亏金额=? WHERE ID=?"),
                                        {mode.MoneyOffSet.toVariant(), qlonglong(mode.RalRecID)})
                    != 1)
                    throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
                if (run.posted == 0)
                    noteLastNumber(ctx, number);
                t->commit();
                ++run.posted;
                if (run.posted % 10 == 0)
                    showCounts(ui, run.posted, run.failed);
            }
            if (hooks.processEvents)
                hooks.processEvents();
            if (!allLines)
                break;
            lines.moveNext();
            if (lines.eof())
                break;
        }
    } catch (const std::exception &) {
        ShowStatus(ui, QString(), false);
        ui.message(kRunFailed, MsgIcon::Warning);
        return run;
    }
    ShowStatus(ui, QString(), false);
    if (run.failed > 0)
        ui.message(QStringLiteral("批量处理过程中%1条记录在处理中遇到异常,已安全撤消.请手工检查并处理.").arg(run.failed));
    return run;
}

} // namespace kv
