#pragma once
// The goods data adjustment window "货品数据统调": the stock rows or cost layers of one goods item in an
// editable grid, rows added and deleted by hand, the goods record's average price and stock value,
// and a check of the three against each other. Changes are written straight into the account set.
#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace kv {

class DataGrid;
class DataSource;
class Workspace;

class frmModify : public QDialog
{
    Q_OBJECT
public:
    explicit frmModify(Workspace &ws, QWidget *parent = nullptr);
    ~frmModify() override;

    // Rebuilds the grid's columns for the selected tab and shows the goods item in the code box.
    void tbsStrip_Click();
    // Shows the goods item: sCode trimmed into the code box first unless blank.
    void InfoShow(const QString &sCode = {});
    // The grid's columns from the tab's column set (0 stock rows, 1 cost layers).
    void SetupGridColumns(int tab);

    QLabel *lblTitle[6] = {};   // 0 "货品编码:", 1 description, 2 "数量合计:", 3 quantity, 4 "金额合计:", 5 amount
    QLineEdit *txtGoodCode = nullptr;
    QPushButton *cmdTrack = nullptr;
    QTabBar *tbsStrip = nullptr;
    DataGrid *dbgDetail = nullptr;
    DataSource *dtaST = nullptr;
    QLabel *lblSummary[2] = {};
    QLineEdit *txtSummary[2] = {};
    QPushButton *cmdAdd = nullptr, *cmdDelete = nullptr, *cmdVerify = nullptr, *cmdRefresh = nullptr,
                *cmdClose = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    int tab() const;
    QString code() const;
    void cmdTrack_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdVerify_Click();
    // Writes a cell or an amount box still being typed into.
    void writeOpenCell();
    void summaryGotFocus(int box);
    bool summaryLostFocus(int box);

    Workspace &m_ws;
    QString m_noted[2];
    // The box's amount could not be written and the focus is sent back to it: taking the focus again
    // must not note the refused amount as the stored one, or leaving the box would write nothing.
    bool m_refocused[2] = {false, false};
    // The goods item whose record the amount boxes show (none for a code no goods has): a code typed
    // into the box since is not shown yet, and an amount typed under the shown description belongs to
    // the shown goods, even when another workstation renamed it or gave its code to another item.
    std::optional<qint64> m_shownGoods;
};

// Opens the window on a goods code (lLeft, lTop in twips; negative centres the window on that axis)
// with the code box and picker enabled or not, shows it modally. Requires the right 货品数据统调.
// Returns whether the window was shown.
bool ShowModifyWindow(Workspace &ws, const QString &sGoodCode, int lLeft, int lTop, bool bEnabled);

} // namespace kv
