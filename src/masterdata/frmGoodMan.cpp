/*
 * Builds the goods window and runs its tree, list, layout and editors. A click or key move in the
 * tree leads to ExpandTypeNode, which reads child nodes and calls LoadGoodsGrid when the node is
 * not the one already listed. The opened list supplies the field names from which SizeControl
 * makes and places the editors, and its record changes fill them. The constructor creates the
 * controls, Load must follow to read data and apply rights, and Unload closes the list and stores
 * the layout. The tree tag, bFilling, m_programSelect and the drawing lock keep these steps from
 * setting each other off.
 */
#include "masterdata/frmGoodMan.h"

#include "core/ui/FormState.h"
#include "core/ui/RecordFinding.h"
#include "core/WindowState.h"
#include "core/ui/TypedText.h"
#include "entry/ui/EntryKeyNavigate.h"
#include "masterdata/GoodsRules.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

namespace kv {

namespace {

// The roots hold "G" or "C" here, and the nodes below them hold the name of the field their text
// comes from.
constexpr int kTagRole = Qt::UserRole;
// The node's number in m_nodes, counted from 1, so that 0 can mean no node.
constexpr int kIndexRole = Qt::UserRole + 1;

const QString kTagGoods = QStringLiteral("G");
const QString kTagKits = QStringLiteral("C");
const QString kCategory = QStringLiteral("类别");
const QString kName = QStringLiteral("名称");
const QString kCaption = QStringLiteral("货品信息管理");
const QString kButtonOrder =
    QStringLiteral("cmdChange;cmdSearch;cmdAdd;cmdDelete;cmdStock;cmdReplace;cmdRefresh;cmdExit");

// The grid passes false for longCounts and the editors pass true, so a Long field stands left in
// the list and right in its editor.
bool rightAligned(FieldType type, bool longCounts)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double:
        return true;
    case FieldType::Long:
        return longCounts;
    default:
        return false;
    }
}

} // namespace

frmGoodMan::frmGoodMan(GoodsWindowContext context, QWidget *parent) : QDialog(parent), m_ctx(std::move(context))
{
    // The context holds only a plain pointer, so a keyboard made here is kept alive by
    // m_ownKeyboard as long as the window.
    if (!m_ctx.keyboard) {
        m_ownKeyboard = std::make_unique<QtKeyboardState>();
        m_ctx.keyboard = m_ownKeyboard.get();
    }
    if (!m_ctx.lastSearch)
        m_ctx.lastSearch = &m_ownSearch;
    buildControls();
}

// After ShowModal has already called Unload, this second call returns at once on m_unloaded.
frmGoodMan::~frmGoodMan()
{
    Unload();
}

// Positions in this window are written in twips, 1440 to the inch: at 96 dpi, 1440 twips are 96
// pixels.
int frmGoodMan::px(int twips) const
{
    return twipsToPixels(twips, logicalDpiX());
}

int frmGoodMan::tw(int pixels) const
{
    return pixelsToTwips(pixels, logicalDpiX());
}

