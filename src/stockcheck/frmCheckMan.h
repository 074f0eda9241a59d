#pragma once
// The stock-check records window "盘库记录管理" (lAction 0: list, delete, make current, ask for a new
// check) and, with the same controls, the merge window for duplicate goods codes (1), employees (2)
// and customers (3).
#include <QDialog>
#include <QList>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kv {

class Workspace;

class frmCheckMan : public QDialog
{
    Q_OBJECT
public:
    explicit frmCheckMan(Workspace &ws, QWidget *parent = nullptr);
    ~frmCheckMan() override;

    // Sets captions and texts for lAction and, in mode 0, lists the checks.
    void LoadDefault();

    long lAction = 0;
    bool CreatNewCheck = false;   // the user confirmed a new check (mode 0)

    QLabel *Label1[2] = {};
    QListWidget *lstChecks = nullptr;
    QPushButton *cmbButton[4] = {};
    QLabel *lblCurrent = nullptr;

private:
    void cmbButton_Click(int index);
    void lstChecks_Click();
    void lstChecks_ItemCheck();
    // Mode 0.
    void newCheck();
    void deleteChecks();
    void setCurrent();
    // Modes 1 to 3.
    void addItem();
    void removeItems();
    void takeTickedItems();
    void merge();
    bool anyChecked() const;
    // The item the list shows selected: the check to make current, or the target to merge into.
    QListWidgetItem *selectedItem() const;
    qint64 keyOf(const QListWidgetItem *item) const;

    Workspace &m_ws;
    bool m_maintainChecks = false;   // the user holds 维护盘库记录
};

// Opens the window in mode lAction; true when the user asked there for a new stock check.
bool ShowCheckManWindow(Workspace &ws, int lAction);

} // namespace kv
