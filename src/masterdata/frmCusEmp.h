#pragma once
// The customers, suppliers and employees window: the rows of 客户信息表 or 雇员信息表 in a grid under
// a tab per role, one for rows without a role and one for all rows; parties are added (or given the
// tab's role), relieved of the tab's role or deleted once no record names them, edited in place,
// searched, and a customer's reference information is opened from its row.
#include "masterdata/PartnerKitContext.h"
#include "masterdata/PartnerRoles.h"

#include <QDialog>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTabBar;

namespace kv {

class DataGrid;
class DataSource;
class RegistrySettings;

class frmCusEmp : public QDialog
{
    Q_OBJECT
public:
    // Loading: the controls, and the placement "FormCusEmp".
    explicit frmCusEmp(const PartnerKitContext &context, QWidget *parent = nullptr);
    ~frmCusEmp() override;

    // "Customers" for the customers mode; anything else (the opener uses "Employees") for employees.
    QString sCommentSign;
    // Prepares the window for the mode and selects a tab: 0 the last, 1..count that tab, else tab 1;
    // the chosen tab comes back in lTabIndex. Called once, before the window is shown.
    void ShowInfo(int &lTabIndex);
    // Moves the list to the first row with the ID; false when it is not listed.
    bool gotoPartner(qint64 id);
    // Unloading: the column widths "GridCusEmp" and the placement "FormCusEmp".
    void Unload();

    const PartnerMode &mode() const { return m_mode; }
    int currentTab() const;   // from 1
    QString listStatement() const { return m_listSql; }

    // --- controls ---
    QTabBar *tbsComments = nullptr;
    QFrame *fraTabs = nullptr;
    DataGrid *DBGrid = nullptr;
    DataSource *dtaData = nullptr;
    QLabel *lblInfo[2] = {};
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDel = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdRefers = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdClose = nullptr;

    // --- handlers ---
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdFind_Click();
    void cmdRefers_Click();
    void cmdRefresh_Click();
    void cmdClose_Click();
    void tbsComments_Click();

public slots:
    void reject() override;   // Esc and the close box act as 关闭

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LoadTabRecords(bool force);
    void dtaData_Reposition();
    void DBGrid_RowColChange();
    void nextTab();
    void layoutControls();
    void reportFailure(const QString &text, int number, bool colon = false);
    RegistrySettings &store();
    bool nameTaken(int row, const QString &name);

    PartnerKitContext m_ctx;
    std::unique_ptr<RegistrySettings> m_ownStore;
    LastSearch m_ownSearch;
    PartnerMode m_mode;
    bool m_maintain = false;
    bool m_prepared = false;
    bool m_unloaded = false;
    bool m_enlarging = false;
    QString m_listSql;
    // The rows of the list as counted when it was last read (-1 until then): the counter shows it at
    // every row change without counting the whole list again.
    qint64 m_listCount = -1;
};

// Opens the window modally for one opening: customers or employees, on the all tab or the first
// tab, on the row with the ID when it is above 0; unloads it when it is hidden. 1, or 0 after a
// failure shown with the warning icon.
int ShowCusEmpWindow(const PartnerKitContext &context, qint64 lID, bool bCustomers, bool bAllTab, QWidget *parent = nullptr);

} // namespace kv