void frmGoodMan::buildControls()
{
    setObjectName(QStringLiteral("frmGoodMan"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    resize(px(8500), px(6800));

    tvwTypes = new QTreeWidget(this);
    tvwTypes->setObjectName(QStringLiteral("tvwTypes"));
    tvwTypes->setHeaderHidden(true);
    tvwTypes->setColumnCount(1);
    tvwTypes->setGeometry(px(120), px(120), px(2205), px(1935));
    // Mouse events of an item view arrive at its viewport, so the press that sets m_treePress can
    // be seen only there.
    tvwTypes->viewport()->installEventFilter(this);
    connect(tvwTypes, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // The press has done its part by now. Left set, the flag would make the next move by
        // keyboard look like a mouse press and list nothing.
        m_treePress = false;
        try {
            if (item)
                ExpandTypeNode(item, false, true);
        } catch (...) {
        }
    });
    // The keyboard moves the selection too; a mouse press is handled when it has clicked.
    connect(tvwTypes, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                // Icons follow the selection even when the code moves it, so this comes before the
                // test that leaves out such moves.
                updateNodeIcons(current, previous);
                if (m_programSelect || m_treePress || !current)
                    return;
                try {
                    // Moving through the tree with the keys lists each node without folding or
                    // unfolding it; a node read before would otherwise toggle.
                    const bool expanded = current->isExpanded();
                    ExpandTypeNode(current, false, false);
                    current->setExpanded(expanded);
                } catch (...) {
                }
            });

    datData = new DataSource(this);
    datData->setObjectName(QStringLiteral("datData"));
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setUserService(&m_ctx.ui);
    DBGrid->setAutoSort(false);
    DBGrid->setAllowUpdate(false);
    DBGrid->setGeometry(px(2400), px(120), px(4695), px(1935));
    DBGrid->setDataSource(datData);
    // Key columns are refused here as well as in DBGrid_RowColChange, which switches updating for
    // the grid as a whole when the column changes.
    DBGrid->setEditFilter([this](int column) {
        static const QStringList keys = {QStringLiteral("ID"), QStringLiteral("货品编码"), kCategory, kName,
                                         QStringLiteral("型号")};
        return bCanMaintain && !keys.contains(DBGrid->columnCaption(column));
    });
    DBGrid->installEventFilter(this);
    // A negative count makes the next datData_Reposition count the rows again; until the next
    // reload the stored number is shown.
    connect(datData, &DataSource::reloaded, this, [this] { m_listCount = -1; });
    connect(datData, &DataSource::reposition, this, [this] { datData_Reposition(); });
    connect(datData->model(), &QAbstractItemModel::dataChanged, this, &frmGoodMan::cellsWritten);
    connect(DBGrid, &DataGrid::rowColChange, this, &frmGoodMan::DBGrid_RowColChange);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] { DBGrid_DblClick(); });

    fmeFme = new QGroupBox(QStringLiteral("详细资料"), this);
    fmeFme->setObjectName(QStringLiteral("fmeFme"));
    fmeFme->setGeometry(px(120), px(2160), px(6960), px(1720));
    // The first pair must exist before the rest: later pairs copy its enabled state, and
    // SizeControl takes the editor height from it.
    ensureEditorPairs(1);
    lblLabel[0]->setText(QStringLiteral("货品编码:"));

    const QString infoTexts[2] = {QStringLiteral("记录:"), QStringLiteral("0")};
    for (int i = 0; i < 2; ++i) {
        lblInfo[i] = new QLabel(infoTexts[i], this);
        lblInfo[i]->setObjectName(QStringLiteral("lblInfo_%1").arg(i));
        lblInfo[i]->adjustSize();
        lblInfo[i]->move(px(i == 0 ? 120 : 600), px(4395));
    }

    struct ButtonDef
    {
        // The address of the window's own member, so the loop below can store the new button in
        // it.
        QPushButton **button;
        const char *name;
        QString caption;
        QString tip;
        int left;
    };
    const ButtonDef buttons[] = {
        {&cmdChange, "cmdChange", QStringLiteral("更改(&S)"), QStringLiteral("快捷键F2或\"Ctrl+S\""), 1080},
        {&cmdSearch, "cmdSearch", QStringLiteral("查找(&F)"), QStringLiteral("快捷键F3或\"Ctrl+F\""), 1902},
        {&cmdAdd, "cmdAdd", QStringLiteral("增加(&N)"), QStringLiteral("快捷键F4或\"Ctrl+N\""), 2724},
        {&cmdDelete, "cmdDelete", QStringLiteral("删除(&D)"), QStringLiteral("快捷键\"Ctrl+D\""), 3546},
        {&cmdStock, "cmdStock", QStringLiteral("参考(&R)"), QStringLiteral("快捷键\"Ctrl+R\""), 4368},
        {&cmdReplace, "cmdReplace", QStringLiteral("替代(&P)"), QStringLiteral("快捷键F6"), 5190},
        {&cmdRefresh, "cmdRefresh", QStringLiteral("刷新(&R)"), QStringLiteral("快捷键F5"), 6012},
        {&cmdExit, "cmdExit", QStringLiteral("退出(&X)"), QStringLiteral("快捷键\"Alt+F4\""), 6840},
    };
    for (const ButtonDef &def : buttons) {
        auto *b = new QPushButton(def.caption, this);
        b->setObjectName(QString::fromLatin1(def.name));
        b->setToolTip(def.tip);
        // Enter in an editor moves to the next field; it never presses a button.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setGeometry(px(def.left), px(4305), px(800), px(360));
        // With the focus on a button, the window's command keys still reach windowKeyDown through
        // the filter.
        b->installEventFilter(this);
        *def.button = b;
    }
    // 800 twips as designed, all wider alike where the font would clip a caption: the row of
    // buttons is laid out for one width.
    int buttonWidth = px(800);
    for (const ButtonDef &def : buttons) {
        QPushButton *b = *def.button;
        // The "&" only marks the access key and is not drawn, so it is left out of the measured
        // width; 12 pixels are added for the space around the text. A caption 50 pixels wide asks
        // for 62, and if that is the widest, all the buttons get 62.
        buttonWidth = qMax(buttonWidth, b->fontMetrics().horizontalAdvance(QString(def.caption).remove(QLatin1Char('&'))) + 12);
    }
    for (const ButtonDef &def : buttons)
        (*def.button)->resize(buttonWidth, (*def.button)->height());
    // Both wait for a reason to be usable: cmdChange for a changed text or a new record,
    // cmdReplace for a grid column that may be replaced.
    cmdChange->setEnabled(false);
    cmdReplace->setEnabled(false);
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChange_Click(); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdStock, &QPushButton::clicked, this, [this] { cmdStock_Click(); });
    connect(cmdReplace, &QPushButton::clicked, this, [this] { cmdReplace_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // cmdStock opens this menu only below the kits root; elsewhere it goes straight to the normal
    // reference.
    mnuReference = new QMenu(QStringLiteral("Reference"), this);
    mnuReference->setObjectName(QStringLiteral("mnuReference"));
    mnuNormal = mnuReference->addAction(QStringLiteral("普通参考(&N).."));
    mnuNormal->setObjectName(QStringLiteral("mnuNormal"));
    mnuComplex = mnuReference->addAction(QStringLiteral("套件配置(&C).."));
    mnuComplex->setObjectName(QStringLiteral("mnuComplex"));
    mnuReference->setDefaultAction(mnuNormal);
    connect(mnuNormal, &QAction::triggered, this, [this] { mnuNormal_Click(); });
    connect(mnuComplex, &QAction::triggered, this, [this] { mnuComplex_Click(); });

    // Keys go to the tree itself and not to its viewport, so it needs the filter as well.
    tvwTypes->installEventFilter(this);
}

// Only adds pairs and never removes one: with 3 present and a count of 5, indexes 3 and 4 are
// made. A label and its editor share one index, which is also the field's index in editorFields.
void frmGoodMan::ensureEditorPairs(int count)
{
    while (txtNewInf.size() < count) {
        const int k = int(txtNewInf.size());
        auto *label = new QLabel(fmeFme);
        label->setObjectName(QStringLiteral("lblLabel_%1").arg(k));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A user field's name as it is, never taken for formatting where it looks like markup.
        label->setTextFormat(Qt::PlainText);
        auto *editor = new QLineEdit(fmeFme);
        editor->setObjectName(QStringLiteral("txtNewInf_%1").arg(k));
        editor->installEventFilter(this);
        connect(editor, &QLineEdit::textChanged, this, [this] { txtNewInf_Change(); });
        label->setBuddy(editor);
        if (k > 0) {
            setTabOrder(txtNewInf.last(), editor);
            // Load may have disabled the editors for a user without the maintenance right, and a
            // pair made later must come up the same way.
            label->setEnabled(lblLabel[0]->isEnabled());
            editor->setEnabled(txtNewInf[0]->isEnabled());
        }
        // A child added to a parent that is already visible stays hidden until it is shown.
        label->show();
        editor->show();
        // Appended last, because setTabOrder above needs txtNewInf.last() to be the editor before
        // this one.
        lblLabel << label;
        txtNewInf << editor;
    }
}

// Locks are counted, so nested methods can each lock and unlock. During a refresh the depth goes
// 1, then 2 inside LoadGoodsGrid, back to 1, and drawing resumes only at 0. Each way out of a
// locking method must unlock once, or the window stays frozen.
void frmGoodMan::lockDrawing(bool lock)
{
    if (lock) {
        if (m_lockDepth++ == 0)
            setUpdatesEnabled(false);
    } else if (m_lockDepth > 0 && --m_lockDepth == 0) {
        setUpdatesEnabled(true);
    }
}

QString frmGoodMan::errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

void frmGoodMan::showFailure(const QString &text)
{
    m_ctx.ui.message(text, MsgIcon::Warning);
}

// --- opening and closing ---

void frmGoodMan::Load()
{
    try {
        // Without a hasRight function this is false, and the window opens for viewing only.
        bCanMaintain = m_ctx.hasRight && m_ctx.hasRight(3, 9);
        addRoots();
        QTreeWidgetItem *goodsRoot = tvwTypes->topLevelItem(0);
        // The tree tag is still empty and reads as 0, while the goods root has index 1. The two
        // differ, so this call also loads the first list.
        ExpandTypeNode(goodsRoot, false, false);
        if (DBGrid->columnCount() > 2)
            DBGrid->setCurrentColumn(1);
        const QRect before = geometry();
        FormPlacement(this, QStringLiteral("FormGood"), true, QStringLiteral("1000;1000;8500;6800;Normal"),
                      QStringLiteral("Normal"), false, false, m_ctx.appSettings);
        if (geometry().size() == before.size())
            SizeControl();
        if (datData->isEmpty()) {
            datData_Reposition();
        } else {
            datData->moveLast();
            datData->moveFirst();
            // A list of one row stays on it, so neither move announces the record change; the
            // editors the layout has just made would stay empty and a save would store them.
            datData_Reposition();
        }
        if (!bCanMaintain) {
            cmdChange->setEnabled(false);
            cmdDelete->setEnabled(false);
            cmdReplace->setEnabled(false);
        }
        cmdAdd->setEnabled(bCanMaintain);
        cmdStock->setEnabled(true);
        // The command needs both the right and a window to open.
        mnuNormal->setEnabled(m_ctx.hasRight && m_ctx.hasRight(2, 10) && bool(m_ctx.showRefers));
        mnuComplex->setEnabled(m_ctx.hasRight && m_ctx.hasRight(0, 9) && bool(m_ctx.showGGroups));
        // Disabling the first pair also settles the state of pairs made later, since
        // ensureEditorPairs copies it.
        if (!bCanMaintain) {
            for (QLabel *l : std::as_const(lblLabel))
                l->setEnabled(false);
            for (QLineEdit *e : std::as_const(txtNewInf))
                e->setEnabled(false);
        }
    } catch (const std::exception &e) {
        showFailure(errorText(e));
    }
}

void frmGoodMan::Unload()
{
    if (m_unloaded)
        return;
    // Set before the work starts, so that a step that fails is not tried again from the
    // destructor.
    m_unloaded = true;
    try {
        datData->close();
    } catch (...) {
    }
    // Each step has its own try block: a list that fails to close must not cost the user the
    // stored placement or column widths.
    try {
        FormPlacement(this, QStringLiteral("FormGood"), false, {}, {}, false, false, m_ctx.appSettings);
    } catch (...) {
    }
    try {
        int defWidth = 0;
        ColumnWidths(DBGrid, QStringLiteral("GoodGrid"), false, defWidth, m_ctx.appSettings);
    } catch (...) {
    }
}

bool frmGoodMan::moveToGoods(qint64 id)
{
    try {
        return datData->findWhere(DataSource::Find::First, QStringLiteral("ID = ?"), {id});
    } catch (const DbError &) {
        return false;
    }
}

// --- the tree ---

QTreeWidgetItem *frmGoodMan::addNode(QTreeWidgetItem *parent, const QString &text, const QString &tag)
{
    // Without a parent the item becomes a root of the tree.
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvwTypes);
    item->setText(0, text);
    item->setData(0, kTagRole, tag);
    m_nodes << item;
    // Read after the append, so numbering starts at 1: the goods root gets 1, the kits root 2 and
    // the first child 3. cmdRefresh_Click relies on the first two numbers.
    item->setData(0, kIndexRole, int(m_nodes.size()));
    const QStyle::StandardPixmap picture = parent ? QStyle::SP_DirClosedIcon : QStyle::SP_DriveHDIcon;
    item->setIcon(0, style()->standardIcon(picture));
    return item;
}

