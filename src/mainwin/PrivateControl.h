#pragma once
// The rights pass of the main window (frmMain.PrivateControl) as data: from the user's rights, the
// account set and the view state it works out the window caption, the view kinds the user may see,
// and every Enabled, Visible, Checked, caption and tooltip write on the window's commands, in the
// order the pass makes them. The window applies the plan (mainwin/ui/MainCommands); the plan itself
// needs no window.
#include "mainwin/CommandMatrix.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace kv {

struct MainViewState;

// What the pass reads besides the view state.
struct PrivateControlInput
{
    bool enhanced = false;          // the full pass
    bool isCurrentVersion = true;
    int AppMode = 0;                // 0 local, else network share
    QString dbPath;                 // full file name of the open account set; empty: none open
    QString OperModeWord;           // "领料" or "提货"
    int userID = 0;
    bool hideRight = false;         // the user holds none of the four stock-view rights
    std::function<int(int)> suitLeft;    // clsPrivate.SuitLeft; empty: the kind stays
    std::function<int(int)> suitRight;   // clsPrivate.SuitRight; empty: the kind stays
    int ManTimeLimit = 0;
    int OperTimeLimit = 0;
    QList<qint32> addInViews;       // views mask of each registered add-in, in order (item 1 first)
};

struct PrivateControlPlan
{
    std::optional<QString> caption;     // full pass: the window caption (applied only when it differs)
    QList<CommandSetting> settings;     // in pass order; a later write wins
    bool showRecordGridOnly = false;    // run 显示左表 (ViewTab becomes 0)
    std::optional<bool> stockGridEditable;   // with a refresh of the stock grid
    bool recordGridEditable = false;
    bool stockEditEnded = false;        // full pass: the stock view was moved off the kind being edited
    int CancelWindow = 0;
};

// The caption of the main window: title, version, " Beta", the mode word and, when an account set
// is open, two blanks and its path shortened to 36 characters between double quotes.
QString MainWindowCaption(int appMode, const QString &dbPath);
// The cancel window in minutes: ManTimeLimit for the senior administrator (ID 13), else OperTimeLimit.
int CancelWindowFor(int userID, int manTimeLimit, int operTimeLimit);
// Whether an add-in with views mask `views` suits the current views (a running check matches no
// stock-view bit).
bool AddInSuits(qint32 views, int goodDir, int stockViewKind);

// Works out one pass. Corrects state.GoodDir and state.StockViewKind (full pass), state.StockEditMode
// (a stock view moved off the kind being edited) and state.RateEditMode (leaving the profit view ends
// a tax-rate edit) the way the pass does.
PrivateControlPlan PlanPrivateControl(MainViewState &state, const PrivateControlInput &input, const RightTest &has);

} // namespace kv
