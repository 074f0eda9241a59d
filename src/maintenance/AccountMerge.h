#pragma once
// The merge of another account set into the open one: goods, partners, employees, kit lines, stock
// positions, cost layers and posted records are copied table by table with the import engine, all
// inside one transaction under the writer lock, and the goods' stock value and average price are then
// recomputed from the merged cost layers. Nothing stays merged when any step fails. The other set's
// settings and user accounts stay behind: the open set keeps its own users and rights.
#include "maintenance/ImportEngine.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class Database;
class UserService;
struct WorkingSettings;

// One table of the merge with the options its run takes.
struct MergeStep
{
    QString table;             // the table of both sets
    ImportOptions options;
    // Columns a row colliding with an existing record adds to it (a stock position in both sets).
    QStringList accumulate;
};

// The tables of a merge, in their order.
QList<MergeStep> MergeSteps();

struct MergeHooks
{
    // The whole-file lock was taken: whatever holds the open set's state lets go of it now.
    std::function<void()> locked;
    // A table's run begins: its display name, the target mapping and the source view's columns.
    std::function<void(int step, int count, const QString &displayName, const QVector<ImportField> &fields,
                       const QStringList &sourceColumns)>
        tableStarted;
    ImportHooks import;        // passed to every table's run
};

struct MergeRequest
{
    Database &target;          // the open account set
    Database &source;          // the other account set (only read)
    UserService &ui;
    const WorkingSettings &settings;
    QDateTime now;
    MergeHooks hooks;
};

// Whether the other set's "Version" is one the merge reads.
bool IsMergeableVersion(Database &source, UserService &ui);

// Merges one table through the import engine; true when its run was committed (inside the caller's
// transaction). Source goods codes found in codeMap (lower-case source code → target code) are read
// as the target's code. A failure is reported (text and error number) and gives false.
bool CombineTable(MergeRequest &request, const MergeStep &step, const QHash<QString, QString> &codeMap, int index,
                  int count);

// Sets 库存总额 and 平均单价 of every goods item from its cost layers. Reports a failure and returns false.
bool RecalcGoodsTotals(Database &db, UserService &ui);

// The whole merge, reported to the user ("恭喜!数据库顺利合并成功!" or why not). Refused while another
// program has the open set. True when committed.
bool AutoCombine(MergeRequest &request);

} // namespace kv