void frmGoodMan::addRoots()
{
    // Selecting the root below would otherwise be taken for a key move and would list it at once.
    m_programSelect = true;
    tvwTypes->clear();
    // Clearing the tree deletes its items, so the pointers kept here must go with them.
    m_nodes.clear();
    QTreeWidgetItem *goods = addNode(nullptr, goods::kRootGoods, kTagGoods);
    addNode(nullptr, goods::kRootKits, kTagKits);
    tvwTypes->setCurrentItem(goods);
    m_programSelect = false;
}

// Roots have no parent and keep their drive icon; below them the current node shows an open folder
// and the one just left a closed one.
void frmGoodMan::updateNodeIcons(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (previous && previous->parent())
        previous->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    if (current && current->parent())
        current->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
}

QString frmGoodMan::treeTag() const
{
    return tvwTypes->property("Tag").toString();
}

// An empty tag reads as 0, an index no node has. cmdRefresh_Click clears it for that reason, to
// make ExpandTypeNode load the list again.
void frmGoodMan::setTreeTag(const QString &tag)
{
    tvwTypes->setProperty("Tag", tag);
}

int frmGoodMan::nodeIndex(const QTreeWidgetItem *node) const
{
    return node ? node->data(0, kIndexRole).toInt() : 0;
}

QTreeWidgetItem *frmGoodMan::GetRootNode(QTreeWidgetItem *node) const
{
    while (node && node->parent())
        node = node->parent();
    return node;
}

