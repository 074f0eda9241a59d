#pragma once
// The split window "数据库拆分工具--拆分条件": goods categories, goods codes and advanced conditions
// choose the goods whose data a new account set keeps; 执行 writes that set beside the open one,
// which is only read.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabBar;

namespace kv {

class Workspace;

class frmDevider : public QDialog
{
    Q_OBJECT
public:
    explicit frmDevider(Workspace &ws, QWidget *parent = nullptr);

    // The split condition (old dialect) of the items chosen; "" when nothing is chosen.
    QString BuildCondition();

    QTabBar *tbsOption = nullptr;
    QListWidget *lstDivider = nullptr;
    QLabel *lblInfo[2] = {};
    QCheckBox *chkOption = nullptr, *chkRemain = nullptr, *chkReverse = nullptr;
    QPushButton *cmdClear = nullptr, *cmdCombine = nullptr, *cmdEdit = nullptr, *cmdAdd = nullptr,
                *cmdDel = nullptr, *cmdExcute = nullptr, *cmdClose = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool RefreshItems(bool store, bool storeOnly);
    void storeList();
    void fillList(int tab);
    QString AskTargetFile();
    void addItems();
    void removeItems();
    void combineConditions();
    void editCondition();
    void split();
    QStringList tickedEntries() const;
    QStringList allEntries() const;
    int shownTab() const;   // 1..3, the tab chosen now

    Workspace &m_ws;
    QStringList m_items[3];   // per tab, the items joined and split at ";"
    int m_listedTab = 0;      // the tab whose items the list shows (0 before the first fill)
};

} // namespace kv
