/*
 * Runs the modal dialog that lists one party table by role tab and lets a user with the
 * maintenance right edit cells, add and delete. ShowCusEmpWindow sets sCommentSign, then calls
 * ShowInfo, which derives m_mode from it and builds tabs, columns and rights; LoadTabRecords then
 * opens the tab's statement in dtaData, which feeds DBGrid. Later actions take their rules and
 * texts from m_mode and their tab from currentTab. Adding and deleting write to the database
 * through the partner functions and requery the list afterwards. m_listSql holds the statement now
 * listed and m_listCount its row count. Unload stores column widths and placement once.
 */
#include "masterdata/frmCusEmp.h"

#include "core/RegistrySettings.h"
#include "core/WindowState.h"
#include "core/WorkingSettings.h"
#include "core/ui/FormState.h"
#include "core/ui/RecordFinding.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/OneAtATime.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTabBar>

namespace kv {

namespace {

// The name column refuses a name that another row of the table already has, as 添加 does, so that
// postings never attach to one of two parties of the same name.
class PartnerNameDelegate : public QStyledItemDelegate
{
public:
    // The test is handed in as a function, so the delegate knows neither the database nor the
    // party mode. It gets the grid row as well as the name, because the row's own name must not
    // count as a duplicate.
    PartnerNameDelegate(std::function<bool(int row, const QString &name)> taken, QObject *parent)
        : QStyledItemDelegate(parent), m_taken(std::move(taken)) {}

