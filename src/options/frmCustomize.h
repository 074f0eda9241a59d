#pragma once
// The window 数据库定制: on 字段定制 the fields of a chosen table are edited in memory and applied in
// one go, and user tables are created and dropped; on 运行脚本 the scripts of the four document kinds
// are edited and saved together.
#include "options/CustomTableInfo.h"
#include "options/FieldEdits.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kv {

class Workspace;

class frmCustomize : public QDialog
{
    Q_OBJECT
public:
    explicit frmCustomize(Workspace &ws, QWidget *parent = nullptr);

private:
    bool m_working = false;   // a command of the window is at work
    std::function<void()> alone(void (frmCustomize::*command)());
    void buildFieldsPage(QWidget *page);
    void buildScriptsPage(QWidget *page);
    void reload();
    void ShowTabPage();
    void cboTables_Click();
    void lstField_Click();
    void cboStyle_Click();
    void txtValue_Change();
    void chkOption_Click(int index);
    void cboDefault_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdRename_Click();
    void cmdCreate_Click();
    void cmdDrop_Click();
    void cmdExcute_Click();
    void cboProcedure_Click();
    void txtScript_Change();
    void SaveScripts();
    FieldEdit *selectedEdit();
    CustomTableInfo *chosenTable();
    CustomTableInfo *chosenScriptTable();
    void reloadMainViews();

    Workspace &m_ws;
    CustomTables m_tables;
    QHash<QString, QStringList> m_scriptsRead;   // by record table: the scripts as last read or saved
    FieldEdits m_edits;
    QStringList m_takenNames;   // names the chosen record table's views show from other tables
    bool m_mayAdd = false;
    bool m_scripted = false;
    bool m_writingWidth = false;
    bool m_showing = false;

    QTabWidget *tbsCustomize = nullptr;
    QComboBox *cboTables = nullptr;
    QToolButton *cmdCreate = nullptr;
    QToolButton *cmdDrop = nullptr;
    QListWidget *lstField = nullptr;
    QComboBox *cboStyle = nullptr;
    QLineEdit *txtValue = nullptr;
    QLineEdit *txtDefault = nullptr;
    QCheckBox *chkOption[3]{};
    QLabel *lblDefault = nullptr;
    QComboBox *cboDefault = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdRename = nullptr;
    QPushButton *cmdExcute = nullptr;
    QPushButton *cmdClose = nullptr;
    QComboBox *cboActions = nullptr;
    QComboBox *cboProcedure = nullptr;
    QPlainTextEdit *txtScript = nullptr;
};

} // namespace kv
