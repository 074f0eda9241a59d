/*
 * Runs the modal window that edits one kit's component list in a grid on the database rows.
 * ShowGroup is the centre: it looks the kit up, sets m_groupId and m_groupCode, reopens the
 * component query and refreshes the buttons, and finding, creating or dropping a kit goes through
 * it. The commands that add, clear or clone components change the table through the kit functions
 * and then requery. m_groupId is what the statements run on, with 0 for no kit. setStates turns
 * it, the edit right and the current row into enabled buttons, which most command handlers test
 * again on entry.
 */
#include "masterdata/frmGGroups.h"

#include "core/RegistrySettings.h"
#include "core/SchemaHelpers.h"
#include "core/StatusLine.h"
#include "core/WindowState.h"
#include "core/WorkingSettings.h"
#include "core/frmTrack.h"
#include "core/ui/FormState.h"
#include "masterdata/KitConfig.h"
#include "masterdata/frmNewGroups.h"
#include "platform/OneAtATime.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "reports/ReportLayout.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace kv {

namespace {

// The pickers' conditions on the kit mark, read as the goods window and the postings read it: account
// sets that other tools wrote leave the mark empty on plain goods, and hold the words True and False
// (in any case, with blanks around them) or 是 and 否 in it.
QString plainGoodsFilter()
{
    // cmdAdd offers goods under this condition; browsing and cloning use the one for kits below.
    return PlainGoodsSql(QStringLiteral("Complex"));
}

QString kitsFilter()
{
    return KitGoodsSql(QStringLiteral("Complex"));
}

// The captions of the columns that describe the goods rather than its use in the kit. Through
// isGoodsColumn they are read-only, get no floating editor and refuse a location from the menu.
// The grid's captions are the query's field names, so a field renamed there must be renamed here
// or it becomes editable.
const QStringList &goodsColumns()
{
    static const QStringList columns{QStringLiteral("货品编码"), QStringLiteral("类别"), QStringLiteral("名称"),
                                     QStringLiteral("型号")};
    return columns;
}

bool isGoodsColumn(const QString &caption)
{
    return goodsColumns().contains(caption, Qt::CaseInsensitive);
}

// The component list's number fields, shown and printed right-aligned.
bool isNumberField(const QString &field)
{
    return field == u"数量" || field == u"单价";
}


// Runs a step whose failure must not stop the window: an exception of whatever type ends here
// without a message. The statements after the one that threw are skipped, so steps that must each
// get their chance need a call of their own, as in Unload.
template<typename F> void quietly(F &&f)
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace

// Builds the controls and connections first, because setGroupID(0) near the end runs setStates,
// which touches the command buttons and the data source. The edit right is read before that call
// too, since the button states depend on it.
frmGGroups::frmGGroups(const PartnerKitContext &context, QWidget *parent) : QDialog(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("frmGGroups"));
    setWindowTitle(QStringLiteral("套件配置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    const double dpi = logicalDpiY();
    // Positions and sizes are in twips, 1440 to the inch. At 96 dpi 15 twips make a pixel, so the
    // grid's 6645 by 3735 comes to 443 by 249 pixels.
    auto px = [dpi](int twips) { return twipsToPixels(twips, dpi); };
    auto place = [&](QWidget *w, int l, int t, int wd, int h) { w->setGeometry(px(l), px(t), px(wd), px(h)); };

    lblInfo[0] = new QLabel(QStringLiteral("编码:"), this);
    lblInfo[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblInfo[0]->adjustSize();
    lblInfo[0]->move(px(90), px(145));
    lblInfo[1] = new QLabel(QStringLiteral("N/A"), this);
    // Category, name and model as stored, never taken for formatting where they look like markup.
    lblInfo[1]->setTextFormat(Qt::PlainText);
    lblInfo[1]->move(px(4335), px(150));
    lblInfo[1]->adjustSize();
    for (int i = 0; i < 2; ++i)
        lblInfo[i]->setObjectName(QStringLiteral("lblInfo_%1").arg(i));

    txtCCode = new QLineEdit(this);
    txtCCode->setObjectName(QStringLiteral("txtCCode"));
    place(txtCCode, 600, 85, 1280, 300);
    cmdTrack = new QPushButton(QStringLiteral("&?"), this);
    cmdTrack->setObjectName(QStringLiteral("cmdTrack"));
    cmdTrack->setToolTip(QStringLiteral("点击此处或按F3键浏览"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in the code box
    // would then click one.
    cmdTrack->setAutoDefault(false);
    place(cmdTrack, 1880, 100, 240, 300);

    struct Pic
    {
        // A reference to the member pointer, so that the loop below fills cmdCreate, cmdDrop and
        // the others through this table. The lefts are 330 twips apart and the buttons 320 wide,
        // which leaves a gap of 10.
        QToolButton *&button;
        const char *name;
        const char *tip;
        QStyle::StandardPixmap icon;
        int left;
    };
    const Pic pics[] = {
        {cmdCreate, "cmdCreate", "新建套件", QStyle::SP_FileIcon, 2160},
        {cmdDrop, "cmdDrop", "删除套件", QStyle::SP_TrashIcon, 2490},
        {cmdSum, "cmdSum", "统计信息", QStyle::SP_FileDialogInfoView, 2820},
        {cmdClone, "cmdClone", "克隆套件", QStyle::SP_FileDialogNewFolder, 3150},
        {cmdPrint, "cmdPrint", "打印报表", QStyle::SP_DialogSaveButton, 3480},
        {cmdExport, "cmdExport", "导出数据", QStyle::SP_DriveFDIcon, 3810},
    };
    for (const Pic &p : pics) {
        p.button = new QToolButton(this);
        p.button->setObjectName(QLatin1String(p.name));
        p.button->setToolTip(QString::fromUtf8(p.tip));
        p.button->setIcon(style()->standardIcon(p.icon));
        place(p.button, p.left, 100, 320, 300);
    }

    datData = new DataSource(this);
    datData->setObjectName(QStringLiteral("datData"));
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setUserService(&m_ctx.ui);
    DBGrid->setAutoSort(false);
    DBGrid->setDataSource(datData);
    // Judged by caption and not by position, so the filter holds whatever order the query returns
    // its fields in.
    DBGrid->setEditFilter([this](int column) { return !isGoodsColumn(DBGrid->columnCaption(column)); });
    place(DBGrid, 120, 480, 6645, 3735);

    auto button = [&](QPushButton *&b, const char *name, const QString &caption, int left, int width) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        place(b, left, 4365, width, 320);
    };
    button(cmdAdd, "cmdAdd", QStringLiteral("添加货品(&A)"), 120, 1215);
    button(cmdDelete, "cmdDelete", QStringLiteral("删除货品(&D)"), 1440, 1215);
    button(cmdRefresh, "cmdRefresh", QStringLiteral("刷新(&R)"), 3000, 855);
    button(cmdClear, "cmdClear", QStringLiteral("清空(&C)"), 3960, 855);
    button(cmdClose, "cmdClose", QStringLiteral("关闭(&X)"), 5910, 855);

    mnuPos = new QMenu(QStringLiteral("Pos"), this);
    mnuPos->setObjectName(QStringLiteral("mnuPos"));
    QAction *undecided = mnuPos->addAction(QStringLiteral("0-待定"));
    undecided->setObjectName(QStringLiteral("mnuSubPos_0"));
    // Entry 0 is put in first so that an index in mnuSubPos equals the number at the front of the
    // entry's text; LoadPositionMenu appends 1, 2 and so on.
    mnuSubPos << undecided;
    connect(undecided, &QAction::triggered, this, [this] { mnuSubPos_Click(0); });

    connect(cmdTrack, &QPushButton::clicked, this, &frmGGroups::cmdTrack_Click);
    connect(cmdCreate, &QToolButton::clicked, this, &frmGGroups::cmdCreate_Click);
    connect(cmdDrop, &QToolButton::clicked, this, &frmGGroups::cmdDrop_Click);
    connect(cmdSum, &QToolButton::clicked, this, &frmGGroups::cmdSum_Click);
    connect(cmdClone, &QToolButton::clicked, this, &frmGGroups::cmdClone_Click);
    connect(cmdPrint, &QToolButton::clicked, this, &frmGGroups::cmdPrint_Click);
    connect(cmdExport, &QToolButton::clicked, this, [this] {
        if (!cmdExport->isEnabled() || !m_ctx.exportData)
            return;
        try {
            writeOpenCell();
            // Read afresh from the table by a record set of its own, after the open cell has been
            // written, so the export has the value just typed and the grid keeps its row.
            Recordset rs(m_ctx.db, kitComponentsSql(m_ctx.settings.MultiPos), {m_groupId});
            // Named after the kit whose components these are: the code box may hold a code typed
            // but never browsed to.
            m_ctx.exportData(QStringLiteral("Excel 8.0;"), 0, &rs, m_groupCode + QStringLiteral("套件配置"));
        } catch (const DbError &e) {
            m_ctx.ui.message(e.message(), MsgIcon::Warning);
        }
    });
    connect(cmdAdd, &QPushButton::clicked, this, &frmGGroups::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmGGroups::cmdDelete_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmGGroups::cmdRefresh_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmGGroups::cmdClear_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmGGroups::cmdClose_Click);
    connect(DBGrid, &DataGrid::buttonClick, this, [this](int) { DBGrid_ButtonClick(); });
    connect(DBGrid, &DataGrid::rowColChange, this, [this](int, int previousColumn) { DBGrid_RowColChange(previousColumn); });
    // Delete and the totals need a current row, so the states follow both a move in the list and a
    // reload of it.
    connect(datData, &DataSource::reposition, this, [this](int) { setStates(); });
    connect(datData, &DataSource::reloaded, this, [this] { setStates(); });

    setFixedSize(px(6855), px(4785));

    // Without a rights function in the context the window is read-only: the test for an empty
    // function comes first and leaves m_edit false.
    m_edit = m_ctx.hasRight && m_ctx.hasRight(3, 9);
    DBGrid->setAllowUpdate(m_edit);
    DBGrid->setMarqueeStyle(DataGrid::Marquee::DottedCellBorder);
    // Shows the empty kit: this first load also builds the grid columns and the location menu.
    setGroupID(0);

    // A stored placement that cannot be read must not keep the window from opening. The default
    // handed over centres it, in twips: on a 1920 by 1080 screen at 96 dpi left is (28800 - 6855)
    // / 2 = 10972 and top (16200 - 4785) / 2 = 5707, giving "10972;5707;;;Normal".
    quietly([&] {
        const QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize();
        const int left = (pixelsToTwips(screen.width(), dpi) - pixelsToTwips(width(), dpi)) / 2;
        const int top = (pixelsToTwips(screen.height(), dpi) - pixelsToTwips(height(), dpi)) / 2;
        FormPlacement(this, QStringLiteral("FormComplex"), true, QStringLiteral("%1;%2;;;Normal").arg(left).arg(top),
                      QStringLiteral("Normal"), false, true, &store());
    });
}

frmGGroups::~frmGGroups()
{
    // ShowGGroupsWindow unloads the window itself after it closes; this covers a window destroyed
    // before that, for instance by an exception, and keeps the settings from being stored twice.
    if (!m_unloaded)
        Unload();
}

RegistrySettings &frmGGroups::store()
{
    // The caller's settings store is used when there is one. Otherwise the window makes its own at
    // the first call and keeps it, so the reference stays valid as long as the window lives.
    if (m_ctx.store)
        return *m_ctx.store;
    if (!m_ownStore)
        m_ownStore = std::make_unique<RegistrySettings>();
    return *m_ownStore;
}

// Takes the window from one kit to another, or to none. The ID and code are set before the query
// is opened with them, and setStates comes last because it reads both the ID and the current row.
void frmGGroups::ShowGroup(qint64 id, const QString &code)
{
    const QString key = code.trimmed();
    setUpdatesEnabled(false);
    try {
        const std::optional<KitHeader> kit = findKit(m_ctx.db, id, key);
        // No kit found: the window falls back to ID 0, but the code box keeps what was typed so
        // that it can be corrected.
        if (!kit) {
            m_groupId = 0;
            m_groupCode.clear();
            lblInfo[1]->setText(QStringLiteral("N/A"));
        } else {
            m_groupId = kit->id;
            m_groupCode = kit->code;
            txtCCode->setText(m_groupCode);
            lblInfo[1]->setText(kitDescription(*kit));
        }
        lblInfo[1]->adjustSize();

        datData->close();
        // Opened for ID 0 as well, since the columns below are built from the field names of the
        // result.
        datData->open(m_ctx.db, kitComponentsSql(m_ctx.settings.MultiPos), {m_groupId}, kKitTable);

        // Done once per window. The widths are stored only in Unload, so building the columns
        // again for each kit would lose those dragged in the meantime.
        if (!m_columnsBuilt) {
            QList<GridColumn> columns;
            for (const QString &field : datData->model()->fieldNames()) {
                GridColumn c;
                c.caption = field;
                c.field = field;
                c.alignment = isNumberField(field) ? 1 : 0;
                c.widthTwips = 800;
                c.editable = !isGoodsColumn(field);
                // The button in this column's cell opens the location menu through
                // DBGrid_ButtonClick.
                c.button = field == u"默认货位";
                columns << c;
            }
            DBGrid->setColumns(columns);
            int defWidth = 800;
            ColumnWidths(DBGrid, QStringLiteral("ComplexGrid"), true, defWidth, &store());
            m_columnsBuilt = true;
        }

        // Tells whether the kit asked for is the one now shown. Code "ab1" found as "AB1" is no
        // miss; ID 7 without a kit leaves m_groupId at 0 and is one; ID 0 with an empty code asks
        // for nothing and stays silent.
        const bool missed = !key.isEmpty() ? key.compare(m_groupCode, Qt::CaseInsensitive) != 0
                                           : id != 0 && id != m_groupId;
        if (missed)
            m_ctx.ui.beep();

        LoadPositionMenu();
        QApplication::processEvents();
        setUpdatesEnabled(true);
        setStates();
    } catch (const DbError &e) {
        // Painting was switched off at the start; left off, the window would stay frozen after the
        // message.
        setUpdatesEnabled(true);
        m_ctx.ui.message(e.message(), MsgIcon::Warning);
    }
}

void frmGGroups::LoadPositionMenu()
{
    if (m_positionsLoaded)
        return;
    // Set before the reading, so a failed read is not tried again for each kit shown; the menu
    // then keeps the entries it has.
    m_positionsLoaded = true;
    quietly([&] {
        const QStringList positions = kitPositions(m_ctx.db);
        // Counted from 1 because 0 is taken by the fixed entry. Locations A-01 and R&D become
        // "1-A-01" and "2-R&&D", and each action captures its own n by value.
        for (int n = 1; n <= positions.size(); ++n) {
            // A menu takes "&" for the mark of its key: one in a location (R&D) is doubled so that the
            // entry shows the location as it is.
            QString shown = positions.at(n - 1);
            shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction *item = mnuPos->addAction(QStringLiteral("%1-%2").arg(n).arg(shown));
            item->setObjectName(QStringLiteral("mnuSubPos_%1").arg(n));
            item->setVisible(true);
            mnuSubPos << item;
            connect(item, &QAction::triggered, this, [this, n] { mnuSubPos_Click(n); });
        }
    });
}

// Sets the buttons from three facts: a kit is shown, the user may edit, a row is current. Handlers
// read isEnabled back before they act, so a condition loosened here also lets the command itself
// run.
void frmGGroups::setStates()
{
    try {
        // 0 is no kit; a kit carried over from a database that numbered its rows at random may be
        // numbered below zero and is shown as any other.
        const bool shown = m_groupId != 0;
        // hasCurrentRow is asked only of an open result; ShowGroup and cmdDrop_Click close it for
        // a while.
        const bool current = datData->isOpen() && datData->hasCurrentRow();
        cmdCreate->setEnabled(m_edit);
        cmdDrop->setEnabled(shown && m_edit);
        cmdClone->setEnabled(shown && m_edit);
        cmdPrint->setEnabled(shown && m_edit && m_ctx.printReport);
        cmdExport->setEnabled(shown && m_edit && bool(m_ctx.exportData));
        cmdAdd->setEnabled(shown && m_edit);
        cmdDelete->setEnabled(shown && m_edit && current);
        // The one command on the components open to a user without the edit right, apart from
        // refreshing: cmdSum_Click then only shows the totals and offers no price change.
        cmdSum->setEnabled(shown && current);
        cmdRefresh->setEnabled(shown);
        cmdClear->setEnabled(shown && m_edit);
        cmdTrack->setEnabled(true);
        cmdClose->setEnabled(true);
    } catch (const std::exception &e) {
        m_ctx.ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

void frmGGroups::DBGrid_RowColChange(int previousColumn)
{
    if (!m_edit)
        return;
    const int column = DBGrid->currentColumn();
    // Moving up or down within a column changes nothing. The cell frame is switched only on
    // entering another column: dotted on goods columns, the floating editor on those that can be
    // typed into.
    if (column == previousColumn || column < 0)
        return;
    DBGrid->setMarqueeStyle(isGoodsColumn(DBGrid->columnCaption(column)) ? DataGrid::Marquee::DottedCellBorder
                                                                          : DataGrid::Marquee::FloatingEditor);
}

void frmGGroups::requery()
{
    if (datData->isOpen())
        datData->requery();
    // Run even when nothing is open, so the buttons match the window after each command that ends
    // here.
    setStates();
}

void frmGGroups::moveToComponent(const QString &code)
{
    // Moves to the row with this goods code; a failed search is ignored because the move only
    // helps the user find the row a message speaks of.
    quietly([&] { datData->findWhere(DataSource::Find::First, QStringLiteral("货品编码=?"), {code}); });
}

// Lets the user choose goods in the lookup window, limited by the filter. The code comes back with
// the ID in id, and callers take an empty code to mean that nothing was chosen.
QString frmGGroups::pickGoods(const QString &search, const QString &filter, qint64 &id)
{
    TrackServices services{m_ctx.db, m_ctx.ui, m_ctx.store, m_ctx.settings.AutoCapital, {}};
    // The lookup hands the ID back in 32 bits while the kit functions work with 64, hence the
    // separate variable.
    qint32 picked = 0;
    const QString code = TrackLookup(services, search, picked, 0, QString(), QString(), filter);
    id = picked;
    return code;
}

void frmGGroups::cmdTrack_Click()
{
    quietly([&] {
        qint64 id = 0;
        const QString code = pickGoods(txtCCode->text(), kitsFilter(), id);
        if (!code.isEmpty()) {
            txtCCode->setText(code);
            // Loaded by the code, with 0 for the ID, so the picked ID is not used here.
            ShowGroup(0, code);
        }
    });
    QApplication::processEvents();
    // Outside the guarded part, so the code box gets the focus back whether a kit was chosen, none
    // was, or the lookup failed.
    txtCCode->setFocus();
}

void frmGGroups::cmdAdd_Click()
{
    if (!cmdAdd->isEnabled())
        return;
    try {
        qint64 goodsId = 0;
        const QString code = pickGoods(QString(), plainGoodsFilter(), goodsId);
        if (code.isEmpty())
            return;
        // A component already in the kit or goods not found end with a message and a move to the
        // row with that code, if there is one. A missing kit empties the window through kitGone,
        // and Added goes on to the requery.
        switch (addKitComponent(m_ctx.db, m_ctx.settings.MultiPos, m_groupId, goodsId)) {
        case AddComponentResult::AlreadyInKit:
            m_ctx.ui.message(QStringLiteral("对不起!配置表中已经存在指定货品!"), MsgIcon::Warning);
            moveToComponent(code);
            return;
        case AddComponentResult::GoodsMissing:
            m_ctx.ui.message(QStringLiteral("对不起!找不到指定货品:") + code, MsgIcon::Warning);
            moveToComponent(code);
            return;
        case AddComponentResult::KitMissing:
            kitGone();
            return;
        case AddComponentResult::Added:
            break;
        }
        requery();
        // moveLast is kept off an empty list, which the requery may bring if the rows were removed
        // meanwhile.
        if (!datData->isEmpty())
            datData->moveLast();
    } catch (const DbError &e) {
        m_ctx.ui.message(e.message(), MsgIcon::Warning);
    }
}

void frmGGroups::kitGone()
{
    // Deleted at another workstation since it was shown: said as for a component that is gone, and
    // the window shows no kit, so that nothing more is written for it.
    m_ctx.ui.message(QStringLiteral("对不起!找不到指定货品:") + m_groupCode, MsgIcon::Warning);
    // Looks the same ID up once more; with the kit gone, ShowGroup sets m_groupId to 0, shows N/A
    // and beeps. The message has to come first because this call clears m_groupCode.
    ShowGroup(m_groupId, QString());
}

void frmGGroups::cmdClear_Click()
{
    if (!cmdClear->isEnabled())
        return;
    try {
        if (m_ctx.ui.message(QStringLiteral("您确实要清除编码为") + m_groupCode + QStringLiteral("的套件的所有配置内容吗?"),
                             MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
            != MsgAnswer::Yes)
            return;
        // The rows are removed by the kit function and not through the data source, so the grid
        // shows them until it is queried again.
        clearKit(m_ctx.db, m_groupId);
        requery();
    } catch (const DbError &e) {
        m_ctx.ui.message(e.message(), MsgIcon::Warning);
    }
}

// Copies into the kit on show from the one picked in the lookup, not the other way round:
// m_groupId is the target and sourceId the source.
void frmGGroups::cmdClone_Click()
{
    if (!cmdClone->isEnabled())
        return;
    writeOpenCell();
    try {
        qint64 sourceId = 0;
        const QString code = pickGoods(QString(), kitsFilter(), sourceId);
        if (code.isEmpty())
            return;
        if (sourceId == m_groupId) {
            m_ctx.ui.message(QStringLiteral("对不起，套件克隆自身无意义！"), MsgIcon::Warning);
            requery();
            return;
        }
        // The function passed in is asked with the code of a component the kit already has, and
        // true means replace the existing entry. A false result of the whole call is taken to mean
        // that the shown kit is gone.
        const bool copied =
            cloneKit(m_ctx.db, m_ctx.settings.MultiPos, m_groupId, sourceId, [this](const QString &componentCode) {
                return m_ctx.ui.message(QStringLiteral("套件中已经存在货品[") + componentCode
                                            + QStringLiteral("]，是否替代现有配置？"),
                                        MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
                       == MsgAnswer::Yes;
            });
        if (!copied) {
            kitGone();
            return;
        }
        requery();
    } catch (const DbError &e) {
        m_ctx.ui.message(e.message(), MsgIcon::Warning);
        // The grid goes back to what the table holds after the failed copy. A second failure stays
        // silent, as the first has just been reported.
        quietly([&] { requery(); });
    }
}

void frmGGroups::cmdPrint_Click()
{
    if (!cmdPrint->isEnabled() || !m_ctx.printReport)
        return;
    try {
        // Comes before the test for rows and before the query, so that a value still being typed
        // is in the table when the report reads it.
        writeOpenCell();
        if (!datData->isOpen() || datData->isEmpty()) {
            m_ctx.ui.message(QStringLiteral("对不起，没有可供打印的数据！"), MsgIcon::Warning);
            return;
        }
        const QString title = QStringLiteral("套件配置[") + m_groupCode + QLatin1Char(']');
        if (m_ctx.ui.message(QStringLiteral("您确实要打印报表吗？\r\n\r\n") + title, MsgIcon::Question, MsgButtons::YesNo,
                             MsgAnswer::Yes)
            != MsgAnswer::Yes)
            return;
        // The report runs through a record set of its own, so printing does not move the grid's
        // current row.
        Recordset rs(m_ctx.db, kitComponentsSql(m_ctx.settings.MultiPos), {m_groupId});
        QVector<PrintColumn> columns = NominalPrintColumns(rs.fieldNames(), isNumberField);
        short panels = 0;
        bool landscape = false;
        m_ctx.printReport(columns, title, rs,
                          QStringLiteral("打印日期: ") + m_ctx.clock().date().toString(QStringLiteral("yyyy年MM月dd日")),
                          QString(), QString(), true, panels, landscape);
    } catch (const DbError &e) {
        m_ctx.ui.message(e.message(), MsgIcon::Warning);
    }
}

void frmGGroups::cmdDelete_Click()
{
    if (!cmdDelete->isEnabled() || !datData->isOpen() || !datData->hasCurrentRow())
        return;
    try {
        const QString code = datData->value(QStringLiteral("货品编码")).toString();
        if (m_ctx.ui.message(QStringLiteral("确实要删除编码为") + code + QStringLiteral("的配置项目吗?"), MsgIcon::Question,
                             MsgButtons::YesNo, MsgAnswer::Yes)
            != MsgAnswer::Yes)
            return;
        // Checked and deleted in one transaction, so no other workstation changes the row in between.
        Transaction transaction(m_ctx.db);
        // Checks the key together with the code the user confirmed, since the row may have changed
        // while the question was open. A mismatch is thrown as a database error: it leaves before
        // the commit and reaches the user through the handler below.
        if (!kitComponentStillShown(m_ctx.db, m_groupId, datData->currentKey(), code))
            throw DbError(DbErr::RecordDeleted, QStringLiteral("记录已被删除。"));
        datData->deleteCurrent();
        transaction.commit();
        // The deleted row may have been the last one, which has to disable Delete and the totals.
        setStates();
    } catch (const DbError &e) {
        m_ctx.ui.message(e.message(), MsgIcon::Warning);
    }
}

void frmGGroups::cmdDrop_Click()
{
    if (!cmdDrop->isEnabled())
        return;
    try {
        ShowStatus(m_ctx.ui, QStringLiteral("正在搜索登记表,"), true);
        QString table;
        // The inner handler only takes the status text down; the error goes on to the outer one,
        // which shows it.
        try {
            table = kitReferringTable(m_ctx.db, m_groupId);
        } catch (...) {
            // A table that cannot be searched refuses the deletion like one that names the kit.
            ShowStatus(m_ctx.ui, QString(), false);
            throw;
        }
        ShowStatus(m_ctx.ui, QString(), false);
        const auto refuse = [this](const QString &referring) {
            m_ctx.ui.message(QStringLiteral("不能删除指定套件信息.原因是下列数据表尚与之关联:\r\n[") + referring
                                 + QLatin1Char(']'),
                             MsgIcon::Warning);
        };
        if (!table.isEmpty()) {
            refuse(table);
            return;
        }
        if (m_ctx.ui.message(QStringLiteral("您确实想删除指定的套件信息吗?\r\n\r\n[") + m_groupCode + QLatin1Char(']'),
                             MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
            != MsgAnswer::Yes)
            return;
        // From here the list is closed, and each way out has to open it again: refusal and success
        // call ShowGroup, and the error handler does so when it finds the list still closed.
        datData->close();
        // While the question was open another workstation may have posted the kit.
        if (const QString referring = deleteKit(m_ctx.db, m_groupId); !referring.isEmpty()) {
            // Brings the kit back on screen before the refusal is shown.
            ShowGroup(m_groupId, QString());
            refuse(referring);
            return;
        }
        m_groupId = 0;
        m_groupCode.clear();
        // Cleared by hand, because ShowGroup leaves the code box alone when it finds no kit.
        txtCCode->clear();
        ShowGroup(0, QString());
    } catch (const DbError &e) {
        m_ctx.ui.message(e.message(), MsgIcon::Warning);
        // True only for a failure after the list was closed; an error in the search before it
        // leaves the kit on show as it was.
        if (!datData->isOpen())
            ShowGroup(m_groupId, QString());
    }
}

void frmGGroups::cmdCreate_Click()
{
    if (!cmdCreate->isEnabled())
        return;
    // The dialog loads its lists and is placed while the window's events run: the second click of
    // a double click arrives then, and would open a second dialog and, once that one was gone, leave
    // the first without its dialog. One dialog at a time; the second click is ignored.
    const OneAtATime once(m_creating);
    if (once.refused())
        return;
    try {
        fNewGroup = new frmNewGroups(m_ctx, this);
        // A kit made in the dialog is loaded into this window as soon as the signal arrives,
        // through the ID and code it carries.
        connect(fNewGroup, &frmNewGroups::NewGroup, this, [this](qint64 id, const QString &code) {
            quietly([&] { ShowGroup(id, code); });
        });
        fNewGroup->Load();
        QApplication::processEvents();
        const double dpi = logicalDpiY();
        const QRect window = frameGeometry();
        const QSize dialog = fNewGroup->frameGeometry().size();
        const int extra = twipsToPixels(100, dpi);
        // Lines the dialog up with the window's lower right corner, pushed out by 100 twips. With
        // a window at 200 and 460 wide, a dialog 300 wide and an offset of 6 pixels, left is 200 +
        // 460 - 300 + 6 = 366, so its right edge lies 6 pixels beyond the window's.
        fNewGroup->move(window.left() + window.width() - dialog.width() + extra,
                        window.top() + window.height() - dialog.height() + extra);
        fNewGroup->exec();
    } catch (const std::exception &e) {
        m_ctx.ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    // Placed after the handler so that the dialog goes away on success and on failure alike; when
    // its construction failed the pointer is still null and delete does nothing.
    delete fNewGroup;
    fNewGroup = nullptr;
}

// The tool buttons take no focus when clicked, and neither does a button pressed by its access key,
// so a cell being typed into stays open while their commands run: what it holds is written before
// the components are read.
void frmGGroups::writeOpenCell()
{
    // The open editor is a child of the grid. Giving the focus to the grid takes it from the
    // editor, and an item view then writes the value and closes the editor. With the focus
    // elsewhere nothing happens.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus != DBGrid && DBGrid->isAncestorOf(focus))
        DBGrid->setFocus();
}

void frmGGroups::cmdSum_Click()
{
    if (!cmdSum->isEnabled())
        return;
    try {
        writeOpenCell();
        // Totals of a kit deleted at another workstation would be those of no kit, and their price
        // would be written nowhere.
        if (!kitStillThere(m_ctx.db, m_groupId)) {
            kitGone();
            return;
        }
        const KitTotals totals = kitTotals(m_ctx.db, m_ctx.settings.MultiPos, m_groupId);
        const QString text = kitTotalsText(totals);
        // With the edit right the totals are shown as a question, and only a Yes runs setKitPrices
        // with the total amount. Its false result means the kit is gone. Without the right the
        // same text is plain information.
        if (m_edit) {
            if (m_ctx.ui.message(text + QStringLiteral("\r\n\r\n将合计金额设为默认出入库价吗?"), MsgIcon::Question,
                                 MsgButtons::YesNo, MsgAnswer::Yes)
                    == MsgAnswer::Yes
                // The kit may also be deleted while the question is open.
                && !setKitPrices(m_ctx.db, m_groupId, totals.amount))
                kitGone();
        } else {
            m_ctx.ui.message(text, MsgIcon::Information, MsgButtons::Ok, MsgAnswer::Ok);
        }
    } catch (const DbError &e) {
        m_ctx.ui.message(e.message(), MsgIcon::Warning);
    }
}

void frmGGroups::cmdRefresh_Click()
{
    writeOpenCell();
    quietly([&] { requery(); });
}

void frmGGroups::cmdClose_Click()
{
    // Ends the modal loop directly through the base class. Esc and the close box arrive in reject,
    // which comes here, so each way of closing gives the same result.
    QDialog::done(QDialog::Accepted);
}

void frmGGroups::reject()
{
    cmdClose_Click();
}

void frmGGroups::DBGrid_ButtonClick()
{
    quietly([&] {
        const int column = DBGrid->currentColumn();
        const int row = DBGrid->currentRow();
        if (column < 0 || row < 0)
            return;
        const QRect cell = DBGrid->cellRect(row, column);
        // Just below the cell, at its left edge. popup returns at once; the choice comes later to
        // mnuSubPos_Click, which reads the current cell again.
        const QPoint at = DBGrid->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1));
        mnuPos->popup(at);
    });
}

void frmGGroups::mnuSubPos_Click(int index)
{
    quietly([&] {
        if (index < 0 || index >= mnuSubPos.size() || !DBGrid->allowUpdate())
            return;
        const int row = DBGrid->currentRow();
        const int column = DBGrid->currentColumn();
        if (row < 0 || column < 0 || isGoodsColumn(DBGrid->columnCaption(column)))
            return;
        const QString caption = mnuSubPos.at(index)->text();
        // Cuts at the first hyphen only and undoes the doubled "&": "1-A-01" gives "A-01" and
        // "2-R&&D" gives "R&D".
        const QString text = caption.mid(caption.indexOf(QLatin1Char('-')) + 1).replace(QStringLiteral("&&"), QStringLiteral("&"));
        // Written into the cell as a typed location is: one longer than the column holds (the stock
        // table's locations are longer) is reported as for a typed one, not dropped without a word.
        QAbstractItemModel *model = DBGrid->model();
        model->setData(model->index(row, column), text, Qt::EditRole);
    });
}

void frmGGroups::Unload()
{
    // Set first, so the destructor does not run this again. Each step below is guarded on its own,
    // and a failed close still lets the placement and the widths be stored.
    m_unloaded = true;
    quietly([&] { datData->close(); });
    quietly([&] { FormPlacement(this, QStringLiteral("FormComplex"), false, QString(), QString(), false, false, &store()); });
    quietly([&] {
        int defWidth = 800;
        if (DBGrid->columnCount() > 0)
            ColumnWidths(DBGrid, QStringLiteral("ComplexGrid"), false, defWidth, &store());
    });
}

void ShowGGroupsWindow(const PartnerKitContext &context, qint64 lID, const QString &sCode, QWidget *parent)
{
    // The window lets pending events run while it fills its lists and before it is shown: the
    // second click of a double click on the command arrived then and opened a second window over the
    // first. A start while one is on its way or up does nothing.
    static bool opening = false;
    const OneAtATime once(opening);
    if (once.refused())
        return;
    try {
        frmGGroups window(context, parent);
        // The constructor has already loaded the empty kit; this replaces it before the window
        // appears. A code wins over an ID.
        if (!sCode.isEmpty())
            window.setGroupCode(sCode);
        else
            window.setGroupID(lID);
        window.exec();
        // Called while the window still exists, as the placement and the column widths are taken
        // from it.
        window.Unload();
    } catch (const DbError &e) {
        context.ui.message(e.message(), MsgIcon::Warning);
    } catch (const std::exception &e) {
        context.ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

} // namespace kv
