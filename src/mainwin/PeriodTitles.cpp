/*
 * Builds the Chinese titles and date texts of the views and reports from a period kind, a date and
 * a context. MakeTitleContext copies what a title depends on out of the window state and settings,
 * so the other functions read plain values. GetViewTitle joins a record-kind word, a summary or
 * report word and a period prefix. For the prefix it asks PeriodOffset how far the date lies from
 * the current period, and falls back on PeriodRangeStr when no word such as last, this or next
 * fits. PeriodCriteria stands apart and turns a date range into criterion text.
 */
#include "mainwin/PeriodTitles.h"

#include "core/WorkingSettings.h"
#include "mainwin/MainViewState.h"
#include "platform/UserService.h"
#include "platform/Values.h"

#include <stdexcept>

namespace kv {

namespace {

// A valid now in the context replaces the clock, which makes the relative words (昨天, 本月)
// repeatable for a given date.
QDateTime presentOf(const ViewTitleContext &context)
{
    return context.now.isValid() ? context.now : QDateTime::currentDateTime();
}

// Sundays from a fixed Sunday up to and including d.
qint64 sundaysUpTo(const QDate &d)
{
    static const qint64 referenceSunday = QDate(2000, 1, 2).toJulianDay();
    const qint64 days = d.toJulianDay() - referenceSunday;
    // Rounds down for dates before the reference too, where plain integer division would round
    // towards zero: -1 day gives -1 and -8 days give -2. The difference of two results is then the
    // number of Sundays passed between the dates.
    return days >= 0 ? days / 7 : -((-days + 6) / 7);
}

QString yearMonthDay(const QDateTime &d)
{
    return d.toString(QStringLiteral("yyyy年M月d日"));
}

// Every value outside 0 to 3 gets the profit wording, so a wrong kind is not reported here.
QString recordKindWord(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("入库登记");
    case 1: return QStringLiteral("出库登记");
    case 2: return QStringLiteral("调拨登记");
    case 3: return QStringLiteral("处理登记");
    default: return QStringLiteral("利润核算");
    }
}

QString stockTitle(int stockKind, int summaryMode)
{
    static const char *const titles[4][4] = {
        {"库存数量细目表", "库存数量类别汇总表", "库存数量名称汇总表", "库存数量型号汇总表"},
        {"入库序列细目表", "入库序列类别汇总表", "入库序列名称汇总表", "入库序列型号汇总表"},
        {"盘库细目表", "盘库记录类别汇总表", "盘库记录名称汇总表", "盘库记录型号汇总表"},
        {"盘库盈亏细目表", "盘库盈亏类别汇总表", "盘库盈亏名称汇总表", "盘库盈亏型号汇总表"},
    };
    // Kind 6 shares the titles of kind 2; other kinds outside 0 to 3 and unknown summary modes
    // give an empty title.
    const int row = stockKind == 6 ? 2 : stockKind;
    if (row < 0 || row > 3 || summaryMode < 0 || summaryMode > 3)
        return {};
    return QString::fromUtf8(titles[row][summaryMode]);
}

} // namespace

ViewTitleContext MakeTitleContext(const MainViewState &state, const WorkingSettings &settings,
                                  UserService *ui, const QString &userReportName)
{
    ViewTitleContext context;
    context.ShowAll = state.ShowAll;
    context.StockViewKind = state.StockViewKind;
    context.viewEnd = state.ViewDates.end;
    context.CheckDate = settings.CheckDate;
    context.UserReportName = userReportName;
    context.periods = PeriodSettingsOf(settings);
    context.ui = ui;
    return context;
}

QString PeriodUnitStr(int lPeriod)
{
    switch (lPeriod) {
    case 0: return QStringLiteral("年");
    case 1: return QStringLiteral("月");
    case 2: return QStringLiteral("周");
    case 3: return QStringLiteral("天");
    case 4: return QStringLiteral("阶段");
    default: return {};
    }
}

// Counts calendar boundaries, not elapsed time, and ignores the time of day. Negative results lie
// before the current period.
int PeriodOffset(const ViewTitleContext &context, int lPeriod, const QDateTime &dDate)
{
    if (lPeriod < 0 || lPeriod > 3) {
        if (context.ui)
            context.ui->message(QStringLiteral("无效的过程调用或参数"), MsgIcon::Warning);
        return 0;
    }
    QDateTime start = presentOf(context);
    PeriodStart(context.periods, lPeriod, start);
    const QDate s = start.date();
    const QDate d = dDate.date();
    switch (lPeriod) {
    case 0:
        return d.year() - s.year();
    case 1:
        // From a start in December 2023 to a date in January 2024 this gives 12 * 1 + 1 - 12 = 1,
        // the next month.
        return 12 * (d.year() - s.year()) + d.month() - s.month();
    case 2:
        return int(sundaysUpTo(d) - sundaysUpTo(s));
    default:
        return int(s.daysTo(d));
    }
}