// Collects the texts from the category down and leaves out the root's own. A name B under category
// A gives {A, B}, and a root gives an empty list, which stands for the whole branch.
GoodsNode frmGoodMan::nodeOf(QTreeWidgetItem *node) const
{
    GoodsNode n;
    QTreeWidgetItem *root = GetRootNode(node);
    n.kits = root && root->data(0, kTagRole).toString() == kTagKits;
    for (QTreeWidgetItem *i = node; i && i->parent(); i = i->parent())
        n.texts.prepend(i->text(0));
    return n;
}

// The node must already be the tree's current item, because LoadGoodsGrid takes its condition from
// the current item and not from this argument. bNoLock is for a caller that holds the drawing lock
// itself; bExpand says whether a node read just now is opened.
void frmGoodMan::ExpandTypeNode(QTreeWidgetItem *node, bool bNoLock, bool bExpand)
{
    if (!node)
        return;
    if (!bNoLock)
        lockDrawing(true);
    try {
        QTreeWidgetItem *root = GetRootNode(node);
        // Remembered for cmdChange_Click, which hands it to InsertGoods when a new row is stored.
        bComplex = root->data(0, kTagRole).toString() == kTagKits;
        const GoodsNode n = nodeOf(node);
        // Names are the lowest level and have nothing to read, and a node with children has been
        // read before. Both only fold or unfold.
        if (n.texts.size() >= 2 || node->childCount() > 0) {
            node->setExpanded(!node->isExpanded());
        } else {
            // Children of a root are categories, and children of a category are names.
            const QString field = n.texts.isEmpty() ? kCategory : kName;
            for (const QString &text : GoodsChildTexts(m_ctx.db, n))
                addNode(node, text, field);
            node->setExpanded(bExpand);
        }
    } catch (const std::exception &e) {
        // Drawing is released before the message, so the window can repaint behind it.
        if (!bNoLock)
            lockDrawing(false);
        showFailure(errorText(e));
        return;
    }
    if (!bNoLock)
        lockDrawing(false);
    // A second click on the listed node only folds it and does not read the list again.
    if (treeTag().toInt() != nodeIndex(node))
        LoadGoodsGrid();
    setTreeTag(QString::number(nodeIndex(node)));
}