    // Reads the new text through the editor's user property, whatever widget the editor is. When
    // m_taken returns true nothing is written to the model, so the cell keeps its former name; the
    // message to the user has by then been shown by nameTaken.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QByteArray property = editor->metaObject()->userProperty().name();
        const QString name = editor->property(property.constData()).toString();
        if (m_taken(index.row(), name))
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    std::function<bool(int, const QString &)> m_taken;
};

} // namespace

// Builds the widgets and connections without reading party data. The customers mode set here is a
// placeholder that ShowInfo replaces, so ShowInfo must run before the window is of use.
frmCusEmp::frmCusEmp(const PartnerKitContext &context, QWidget *parent)
    : QDialog(parent), m_ctx(context), m_mode(partnerMode(QStringLiteral("Customers")))
{
    setObjectName(QStringLiteral("frmCusEmp"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    const double dpi = logicalDpiY();
    // Sizes are kept in twips, 1440 to the inch, and converted by the screen's DPI. At 96 DPI a
    // pixel is 15 twips, so the design size of 6270 × 5100 becomes 418 × 340 pixels.
    auto px = [dpi](int twips) { return twipsToPixels(twips, dpi); };

    // The frame is a sibling of the grid, not its parent, and is created first so that the grid is
    // stacked above it. Creating it after the grid would cover the list.
    fraTabs = new QFrame(this);
    fraTabs->setObjectName(QStringLiteral("fraTabs"));
    fraTabs->setFrameShape(QFrame::StyledPanel);
    tbsComments = new QTabBar(this);
    tbsComments->setObjectName(QStringLiteral("tbsComments"));
    tbsComments->setExpanding(false);
    tbsComments->setDrawBase(false);

    dtaData = new DataSource(this);
    dtaData->setObjectName(QStringLiteral("dtaData"));
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setUserService(&m_ctx.ui);
    DBGrid->setAutoSort(false);
    DBGrid->setDataSource(dtaData);
    // The first column takes no editor, whatever the user's rights. DBGrid_RowColChange marks it
    // with a different border to match.
    DBGrid->setEditFilter([](int column) { return column != 0; });

    for (int i = 0; i < 2; ++i) {
        lblInfo[i] = new QLabel(this);
        lblInfo[i]->setObjectName(QStringLiteral("lblInfo_%1").arg(i));
    }
    lblInfo[0]->setText(QStringLiteral("记录:"));

    auto button = [&](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
        // one of them while the user works in the grid.
        b->setAutoDefault(false);
        b->resize(px(800), px(375));
    };
    button(cmdRefresh, "cmdRefresh", QStringLiteral("刷新(&R)"));
    button(cmdFind, "cmdFind", QStringLiteral("查找(&F)"));
    button(cmdAdd, "cmdAdd", QStringLiteral("添加(&A)"));
    button(cmdDel, "cmdDel", QStringLiteral("删除(&D)"));
    button(cmdRefers, "cmdRefers", QStringLiteral("参考(&I)"));
    button(cmdClose, "cmdClose", QStringLiteral("关闭(&C)"));
    // Stays off until layoutControls has tested the mode, the callback and the right.
    cmdRefers->setEnabled(false);

    connect(cmdAdd, &QPushButton::clicked, this, &frmCusEmp::cmdAdd_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmCusEmp::cmdDel_Click);
    connect(cmdFind, &QPushButton::clicked, this, &frmCusEmp::cmdFind_Click);
    connect(cmdRefers, &QPushButton::clicked, this, &frmCusEmp::cmdRefers_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmCusEmp::cmdRefresh_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmCusEmp::cmdClose_Click);
    // Filling the tab bar also emits currentChanged. m_prepared holds those signals back until
    // ShowInfo has the mode, the columns and the wanted tab ready.
    connect(tbsComments, &QTabBar::currentChanged, this, [this](int) {
        if (m_prepared)
            tbsComments_Click();
    });
    connect(dtaData, &DataSource::reposition, this, [this](int) { dtaData_Reposition(); });
    // A reloaded list may have another number of rows, so the kept count is dropped; -1 makes
    // dtaData_Reposition count again.
    connect(dtaData, &DataSource::reloaded, this, [this] {
        m_listCount = -1;
        dtaData_Reposition();
    });
    connect(DBGrid, &DataGrid::rowColChange, this, [this](int, int) { DBGrid_RowColChange(); });
    // A double click bypasses the button, so cmdRefers_Click tests for itself whether the button
    // is enabled.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { cmdRefers_Click(); });

    // The window sees its keys before its controls, so Ctrl+Tab works wherever the focus is, a cell
    // editor of the grid included (its item delegate takes every Tab for itself).
    auto *nextTabKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    nextTabKey->setContext(Qt::WindowShortcut);
    connect(nextTabKey, &QShortcut::activated, this, &frmCusEmp::nextTab);
    // This must follow the creation of the controls, since it reaches just the children that exist
    // now. Cell editors are made later and depend on the shortcut above.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    DBGrid->viewport()->installEventFilter(this);

    // The design size; the stored placement may change it.
    resize(px(6270), px(5100));
    // A placement that cannot be read must not keep the window from opening; it then has the
    // design size.
    try {
        FormPlacement(this, QStringLiteral("FormCusEmp"), true, QString(), QString(), false, false, &store());
    } catch (...) {
    }
}

frmCusEmp::~frmCusEmp()
{
    // Covers the way out by an exception, where ShowCusEmpWindow does not reach its own Unload
    // call. The flag keeps the settings from being written twice.
    if (!m_unloaded)
        Unload();
}

// Gives the caller's settings store if there is one, else a store of the window's own, created at
// first use and kept until the window is destroyed. The caller's store is not owned here and must
// outlive the window.
RegistrySettings &frmCusEmp::store()
{
    if (m_ctx.store)
        return *m_ctx.store;
    if (!m_ownStore)
        m_ownStore = std::make_unique<RegistrySettings>();
    return *m_ownStore;
}

// Turns the bar's index, counted from 0, into the tab number, counted from 1, that the partner
// functions expect. A bar without tabs has index -1 and gives 0.
int frmCusEmp::currentTab() const
{
    return tbsComments->currentIndex() + 1;
}

// Appends the number on a line of its own after a blank line: 1000 shows as [错误1000], or as
// [错误:1000] when colon is set.
void frmCusEmp::reportFailure(const QString &text, int number, bool colon)
{
    m_ctx.ui.message(text + QStringLiteral("\r\n\r\n[错误") + (colon ? QStringLiteral(":") : QString())
                         + QString::number(number) + QLatin1Char(']'),
                     MsgIcon::Warning);
}

// Sets the window up for the mode named by sCommentSign and loads the first list. lTabIndex goes
// in as the requested tab and comes back as the tab chosen. A failure during the setup is reported
// and the method still goes on to choose a tab and try the list.
void frmCusEmp::ShowInfo(int &lTabIndex)
{
    try {
        m_mode = partnerMode(sCommentSign);
        setWindowTitle(m_mode.caption);
        // The test is for the key being present, not for its text, so the default serves only
        // where no layout was ever stored.
        const QString layout = store().contains(RegistrySettings::settingsSection(), m_mode.colsKey)
                                 ? store().setting(m_mode.colsKey)
                                 : m_mode.colsDefault;
        // Without a hasRight callback the right counts as missing, and the window is then for
        // viewing.
        m_maintain = m_ctx.hasRight && m_ctx.hasRight(3, m_mode.maintainRight);

        // Old tabs are removed first, or a second call would append its tabs to those of the
        // first.
        while (tbsComments->count() > 0)
            tbsComments->removeTab(0);
        for (const QString &caption : partnerTabCaptions(m_mode, m_ctx.settings.OperModeWord))
            tbsComments->addTab(caption);

        QStringList fieldNames;
        for (const FieldDef &f : m_ctx.db.fields(m_mode.table))
            fieldNames << f.name;
        QList<PartnerColumn> columns = partnerColumns(m_mode, fieldNames);
        applyColumnLayout(columns, layout);
        QList<GridColumn> gridColumns;
        int nameColumn = -1;
        for (const PartnerColumn &c : columns) {
            GridColumn g;
            g.caption = c.caption;
            g.field = c.field;
            g.alignment = c.alignment;
            g.widthTwips = 800;
            // The size before the append is the index this column will have. It is compared by
            // field name, because the layout may have changed the caption.
            if (c.field == m_mode.nameField)
                nameColumn = int(gridColumns.size());
            gridColumns << g;
        }
        DBGrid->setColumns(gridColumns);
        // The delegate is a child of the grid, and its function captures this window, which owns
        // the grid and so outlives it.
        if (nameColumn >= 0)
            DBGrid->setItemDelegateForColumn(nameColumn, new PartnerNameDelegate(
                                                             [this](int row, const QString &name) { return nameTaken(row, name); },
                                                             DBGrid));
        int defWidth = 0;
        // Must come after setColumns: the 800 twips given above are the starting width, and the
        // stored widths are applied to columns that exist.
        ColumnWidths(DBGrid, QStringLiteral("GridCusEmp"), true, defWidth, &store());

        cmdAdd->setEnabled(m_maintain);
        cmdDel->setEnabled(m_maintain);
        DBGrid->setAllowUpdate(m_maintain);
        DBGrid->setMarqueeStyle(m_maintain ? DataGrid::Marquee::FloatingEditor : DataGrid::Marquee::DottedCellBorder);
    } catch (const DbError &e) {
        reportFailure(e.message(), e.number());
    } catch (const std::exception &e) {
        reportFailure(QString::fromUtf8(e.what()), DbErr::General);
    }

    // 0 asks for the last tab: with four tabs it becomes 4, which is index 3 in the bar.
    lTabIndex = resolvePartnerTab(m_mode, lTabIndex);
    // A selection made here loads the list itself, as a click on the tab does.
    m_prepared = true;
    // Changing the index emits currentChanged, which loads the list through tbsComments_Click; the
    // call below then finds the same statement open and returns. When the index is right already
    // no signal comes, and the call below does the loading.
    if (tbsComments->currentIndex() != lTabIndex - 1)
        tbsComments->setCurrentIndex(lTabIndex - 1);
    LoadTabRecords(false);
    layoutControls();
}

// Opens the current tab's list. Without force, a list already open with the same statement is left
// alone; with force it is read again, which Refresh and a tab change rely on.
void frmCusEmp::LoadTabRecords(bool force)
{
    const QString sql = partnerTabStatement(m_mode, currentTab());
    if (dtaData->isOpen() && sql == m_listSql && !force)
        return;
    // A name still being typed into a cell belongs to the list being left: it is written first,
    // or replacing the list would drop it.
    DBGrid->commitOpenEditor();
    setUpdatesEnabled(false);
    try {
        dtaData->close();
        // Cleared before the open and set after it, so a failed open leaves no statement on record
        // and the next call does not take the list for loaded.
        m_listSql.clear();
        dtaData->open(m_ctx.db, sql, {}, m_mode.table);
        m_listSql = sql;
        dtaData_Reposition();
        setUpdatesEnabled(true);
    } catch (const DbError &e) {
        // Painting is switched on again before the message, so that the window is drawn while the
        // message waits.
        setUpdatesEnabled(true);
        reportFailure(e.message(), e.number(), true);
    }
}

// Shows position and total, for example 5/12 for row index 4 of twelve rows, and 0/0 for an empty
// list. The total is counted once per load and kept in m_listCount, so moving through the rows
// does not count them again.
void frmCusEmp::dtaData_Reposition()
{
    if (!dtaData->isOpen()) {
        lblInfo[1]->clear();
        return;
    }
    try {
        if (m_listCount < 0)
            m_listCount = dtaData->recordCount();
        const qint64 count = m_listCount;
        const int position = count == 0 ? 0 : dtaData->currentRow() + 1;
        lblInfo[1]->setText(QStringLiteral("%1/%2").arg(position).arg(count));
    } catch (...) {
        lblInfo[1]->clear();
    }
}

void frmCusEmp::DBGrid_RowColChange()
{
    DBGrid->setMarqueeStyle(DBGrid->currentColumn() == 0 ? DataGrid::Marquee::DottedCellBorder
                                                         : DataGrid::Marquee::FloatingEditor);
}

// Tells the name delegate whether to refuse a name, and tells the user why. The row's own ID is
// excluded from the search, so entering the same name again is accepted. A failed lookup also
// returns true: a name that could not be checked is not written.
bool frmCusEmp::nameTaken(int row, const QString &name)
{
    try {
        const qint64 id = DBGrid->queryModel()->value(row, m_mode.idField).toLongLong();
        if (otherPartnerWithName(m_ctx.db, m_mode, name, id) == 0)
            return false;
        m_ctx.ui.message(m_mode.existsMessage, MsgIcon::Information);
    } catch (const DbError &e) {
        reportFailure(e.message(), e.number());
    }
    return true;
}

// Makes the party's row current and returns whether it was found. It searches the list now open,
// so a party that the current tab does not show gives false, as does a database error.
bool frmCusEmp::gotoPartner(qint64 id)
{
    try {
        return dtaData->isOpen()
               && dtaData->findWhere(DataSource::Find::First, QStringLiteral("\"%1\"=?").arg(m_mode.idField), {id});
    } catch (const DbError &) {
        return false;
    }
}

// Asks for a name and applies the current tab's rule to it. A cancelled prompt and a name of
// blanks both end here without a change; the trimming is the caller's duty towards addPartner.
void frmCusEmp::cmdAdd_Click()
{
    if (!cmdAdd->isEnabled())
        return;
    const std::optional<QString> answer = m_ctx.ui.inputBox(m_mode.addPrompt, QString(), QString());
    const QString name = answer ? answer->trimmed() : QString();
    if (name.isEmpty())
        return;
    try {
        const PartnerAddResult result = addPartner(m_ctx.db, m_mode, currentTab(), name);
        if (result.kind == PartnerAddResult::Kind::Created) {
            // The new row joins the list; the current row stays where it is.
            dtaData->requery();
            dtaData_Reposition();
            return;
        }
        // The name belonged to a stored row, which may just have gained the tab's role. The list
        // is read again first, or the search for that row could miss it.
        dtaData->requery();
        gotoPartner(result.id);
        dtaData_Reposition();
        if (result.kind == PartnerAddResult::Kind::Existing)
            m_ctx.ui.message(m_mode.existsMessage, MsgIcon::Information);
    } catch (const PartnerError &e) {
        reportFailure(e.message(), e.number());
    } catch (const DbError &e) {
        reportFailure(e.message(), e.number());
    }
}

// Reads the row twice: once to show its stored name in the question, and again after the answer as
// the basis of the deletion. On a role tab the row loses its role and stays in the table; the list
// is refreshed the same way in both cases.
void frmCusEmp::cmdDel_Click()
{
    if (!cmdDel->isEnabled() || !dtaData->isOpen() || !dtaData->hasCurrentRow())
        return;
    try {
        const qint64 id = dtaData->value(m_mode.idField).toLongLong();
        // Another workstation may have deleted the row or changed its roles since it was listed.
        const std::optional<PartnerRow> fresh = findPartnerById(m_ctx.db, m_mode, id);
        if (!fresh)
            throw PartnerError(PartnerError::RowGone, partnerRowGoneText());
        const QString question = m_mode.deleteQuestion + QStringLiteral("\r\n[") + fresh->name + QLatin1Char(']');
        if (m_ctx.ui.message(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
            return;
        m_ctx.ui.setWaitCursor(true);
        try {
            // The rule goes by the row as it is once the question is answered: while it was open
            // another workstation may have given the row a role or deleted it. Read and written in
            // one transaction, so that nothing comes in between.
            Transaction transaction(m_ctx.db);
            const std::optional<PartnerRow> answered = findPartnerById(m_ctx.db, m_mode, id);
            if (!answered)
                throw PartnerError(PartnerError::RowGone, partnerRowGoneText());
            deletePartner(m_ctx.db, m_mode, currentTab(), *answered);
            transaction.commit();
        } catch (...) {
            m_ctx.ui.setWaitCursor(false);
            throw;
        }
        m_ctx.ui.setWaitCursor(false);
        setUpdatesEnabled(false);
        dtaData->requery();
        // Puts the user near the row that left the list. With IDs 3, 7 and 9 in that order,
        // removing 7 selects 9; removing 9 finds no ID of 9 or more, so the last row, 7, is
        // selected.
        if (!dtaData->findWhere(DataSource::Find::First, QStringLiteral("\"%1\">=?").arg(m_mode.idField), {id})
            && !dtaData->isEmpty())
            dtaData->moveLast();
        dtaData_Reposition();
        setUpdatesEnabled(true);
    } catch (const PartnerError &e) {
        // The error may come before or after painting was switched off; switching it on in both
        // cases keeps the window from staying frozen.
        setUpdatesEnabled(true);
        reportFailure(e.message(), e.number());
    } catch (const DbError &e) {
        setUpdatesEnabled(true);
        reportFailure(e.message(), e.number());
    }
}

// Searches the grid's current column, or the first one when no cell is current.
void frmCusEmp::cmdFind_Click()
{
    try {
        int column = DBGrid->currentColumn();
        if (column < 0)
            column = 0;
        if (column >= DBGrid->columnCount() || !dtaData->isOpen())
            return;
        DataSourceFindTarget target(*dtaData);
        QtKeyboardState keyboard;
        bool backward = false;
        // With a shared lastSearch in the context the search state carries over between windows
        // that use it; otherwise it lasts as long as this window.
        FindRecord(QString(), target, DBGrid->columnField(column), DBGrid->columnCaption(column), false, backward,
                   m_ctx.lastSearch ? *m_ctx.lastSearch : m_ownSearch, m_ctx.ui, keyboard);
        DBGrid->setFocus();
    } catch (const DbError &e) {
        reportFailure(e.message(), e.number());
    }
}

void frmCusEmp::cmdRefers_Click()
{
    if (!cmdRefers->isEnabled() || !m_ctx.showRefers)
        return;
    try {
        const QString id = dtaData->isOpen() && dtaData->hasCurrentRow() ? dtaData->value(m_mode.idField).toString()
                                                                       : QString();
        // Tabs 1, 2 and 3 open tabs 4, 5 and 1 of the other window; any other tab passes 0. The
        // numbers follow the order of the customers mode's tabs, the one mode in which the button
        // is enabled, so reordering its roles means changing this table.
        int tab = 0;
        switch (currentTab()) {
        case 1: tab = 4; break;
        case 2: tab = 5; break;
        case 3: tab = 1; break;
        default: break;
        }
        m_ctx.showRefers(QVariant(), id, QStringLiteral("Customer"), false, 1, tab);
    } catch (...) {
    }
}

void frmCusEmp::cmdRefresh_Click()
{
    LoadTabRecords(true);
}

void frmCusEmp::tbsComments_Click()
{
    LoadTabRecords(true);
}

// The one way out for the button, Escape and the close box, since reject leads here too. An error
// while writing the open cell or closing the list does not keep the window open.
void frmCusEmp::cmdClose_Click()
{
    try {
        // Closed by Alt+F4 or the close box the grid keeps its editor: what it holds is written first.
        DBGrid->commitOpenEditor();
        dtaData->close();
        m_listSql.clear();
    } catch (...) {
    }
    QDialog::done(QDialog::Accepted);
}

// QDialog calls this for Escape and for the close box. Without the override those would skip the
// writing of the open cell and the closing of the list.
void frmCusEmp::reject()
{
    cmdClose_Click();
}

// Moves one tab on and wraps round: with four tabs index 3 goes to (3 + 1) % 4 = 0. The index
// change loads the list through currentChanged.
void frmCusEmp::nextTab()
{
    const int count = tbsComments->count();
    if (count > 0)
        tbsComments->setCurrentIndex((tbsComments->currentIndex() + 1) % count);
}

bool frmCusEmp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ControlModifier)) {
            nextTab();
            // Returning true ends the key press here, so it neither moves the focus nor travels up
            // to keyPressEvent, which would advance a second tab.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Serves key presses delivered to the window itself, which the filter on its children does not
// see.
void frmCusEmp::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier)) {
        nextTab();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmCusEmp::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutControls();
}

// Places the controls for the present size. The arithmetic is done in twips and each result
// converted to pixels. It runs on every resize and at the end of ShowInfo, when the mode is known.
void frmCusEmp::layoutControls()
{
    setUpdatesEnabled(false);
    try {
        const double dpi = logicalDpiY();
        auto px = [dpi](int twips) { return twipsToPixels(twips, dpi); };
        auto tw = [dpi](int pixels) { return pixelsToTwips(pixels, dpi); };

        // The minimum applies to the window with its frame, while resize takes the size without
        // it, so the frame's share is subtracted below.
        const QSize frame = frameGeometry().size() - size();
        const QSize outer(tw(frameGeometry().width()), tw(frameGeometry().height()));
        const QSize least = cusEmpMinimumOuter(outer);
        // An outer size of 5000 × 6000 becomes 6270 × 6000. A pass that comes from that resize
        // finds m_enlarging set and lays out the size it was given, which stops the recursion.
        if (least != outer && !m_enlarging) {
            // The resize lays the window out again; a window system that refuses it is not asked twice.
            m_enlarging = true;
            resize(px(least.width()) - frame.width(), px(least.height()) - frame.height());
            m_enlarging = false;
            setUpdatesEnabled(true);
            return;
        }

        for (QLabel *l : lblInfo)
            l->adjustSize();
        const CusEmpLayout l = cusEmpLayout(tw(width()), tw(height()), tw(cmdClose->height()), tw(lblInfo[0]->height()));
        // The names must match the object names given in the constructor.
        ArrangeButtons(this, QStringLiteral("cmdRefresh;cmdFind;cmdAdd;cmdDel;cmdRefers;cmdClose"), 60, l.buttonsTop);
        lblInfo[0]->move(px(120), px(l.labelTop));
        // Placed from the right edge of the first label, so that label must have been sized and
        // moved already.
        lblInfo[1]->move(lblInfo[0]->geometry().right() + px(60), px(l.labelTop));

        const int barH = tw(tbsComments->sizeHint().height());
        tbsComments->setGeometry(px(l.tabs.left()), px(l.tabs.top()), px(l.tabs.width()), px(barH));
        // The strip's height is shared between bar and frame: of 3880 twips a bar of 300 leaves
        // 3580 for the frame, which starts 300 lower. A window too low for that gives 0, not a
        // negative height.
        fraTabs->setGeometry(px(l.tabs.left()), px(l.tabs.top() + barH), px(l.tabs.width()),
                             px(qMax(0, l.tabs.height() - barH)));
        DBGrid->setGeometry(px(l.grid.left()), px(l.grid.top()), px(qMax(0, l.grid.width())), px(qMax(0, l.grid.height())));

        // Depends on m_mode, so it is tested again here after ShowInfo has changed the mode. Each
        // callback is checked for presence before the right is asked for.
        cmdRefers->setEnabled(m_mode.customers && m_ctx.showRefers && m_ctx.hasRight && m_ctx.hasRight(2, 10));
    } catch (const std::exception &e) {
        setUpdatesEnabled(true);
        reportFailure(QString::fromUtf8(e.what()), DbErr::General);
        return;
    }
    setUpdatesEnabled(true);
}

// Stores widths and placement under the same names they are read from, and must run while the grid
// still exists. The flag is set first, so a failed save is not tried again by the destructor.
void frmCusEmp::Unload()
{
    m_unloaded = true;
    try {
        int defWidth = 0;
        // If the setup failed before the columns were set there are no widths to keep, and the
        // stored ones are left as they are.
        if (DBGrid->columnCount() > 0)
            ColumnWidths(DBGrid, QStringLiteral("GridCusEmp"), false, defWidth, &store());
        FormPlacement(this, QStringLiteral("FormCusEmp"), false, QString(), QString(), false, false, &store());
    } catch (...) {
    }
}

// Shows the window and returns once it is closed: 1 after a normal run, 0 when another start is in
// progress or an error ended it. bAllTab selects the last tab, otherwise the first role tab is
// shown.
int ShowCusEmpWindow(const PartnerKitContext &context, qint64 lID, bool bCustomers, bool bAllTab, QWidget *parent)
{
    // The window lets pending events run while it fills its lists and before it is shown: the
    // second click of a double click on the command arrived then and opened a second window over the
    // first. A start while one is on its way or up does nothing.
    static bool opening = false;
    const OneAtATime once(opening);
    if (once.refused())
        return 0;
    try {
        frmCusEmp window(context, parent);
        // Must be set before ShowInfo, which picks the table from it. gotoPartner in turn needs
        // the list that ShowInfo opens.
        window.sCommentSign = bCustomers ? QStringLiteral("Customers") : QStringLiteral("Employees");
        int tab = bAllTab ? 0 : 1;
        window.ShowInfo(tab);
        // 0 is no party; one carried over from a database that numbered its rows at random may be
        // numbered below zero and is found as any other.
        if (lID != 0)
            window.gotoPartner(lID);
        window.exec();
        window.Unload();
        return 1;
    } catch (const DbError &e) {
        context.ui.message(e.message(), MsgIcon::Warning);
    } catch (const std::exception &e) {
        context.ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    return 0;
}

} // namespace kv
