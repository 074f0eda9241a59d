#pragma once
// Which commands of the main window the current user may use: one table of rules, each naming the
// control (a menu entry by name, a control-array member as name_index, or a toolbar button by key),
// the step of the rights pass that sets it, and the right or state that decides it. Evaluated
// without any window, so the enabled set of each situation can be read and tested as data.
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

namespace kv {

// True when the user holds right `index` of `category` (0 view, 1 operation, 2 query, 3 maintenance).
using RightTest = std::function<bool(int index, int category)>;

// What the rights pass reads besides the rights.
struct CommandContext
{
    bool full = true;              // the full pass (steps 4 to 7 run)
    bool isCurrentVersion = true;  // the account set has the current format
    int GoodDir = 0;
    int StockViewKind = 0;         // 6 while a stock check runs
    bool StockEditMode = false;
    bool RateEditMode = false;
    int SummaryMode = 0;
    std::array<QString, 2> ViewFilter;
};

// One property write of the rights pass, in the order the pass makes it (a later write wins).
struct CommandSetting
{
    enum Property { Enabled, Visible, Checked, Caption, ToolTip };
    int step = 0;
    QString control;
    Property property = Enabled;
    QVariant value;
};

// The Enabled writes of the command matrix for one step of the pass (4, 7, 8, 9, 10, 11, 12, 14, 15
// or 17), in table order; steps 4 and 7 give nothing on a light pass.
QList<CommandSetting> CommandMatrixStep(int step, const CommandContext &context, const RightTest &has);
// Every step of the matrix in pass order.
QList<CommandSetting> CommandMatrix(const CommandContext &context, const RightTest &has);

// The last value each control got for one property.
QMap<QString, QVariant> FinalValues(const QList<CommandSetting> &settings, CommandSetting::Property property);
// The controls whose last Enabled write was true, sorted; and those whose last write was false.
QStringList EnabledControls(const QList<CommandSetting> &settings);
QStringList DisabledControls(const QList<CommandSetting> &settings);

// Every control the matrix writes.
QStringList CommandMatrixControls();

} // namespace kv