// --- the list ---

void frmGoodMan::LoadGoodsGrid()
{
    lockDrawing(true);
    try {
        const QString fields = GoodsListFields(m_ctx.db, m_ctx.ui);
        // With no fields to show, the list, the title and the tree's selection stay as they are.
        if (fields.isEmpty()) {
            lockDrawing(false);
            return;
        }
        const GoodsNode node = nodeOf(tvwTypes->currentItem());
        const SqlCondition condition = GoodsNodeCondition(node);
        // The values travel apart from the SQL text, so a category or name with a quote in it
        // cannot break the statement.
        datData->open(m_ctx.db, GoodsListSql(fields, condition), condition.params, goods::kTable);
        if (!datData->isEmpty()) {
            datData->moveLast();
            datData->moveFirst();
        }
        setWindowTitle(kCaption + QStringLiteral(" -> ") + GoodsNodeCaption(node));
        buildGridColumns();
    } catch (const std::exception &e) {
        lockDrawing(false);
        showFailure(errorText(e));
        return;
    }
    lockDrawing(false);
}

void frmGoodMan::buildGridColumns()
{
    // A grid that already has fixed columns keeps them when another node is listed.
    if (!DBGrid->queryModel()->hasFixedColumns()) {
        QList<GridColumn> columns;
        for (const QString &field : datData->model()->fieldNames()) {
            GridColumn c;
            c.caption = field;
            c.field = field;
            const std::optional<FieldDef> def = m_ctx.db.field(goods::kTable, field);
            // A field the goods table does not define has no known type and stands left.
            c.alignment = def && rightAligned(def->type, false) ? 1 : 0;
            // A starting width; ColumnWidths, called below with true, then applies the stored ones
            // that Unload saves with false.
            c.widthTwips = 800;
            columns << c;
        }
        DBGrid->setColumns(columns);
        int defWidth = 0;
        ColumnWidths(DBGrid, QStringLiteral("GoodGrid"), true, defWidth, m_ctx.appSettings);
    }
}

