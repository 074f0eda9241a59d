#pragma once
// The split of an account set: a new set holding only the data of a chosen part of the goods. The
// open set is only read: its consistent copy is made under a private name beside the target,
// thinned, compacted and checked there, and renamed to the target only when complete.
#include "platform/DbError.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kv {

class Database;
class UserService;

// What the split window's three tabs chose.
struct SplitChoice
{
    QStringList categories;   // values of 货品信息表.类别
    QStringList codes;        // values of 货品信息表.货品编码
    QStringList conditions;   // conditions of the query language over the goods view
    bool reverse = false;     // the choice names the goods to leave out
};

// The condition (old dialect) selecting the rows to delete from the copy; empty when nothing is
// chosen. Values are written as literals with their apostrophes doubled.
QString BuildSplitCondition(const SplitChoice &choice);

// A step thinning the copy (a deletion, or the stock value of goods left without stock) failed: the
// window shows the engine's text, then "数据表清理失败!".
class SplitCleanupError : public DbError
{
public:
    using DbError::DbError;
};

// The stages of a split, told to the caller's status line ("正在处理数据表[入库登记表]..").
using SplitProgress = std::function<void(const QString &status)>;

// Writes target as a copy of db without the rows the condition selects (document lines, stock
// positions, cost layers, stock-check lines and, unless keepGoods, the goods themselves, but for the
// goods a kept kit or a plan names; a kit that goes takes its lines with it). An empty
// condition makes a full copy. Refuses the file of the open set and a set another program has open;
// raises DbError with the text to show ("数据表清理失败!" when a deletion failed). The target is
// replaced only by the complete, checked copy; after a failure nothing is left but what was there.
void SplitAccountSet(Database &db, const QString &target, const QString &legacyCondition, bool keepGoods,
                     const SplitProgress &progress = {});

} // namespace kv
