#pragma once
// The launchers into the windows of other parts of the program, each opening a new modal window with
// its starting context (the goods or partner manager on a row, the kit window on a kit, the reference
// window on a goods item or customer, the correction window on a goods code, the shortage list
// already calculated, the plans, the user tables, the filter over an SQL text) and the main window's
// own windows of those parts. A part of the program fills its launcher when its window exists; a
// launcher left empty keeps the commands that need it disabled.
#include "platform/Currency.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace kv {

struct WindowLaunchers
{
    // frmRefers: sGoods and sCustomer are names (bByName) or IDs; an invalid QVariant is "not given".
    std::function<void(const QVariant &sGoods, const QVariant &sCustomer, const QString &sDisableBtns, bool bByName,
                       int lInfoIndex, int lTabIndex)>
        ShowRefers;
    // frmModify; negative lLeft/lTop centre the window.
    std::function<void(const QString &sGoodCode, int lLeft, int lTop, bool bEnabled)> ShowModify;
    // frmGoodMan: 1 when shown, 0 after an error.
    std::function<int(int lID)> ShowGoodMan;
    // frmCusEmp: 1 when shown, 0 after an error.
    std::function<int(int lID, bool bCustomers, bool bAllTab)> ShowCusEmp;
    std::function<void(int lID, const QString &sCode)> ShowGGroups;
    std::function<void()> ShowPlans;
    // frmUsrTBLs: 1 when shown, 0 after an error.
    std::function<int()> ShowUsrTBLs;
    std::function<void(const QString &sCode, const Currency &cyQuantity)> ShowShortage;
    // frmFilter over any statement: the filter expression, or "".
    std::function<QString(const QString &sSQL, const QString &sTitle)> AskFilter;

    // --- windows the main window opens itself ---
    // frmFilter over the two main views, preselecting view `index`; it sets ViewFilter and reloads.
    std::function<void(int index)> ShowViewFilter;
    // frmTotalMan over the profit view.
    std::function<void()> ShowTotals;
    // A new modeless frmQuery owned by the main window.
    std::function<void()> ShowQuery;
    // frmOptions, modal.
    std::function<void()> ShowOptions;
    // frmCheckMan with lAction (0 stock-check records, 1 goods codes, 2 employees, 3 customers);
    // true when the user asked there for a new stock check.
    std::function<bool(int lAction)> ShowCheckMan;
    // frmMain.CreatNewCheck.
    std::function<void()> CreatNewCheck;
    // frmVerify on tab 1, 4 or 5 of tbsVerify.
    std::function<void(int tab)> ShowVerify;
};

} // namespace kv
