#pragma once
// The goods window ("货品信息管理"): a tree of the categories and names of goods and of kits, the
// list of the rows of the node last opened, one editor per field of the current row, and the
// commands that add, save, delete, replace a column, search, refresh and show references. Opened
// modally by ShowGoodMan; a new window for every opening.
#include "core/RecordLookups.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class DataGrid;
class DataSource;
class Database;
class RegistrySettings;
class UserService;
struct GoodsNode;

// What the goods window works with.
struct GoodsWindowContext
{
    Database &db;
    UserService &ui;
    // The logged-in user's right of a category (0 view, 1 operation, 2 query, 3 maintenance) and
    // index; none refuses every right.
    std::function<bool(int category, int index)> hasRight{};
    // The account set's settings the window follows.
    bool AutoCapital = true;
    bool AutoJump = true;
    bool AffirmNeeded = false;
    // The last search of every grid of the program; nullptr: the window keeps its own.
    LastSearch *lastSearch = nullptr;
    // The per-user store of placement and widths; nullptr: the program's own.
    RegistrySettings *appSettings = nullptr;
    // The reference-information window on a goods ID, and the kit window on a kit ID. Without one
    // its menu command stays disabled.
    std::function<void(qint64 goodsId)> showRefers{};
    std::function<void(qint64 kitId)> showGGroups{};
    // The keyboard the searches ask for Ctrl; nullptr: the application's.
    const KeyboardState *keyboard = nullptr;
};

class frmGoodMan : public QDialog
{
    Q_OBJECT
public:
    explicit frmGoodMan(GoodsWindowContext context, QWidget *parent = nullptr);
    ~frmGoodMan() override;

    // The window's loading: the tree's roots, the list of all goods, placement and rights.
    void Load();
    // Closes the list and saves placement and column widths; runs once.
    void Unload();
    // Lays the window out for its present size.
    void SizeControl();
    // Moves the list to the first row of goods id; false when the list does not hold it.
    bool moveToGoods(qint64 id);

    // The ShowGoodMan launcher: opens a new goods window modally over owner, on goods id when it is
    // above 0, and unloads it when it is closed. Returns 1, or 0 after showing a failure.
    static int ShowModal(GoodsWindowContext context, qint64 id, QWidget *owner = nullptr);

    // --- controls, named as the window names them ---
    QTreeWidget *tvwTypes;
    DataGrid *DBGrid;
    DataSource *datData;
    QGroupBox *fmeFme;
    QList<QLabel *> lblLabel;
    QList<QLineEdit *> txtNewInf;
    QLabel *lblInfo[2];
    QPushButton *cmdChange;
    QPushButton *cmdSearch;
    QPushButton *cmdAdd;
    QPushButton *cmdDelete;
    QPushButton *cmdStock;
    QPushButton *cmdReplace;
    QPushButton *cmdRefresh;
    QPushButton *cmdExit;
    QMenu *mnuReference;
    QAction *mnuNormal;
    QAction *mnuComplex;

    // --- window state ---
    bool bFilling = false;
    bool bCanMaintain = false;
    bool bNewRecord = false;
    bool bComplex = false;
    // The index of the node whose rows the list shows, as text; empty before the first list.
    QString treeTag() const;

    // --- handlers ---
    void LoadGoodsGrid();
    void ExpandTypeNode(QTreeWidgetItem *node, bool bNoLock, bool bExpand);
    QTreeWidgetItem *GetRootNode(QTreeWidgetItem *node) const;
    void SetEditMode(bool bNew);
    QString GetFieldText(const QString &field) const;
    QString GetKeyValues() const;
    void cmdAdd_Click();
    void cmdChange_Click();
    void cmdDelete_Click();
    void cmdReplace_Click();
    void cmdSearch_Click();
    void FindInGrid(bool bRepeat, bool bBackward);
    void cmdRefresh_Click();
    void cmdStock_Click();
    void cmdExit_Click();
    void mnuNormal_Click();
    void mnuComplex_Click();
    void datData_Reposition();

protected:
    // Reads the list again after a command has stored its change.
    virtual void requeryList();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void buildControls();
    void buildGridColumns();
    void ensureEditorPairs(int count);
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &text, const QString &tag);
    void addRoots();
    void setTreeTag(const QString &tag);
    int nodeIndex(const QTreeWidgetItem *node) const;
    GoodsNode nodeOf(QTreeWidgetItem *node) const;
    void updateNodeIcons(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void txtNewInf_Change();
    // A cell of the current row written in the grid: its editor shows the stored value again.
    void cellsWritten(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    // Writes a cell still being typed into, before another window is opened from this one.
    void writeOpenCell();
    // Reads the list again when a window opened from this one has closed.
    void listAgainAfterAnotherWindow();
    bool editorKeyPress(QLineEdit *editor, QKeyEvent *event);
    bool editorInputMethod(QLineEdit *editor, QInputMethodEvent *event);
    bool windowKeyDown(QKeyEvent *event);
    void DBGrid_RowColChange(int previousRow, int previousColumn);
    void DBGrid_DblClick();
    bool DBGrid_EnterKey();
    QStringList editorFields() const;
    qint64 currentId() const;
    int px(int twips) const;
    int tw(int pixels) const;
    void showFailure(const QString &text);
    // The text a failure shows: a database condition's message, else what the exception says.
    static QString errorText(const std::exception &e);
    void lockDrawing(bool lock);

    GoodsWindowContext m_ctx;
    LastSearch m_ownSearch;
    std::unique_ptr<KeyboardState> m_ownKeyboard;
    QList<QTreeWidgetItem *> m_nodes;   // by index - 1, in the order they were added
    int m_lockDepth = 0;
    bool m_unloaded = false;
    bool m_treePress = false;
    bool m_programSelect = false;
    bool m_rewriting = false;
    // The texts the editors were filled with from the current row, by editor: a save of that row
    // writes only the fields whose editor the user changed since.
    QStringList m_filledTexts;
    // The rows of the list as counted when it was last read (-1 until then): the counter shows it at
    // every row change without counting the whole list again.
    qint64 m_listCount = -1;
};


} // namespace kv
