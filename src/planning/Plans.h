#pragma once
// Purchase plans: the 'Plans' rows of 系统信息表 with their items (计划项目表) and detail
// (计划差额表), the requirement analysis that turns items into detail rows, and the shortage of one
// goods or kit for a quantity, computed through a temporary plan.
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <vector>

namespace kv {

class Database;

struct PlanEntry
{
    qint32 id = 0;
    QString name;
};

// Every plan, ordered by name.
std::vector<PlanEntry> LoadPlanList(Database &db);
// Adds a plan of that name (names need not be unique); its ID.
qint32 CreatePlan(Database &db, const QString &name);
// Removes a plan with its items and detail, all or nothing.
void DropPlan(Database &db, qint32 planId);
// Removes the items and the detail (itemsToo) or the detail alone, all or nothing.
void ClearPlan(Database &db, qint32 planId, bool itemsToo);
bool PlanHasItem(Database &db, qint32 planId, qint32 goodsId);
// Whether the plan's row is still there (another workstation may have dropped it).
bool PlanExists(Database &db, qint32 planId);
// The refusal of a plan that no longer exists.
QString PlanGoneText();
// The shortage's refusals of a code that names no goods and of a quantity that is not above 0.
QString ShortageNoGoodsText();
QString ShortageBadQuantityText();
// Appends an item of quantity 1; raises EngineError 1000 PlanGoneText() when the plan is gone.
void AddPlanItem(Database &db, qint32 planId, qint32 goodsId);
int PlanDetailCount(Database &db, qint32 planId);

// The two views of a plan; bind planId. Items of goods deleted since are listed, marked in 名称, so
// that the user can remove them.
QString PlanItemsSql();
QString PlanDetailSql(bool shortOnly);
// The caption marking an item whose goods record no longer exists.
QString DeletedGoodsMark();

// Expands the plan's items into its detail rows (kits into their components, needs of one goods
// added up) and writes the current stock beside each need. One transaction; a failure rolls back
// and is raised (EngineError 1000 PlanGoneText() when the plan is gone). Items whose goods record is
// gone are passed over; their number is returned.
int AnalyseOnStock(Database &db, bool multiPos, qint32 planId);
// The same with the net movement (stock-in minus stock-out) of each goods between start and end,
// both included to the second; a start after the end is read as the time between the two.
int AnalyseOnMovement(Database &db, bool multiPos, qint32 planId, const QDateTime &start, const QDateTime &end);

// --- the shortage calculation ---

// Marks a plan as the temporary one of a shortage window of this process, so that a crash does
// not leave it behind for good.
QString TemporaryPlanMark();
// Adds the temporary plan named after now; its ID.
qint32 CreateTemporaryPlan(Database &db, const QDateTime &now);
// Removes a plan and its detail rows (the temporary plan at close).
void RemoveTemporaryPlan(Database &db, qint32 planId);
// Removes temporary plans that a shortage window of a process no longer running left behind.
int RemoveAbandonedTemporaryPlans(Database &db);

// Writes the need of code for the quantity (kits expanded, lines of the same goods merged) and the
// current stock into the plan's detail. Raises EngineError 1000 "指定的货品不存在!" or
// "指定的数量不合法!" (the goods is tested first) and the expansion's errors; all or nothing.
void CalculateShortage(Database &db, bool multiPos, qint32 planId, const QString &code, const QString &quantityText);
// The result view of the shortage window: the short goods of the plan; bind planId.
QString ShortageSql();

} // namespace kv
