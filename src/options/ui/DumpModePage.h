#pragma once
// The page 特殊处理 of the options dialog: lists, shows, edits, adds, renames, saves and deletes
// the processing modes. It works on a mode object of its own, so a change it has not saved never
// reaches the mode that document entry posts with.
#include "posting/clsDumpMode.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {

class Workspace;

class DumpModePage : public QWidget
{
    Q_OBJECT
public:
    explicit DumpModePage(Workspace &ws, QWidget *parent = nullptr);

    // Fills the mode list and the related list from the account set and shows the first mode.
    void LoadDumpModes();
    // Shows the attributes of the mode and which controls may change.
    void DumpInfTrans();
    const clsDumpMode &mode() const { return m_mode; }

private:
    bool m_working = false;   // a command of the page is running
    void chooseMode();
    void listClicked(int list);
    void add();
    void remove();
    void save();
    // Before a save without a new name: the name stored now, also in the lists.
    void takeToNameBox();
    void takeStoredName(int selected);
    // After a save with a new name: the name the account set holds, back in the lists if it refused.
    void keepStoredName(int selected, const QString &former);
    QVariant storedName();   // the loaded mode's name as the account set holds it now
    void showName(int selected, const QString &name);   // in the mode, both lists and the name box
    void enableLists(bool on);
    Database &db();

    Workspace &m_ws;
    clsDumpMode m_mode;
    QComboBox *cmbDumpMode[4]{};
    QLineEdit *txtDumpMode = nullptr;
    QCheckBox *chkRal[2]{};
    QRadioButton *optRalMain[2]{};
    QCheckBox *chkAvPrice = nullptr;
    QCheckBox *chkCheckNeeded = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDel = nullptr;
    QPushButton *cmdSave = nullptr;
};

} // namespace kv
