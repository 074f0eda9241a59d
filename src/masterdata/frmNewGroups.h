#pragma once
// The new-kit dialog "新建套件": the goods code, category, name, model, unit and alert stock of a new
// kit, helped by lists of the values existing kits use; checked for uniqueness among all goods,
// inserted as a goods record with Complex True, and announced by NewGroup.
#include "masterdata/PartnerKitContext.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class frmNewGroups : public QDialog
{
    Q_OBJECT
public:
    explicit frmNewGroups(const PartnerKitContext &context, QWidget *parent = nullptr);

    // Loading: fills the category list (and through it the names and models), the unit list, and
    // sets the alert stock to "0".
    void Load();
    // Fills one list with the distinct values of a goods field among kits, limited to a category
    // (and a name) when given, and chooses the first entry.
    void FillLists(QComboBox *list, const QString &field, const std::optional<QString> &category = {},
                   const std::optional<QString> &name = {});

    // --- controls ---
    QLineEdit *txtCInfo[2] = {};   // 0 goods code, 1 alert stock
    QComboBox *cmbCInfo[4] = {};   // 0 category, 1 name, 2 model, 3 unit
    QLabel *lblInfo[6] = {};
    QLabel *imgKey = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmbCInfo_Click(int index);

signals:
    // A kit was created: its ID (always 0 here; the receiver finds the kit by its code) and its code.
    void NewGroup(qint64 id, const QString &code);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *fieldOf(QObject *watched) const;

    PartnerKitContext m_ctx;
    bool m_written = false;   // the kit has been written; the dialog is on its way out
};

} // namespace kv
