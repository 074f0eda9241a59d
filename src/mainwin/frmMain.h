#pragma once
// The main window: the record view (Data_0 bound to DBGrid_0, titled by lblTitle_0) on the left and
// the stock view (Data_1, DBGrid_1, lblTitle_1) on the right of the splitter imgSplitter, the title
// strip picTitles, the status bar sbStatusBar with its five panels, and the view commands of the
// 查看 and 视图 menus (periods, summaries, enhanced sorts, templates, refresh, best widths). The menu
// tree and toolbar that hold these commands are built by the window's start-up.
#include "mainwin/MainViews.h"
#include "platform/ui/StatusPanel.h"

#include <QMainWindow>
#include <array>
#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QTimer;
class QFrame;

namespace kv {

class CurrentDB;
class DataGrid;
class DataSource;
class UserService;
struct MainViewState;
struct WorkingSettings;

class frmMain : public QMainWindow, private MainViewHost
{
    Q_OBJECT
public:
    frmMain(MainViewState &state, CurrentDB &currentDB, WorkingSettings &settings, UserService &ui,
            QWidget *parent = nullptr);
    ~frmMain() override;

    MainViews &views() { return m_views; }
    MainViewState &viewState() const { return m_state; }

    DataGrid *DBGrid(int index) const { return m_grids.at(index); }
    DataSource *Data(int index) const { return m_data.at(index); }
    QLabel *lblTitle(int index) const { return m_titles.at(index); }
    StatusPanel *statusPanel(int panel) const { return m_panels.at(panel - 1); }   // 1..5
    QTimer *Timer1() const { return m_timer; }
    QWidget *picTitles() const { return m_picTitles; }
    QFrame *imgSplitter() const { return m_splitter; }

    // The rights pass and the reload of the current user, supplied by the users subsystem; without
    // them these steps are skipped.
    std::function<void(bool)> privateControlHook;
    std::function<void()> reloadUserHook;
    // The window's own layout (SizeControls), set by the start-up; without it ArrangeViews lays out.
    std::function<void()> arrangeHook;
    // Prints the report of a period kind (0 year .. 4 user-defined), supplied by the report printer;
    // while it is empty the 打印表单 period entries stay off.
    std::function<void(int periodKind)> printPeriodReport;
    // Whether the window has something to run for a command entry it made itself.
    bool commandHandled(const QString &name) const;
    // Asks for a search date (the period dialog); tests replace it. Default: the date dialog.
    std::function<bool(const QString &prompt, QDateTime &date, int lPeriod)> askSearchDate;

    // --- the commands of these views (menu entries named as the menus name them) ---
    QAction *mnuSubSearch[4] = {};
    QAction *mnuTimeRange[5] = {};
    QAction *mnuViewAll = nullptr;
    QAction *mnuSubPrint[5] = {};
    QAction *mnuSubSum[3] = {};
    QAction *mnuNoneSum = nullptr;
    QAction *mnuSubSort[3] = {};
    QAction *mnuComSort = nullptr;
    QAction *mnuMap[3] = {};
    QAction *mnuViewRefresh = nullptr;
    QAction *mnuViewWidth = nullptr;
    // Toolbar buttons by key ("Back", "Forward", "Quick", "Current", "Refresh").
    QAction *toolButton(const QString &key) const;

    void mnuSubSearch_Click(int index);
    void mnuTimeRange_Click(int index);
    void mnuViewAll_Click();
    void UpdatePeriodCommands(int &lPeriod);
    void mnuSubSum_Click(int index);
    void mnuNoneSum_Click();
    void mnuSubSort_Click(int index);
    void mnuComSort_Click();
    void mnuMap_Click(int index);
    void mnuViewRefresh_Click();
    void mnuViewWidth_Click();
    // A header click: the view reloads ordered by the column (a second click reverses).
    void DBGrid_HeadClick(int index, int column);

    // Puts each grid's edit permission in step with RateEditMode and StockEditMode.
    void ApplyEditModes();
    // Shows and places the grids for ViewTab and the splitter.
    void ArrangeViews();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The central area is resized by the main window's layout after a bar is shown or hidden, without
    // the window changing size: the views follow it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // No menu of the toolkit's own on a right click over the toolbar: the toolbar is shown and
    // hidden through 工具栏(&T) alone, whose mark would otherwise stay on over a hidden toolbar.
    QMenu *createPopupMenu() override { return nullptr; }

private:
    // MainViewHost
    void setTimerEnabled(bool on) override;
    void setViewTitle(int index, const QString &caption) override;
    QList<ViewColumn> gridColumns(int index) const override;
    void setGridColumns(int index, const QList<ViewColumn> &columns) override;
    void clearGridColumns(int index) override;
    void setGridShown(int index, bool shown) override;
    void closeView(int index) override;
    void openView(int index, Database &db, const QString &sql, const QString &baseTable) override;
    void setReadByKeys(int index, bool on, const QString &keySql) override;
    bool showsEveryKey(int index) const override;
    void setViewTally(int index, const QString &unitsExpression) override;
    std::optional<std::pair<qint64, qint64>> viewTally(int index) const override;
    void requeryView(int index) override;
    void setTotalsText(int index, const QString &text) override;
    int focusedGrid() const override;
    void privateControl(bool enhanced) override;
    void reloadCurrentUser() override;
    void processEvents() override;

    void createActions();
    void cellWritten(int index);
    int textWidthTwips(const QString &text) const;

    MainViewState &m_state;
    WorkingSettings &m_settings;
    UserService &m_ui;
    MainViews m_views;
    std::array<DataSource *, 2> m_data{};
    std::array<DataGrid *, 2> m_grids{};
    std::array<QLabel *, 2> m_titles{};
    std::array<bool, 2> m_gridShown{true, true};
    std::array<StatusPanel *, 5> m_panels{};
    QWidget *m_picTitles = nullptr;
    QFrame *m_splitter = nullptr;
    QTimer *m_timer = nullptr;
    QHash<QString, QAction *> m_toolButtons;
};

} // namespace kv
