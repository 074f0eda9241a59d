#pragma once
// The view state of the main window: what its two grids show (record kind, stock kind, period,
// summary, order, filter, template, visible grids, kit display, edit modes), kept between runs in the
// per-user settings store. The application owns one; the loaders, titles, totals and commands read
// and change it; tests make their own.
#include "core/Periods.h"
#include "core/ViewSql.h"

#include <QDateTime>
#include <QString>
#include <array>

namespace kv {

class RegistrySettings;
struct WorkingSettings;

struct MainViewState
{
    int GoodDir = 0;             // record-view kind: 0 入库, 1 出库, 2 调拨, 3 处理, 4 利润核算
    int StockViewKind = 0;       // 0 库存数量, 1 入库序列, 2 当前盘库, 3 盘库盈亏; 6 while a check runs
    int TimeStep = PeriodDay;    // 0 year, 1 month, 2 week, 3 day, 4 user-defined range
    bool ShowAll = false;        // the record view ignores the period
    kv::ViewDates ViewDates;     // start and end of the current period
    int SummaryMode = 0;         // 0 none, 1 by 类别, 2 by 名称, 3 by 型号
    int SortMode = 0;            // 0 single column, 1..3 by 类别 / 类别,名称 / 类别,名称,型号 first
    std::array<int, 2> SortColumn{0, 0};          // grid column ordering the record (0) and stock (1) view
    std::array<bool, 2> SortToggle{false, false}; // a header click asked the next load to reverse
    std::array<QString, 2> SortOrder;             // "ASC" or "DESC"; empty reads as "ASC"
    std::array<QString, 2> ViewFilter;            // criteria of each view; empty = none
    int MapMode = 0;             // column template: 0 普通视图, 1 货名视图, 2 货位/时标视图
    int ViewTab = 2;             // visible grids: 0 record view, 1 stock view, 2 both
    int BatchMode = 0;           // kits shown as 0 their components, 1 their names
    bool StockEditMode = false;  // the stock view's editable cells take edits
    bool RateEditMode = false;   // the record view's tax-rate column takes edits
    double MainSplitter = 5000;  // left edge of the splitter, twips
};

// The keys of section "Settings" that keep the view state between runs.
namespace ViewStateKey {
inline const QString MainSplitter = QStringLiteral("MainSplitter");
inline const QString TimeStep = QStringLiteral("TimeStep");
inline const QString ShowAll = QStringLiteral("ShowAll");
inline const QString GoodDir = QStringLiteral("GoodDir");
inline const QString MapMode = QStringLiteral("MapMode");
inline const QString ViewTab = QStringLiteral("ViewTab");
inline const QString BatchMode = QStringLiteral("BatchMode");
inline const QString StartDate = QStringLiteral("StartDate");
inline const QString EndDate = QStringLiteral("EndDate");
} // namespace ViewStateKey

// Reads the kept part of the view state; a missing or unreadable value takes its default, a value
// outside its menu's range falls back (TimeStep 0, GoodDir 0, ViewTab 2, MapMode 0, BatchMode 0).
// The start date is moved to the start of its period. `now` gives today and tomorrow for the defaults.
void RestoreViewState(const RegistrySettings &store, const PeriodSettings &periods, MainViewState &state,
                      const QDateTime &now = QDateTime::currentDateTime());
// Writes the kept part, in the order of the close.
void SaveViewState(RegistrySettings &store, const MainViewState &state);

// Takes the stock view's kind and edit mode from the settings of a newly opened account set, and
// moves the start of the record view's period to the start of that set's period holding it.
void TakeAccountViewState(const WorkingSettings &settings, MainViewState &state);

// The texts of the two dates in the store and back ("YYYY-MM-DD HH:MM:SS").
QString viewDateText(const QDateTime &date);

} // namespace kv
