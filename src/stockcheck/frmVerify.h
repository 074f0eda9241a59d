#pragma once
// The stock verification window "系统数据合法性校验": runs one of five consistency checks over the
// whole account set, lists the goods that fail it and repairs them automatically (VerifyGoods) or by
// hand (the goods data adjustment window).
#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class Workspace;

class frmVerify : public QDialog
{
    Q_OBJECT
public:
    explicit frmVerify(Workspace &ws, QWidget *parent = nullptr);
    ~frmVerify() override;

    // Selects tab 1..5 (which shows it).
    void selectTab(int tab);
    // Shows the selected tab: description, columns, an empty list, "检查结果:(未知)".
    void InfoShow(bool bShowTab = false);
    // The check of the selected tab (1..5).
    int check() const;

    QTabBar *tbsVerify = nullptr;
    QLabel *lblLabel[2] = {};
    QTreeWidget *lstVerify = nullptr;
    QPushButton *cmdVerify = nullptr, *cmdAdjust = nullptr, *cmdVerSingle = nullptr, *cmdVerMultics = nullptr,
                *CancelButton = nullptr;
    QCheckBox *chkAutoVerify = nullptr;

private:
    class Busy;
    void cmdVerify_Click();
    void cmdVerSingle_Click();
    void cmdVerMultics_Click();
    void cmdAdjust_Click();
    void lstVerify_ColumnClick(int column);
    void chkAutoVerify_Click();
    // Repairs the goods of one list item; true when VerifyGoods ran to its end.
    bool repair(int row, bool quiet);
    std::optional<QString> listedGoodsCode(const QTreeWidgetItem *item) const;
    // The item the list shows selected; none when no item is.
    QTreeWidgetItem *selectedItem() const;
    void setTimer(bool on);

    Workspace &m_ws;
    bool m_autoVerify = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace kv
