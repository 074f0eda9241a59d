#pragma once
// The window 用户数据表: the rows of the account set's user tables in a grid. Everybody may browse,
// find, print and refresh; only the senior administrator (ID 13) changes, adds and deletes rows.
#include "core/RecordLookups.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

class DataGrid;
class DataSource;
class Workspace;

class frmUsrTBLs : public QDialog
{
    Q_OBJECT
public:
    explicit frmUsrTBLs(Workspace &ws, QWidget *parent = nullptr);
    ~frmUsrTBLs() override;

protected:
    void done(int result) override;

private:
    void cboUsrTBLs_Click();
    void datData_Reposition();
    void DBGrid_RowColChange(int previousColumn);
    void DBGrid_Error(int column, int number, const QString &message);
    void FindInTable(bool again, bool backward);
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdRefresh_Click();
    void storeWidths();
    bool editableColumn(int column) const;
    bool rowsEditable() const { return m_editable && m_rowsNumbered; }
    int emptyRequiredColumn(int number) const;

    Workspace &m_ws;
    bool m_editable = false;
    bool m_rowsNumbered = true;   // the shown table's rows can be told apart by their row numbers
    QString m_table;

    QComboBox *cboUsrTBLs = nullptr;
    DataGrid *DBGrid = nullptr;
    DataSource *datData = nullptr;
    QLabel *lblInfo[2]{};
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdExit = nullptr;
};

} // namespace kv
