#pragma once
// The dialog 系统选项: the general settings of the open account set and the user's start choice on
// the pages 通用选项, 输入控制 and 杂项, with the pages 显示/报表 and 特殊处理 that store their own data.
#include "options/Options.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kv {

class DumpModePage;
class TitlePage;
class Workspace;

class frmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit frmOptions(Workspace &ws, QWidget *parent = nullptr);
    ~frmOptions() override;

    // Saves pages 1, 2 and 5: 0 when everything was committed, 1 otherwise.
    int SaveOptions();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildGeneralPage(QWidget *page);
    void buildInputPage(QWidget *page);
    void buildMiscPage(QWidget *page);
    void load();
    void optDataPath_Click();
    void optShieldMode_Click(int index);
    void cmdRemote_Click();
    OptionsForm form() const;
    OptionsContext context();

    Workspace &m_ws;
    std::unique_ptr<RegistrySettings> m_store;

    QTabWidget *tbsOptions = nullptr;
    QRadioButton *optAppliance[3]{};
    QRadioButton *optDataPath[2]{};
    QLabel *lblDataAddress = nullptr;
    QLineEdit *txtDataAddress = nullptr;
    QPushButton *cmdRemote = nullptr;
    QCheckBox *chkBackUp[3]{};
    QComboBox *cboCost = nullptr;
    QLineEdit *txtTimeLimit[2]{};
    QCheckBox *chkCheck[3]{};
    QRadioButton *optCancel[2]{};
    QRadioButton *optShieldMode[3]{};
    QCheckBox *chkShield[2]{};
    QCheckBox *chkIME[6]{};
    QCheckBox *chkAutoRoll = nullptr;
    QCheckBox *chkTNStyle = nullptr;
    QCheckBox *chkSchedule = nullptr;
    QCheckBox *chkAutoReport = nullptr;
    QLineEdit *txtWrapWidth = nullptr;
    QCheckBox *chkMultiPos = nullptr;
    QComboBox *cboDecimals = nullptr;
    QLineEdit *txtBorder[4]{};
    QComboBox *cboRange[3]{};
    QLineEdit *txtRange = nullptr;
    DumpModePage *m_dumpModes = nullptr;
    TitlePage *m_titles = nullptr;
    // A save is running: its questions leave the dialog's buttons within reach.
    bool m_saving = false;
};

} // namespace kv
