#pragma once
// The 查看 menu's choice of what the two views show: the record kind (mnuDir), the stock-view kind
// (mnuCheck), the kit display (mnuBatchMode), the data filter (mnuSubFilter) and its removal
// (mnuRecover). Each changes the view state, reloads the view it concerns and runs the light rights
// pass. The menu check marks and the grids' look are reached through hooks, so the commands run
// without a window.
#include <QString>
#include <functional>

namespace kv {

class CurrentDB;
class MainViews;
class UserService;
struct MainViewState;
struct WorkingSettings;

struct ViewCommandHooks
{
    std::function<void(const QString &control, bool checked)> setChecked;
    std::function<bool(const QString &control)> isChecked;
    // The grid's current cell back to the dotted border.
    std::function<void(int grid)> dottedBorder;
    // Closes the view's data and drops its grid's column layout, so no row of the old kind shows
    // under the new kind's columns.
    std::function<void(int grid)> dropView;
    // frmMain.PrivateControl.
    std::function<void(bool enhanced)> privateControl;
    // The filter window over the two main views, preselecting `index`; it sets ViewFilter and reloads
    // itself. Empty: there is no filter window, and the command does nothing but the rights pass.
    std::function<void(int index)> showFilter;
};

class ViewCommands
{
public:
    ViewCommands(MainViews &views, CurrentDB &currentDB, WorkingSettings &settings,
                 UserService &ui, ViewCommandHooks hooks);

    void mnuDir_Click(int index);
    void mnuCheck_Click(int index);
    void mnuBatchMode_Click(int index);
    void mnuSubFilter_Click(int index);
    void mnuRecover_Click(int index);

private:
    template<typename F> bool step(F &&f);
    void reloadRecordView();
    void reloadStockView();

    MainViews &m_views;
    CurrentDB &m_currentDB;
    WorkingSettings &m_settings;
    UserService &m_ui;
    ViewCommandHooks m_hooks;
};

} // namespace kv
