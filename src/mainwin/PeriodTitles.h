#pragma once
// The texts that name a period and the titles of the views and period reports, and the date
// criterion of the record view, as printing, export, filters and the related-processing search use
// them too.
#include "core/Periods.h"
#include "core/ViewSql.h"

#include <QDateTime>
#include <QString>

namespace kv {

class UserService;
struct MainViewState;
struct WorkingSettings;

// What a title reads besides its arguments.
struct ViewTitleContext
{
    bool ShowAll = false;
    int StockViewKind = 0;
    QDateTime viewEnd;           // ViewDates(1), the end of a user-defined range
    QDateTime CheckDate;         // the running stock check
    QString UserReportName;      // "UserReportName" of the program folder's settings; empty = none
    PeriodSettings periods;
    QDateTime now;               // the present moment; invalid = the clock
    UserService *ui = nullptr;   // where a failed period offset is reported
};
ViewTitleContext MakeTitleContext(const MainViewState &state, const WorkingSettings &settings,
                                  UserService *ui, const QString &userReportName = {});

// "年", "月", "周", "天" or "阶段" for period kinds 0 to 4; empty otherwise.
QString PeriodUnitStr(int lPeriod);

// The number of periods of kind lPeriod (0..3) from the current period's start to dDate. Another kind
// reports the failure (warning icon) and gives 0.
int PeriodOffset(const ViewTitleContext &context, int lPeriod, const QDateTime &dDate);

// The date text of a period followed by sText. Kind 2 sets dEnd to the week's last day, kind 4 to the
// end of the user-defined range (viewEnd).
QString PeriodRangeStr(const QString &sText, int lPeriod, const QDateTime &dStart, QDateTime &dEnd,
                       const QDateTime &viewEnd);

// " #start# AND #end#" in the old date-literal form; for kinds 0..3 dates.end becomes the start plus
// one period first.
QString PeriodCriteria(int lPeriod, kv::ViewDates &dates);

// The title of a view (side 0 the record view or a period report, side 1 the stock view); empty for a
// summary mode or stock kind that has none.
QString GetViewTitle(const ViewTitleContext &context, bool bReport, int side, int summaryMode, int kind,
                     int periodKind, const QDateTime &date);

} // namespace kv
