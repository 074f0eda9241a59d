#pragma once
// The kit configuration window "套件配置": one kit with its components from 套件配置表; components
// are added, cloned from another kit, edited in the grid, deleted or cleared; new kits are created
// through the new-kit dialog and kits nothing refers to are deleted; the totals can become the kit's
// default prices; a component's location is picked from a pop-up of the stock locations.
#include "masterdata/PartnerKitContext.h"

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace kv {

class DataGrid;
class DataSource;
class RegistrySettings;
class frmNewGroups;

class frmGGroups : public QDialog
{
    Q_OBJECT
public:
    // Loading: the edit right, the empty kit (grid columns, widths, location menu), the placement.
    explicit frmGGroups(const PartnerKitContext &context, QWidget *parent = nullptr);
    ~frmGGroups() override;

    // Show the kit with that goods ID, or with that goods code.
    void setGroupID(qint64 id) { ShowGroup(id, QString()); }
    void setGroupCode(const QString &code) { ShowGroup(0, code); }
    qint64 GroupID() const { return m_groupId; }
    QString GroupCode() const { return m_groupCode; }
    // Loads a kit: by code when it is not empty, else by ID; beeps when the kit asked for is not shown.
    void ShowGroup(qint64 id, const QString &code);
    // Unloading: the result set closed, the placement "FormComplex" and the widths "ComplexGrid" stored.
    void Unload();

    // --- controls ---
    QLabel *lblInfo[2] = {};
    QLineEdit *txtCCode = nullptr;
    QPushButton *cmdTrack = nullptr;
    QToolButton *cmdCreate = nullptr;
    QToolButton *cmdDrop = nullptr;
    QToolButton *cmdSum = nullptr;
    QToolButton *cmdClone = nullptr;
    QToolButton *cmdPrint = nullptr;
    QToolButton *cmdExport = nullptr;
    DataGrid *DBGrid = nullptr;
    DataSource *datData = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdClose = nullptr;
    QMenu *mnuPos = nullptr;
    QList<QAction *> mnuSubPos;
    // The new-kit dialog while it is open.
    frmNewGroups *fNewGroup = nullptr;

    // --- handlers ---
    void cmdTrack_Click();
    void cmdCreate_Click();
    void cmdDrop_Click();
    void cmdSum_Click();
    void cmdClone_Click();
    void cmdPrint_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdRefresh_Click();
    void cmdClear_Click();
    void cmdClose_Click();
    void DBGrid_ButtonClick();
    void mnuSubPos_Click(int index);

public slots:
    void reject() override;

private:
    void LoadPositionMenu();
    void setStates();
    void DBGrid_RowColChange(int previousColumn);
    void requery();
    // Writes a value still being typed into a cell of the grid, before a command reads the components.
    void writeOpenCell();
    void moveToComponent(const QString &code);
    void kitGone();
    QString pickGoods(const QString &search, const QString &filter, qint64 &id);
    RegistrySettings &store();

    PartnerKitContext m_ctx;
    std::unique_ptr<RegistrySettings> m_ownStore;
    qint64 m_groupId = 0;
    QString m_groupCode;
    bool m_edit = false;
    bool m_columnsBuilt = false;
    bool m_positionsLoaded = false;
    bool m_creating = false;   // the new-kit dialog is being opened or is up
    bool m_unloaded = false;
};

// Opens the window modally on a kit (by code when it is not empty, else by ID) and unloads it when
// it closes; a failure is shown with the warning icon.
void ShowGGroupsWindow(const PartnerKitContext &context, qint64 lID, const QString &sCode, QWidget *parent = nullptr);

} // namespace kv