// Kinds 0, 1 and 3 leave dEnd as the caller passed it, so it must not be read after them.
QString PeriodRangeStr(const QString &sText, int lPeriod, const QDateTime &dStart, QDateTime &dEnd,
                       const QDateTime &viewEnd)
{
    switch (lPeriod) {
    case 1:
        return dStart.toString(QStringLiteral("yyyy年M月")) + sText;
    case 3:
        return yearMonthDay(dStart) + sText;
    case 2:
        dEnd = addLocalDays(dStart, 6);
        return yearMonthDay(dStart) + QStringLiteral("至") + yearMonthDay(dEnd) + sText;
    case 4: {
        dEnd = viewEnd;
        const QString form = QStringLiteral("yyyy年M月d日H:mm");
        return dStart.toString(form) + QStringLiteral("至") + dEnd.toString(form) + sText;
    }
    // Kind 0, and also any unknown kind, is named by its year alone.
    default:
        return dStart.toString(QStringLiteral("yyyy年")) + sText;
    }
}

QString PeriodCriteria(int lPeriod, kv::ViewDates &dates)
{
    // The end has to be settled before the text is built from it. It is written through the
    // reference, so the caller's range changes as well.
    dates.end = periodEnd(lPeriod, dates.start, dates.end);
    return QStringLiteral(" #") + toDbDate(dates.start) + QStringLiteral("# AND #") + toDbDate(dates.end)
           + QStringLiteral("#");
}

QString GetViewTitle(const ViewTitleContext &context, bool bReport, int side, int summaryMode, int kind,
                     int periodKind, const QDateTime &date)
{
    // The stock view uses only the kind and summary mode; bReport, kind, periodKind and date have
    // no effect on it.
    if (side == 1) {
        QString title = stockTitle(context.StockViewKind, summaryMode);
        const int k = context.StockViewKind;
        if (!title.isEmpty() && (k == 2 || k == 6 || k == 3)) {
            // An invalid check date is replaced by date serial 0, otherwise the brackets would be
            // empty.
            const QDateTime check = context.CheckDate.isValid() ? context.CheckDate : fromDateSerial(0);
            title += u'(' + check.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u')';
        }
        return title;
    }

    QString title;
    switch (summaryMode) {
    case 0: title = bReport ? QStringLiteral("报表") : QStringLiteral("记录"); break;
    case 1: title = QStringLiteral("类别汇总表"); break;
    case 2: title = QStringLiteral("名称汇总表"); break;
    case 3: title = QStringLiteral("型号汇总表"); break;
    default: return {};
    }
    // Reports return before ShowAll and the date are looked at. Kind 0 with periodKind 1 and no
    // summary gives 入库登记月报表.
    if (bReport) {
        switch (periodKind) {
        case 0: title = QStringLiteral("年") + title; break;
        case 1: title = QStringLiteral("月") + title; break;
        case 2: title = QStringLiteral("周") + title; break;
        case 3: title = QStringLiteral("日") + title; break;
        case 4:
            // The user's name replaces the summary wording as well; the record kind is still put
            // in front.
            if (!context.UserReportName.isEmpty())
                title = context.UserReportName;
            break;
        default: break;
        }
        return recordKindWord(kind) + title;
    }
    title = recordKindWord(kind) + title;

    if (context.ShowAll)
        return QStringLiteral("全部") + title;
    QDateTime end;
    // Kind 4 must leave here, because PeriodOffset rejects it with a warning message.
    if (periodKind == 4)
        return PeriodRangeStr(title, 4, date, end, context.viewEnd);
    const int n = PeriodOffset(context, periodKind, date);
    if (periodKind == 3) {
        switch (n) {
        case -1: return QStringLiteral("昨天") + title;
        case 0: return QStringLiteral("今天") + title;
        case 1: return QStringLiteral("明天") + title;
        default: return date.toString(QStringLiteral("yyyy年MM月dd日")) + title;
        }
    }
    switch (n) {
    case -1: return QStringLiteral("上") + PeriodUnitStr(periodKind) + title;
    case 0: return QStringLiteral("本") + PeriodUnitStr(periodKind) + title;
    case 1: return QStringLiteral("下") + PeriodUnitStr(periodKind) + title;
    // Two or more periods away there is no relative word, so the period is named by its date. The
    // end set here is discarded.
    default: return PeriodRangeStr(title, periodKind, date, end, context.viewEnd);
    }
}

} // namespace kv
