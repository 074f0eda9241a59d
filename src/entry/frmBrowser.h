#pragma once
// The related-processing search "相关处理快速检索": the processing records of a period that still
// have a quantity open to offset, narrowed to the related mode, the related unit and the line's
// goods; the chosen record and the quantity and value to offset go back into CurrentDumpMode.
#include "entry/EntryContext.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QDialog>
#include <QMap>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QAction;

namespace kv {

class DataGrid;
class DataSource;
class RegistrySettings;

class frmBrowser : public QDialog
{
    Q_OBJECT

public:
    explicit frmBrowser(const EntryContext &context, QWidget *parent = nullptr);
    ~frmBrowser() override;

    // frmBrowser (Load): the search date and period step from the settings, the two filter lists
    // (the goods filter left unselected: the opener's choice starts the first search).
    void Load();
    // frmBrowser (Unload): closes the result and keeps the search date and 禁用相关.
    void Unload();

    // The goods of the entry line and its related unit, set by the opener.
    QString sGoodCode;
    QString sKinds;
    QString sRalUnit;

    // Integer settings of the program's store and of the program folder's store.
    int appSetting(const QString &key, int def) const;
    int folderSetting(const QString &key, int def) const;

    // --- controls ---
    QToolBar *tbToolBar = nullptr;
    QMap<QString, QAction *> Buttons;   // "Back", "Forward", "Quick", "Today"
    QMap<int, QLineEdit *> txtDistrict;
    QMap<int, QComboBox *> cboDistrict;
    QCheckBox *chkRalState = nullptr;
    QLabel *lblTitle = nullptr;
    QMap<int, QLabel *> lblInfo;
    QMap<int, QLineEdit *> txtAmount;
    DataGrid *DBGrid = nullptr;
    DataSource *dtaDistrict = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    QDateTime SearchDate;
    int LastSortCol = 0;
    bool HeadClicked = false;
    QString SortOrder;

    // Handlers, as the toolkit raises them.
    void OKButton_Click();
    void CancelButton_Click();
    void tbToolBar_ButtonClick(const QString &key);
    void cboDistrict_Click(int Index);
    void chkRalState_Click();
    void DBGrid_DblClick();
    void DBGrid_HeadClick(int ColIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildDesign();
    void SearchRelated(int c, QDateTime &date);
    void dtaDistrict_Reposition();
    void txtAmount_Change(int Index);
    void txtAmount_LostFocus(int Index);
    void formatAmount(int Index);
    std::optional<Currency> boxAmount(int Index) const;
    QString savedText(int Index) const;
    RegistrySettings &appStore() const;
    RegistrySettings &folderStore() const;

    EntryContext m_ctx;
    mutable std::unique_ptr<RegistrySettings> m_ownApp;
    mutable std::unique_ptr<RegistrySettings> m_ownFolder;
    QString SavedAmount;
    QString SavedMoney;
    bool m_unloaded = false;
    bool m_rebinding = false;
    bool m_formatting = false;   // an amount box is being formatted, not changed
    // The amount each box shows rounded to its format: a value of 16.125 reads "￥16.13" and must
    // still offset 16.125, or the record keeps a part of a cent open that no later line can take.
    QMap<int, Currency> m_shownAmount;
};

} // namespace kv