// Gives the fields that get an editor, in list order: those of the goods table that the database
// does not number itself. If the list starts with an automatic ID, column 1 belongs to editor 0,
// the shift DBGrid_EnterKey counts on.
QStringList frmGoodMan::editorFields() const
{
    QStringList fields;
    if (!datData->isOpen())
        return fields;
    for (const QString &field : datData->model()->fieldNames()) {
        const std::optional<FieldDef> def = m_ctx.db.field(goods::kTable, field);
        if (def && !def->autoIncrement)
            fields << field;
    }
    return fields;
}

// 0 stands for no current row.
qint64 frmGoodMan::currentId() const
{
    return datData->hasCurrentRow() ? datData->value(QStringLiteral("ID")).toLongLong() : 0;
}

// --- the layout ---

void frmGoodMan::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // An exception must not pass from an event handler into Qt's event loop.
    try {
        SizeControl();
    } catch (...) {
    }
}

void frmGoodMan::SizeControl()
{
    if (isMinimized())
        return;
    lockDrawing(true);
    try {
        // Enlarges only the side that is too small: 8000 by 4000 twips becomes 8000 by 4965. On a
        // visible window the resize enters this method again through resizeEvent, which the
        // counted lock allows.
        if (tw(width()) < 7500 || tw(height()) < 4965) {
            resize(qMax(width(), px(7500)), qMax(height(), px(4965)));
        }
        // The editors come from the list's fields, so without an open list there is nothing to lay
        // out.
        if (!datData->isOpen()) {
            lockDrawing(false);
            return;
        }
        const int frameLeft = tw(fmeFme->x());
        // Leaves the same margin on the right as on the left: a window of 8500 twips with the
        // frame at 120 gives a frame of 8260.
        fmeFme->resize(px(tw(width()) - 2 * frameLeft), fmeFme->height());
        const QStringList fields = editorFields();
        ensureEditorPairs(int(fields.size()));
        // The style's own height less 60 twips, but at least 270: a hint of 400 gives 340, and one
        // of 300 gives 270.
        const int editorHeight = qMax(270, tw(txtNewInf[0]->sizeHint().height()) - 60);
        const GoodsEditorLayout layout = LayoutGoodsEditors(tw(fmeFme->width()), int(fields.size()), editorHeight);
        for (int k = 0; k < fields.size(); ++k) {
            QLabel *label = lblLabel[k];
            QLineEdit *editor = txtNewInf[k];
            // The label is its editor's buddy: an "&" in a field's name (R&D) is doubled so that it
            // shows as it is and marks no access key.
            label->setText(QString(fields[k]).replace(QLatin1Char('&'), QStringLiteral("&&")) + QLatin1Char(':'));
            // The plain field name, without the doubled "&" and the colon. GetFieldText and
            // cmdAdd_Click find an editor by it.
            label->setProperty("Tag", fields[k]);
            label->adjustSize();
            const GoodsEditorPlace &p = layout.editors[k];
            editor->setGeometry(px(p.left), px(p.top), px(p.width), px(editorHeight));
            const std::optional<FieldDef> def = m_ctx.db.field(goods::kTable, fields[k]);
            editor->setAlignment(def && rightAligned(def->type, true) ? Qt::AlignRight | Qt::AlignVCenter
                                                                      : Qt::AlignLeft | Qt::AlignVCenter);
            const int labelWidth = tw(label->width());
            // Centres the label on its editor: a label 14 pixels high beside an editor of 20
            // starts 3 pixels lower.
            label->move(px(GoodsLabelLeft(p, layout.columnWidth, labelWidth)),
                        editor->y() + (editor->height() - label->height()) / 2);
        }
        fmeFme->resize(fmeFme->width(), px(layout.frameHeight));
        // From here the window is laid out from the bottom up: buttons, then the frame above them,
        // then the grid in what is left. Each step uses the position set before it.
        const int top = tw(height()) - 450;
        ArrangeButtons(this, kButtonOrder, 60, top);
        const int infoTop = px(top) + (cmdAdd->height() - lblInfo[0]->height()) / 2;
        lblInfo[0]->move(lblInfo[0]->x(), infoTop);
        lblInfo[1]->move(lblInfo[1]->x(), infoTop);
        fmeFme->move(fmeFme->x(), px(top - 100) - fmeFme->height());
        // Ends the grid at the frame's right edge: a frame at 120 that is 6960 wide and a grid at
        // 2400 give 4680 twips. The gap of 80 stays between the two.
        DBGrid->resize(fmeFme->width() - (DBGrid->x() - fmeFme->x()), fmeFme->y() - DBGrid->y() - px(80));
        // The tree keeps its width and takes the grid's height, so this must follow the grid's
        // resize.
        tvwTypes->resize(tvwTypes->width(), DBGrid->height());
    } catch (const std::exception &e) {
        lockDrawing(false);
        showFailure(errorText(e));
        return;
    }
    lockDrawing(false);
}

