#pragma once
// The shortage window "缺项计算": for one goods or kit and a quantity, the goods that current stock
// lacks, computed through a temporary plan that lives as long as the window.
#include "platform/Currency.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {

class DataGrid;
class DataSource;
class RegistrySettings;
class Workspace;

class frmShort : public QDialog
{
    Q_OBJECT
public:
    explicit frmShort(Workspace &ws, QWidget *parent = nullptr);
    ~frmShort() override;

    void setCode(const QString &code);
    QString Code() const;
    void setQuantity(const Currency &quantity);
    // Computes the shortage for the code and quantity shown; reports its own failures.
    void Calculate();
    qint32 planId() const { return m_planId; }

    QLabel *lblTitle = nullptr;
    QLineEdit *txtCode = nullptr;
    QPushButton *cmdTrack = nullptr;
    QLabel *lblInfo[3] = {};
    QLineEdit *txtQuantity = nullptr;
    QPushButton *cmdCalculate = nullptr, *cmdPrint = nullptr, *CancelButton = nullptr;
    QListWidget *lstColumns = nullptr;
    DataSource *datData = nullptr;
    DataGrid *DBGrid = nullptr;

private:
    void ShowColumns();
    void columnsClicked();
    void pick();
    void printList();

    Workspace &m_ws;
    RegistrySettings *m_settings;
    qint32 m_planId = 0;
    bool m_settingTicks = false;
    bool m_columnsShown = false;   // the grid shows the chosen columns (not yet the result's fields)
};

void ShowShortageWindow(Workspace &ws, const QString &code, const Currency &quantity);

} // namespace kv
