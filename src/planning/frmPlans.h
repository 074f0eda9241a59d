#pragma once
// The purchase-plans window "计划管理": the plans by name, their items (tab 项目) and their detail
// (tab 细目) with the only-short filter, the commands on them and the requirement analysis.
#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;

namespace kv {

class DataGrid;
class DataSource;
class RegistrySettings;
class Workspace;

class frmPlans : public QDialog
{
    Q_OBJECT
public:
    explicit frmPlans(Workspace &ws, QWidget *parent = nullptr);
    ~frmPlans() override;

    // Fills the plan list and selects the plan lPlanID (sName empty) or the first of that name.
    void LoadPlans(qint32 planId, const QString &sName);
    qint32 lPlanID = 0;
    bool bCanEdit = false;

    QLabel *lblInfo = nullptr;
    QComboBox *cmbPlans = nullptr;
    QPushButton *cmdCreate = nullptr, *cmdDrop = nullptr, *cmdPrint = nullptr, *cmdExport = nullptr;
    QTabBar *tbsStyle = nullptr;
    DataSource *datData = nullptr;
    DataGrid *DBGrid = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdDelete = nullptr, *cmdGenerate = nullptr;
    QCheckBox *chkShort = nullptr;
    QPushButton *cmdRefresh = nullptr, *cmdClear = nullptr, *cmdClose = nullptr;
    QMenu *mnuAnalyze = nullptr;
    QAction *mnuAnalyzeOnStock = nullptr, *mnuAnalyzeOnDynamic = nullptr;

private:
    bool detailView() const;
    QString shownRowsSql() const;
    QString planName() const;
    void selectPlan();
    void loadView();
    void reposition();
    void createPlan();
    void dropPlan();
    void addGoods();
    void deleteItem();
    void clearPlan();
    void printView();
    void exportView();
    void refreshView();
    void analyse(bool movement);
    void forgetDroppedPlan();

    Workspace &m_ws;
    RegistrySettings *m_settings;
};

void ShowPlansWindow(Workspace &ws);

} // namespace kv
