/*
 * Lists the open records of a period so that the user can pick one to set a quantity and value
 * against, and hands the choice back through the posting service's CurrentDumpMode. The period
 * step, goods filter, toolbar buttons and header clicks all lead to SearchRelated, which rebinds
 * dtaDistrict and then has dtaDistrict_Reposition fill the index label and amount boxes.
 * SearchDate, SortOrder and LastSortCol carry over from one search to the next. The flags
 * m_rebinding and m_formatting keep the code's own changes from being handled like the user's.
 * Load must run once before the first search, since it fills both combo boxes.
 */
#include "entry/frmBrowser.h"

#include "entry/ui/EntryKeyNavigate.h"

#include "core/FileHelpers.h"
#include "core/Periods.h"
#include "core/RegistrySettings.h"
#include "core/SchemaHelpers.h"
#include "core/StatusLine.h"
#include "core/WindowState.h"
#include "core/frmSearch.h"
#include "core/ui/FieldNavigation.h"
#include "entry/EntryNumbers.h"
#include "platform/DbError.h"
#include "platform/Format.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"
#include "posting/PostingServices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolBar>

namespace kv {

namespace {

QString arrayName(const QString &array, int index)
{
    return array + QLatin1Char('_') + QString::number(index);
}

// The grid's columns: caption, field and number format.
QList<GridColumn> browserColumns()
{
    // The order matters beyond display: SearchRelated turns a clicked column's index into its
    // ORDER BY field through this same list.
    const QList<std::pair<QString, QString>> design{
        {QStringLiteral("索引"), {}},          {QStringLiteral("处理单号"), QStringLiteral("0000000")},
        {QStringLiteral("货品编码"), {}},      {QStringLiteral("类别"), {}},
        {QStringLiteral("名称"), {}},          {QStringLiteral("型号"), {}},
        {QStringLiteral("单价"), QStringLiteral("Currency")},
        {QStringLiteral("数量"), QStringLiteral("0.00")},
        {QStringLiteral("待抵/消抵数量"), QStringLiteral("0.00")},
        {QStringLiteral("单位"), {}},          {QStringLiteral("货位"), {}},
        {QStringLiteral("价值"), QStringLiteral("Currency")},
        {QStringLiteral("待抵/消抵价值"), QStringLiteral("Currency")},
        {QStringLiteral("经办人"), {}},        {QStringLiteral("相关单位"), {}},
        {QStringLiteral("处理方式"), {}},      {QStringLiteral("时间"), QStringLiteral("YY-MM-DD HH:MM")},
    };
    QList<GridColumn> columns;
    for (const auto &[caption, format] : design) {
        GridColumn c;
        c.caption = caption;
        // The index column alone has a caption that differs from its field; elsewhere the caption
        // is the field name, so renaming one breaks both binding and sorting.
        c.field = caption == QStringLiteral("索引") ? QStringLiteral("M_ID") : caption;
        c.format = format;
        c.alignment = format.isEmpty() ? 0 : 1;
        c.editable = false;
        c.widthTwips = 1000;
        columns << c;
    }
    return columns;
}

// Serves both the stored RalCurDate and the bound period limits. Year first and zero-padded, such
// texts sort in time order; milliseconds are dropped.
QString dateText(const QDateTime &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

frmBrowser::frmBrowser(const EntryContext &context, QWidget *parent) : QDialog(parent), m_ctx(context)
{
    buildDesign();
}

frmBrowser::~frmBrowser()
{
    // Must come first, as it reads chkRalState and closes dtaDistrict while both still exist.
    Unload();
    // The child widgets are destroyed by the base class, after this class's own members are gone.
    // Cutting filters and connections here keeps a late signal or focus event from reaching a
    // handler that uses those members.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children) {
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

// Prefers the store given by the context; otherwise opens its own on first use and keeps it for
// later calls. folderStore works the same way for the program folder's settings.
RegistrySettings &frmBrowser::appStore() const
{
    if (m_ctx.appSettings)
        return *m_ctx.appSettings;
    if (!m_ownApp)
        m_ownApp = std::make_unique<RegistrySettings>(AppRegKey());
    return *m_ownApp;
}

RegistrySettings &frmBrowser::folderStore() const
{
    if (m_ctx.folderSettings)
        return *m_ctx.folderSettings;
    if (!m_ownFolder)
        m_ownFolder = std::make_unique<RegistrySettings>(ProgramFolder());
    return *m_ownFolder;
}

// A stored text that is no integer, such as "abc" or an empty one, gives def instead of 0.
int frmBrowser::appSetting(const QString &key, int def) const
{
    bool ok = false;
    const int v = appStore().setting(key, QString::number(def)).trimmed().toInt(&ok);
    return ok ? v : def;
}

int frmBrowser::folderSetting(const QString &key, int def) const
{
    bool ok = false;
    const int v = folderStore().setting(key, QString::number(def)).trimmed().toInt(&ok);
    return ok ? v : def;
}

// Creates and wires the controls but leaves the combo boxes empty. Sizes are given in twips and
// converted by px with the window's own resolution.
void frmBrowser::buildDesign()
{
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(QStringLiteral("相关处理快速检索"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    const double dpi = logicalDpiY();
    auto px = [dpi](int twips) { return twipsToPixels(twips, dpi); };
    auto place = [&](QWidget *w, int l, int t, int wd, int h) { w->setGeometry(px(l), px(t), px(wd), px(h)); };
    setFixedSize(px(7095), px(4680));

    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setIconSize(QSize(16, 16));
    place(tbToolBar, 0, 0, 7095, 420);
    const QList<std::pair<QString, QStyle::StandardPixmap>> buttons{
        {QStringLiteral("Back"), QStyle::SP_ArrowBack},
        {QStringLiteral("Forward"), QStyle::SP_ArrowForward},
        {QStringLiteral("Quick"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("Today"), QStyle::SP_BrowserReload},
    };
    for (const auto &[key, icon] : buttons) {
        QAction *a = tbToolBar->addAction(style()->standardIcon(icon), QString());
        a->setObjectName(key);
        Buttons.insert(key, a);
        // The key is copied into the lambda because the handler runs long after the loop variable
        // is gone. The same key finds the action in Buttons when cboDistrict_Click sets the
        // tooltips.
        connect(a, &QAction::triggered, this, [this, k = key] { tbToolBar_ButtonClick(k); });
        // Reached by Tab and pressed with the space bar, so other periods are listed without a mouse.
        tbToolBar->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
    }
    tbToolBar->addSeparator();
    const QStringList captions{QStringLiteral("检索区间:"), QStringLiteral("货品限定:")};
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLineEdit(captions.at(i), tbToolBar);
        label->setObjectName(arrayName(QStringLiteral("txtDistrict"), i));
        label->setReadOnly(true);
        label->setFrame(false);
        label->setFocusPolicy(Qt::NoFocus);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(px(855));
        label->setStyleSheet(QStringLiteral("background: palette(button);"));
        txtDistrict[i] = label;
        tbToolBar->addWidget(label);
        auto *combo = new QComboBox(tbToolBar);
        combo->setObjectName(arrayName(QStringLiteral("cboDistrict"), i));
        combo->setFixedWidth(px(1095));
        cboDistrict[i] = combo;
        tbToolBar->addWidget(combo);
        // Connected before the boxes have items, so Load has to block signals while it fills them.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, i](int) { cboDistrict_Click(i); });
    }
    chkRalState = new QCheckBox(QStringLiteral("禁用相关"), tbToolBar);
    chkRalState->setObjectName(QStringLiteral("chkRalState"));
    chkRalState->setFixedWidth(px(1080));
    tbToolBar->addWidget(chkRalState);
    connect(chkRalState, &QCheckBox::toggled, this, [this](bool) { chkRalState_Click(); });

    lblTitle = new QLabel(QStringLiteral("本年可能相关的记录:"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->move(px(120), px(600));
    lblTitle->adjustSize();
    lblInfo[4] = new QLabel(QStringLiteral("类别:"), this);
    lblInfo[4]->setObjectName(arrayName(QStringLiteral("lblInfo"), 4));
    // Category, code and unit as stored, never taken for formatting where they look like markup.
    lblInfo[4]->setTextFormat(Qt::PlainText);
    lblInfo[4]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(lblInfo[4], 3600, 600, 3000, 240);

    dtaDistrict = new DataSource(this);
    dtaDistrict->setObjectName(QStringLiteral("dtaDistrict"));
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setUserService(&m_ctx.ui);
    DBGrid->setAllowUpdate(false);
    DBGrid->setAllowDelete(false);
    // Sorting is done by the query: a header click goes to DBGrid_HeadClick, which searches again
    // with a new ORDER BY.
    DBGrid->setAutoSort(false);
    DBGrid->setDataSource(dtaDistrict);
    DBGrid->setColumns(browserColumns());
    place(DBGrid, 45, 840, 7005, 3280);
    // Also arrives while SearchRelated swaps results; dtaDistrict_Reposition ignores those calls
    // through m_rebinding.
    connect(dtaDistrict, &DataSource::reposition, this, [this](int) { dtaDistrict_Reposition(); });
    connect(DBGrid, &DataGrid::headClick, this, [this](int c) { DBGrid_HeadClick(c); });
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { DBGrid_DblClick(); });

    const QList<std::tuple<int, QString, int>> labels{{0, QStringLiteral("相关索引:"), 60},
                                                     {2, QStringLiteral("数量:"), 1665},
                                                     {3, QStringLiteral("金额:"), 2970}};
    for (const auto &[i, caption, left] : labels) {
        lblInfo[i] = new QLabel(caption, this);
        lblInfo[i]->setObjectName(arrayName(QStringLiteral("lblInfo"), i));
        lblInfo[i]->move(px(left), px(4335));
        lblInfo[i]->adjustSize();
    }
    lblInfo[1] = new QLabel(QStringLiteral("1000000"), this);
    lblInfo[1]->setObjectName(arrayName(QStringLiteral("lblInfo"), 1));
    lblInfo[1]->setAlignment(Qt::AlignCenter);
    place(lblInfo[1], 960, 4335, 700, 240);

    const QList<std::tuple<int, int, int, QString>> boxes{{0, 2160, 735, QStringLiteral("0.00")},
                                                         {1, 3480, 1215, QStringLiteral("Currency")}};
    for (const auto &[i, left, width, tag] : boxes) {
        auto *box = new QLineEdit(QStringLiteral("0"), this);
        box->setObjectName(arrayName(QStringLiteral("txtAmount"), i));
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The box's display format. formatAmount writes with it and boxAmount compares with it, so
        // both must read this one property.
        box->setProperty("Tag", tag);
        place(box, left, 4290, width, 270);
        // The filter is how leaving a box reaches txtAmount_LostFocus.
        box->installEventFilter(this);
        txtAmount[i] = box;
        connect(box, &QLineEdit::textChanged, this, [this, i = i](const QString &) { txtAmount_Change(i); });
    }

    OKButton = new QPushButton(QStringLiteral("确定(&Y)"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    place(OKButton, 4920, 4250, 975, 350);
    CancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    place(CancelButton, 6075, 4250, 975, 350);
    // Without this, QDialog would let Enter in an amount box press one of the buttons and close
    // the window.
    OKButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
}

// Restores the last date and period step and fills both boxes. It appends items, so a second call
// would double the lists.
void frmBrowser::Load()
{
    const auto stored = parseDateRangeText(appStore().setting(QStringLiteral("RalCurDate")));
    // Without a readable stored date the context's clock decides, and the system clock only when
    // the context has none.
    SearchDate = stored ? *stored : (m_ctx.clock ? m_ctx.clock() : QDateTime::currentDateTime());

    // Keeps the step within the four choices: a stored 7 becomes 3, and a stored -2 becomes 0
    // through the qMax below.
    int step = folderSetting(QStringLiteral("SearchStep"), 0);
    if (step > 3)
        step = 3;
    {
        // Adding the first item selects it, which would snap the stored date to a year's start; the
        // stored step is the only selection that counts.
        const QSignalBlocker quiet(cboDistrict[0]);
        cboDistrict[0]->addItems({QStringLiteral("按年检索"), QStringLiteral("按月检索"), QStringLiteral("按周检索"),
                                  QStringLiteral("按日检索")});
        cboDistrict[0]->setCurrentIndex(-1);
    }
    // The index changes from -1, so this fires cboDistrict_Click(0), which sets the tooltips and
    // moves SearchDate to its period's start. No search runs yet, because the second box still has
    // no items.
    cboDistrict[0]->setCurrentIndex(qMax(0, step));

    // Blocks until the function ends. The filter is left unselected, so the first search waits for
    // a later choice or button press.
    const QSignalBlocker quiet(cboDistrict[1]);
    cboDistrict[1]->addItems({QStringLiteral("所有货品"), QStringLiteral("同种类别"), QStringLiteral("同种型号")});
    cboDistrict[1]->setCurrentIndex(-1);

    // The boxes were drawn for the old 9-point face: one whose longest choice does not fit grows.
    for (QComboBox *combo : cboDistrict)
        combo->setFixedWidth(qMax(combo->width(), combo->sizeHint().width()));
}

void frmBrowser::Unload()
{
    // The destructor calls this too; the flag lets only the first call close the source and store
    // the settings.
    if (m_unloaded)
        return;
    m_unloaded = true;
    dtaDistrict->close();
    appStore().setSetting(QStringLiteral("RalCurDate"), dateText(SearchDate));
    appStore().setSetting(QStringLiteral("LockRal"), chkRalState->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Handles both boxes: Index 0 is the period step, anything else the goods filter. Either choice is
// stored at once, then the list is searched again.
void frmBrowser::cboDistrict_Click(int Index)
{
    if (Index == 0) {
        const int step = qMax(0, cboDistrict[0]->currentIndex());
        const QString w = QStringList{QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("周"),
                                      QStringLiteral("天")}.value(step);
        Buttons[QStringLiteral("Back")]->setToolTip(QStringLiteral("上一") + w);
        Buttons[QStringLiteral("Forward")]->setToolTip(QStringLiteral("下一") + w);
        Buttons[QStringLiteral("Quick")]->setToolTip(QStringLiteral("快速检索"));
        Buttons[QStringLiteral("Today")]->setToolTip(QStringLiteral("返回本") + w);
        folderStore().setSetting(QStringLiteral("SearchStep"), QString::number(step));
        PeriodSettings periods{m_ctx.settings.MDivider, m_ctx.settings.WDivider, m_ctx.settings.DDivider,
                               m_ctx.settings.TDivider};
        // Changes SearchDate itself, so a switch from days to months lists the month around the
        // day shown and the old day is lost.
        PeriodStart(periods, step, SearchDate);
    } else {
        const int filter = cboDistrict[1]->currentIndex();
        folderStore().setSetting(QStringLiteral("KindsFilt"), QString::number(qMax(0, filter)));
        // Marks an empty goods code or unit in the caption, so that it doesn't look as if the text
        // were cut off.
        auto orEmpty = [](const QString &s) { return s.isEmpty() ? QStringLiteral("[空]") : s; };
        QString text;
        if (filter == 1)
            text = QStringLiteral("类别:") + sKinds;
        else if (filter == 2)
            text = QStringLiteral("货品编码:") + orEmpty(sGoodCode);
        // The unit is added whichever goods filter is chosen, so with filter 0 the caption holds
        // the unit alone.
        if (m_ctx.posting.CurrentDumpMode.UnitRalatived() == 0)
            text += QStringLiteral(" 相关单位:") + orEmpty(sRalUnit);
        lblInfo[4]->setText(text);
    }
    // Zero items means that Load is still setting up; without this test the step selected there
    // would start a query before the filter box is ready.
    if (cboDistrict[1]->count() > 0)
        SearchRelated(LastSortCol, SearchDate);
}

// Back, Forward and Today move SearchDate by or to a period of the current step, Quick asks for a
// date, and the list is then searched with the sort column unchanged.
void frmBrowser::tbToolBar_ButtonClick(const QString &key)
{
    const int step = qMax(0, cboDistrict[0]->currentIndex());
    // The dividers are passed by position, so their order has to match PeriodSettings.
    PeriodSettings periods{m_ctx.settings.MDivider, m_ctx.settings.WDivider, m_ctx.settings.DDivider,
                           m_ctx.settings.TDivider};
    if (key == QStringLiteral("Back")) {
        PeriodPrev(SearchDate, step);
    } else if (key == QStringLiteral("Forward")) {
        PeriodNext(SearchDate, step);
    } else if (key == QStringLiteral("Today")) {
        // The present of the program's clock, to the second, moved to its period's start.
        const QDateTime now = m_ctx.clock ? m_ctx.clock() : QDateTime::currentDateTime();
        SearchDate = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
        PeriodStart(periods, step, SearchDate);
    } else if (key == QStringLiteral("Quick")) {
        // When no date is accepted, the function returns before the search and the list stays as
        // it is.
        if (!AskSearchDate(m_ctx.ui, periods, QStringLiteral("请输入检索日期"), SearchDate, step, -1,
                           FieldKeyNavigator(m_ctx.settings.AutoJump, &m_ctx.ui)))
            return;
    }
    SearchRelated(LastSortCol, SearchDate);
}

// Builds one query from the period, the goods filter and the limits of CurrentDumpMode, binds it,
// and fills the label and boxes from the row that becomes current. c is the column to sort by;
// callers that don't change the sorting pass LastSortCol.
void frmBrowser::SearchRelated(int c, QDateTime &date)
{
    // The catch below does not return, so success and failure both reach the lines at the end that
    // turn the heartbeat back on.
    if (m_ctx.views)
        m_ctx.views->setHeartbeat(false);
    m_ctx.ui.setWaitCursor(true);
    ShowStatus(m_ctx.ui, QStringLiteral("正在处理数据,"), true);
    const int step = qMax(0, cboDistrict[0]->currentIndex());
    try {
        if (m_ctx.processingTitle)
            lblTitle->setText(m_ctx.processingTitle(step, date));
        lblTitle->adjustSize();

        // The direction flips only when a header click hits the column sorted last; another column
        // keeps the current direction. For example, a first search on column 3 is ASC, a click on
        // 3 gives DESC, a click on 4 stays DESC, and a second click on 4 gives ASC.
        if (SortOrder.isEmpty())
            SortOrder = QStringLiteral("ASC");
        else if (c == LastSortCol && HeadClicked)
            SortOrder = SortOrder == QStringLiteral("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
        // Cleared at once, so that a later search from a button or combo box doesn't flip the
        // order again.
        HeadClicked = false;

        // The end is worked out on a copy, so that date keeps naming the period being shown.
        QDateTime end = date;
        PeriodNext(end, step);
        // Half-open, as the record view reads a period: a record at the boundary of two periods is
        // listed in the one it opens only.
        QString sql = QStringLiteral("SELECT * FROM \"处理登记表\" WHERE \"时间\" >= ? AND \"时间\" < ?");
        // Values bind to the question marks by position: every condition added below must append
        // its values at the same point.
        QVariantList params{dateText(date), dateText(end)};
        const int filter = cboDistrict[1]->currentIndex();
        if (filter == 1) {
            // An empty category also names goods whose category holds Null, as goods stored by other
            // tools or earlier builds do; the line shows such a category empty.
            const QString kinds = TextOrNullBound(sKinds);
            sql += QStringLiteral(" AND ") + TextOrNullSql(QStringLiteral("\"类别\""));
            // Bound twice, once for each mark in the condition from TextOrNullSql.
            params << kinds << kinds;
        } else if (filter == 2) {
            sql += QStringLiteral(" AND \"货品编码\" = ?");
            params << sGoodCode;
        }
        const clsDumpMode &dump = m_ctx.posting.CurrentDumpMode;
        // An id of 0 or less sets no limit; when both ids are set, a record must match both.
        if (dump.RalDumpID() > 0) {
            sql += QStringLiteral(" AND \"DumpMode_ID\" = ?");
            params << qlonglong(dump.RalDumpID());
        }
        if (dump.RalUnitID > 0) {
            sql += QStringLiteral(" AND \"RalUnit_ID\" = ?");
            params << qlonglong(dump.RalUnitID);
        }
        // Drops records with nothing open. A Null quantity drops out as well, since comparing Null
        // with <> is not true in SQL.
        sql += QStringLiteral(" AND \"待抵/消抵数量\" <> 0");
        const QList<GridColumn> columns = browserColumns();
        // A column name can't be bound like a value, so it is taken from the fixed column list by
        // index. An index outside the list, such as -1, sorts by 类别.
        QString field = c >= 0 && c < columns.size() ? columns.at(c).field : QString();
        if (field.isEmpty())
            field = QStringLiteral("类别");
        // Rows equal in the sorted column come in the order the records were entered, whichever the
        // direction: the first row is the record the window makes current and hands back, and the
        // order the view happens to read tied rows in changes with its joins and its data.
        sql += QStringLiteral(" ORDER BY \"%1\" %2").arg(field, SortOrder);
        if (field != QStringLiteral("M_ID"))
            sql += QStringLiteral(", \"M_ID\" ASC");

        // Closing the old result and binding the new one run the row handling once, for the row the
        // new result makes current; a search that fails leaves the amounts as they were.
        m_rebinding = true;
        dtaDistrict->close();
        dtaDistrict->open(m_ctx.db, sql, params);
        m_rebinding = false;
        // Called directly because the signals sent during the rebinding were ignored.
        dtaDistrict_Reposition();
        // Set only once the new result is open, so after a failure the next button search goes
        // back to the column that last worked.
        LastSortCol = c;
    } catch (const std::exception &e) {
        // Left set, this flag would make dtaDistrict_Reposition ignore every later change of row.
        m_rebinding = false;
        // No row is current any more; what the user typed in the amounts stays.
        if (!chkRalState->isChecked())
            lblInfo[1]->setText(QStringLiteral("0"));
        // Cleared before the message, so that the user doesn't answer it under a wait cursor.
        m_ctx.ui.setWaitCursor(false);
        // Every condition of the program carries its description as its what() text.
        m_ctx.ui.message(QStringLiteral("发生错误: ") + QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    ShowStatus(m_ctx.ui, QString(), false);
    m_ctx.ui.setWaitCursor(false);
    if (m_ctx.views)
        m_ctx.views->setHeartbeat(true);
}

// Shows a box's amount in its format while m_shownAmount remembers the amount in full: 1.234 under
// the format 0.00 shows 1.23, yet boxAmount still returns 1.234. Text that is no number is left as
// typed and its remembered amount is dropped.
void frmBrowser::formatAmount(int Index)
{
    QLineEdit *box = txtAmount[Index];
    const auto amount = boxAmount(Index);
    if (!amount) {
        m_shownAmount.remove(Index);
        return;
    }
    // Formatting leaves the amount as it is: the value is not worked out again from the quantity,
    // or a row's own open value would give way to its price times its open quantity.
    const QScopedValueRollback formatting(m_formatting, true);
    m_shownAmount.insert(Index, *amount);
    box->setText(FormatValue(QVariant::fromValue(*amount), box->property("Tag").toString()));
}

// The amount of a box: the one it was formatted from while it still shows that, else its text's.
std::optional<Currency> frmBrowser::boxAmount(int Index) const
{
    const QLineEdit *box = txtAmount[Index];
    const auto shown = m_shownAmount.constFind(Index);
    // The remembered amount counts only while the text matches its formatted form; once the user
    // types something else, the text decides. Retyping exactly what was shown therefore still
    // gives the full amount.
    if (shown != m_shownAmount.cend()
        && box->text() == FormatValue(QVariant::fromValue(*shown), box->property("Tag").toString()))
        return *shown;
    return ReadEntryAmount(box->text());
}

// What a box holds, kept while 禁用相关 is checked: its whole amount, or its text when no number.
QString frmBrowser::savedText(int Index) const
{
    const auto amount = boxAmount(Index);
    return amount ? amount->toString() : txtAmount[Index]->text().trimmed();
}

// Brings the label and boxes in line with the current row. Where AmountRalatived() is 1, the boxes
// take the row's open amounts; where it is 0, what the user typed stays, unless no row is current,
// which sets both to 0. While 禁用相关 is checked nothing changes, so the zeros set by
// chkRalState_Click hold.
void frmBrowser::dtaDistrict_Reposition()
{
    if (m_rebinding || chkRalState->isChecked())
        return;
    const clsDumpMode &dump = m_ctx.posting.CurrentDumpMode;
    if (!dtaDistrict->hasCurrentRow()) {
        lblInfo[1]->setText(QStringLiteral("0"));
        if (dump.AmountRalatived() == 0) {
            txtAmount[0]->setText(QStringLiteral("0"));
            txtAmount[1]->setText(QStringLiteral("0"));
        }
    } else {
        lblInfo[1]->setText(dtaDistrict->value(QStringLiteral("M_ID")).toString());
        if (dump.AmountRalatived() == 1) {
            // Quantity first, value second: setting the quantity can trigger txtAmount_Change,
            // which writes price times quantity into the value box, and the next line then puts
            // the row's own open value there.
            txtAmount[0]->setText(Currency::fromVariant(dtaDistrict->value(QStringLiteral("待抵/消抵数量"))).toString());
            txtAmount[1]->setText(Currency::fromVariant(dtaDistrict->value(QStringLiteral("待抵/消抵价值"))).toString());
        }
    }
    formatAmount(0);
    formatAmount(1);
}

// Only the quantity box drives the other: at a price of 2.50, typing 4 puts 10 into the value box.
// A price of 0 leaves the value as typed. Changes made by formatting, before the window is visible
// or without a current row are ignored.
void frmBrowser::txtAmount_Change(int Index)
{
    if (Index != 0 || m_formatting || !isVisible() || !dtaDistrict->hasCurrentRow())
        return;
    try {
        const Currency price = Currency::fromVariant(dtaDistrict->value(QStringLiteral("单价")));
        if (price.isZero())
            return;
        // Text that gives no amount counts as 0, so the value becomes 0 too.
        const Currency quantity = boxAmount(0).value_or(Currency());
        txtAmount[1]->setText((price * quantity).toString());
        formatAmount(1);
    } catch (const std::exception &) {
        // The value stays as it was.
    }
}

// Formatting waits until the box is left; done on each keystroke, it would rewrite the text under
// the user's cursor.
void frmBrowser::txtAmount_LostFocus(int Index)
{
    formatAmount(Index);
}

void frmBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window comes up in the period step, not on a period button that a space would press.
    if (!focusWidget())
        cboDistrict[0]->setFocus();
}

bool frmBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // An Alt+letter that no button of the window takes moves nothing and types nothing.
    if (event->type() == QEvent::KeyPress && UnclaimedAccessKey(static_cast<const QKeyEvent *>(event)))
        return true;
    // The event is not consumed: it goes on to the base class, so the box still handles its own
    // loss of focus.
    if (event->type() == QEvent::FocusOut) {
        for (auto it = txtAmount.cbegin(); it != txtAmount.cend(); ++it)
            if (it.value() == watched)
                txtAmount_LostFocus(it.key());
    }
    return QDialog::eventFilter(watched, event);
}

// Checking 禁用相关 sets the amounts aside and shows zeros; unchecking brings them back, or the
// current row's amounts where AmountRalatived() is 1.
void frmBrowser::chkRalState_Click()
{
    const bool enabled = !chkRalState->isChecked();
    for (int i = 0; i <= 3; ++i)
        lblInfo[i]->setEnabled(enabled);
    txtAmount[0]->setEnabled(enabled);
    txtAmount[1]->setEnabled(enabled);
    if (!enabled) {
        lblInfo[1]->setText(QStringLiteral("0"));
        // Both amounts are saved before either box is cleared, because setting the quantity to 0
        // can recalculate the value.
        SavedAmount = savedText(0);
        SavedMoney = savedText(1);
        txtAmount[0]->setText(QStringLiteral("0"));
        txtAmount[1]->setText(QStringLiteral("0"));
        formatAmount(0);
        formatAmount(1);
    } else {
        if (m_ctx.posting.CurrentDumpMode.AmountRalatived() == 0) {
            // The saved value goes in after the quantity for the same reason as in
            // dtaDistrict_Reposition: the other order could replace it with price times quantity.
            txtAmount[0]->setText(SavedAmount);
            txtAmount[1]->setText(SavedMoney);
            formatAmount(0);
            formatAmount(1);
        }
        // Puts the row's index back into the label, which was 0 while the box was checked. If no
        // row is current, it also sets the restored amounts to 0 where AmountRalatived() is 0.
        dtaDistrict_Reposition();
    }
}

// Takes over the row's whole open quantity and value, which a mere change of row doesn't do where
// AmountRalatived() is 0.
void frmBrowser::DBGrid_DblClick()
{
    if (!dtaDistrict->hasCurrentRow())
        return;
    // Saved even while 禁用相关 is checked: the boxes stay at 0, and unchecking it later restores
    // these amounts instead of the earlier ones.
    SavedAmount = Currency::fromVariant(dtaDistrict->value(QStringLiteral("待抵/消抵数量"))).toString();
    SavedMoney = Currency::fromVariant(dtaDistrict->value(QStringLiteral("待抵/消抵价值"))).toString();
    if (!chkRalState->isChecked()) {
        if (m_ctx.posting.CurrentDumpMode.AmountRalatived() == 0) {
            txtAmount[0]->setText(SavedAmount);
            txtAmount[1]->setText(SavedMoney);
            formatAmount(0);
            formatAmount(1);
        }
        dtaDistrict_Reposition();
    }
}

void frmBrowser::DBGrid_HeadClick(int ColIndex)
{
    DBGrid->clearColumnSelection();
    // Must be set before the search, which reads it to tell a header click from a plain repeat and
    // so decides whether to flip the order.
    HeadClicked = true;
    SearchRelated(ColIndex, SearchDate);
}

void frmBrowser::OKButton_Click()
{
    // An amount beyond the range of amounts is refused where it was typed, as the entry window's
    // check refuses one: handed back as 0, the line offset nothing against the chosen record.
    for (auto it = txtAmount.cbegin(); it != txtAmount.cend(); ++it) {
        QLineEdit *box = it.value();
        // Only a number too large is refused here. Other text without an amount passes and is
        // handed back as 0 by value_or below.
        if (!boxAmount(it.key()) && EntryAmountBeyondRange(box->text())) {
            m_ctx.ui.message(EntryAmountBeyondRangeText(), MsgIcon::Warning);
            box->setFocus();
            box->selectAll();
            return;
        }
    }
    // A reference to the shared object, so these assignments are the window's result; the caller
    // reads them there once the dialog is accepted.
    clsDumpMode &dump = m_ctx.posting.CurrentDumpMode;
    // Without a current row the index label may still show its design text or an earlier row.
    dump.RalRecID = chkRalState->isChecked() || !dtaDistrict->hasCurrentRow() ? 0 : lblInfo[1]->text().toLong();
    dump.AmountOffSet = boxAmount(0).value_or(Currency());
    dump.MoneyOffSet = boxAmount(1).value_or(Currency());
    dump.RalPrice = dtaDistrict->hasCurrentRow() ? Currency::fromVariant(dtaDistrict->value(QStringLiteral("单价")))
                                                 : Currency();
    // The results are stored before this point because processEvents may run other handlers.
    // Hiding first and letting events run takes the window off the screen before the caller goes
    // on.
    hide();
    QCoreApplication::processEvents();
    accept();
}

// Closes in the same way but writes nothing to CurrentDumpMode, so its earlier values remain; the
// caller has to go by the dialog's result.
void frmBrowser::CancelButton_Click()
{
    hide();
    QCoreApplication::processEvents();
    reject();
}

} // namespace kv