// --- the editors ---

void frmGoodMan::txtNewInf_Change()
{
    // While the code itself fills the editors nothing counts as a change, and for a new record the
    // button stays enabled whatever the texts are.
    if (bFilling || bNewRecord)
        return;
    bool differs = false;
    try {
        // The comparison is with the row's present value, so typing the old text back disables the
        // button again.
        if (datData->hasCurrentRow()) {
            const QStringList fields = editorFields();
            for (int k = 0; k < fields.size() && k < txtNewInf.size(); ++k) {
                // Compared in the form the record change shows it in.
                if (txtNewInf[k]->text() != GoodsShownText(datData->value(fields[k]))) {
                    differs = true;
                    break;
                }
            }
        }
    } catch (...) {
        differs = false;
    }
    if (cmdChange->isEnabled() != differs)
        cmdChange->setEnabled(differs);
}

// Returns true when the key is used up and the editor must not see it.
bool frmGoodMan::editorKeyPress(QLineEdit *editor, QKeyEvent *event)
{
    int key = event->key();
    // Takes the key by reference and sets it to 0 once it has moved the focus, which is why a copy
    // is passed and the event's own key is compared afterwards.
    EntryKeyNavigate(editor, key, m_ctx.AutoJump, &m_ctx.ui);
    if (key == 0 && event->key() != 0)
        return true;   // the key moved the focus
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return true;   // no character, no beep, no default button
    const QString typed = event->text();
    if (typed.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QString kept = RewriteTypedText(typed, m_ctx.AutoCapital);
    // Text that needs no rewriting is left to the editor's normal handling.
    if (kept == typed)
        return false;
    // Replaces a selection just as typing would.
    editor->insert(kept);
    return true;
}

bool frmGoodMan::editorInputMethod(QLineEdit *editor, QInputMethodEvent *event)
{
    // Without a commit string the user is still composing, and the editor shows that itself.
    // m_rewriting lets an input event that arrives during the rewrite pass to the editor, so the
    // rewrite does not start over.
    if (m_rewriting || event->commitString().isEmpty())
        return false;
    m_rewriting = true;
    const bool retyped = RetypeCommit(editor, *event, RewriteTypedText(event->commitString(), m_ctx.AutoCapital));
    m_rewriting = false;
    return retyped;
}

} // namespace kv
