#pragma once
// "高级配置": the alignment, width, number format and word wrap of the columns of one column set, in
// the display style or the report style; also deletes a column's definition from the set. Edits stay
// in memory (cCols, taken by the caller when Apply); deletions are stored at once.
#include "reports/cColumns.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kv {

class Workspace;

class frmAdvantage : public QDialog
{
    Q_OBJECT
public:
    explicit frmAdvantage(Workspace &ws, QWidget *parent = nullptr);
    ~frmAdvantage() override;

    // Loads set ItemId in the style ColStyle (0 display, any other value report); the settings of the
    // caller's columns Cols win over the stored ones. An empty Cols receives a new empty set.
    void ShowInfo(qint64 ItemId, std::unique_ptr<cColumns> &Cols, int ColStyle);

    std::unique_ptr<cColumns> cCols;
    bool Apply = false;
    // Captions whose stored rows 删除 removed (at once, whether the dialog ends with OK or not).
    QStringList Deleted;

    QRadioButton *optStyle[2]{};
    QListWidget *lstField = nullptr;
    QGroupBox *fraAlign = nullptr;
    QRadioButton *optAlign[3]{};
    QLabel *lblWidth = nullptr;
    QLabel *lblFormat = nullptr;
    QLineEdit *txtWidth = nullptr;
    QLineEdit *txtFormat = nullptr;
    QCheckBox *chkWordWrap = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdDelete = nullptr;

private:
    // The column of the selected line, nullptr when none is selected.
    cColumn *selected();
    void lstField_Click();
    void cmdDelete_Click();

    Workspace &m_ws;
    qint64 m_itemId = 0;
};

} // namespace kv
