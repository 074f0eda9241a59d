/*
 * Works out which commands are enabled by running a table of rules against the user's rights and
 * the window's state. evaluate turns one row into on, off or no answer, CommandMatrixStep gathers
 * the answers of one step, and CommandMatrix joins the steps in pass order. The result is a
 * sequence of writes, not a final state: a control may occur several times, and FinalValues
 * settles it by keeping the last. The order of rows and steps therefore carries meaning. Nothing
 * is kept between calls.
 */
#include "mainwin/CommandMatrix.h"
#include "core/DocKind.h"

#include <optional>

namespace kv {

namespace {

// Compared with StockViewKind as a whole, so a running check is a kind of its own here and does
// not match the rows for kind 2.
constexpr int kCheckRunning = 6;

// The rules fall into two sorts. Some answer on or off whatever the state; the others
// (OffDuringCheck, StockKindRight, StockKindOff, PerformanceByKind, OffInSummary, SortLevel) can
// also give no answer, which leaves an earlier write standing. A new rule needs a case in
// evaluate.
enum class Rule {
    Right,              // the right (category, index)
    RightUnlessCheck,   // the right, but off while a stock check runs
    OnUnlessCheck,      // on, but off while a stock check runs
    OffDuringCheck,     // off while a stock check runs, else left alone
    StockKindRight,     // in stock-view kind `value`: the right
    StockKindOff,       // in stock-view kind `value`: off
    EntryRight,         // the right while the stock edit mode is off, else off
    FilterSet,          // on while ViewFilter(value) is not empty
    AnyFilterSet,       // on while either view is filtered
    PerformanceByKind,  // record kinds 0, 1, 3: the right; 2 and 4: off; others left alone
    NoEditMode,         // on unless an edit mode is on
    CurrentVersion,     // on for an account set of the current format
    NoSummary,          // on unless the rows are summaries
    OffInSummary,       // off while the rows are summaries, else left alone
    SortLevel,          // sort level `value` that the summary level still shows
};

// The members are filled by position, so their order here must match the rows of the table. Rows
// whose rule asks for no right leave category and index at 0, where they mean nothing.
struct MatrixRow
{
    int step;
    const char16_t *control;
    Rule rule;
    // Category comes before index here, but RightTest takes the index first.
    int category = 0;
    int index = 0;
    // Its meaning depends on the rule: a stock-view kind, a place in ViewFilter or a sort level.
    int value = 0;
};

// The command matrix of the main window. Later rows win over earlier ones on the same control.
const MatrixRow kMatrix[] = {
    // Group A: one right each; full pass only.
    {4, u"mnuDir_0", Rule::Right, 0, 0},
    {4, u"mnuDir_1", Rule::Right, 0, 1},
    {4, u"mnuDir_2", Rule::Right, 0, 2},
    {4, u"mnuDir_3", Rule::Right, 0, 3},
    {4, u"mnuDir_4", Rule::Right, 0, 4},
    {7, u"mnuInfoMan_0", Rule::Right, 0, 9},
    {7, u"mnuInfoMan_5", Rule::Right, 0, 9},
    {7, u"mnuInfoMan_6", Rule::Right, 0, 9},
    {7, u"mnuInfoMan_1", Rule::Right, 0, 10},
    {7, u"mnuInfoMan_2", Rule::Right, 0, 11},
    {7, u"mnuInfoMan_3", Rule::Right, 0, 12},
    {7, u"mnuChangePass", Rule::Right, 1, 11},
    {7, u"mnuPrvMan", Rule::Right, 1, 13},
    {7, u"mnuFileImport", Rule::Right, 1, 15},
    {7, u"mnuSubModify_9", Rule::Right, 1, 14},
    {7, u"mnuShowLogons", Rule::Right, 2, 0},
    {7, u"mnuSubTotal_0", Rule::Right, 2, 1},
    {7, u"mnuSubTotal_1", Rule::Right, 2, 2},
    {7, u"mnuSubTotal_3", Rule::Right, 2, 4},
    {7, u"mnuSubQuery", Rule::Right, 2, 5},
    {7, u"Find", Rule::Right, 2, 5},
    {7, u"mnuToolWarns", Rule::Right, 2, 6},
    {7, u"mnuToolZeros", Rule::Right, 2, 7},
    {7, u"mnuQuery", Rule::Right, 2, 8},
    {7, u"mnuTotal", Rule::Right, 2, 9},
    {7, u"mnuToolRefers", Rule::Right, 2, 10},
    {7, u"mnuOperCombine_0", Rule::Right, 3, 9},
    {7, u"mnuOperCombine_1", Rule::Right, 3, 11},
    {7, u"mnuOperCombine_2", Rule::Right, 3, 12},

    // Group B: the stock-check lock and the maintenance rights.
    {8, u"mnuCheck_0", Rule::RightUnlessCheck, 0, 5},
    {8, u"mnuCheck_1", Rule::RightUnlessCheck, 0, 6},
    {8, u"mnuCheck_2", Rule::RightUnlessCheck, 0, 7},
    {8, u"mnuCheck_3", Rule::RightUnlessCheck, 0, 8},
    {8, u"mnuClear_0", Rule::RightUnlessCheck, 3, 0},
    {8, u"mnuClear_1", Rule::RightUnlessCheck, 3, 1},
    {8, u"mnuClear_2", Rule::RightUnlessCheck, 3, 0},
    {8, u"mnuCompact_0", Rule::RightUnlessCheck, 3, 2},
    {8, u"mnuBackup_0", Rule::RightUnlessCheck, 3, 3},
    {8, u"mnuBackup_1", Rule::RightUnlessCheck, 3, 4},
    {8, u"mnuRestore_0", Rule::RightUnlessCheck, 3, 5},
    {8, u"mnuRestore_1", Rule::RightUnlessCheck, 3, 6},
    {8, u"mnuExport", Rule::RightUnlessCheck, 3, 7},
    {8, u"mnuOption", Rule::RightUnlessCheck, 3, 8},
    {8, u"mnuToolVerify_0", Rule::RightUnlessCheck, 3, 13},
    {8, u"mnuToolVerify_1", Rule::RightUnlessCheck, 3, 13},
    {8, u"mnuToolVerify_2", Rule::RightUnlessCheck, 3, 13},
    {8, u"mnuFileCustomize", Rule::RightUnlessCheck, 3, 14},
    {8, u"mnuFileSplit", Rule::RightUnlessCheck, 3, 15},
    {8, u"mnuFileCombine", Rule::RightUnlessCheck, 3, 15},
    {8, u"mnuFileNew", Rule::OnUnlessCheck},
    {8, u"mnuInfoMan_1", Rule::OffDuringCheck},
    {8, u"mnuFileImport", Rule::OffDuringCheck},

    // Group D, step 9: the filter-cancel commands.
    {9, u"mnuRecover_0", Rule::FilterSet, 0, 0, 0},
    {9, u"mnuRecover_1", Rule::FilterSet, 0, 0, 1},
    {9, u"mnuRecover_2", Rule::AnyFilterSet},
    // Group D, step 10.
    {10, u"mnuSubTotal_2", Rule::PerformanceByKind, 2, 3},

    // Group C, step 11: the stock-record commands by stock-view kind.
    {11, u"mnuSubModify_0", Rule::StockKindRight, 1, 6, 0},
    {11, u"mnuSubModify_1", Rule::StockKindRight, 1, 6, 0},
    {11, u"mnuSubModify_2", Rule::StockKindRight, 3, 10, 0},
    {11, u"mnuSubModify_8", Rule::StockKindRight, 1, 12, 0},
    {11, u"mnuSubModify_0", Rule::StockKindRight, 1, 7, 1},
    {11, u"mnuSubModify_1", Rule::StockKindRight, 1, 7, 1},
    {11, u"mnuSubModify_2", Rule::StockKindRight, 3, 10, 1},
    {11, u"mnuSubModify_8", Rule::StockKindRight, 1, 12, 1},
    {11, u"mnuSubModify_0", Rule::StockKindRight, 1, 8, 2},
    {11, u"mnuSubModify_1", Rule::StockKindRight, 1, 8, 2},
    {11, u"mnuSubModify_2", Rule::StockKindRight, 3, 10, 2},
    {11, u"mnuSubModify_8", Rule::StockKindOff, 0, 0, 2},
    {11, u"mnuSubModify_0", Rule::StockKindOff, 0, 0, kCheckRunning},
    {11, u"mnuSubModify_1", Rule::StockKindOff, 0, 0, kCheckRunning},
    {11, u"mnuSubModify_2", Rule::StockKindRight, 3, 10, kCheckRunning},
    {11, u"mnuSubModify_8", Rule::StockKindOff, 0, 0, kCheckRunning},
    {11, u"mnuSubModify_0", Rule::StockKindOff, 0, 0, 3},
    {11, u"mnuSubModify_1", Rule::StockKindRight, 1, 9, 3},
    {11, u"mnuSubModify_2", Rule::StockKindRight, 3, 10, 3},
    {11, u"mnuSubModify_8", Rule::StockKindOff, 0, 0, 3},

    // Group C, step 12: the document-entry commands and their toolbar buttons.
    {12, u"mnuSubOperate_0", Rule::EntryRight, 1, 0},
    {12, u"In", Rule::EntryRight, 1, 0},
    {12, u"mnuSubOperate_1", Rule::EntryRight, 1, 1},
    {12, u"Out", Rule::EntryRight, 1, 1},
    {12, u"mnuSubOperate_2", Rule::EntryRight, 1, 2},
    {12, u"Move", Rule::EntryRight, 1, 2},
    {12, u"mnuSubOperate_3", Rule::EntryRight, 1, 3},
    {12, u"Dump", Rule::EntryRight, 1, 3},
    {12, u"mnuSubOperate_4", Rule::EntryRight, 1, 4},
    {12, u"Creat", Rule::EntryRight, 1, 4},

    // Group D, steps 14, 15 and 17.
    {14, u"mnuChangeUser", Rule::NoEditMode},
    {15, u"mnuSubSum_0", Rule::CurrentVersion},
    {15, u"mnuSubSum_1", Rule::CurrentVersion},
    {15, u"mnuSubSum_2", Rule::CurrentVersion},
    {15, u"mnuMap_0", Rule::NoSummary},
    {15, u"mnuMap_1", Rule::NoSummary},
    {15, u"mnuMap_2", Rule::NoSummary},
    {15, u"mnuSubModify_0", Rule::OffInSummary},
    {15, u"mnuSubModify_1", Rule::OffInSummary},
    {15, u"mnuSubModify_8", Rule::OffInSummary},
    {15, u"mnuSubSort_0", Rule::SortLevel, 0, 0, 0},
    {15, u"mnuSubSort_1", Rule::SortLevel, 0, 0, 1},
    {15, u"mnuSubSort_2", Rule::SortLevel, 0, 0, 2},
    {17, u"mnuRateModi", Rule::Right, 1, 10},
    {17, u"mnuRateOffset", Rule::Right, 1, 10},
    {17, u"mnuBatchShow", Rule::CurrentVersion},
};

// An empty result means that the row writes nothing, which is not the same as off. For
// mnuSubModify_0 in stock kind 0, step 11 writes right 6 of category 1; step 15 then writes off if
// the rows are summaries, and otherwise gives no answer, so the value of step 11 holds.
std::optional<bool> evaluate(const MatrixRow &row, const CommandContext &c, const RightTest &has)
{
    const bool checkRunning = c.StockViewKind == kCheckRunning;
    // Without a rights test every right counts as missing; calling an empty std::function would
    // throw. The arguments are swapped on purpose, to the order RightTest expects.
    const auto right = [&] { return has ? has(row.index, row.category) : false; };
    switch (row.rule) {
    case Rule::Right:
        return right();
    case Rule::RightUnlessCheck:
        return checkRunning ? false : right();
    case Rule::OnUnlessCheck:
        return !checkRunning;
    case Rule::OffDuringCheck:
        // The type is spelled out because false and std::nullopt have no common type in a
        // conditional expression.
        return checkRunning ? std::optional<bool>(false) : std::nullopt;
    case Rule::StockKindRight:
        // In step 11 each control has one row per kind 0, 1, 2, 3 and 6, so at most one of them
        // answers. Any other kind leaves these controls unwritten by that step.
        return c.StockViewKind == row.value ? std::optional<bool>(right()) : std::nullopt;
    case Rule::StockKindOff:
        return c.StockViewKind == row.value ? std::optional<bool>(false) : std::nullopt;
    case Rule::EntryRight:
        // A menu entry and its toolbar button have separate rows with the same right, so a change
        // to one must be made to the other to keep them in step.
        return c.StockEditMode ? false : right();
    case Rule::FilterSet:
        // ViewFilter has two entries and at() throws std::out_of_range beyond them, so value must
        // be 0 or 1.
        return !c.ViewFilter.at(row.value).isEmpty();
    case Rule::AnyFilterSet:
        return !c.ViewFilter[0].isEmpty() || !c.ViewFilter[1].isEmpty();
    case Rule::PerformanceByKind:
        if (c.GoodDir == DocKind::StockIn || c.GoodDir == DocKind::StockOut || c.GoodDir == DocKind::Processing)
            return right();
        if (c.GoodDir == DocKind::Transfer || c.GoodDir == DocKind::ProfitView)
            return false;
        // A GoodDir outside the five kinds named above leaves the control as it was.
        return std::nullopt;
    case Rule::NoEditMode:
        return !c.RateEditMode && !c.StockEditMode;
    case Rule::CurrentVersion:
        return c.isCurrentVersion;
    case Rule::NoSummary:
        // A negative SummaryMode counts as no summary, here and in OffInSummary.
        return !(c.SummaryMode > 0);
    case Rule::OffInSummary:
        return c.SummaryMode > 0 ? std::optional<bool>(false) : std::nullopt;
    case Rule::SortLevel:
        // Mode 1 keeps sort level 0 and mode 2 keeps levels 0 and 1, so in mode 2 mnuSubSort_2
        // goes off. Modes 0 and 3 keep all three levels, and an unknown mode writes nothing.
        switch (c.SummaryMode) {
        case 1: return row.value == 0;
        case 2: return row.value <= 1;
        case 0:
        case 3: return true;
        default: return std::nullopt;
        }
    }
    // Reached only for a value outside the enum, since every case above returns.
    return std::nullopt;
}

} // namespace

// Goes through the whole table and picks the rows of the step, so a step's rows need not stand
// together, but their order among themselves is kept. A step without rows gives an empty list.
QList<CommandSetting> CommandMatrixStep(int step, const CommandContext &context, const RightTest &has)
{
    QList<CommandSetting> out;
    // A light pass therefore has no write for a control set only in these steps. One that also has
    // a later row may still get a value: mnuInfoMan_1 is written during a stock check and not at
    // all otherwise.
    if (!context.full && (step >= 4 && step <= 7))
        return out;
    for (const MatrixRow &row : kMatrix) {
        if (row.step != step)
            continue;
        if (const std::optional<bool> v = evaluate(row, context, has))
            out.append({step, QString::fromUtf16(row.control), CommandSetting::Enabled, *v});
    }
    return out;
}

QList<CommandSetting> CommandMatrix(const CommandContext &context, const RightTest &has)
{
    QList<CommandSetting> out;
    // A row whose step is not in this list never takes part. The order decides conflicts:
    // mnuFileImport gets its right in step 7 and is switched off in step 8 during a stock check,
    // which would be lost if 8 ran first.
    for (int step : {4, 7, 8, 9, 10, 11, 12, 14, 15, 17})
        out += CommandMatrixStep(step, context, has);
    return out;
}

// insert replaces the value under an existing key, so going through the writes in order leaves the
// last one. The settings must be passed in pass order. A control without a write of this property
// is absent from the map.
QMap<QString, QVariant> FinalValues(const QList<CommandSetting> &settings, CommandSetting::Property property)
{
    QMap<QString, QVariant> values;
    for (const CommandSetting &s : settings)
        if (s.property == property)
            values.insert(s.control, s.value);
    return values;
}

QStringList EnabledControls(const QList<CommandSetting> &settings)
{
    QStringList names;
    const QMap<QString, QVariant> values = FinalValues(settings, CommandSetting::Enabled);
    // QMap iterates in key order, which is what sorts the names.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.value().toBool())
            names.append(it.key());
    return names;
}

// Holds only controls that were written. One that the pass left alone is in neither this list nor
// that of EnabledControls, so the two together may be shorter than CommandMatrixControls.
QStringList DisabledControls(const QList<CommandSetting> &settings)
{
    QStringList names;
    const QMap<QString, QVariant> values = FinalValues(settings, CommandSetting::Enabled);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!it.value().toBool())
            names.append(it.key());
    return names;
}

// Reads the table alone, without rights or state, so it also names controls that a given pass
// would not write. The names come in the order of their first row.
QStringList CommandMatrixControls()
{
    QStringList names;
    for (const MatrixRow &row : kMatrix) {
        const QString name = QString::fromUtf16(row.control);
        // Needed because a control can have several rows; mnuSubModify_0 has six.
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace kv
