/*
 * Runs a dialog that takes a goods or kit code and a quantity, has the shortage calculated under a
 * temporary plan in the database, and shows, counts and prints the resulting rows. The constructor
 * creates the plan and binds its id to the shortage query; each calculation works on that same id
 * and requeries, and the destructor removes the plan. The chosen columns live in a stored setting,
 * which both the grid layout and the printout read, so a tick must be saved before it can take
 * effect. The function at the end is the opener: it fills both boxes, calculates once and then
 * runs the window modally.
 */
#include "planning/frmShort.h"

#include "core/RegistrySettings.h"
#include "core/frmTrack.h"
#include "core/ui/FormState.h"
#include "planning/Plans.h"
#include "core/ui/WholeOnScreen.h"
#include "platform/DatabaseSupport.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "posting/PostResult.h"
#include "reports/ReportPrinter.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
const QString kShortGrid = QStringLiteral("ShortGrid");
// Setting key for the chosen column names, joined by semicolons.
const QString kShortColumns = QStringLiteral("ShortColumns");
// The columns shown until the user chooses others.
const QString kDefaultShortColumns = QStringLiteral("货品编码;数量差额");

// The result's number columns, shown and printed right-aligned.
bool isNumberColumn(const QString &name)
{
    // 需求数量, 库存数量 and 数量差额 match by their endings; 计划采购 has neither ending and so is named
    // outright.
    return name.endsWith(QStringLiteral("数量")) || name.endsWith(QStringLiteral("差额")) || name == u"计划采购";
}

// Each name serves as tick-list text, grid caption and field name at once, so it must match a
// field of the shortage query. The order here is also the order of the grid's columns.
const QStringList &resultColumns()
{
    static const QStringList columns{QStringLiteral("ID"),       QStringLiteral("货品编码"), QStringLiteral("类别"),
                                     QStringLiteral("名称"),     QStringLiteral("型号"),     QStringLiteral("需求数量"),
                                     QStringLiteral("库存数量"), QStringLiteral("数量差额"), QStringLiteral("计划采购")};
    return columns;
}
} // namespace

// The widgets are built before the database is touched, and database errors end in a message, so
// the window still comes up when the plan cannot be created. The settings object is owned here and
// deleted in the destructor.
frmShort::frmShort(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws), m_settings(new RegistrySettings())
{
    setObjectName(QStringLiteral("frmShort"));
    setWindowTitle(QStringLiteral("缺项计算"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    lblTitle = new QLabel(QStringLiteral("货品/套件编码:"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    txtCode = new QLineEdit(this);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    cmdTrack = new QPushButton(QStringLiteral("&?"), this);
    cmdTrack->setObjectName(QStringLiteral("cmdTrack"));
    cmdTrack->setAutoDefault(false);
    // Label 1 is rewritten with the row count after each calculation and is printed with the list.
    const char *infos[] = {"需求数量:", "Total:", "显示及打印列:"};
    for (int i = 0; i < 3; ++i) {
        lblInfo[i] = new QLabel(QString::fromUtf8(infos[i]), this);
        lblInfo[i]->setObjectName(QStringLiteral("lblInfo_%1").arg(i));
    }
    txtQuantity = new QLineEdit(this);
    txtQuantity->setObjectName(QStringLiteral("txtQuantity"));
    txtQuantity->setAlignment(Qt::AlignRight);
    cmdCalculate = new QPushButton(QStringLiteral("计算(&C)"), this);
    cmdCalculate->setObjectName(QStringLiteral("cmdCalculate"));
    // Enter calculates from either box. The other buttons have autoDefault off because in a
    // QDialog a focused autoDefault button would take over the Enter key.
    cmdCalculate->setDefault(true);
    cmdPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("关闭(&X)"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    lstColumns = new QListWidget(this);
    lstColumns->setObjectName(QStringLiteral("lstColumns"));
    datData = new DataSource(this);
    datData->setObjectName(QStringLiteral("datData"));
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setDataSource(datData);
    DBGrid->setUserService(&m_ws.ui());
    DBGrid->setAllowUpdate(false);
    DBGrid->setAllowDelete(false);

    auto *grid = new QGridLayout;
    grid->addWidget(lblTitle, 0, 0);
    grid->addWidget(txtCode, 0, 1);
    grid->addWidget(cmdTrack, 0, 2);
    grid->addWidget(cmdCalculate, 0, 3);
    grid->addWidget(lblInfo[0], 1, 0);
    grid->addWidget(txtQuantity, 1, 1);
    grid->addWidget(cmdPrint, 1, 3);
    auto *side = new QVBoxLayout;
    side->addWidget(lblInfo[2]);
    side->addWidget(lstColumns, 1);
    side->addWidget(CancelButton);
    auto *middle = new QHBoxLayout;
    middle->addWidget(DBGrid, 1);
    middle->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(middle, 1);
    layout->addWidget(lblInfo[1]);
    resize(520, 340);

    connect(cmdCalculate, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(cmdTrack, &QPushButton::clicked, this, [this] { pick(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { printList(); });
    // Hiding a modal dialog ends its exec(), so the opener goes on and destroys the window.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::hide);
    connect(lstColumns, &QListWidget::itemChanged, this, [this] { columnsClicked(); });

    // A fixed dialog: the user cannot stretch it.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    FormPlacement(this, QStringLiteral("FormShort"), true, QString(), QStringLiteral("Normal"), false, true, m_settings);
    KeepWholeOnScreen(this);
    try {
        Database &db = m_ws.core.CurrentDB.get();
        // Runs before this window has a plan of its own, so the sweep cannot meet the new one.
        RemoveAbandonedTemporaryPlans(db);
        m_planId = CreateTemporaryPlan(db, m_ws.clock());
        datData->open(db, ShortageSql(), {m_planId});
        // Changing an item's flags or check state emits itemChanged. Without this guard the first,
        // still unticked item would make columnsClicked store an empty choice over the user's
        // saved one.
        m_settingTicks = true;
        for (const QString &name : resultColumns()) {
            auto *item = new QListWidgetItem(name, lstColumns);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        m_settingTicks = false;
        ShowColumns();
    } catch (...) {
        // The error may have come while the guard was up; left set, it would make every later tick
        // be ignored.
        m_settingTicks = false;
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

// The data source is closed before its plan rows are removed, and the settings go last because the
// placement and the column widths are still written through them.
frmShort::~frmShort()
{
    datData->close();
    FormPlacement(this, QStringLiteral("FormShort"), false, QString(), QString(), false, false, m_settings);
    int def = 0;
    if (m_columnsShown && DBGrid->columnCount() > 0)
        ColumnWidths(DBGrid, kShortGrid, false, def, m_settings);
    // An exception leaving a destructor would end the program, so a failed removal is swallowed.
    try {
        if (m_ws.core.CurrentDB.isOpen())
            RemoveTemporaryPlan(m_ws.core.CurrentDB.get(), m_planId);
    } catch (...) {
    }
    delete m_settings;
}

void frmShort::setCode(const QString &code) { txtCode->setText(code); }
QString frmShort::Code() const { return txtCode->text(); }
void frmShort::setQuantity(const Currency &quantity) { txtQuantity->setText(quantity.toString()); }

// Passes both box texts on unparsed; checking them is left to CalculateShortage, whose errors come
// back as exceptions.
void frmShort::Calculate()
{
    try {
        CalculateShortage(m_ws.core.CurrentDB.get(), m_ws.settings.MultiPos, m_planId, txtCode->text(), txtQuantity->text());
    } catch (...) {
        // The message text is also what tells the errors apart: it is compared with the two known
        // input errors, and any other error leaves the focus where it is.
        const QString text = currentExceptionText();
        m_ws.ui().message(text, MsgIcon::Warning);
        // The box at fault takes the focus with its text selected, to be typed over.
        QLineEdit *fault = text == ShortageNoGoodsText() ? txtCode : text == ShortageBadQuantityText() ? txtQuantity : nullptr;
        if (fault) {
            fault->setFocus();
            fault->selectAll();
        }
        // The grid, total and caption keep describing the last calculation that succeeded.
        return;
    }
    try {
        datData->requery();
    } catch (...) {
    }
    // The grid reads a long list page by page, so its row count may not be the whole list yet.
    int total = 0;
    try {
        total = m_ws.core.CurrentDB.get()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(ShortageSql()), {m_planId})
                    .toInt();
    } catch (...) {
        // When the count fails, the rows loaded so far stand in for it, which can be fewer than
        // the whole list.
        total = datData->model()->rowCount();
    }
    lblInfo[1]->setText(QStringLiteral("Total:%1").arg(total));
    // The caption doubles as the title of the printout, so it is set only here: editing the boxes
    // without recalculating does not change what the printed list claims to be.
    setWindowTitle(QStringLiteral("缺项计算-货品编码:") + txtCode->text() + QStringLiteral(" 需求数量:") + txtQuantity->text());
}

// Applies the stored choice to both grid and ticks. The loop walks the fixed column list, so a
// stored "数量差额;货品编码" still shows 货品编码 first, and stored names that are not in that list are
// skipped.
void frmShort::ShowColumns()
{
    const QStringList chosen = m_settings->setting(kShortColumns, kDefaultShortColumns).split(QLatin1Char(';'));
    // Until the window's own columns are shown the grid shows the result's fields at their default
    // widths, which must not overwrite the widths the user left.
    int def = 0;
    // The widths must be saved before the layout is replaced below, or changes the user made by
    // dragging would be lost on the next tick.
    if (m_columnsShown && DBGrid->columnCount() > 0)
        ColumnWidths(DBGrid, kShortGrid, false, def, m_settings);
    QList<GridColumn> columns;
    for (const QString &name : resultColumns()) {
        if (!chosen.contains(name))
            continue;
        GridColumn c;
        c.caption = name;
        c.field = name;
        c.alignment = isNumberColumn(name) ? 1 : 0;
        c.editable = false;
        columns << c;
    }
    // No column ticked shows no column (an empty layout would show every field).
    if (columns.isEmpty())
        DBGrid->setNoColumns();
    else
        DBGrid->setColumns(columns);
    m_columnsShown = true;
    // Setting the ticks emits itemChanged, which would otherwise lead through columnsClicked back
    // into this method.
    m_settingTicks = true;
    for (int i = 0; i < lstColumns->count(); ++i)
        lstColumns->item(i)->setCheckState(chosen.contains(lstColumns->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    m_settingTicks = false;
    int width = 800;
    // Widths are read back only now, when the grid holds the columns they apply to.
    ColumnWidths(DBGrid, kShortGrid, true, width, m_settings);
}

void frmShort::columnsClicked()
{
    if (m_settingTicks)
        return;
    QStringList ticked;
    for (int i = 0; i < lstColumns->count(); ++i)
        if (lstColumns->item(i)->checkState() == Qt::Checked)
            ticked << lstColumns->item(i)->text();
    // Must come before ShowColumns, which reads the choice from the setting and not from the
    // ticks.
    m_settings->setSetting(kShortColumns, ticked.join(QLatin1Char(';')));
    ShowColumns();
}

// An empty result leaves the typed code as it was, and an error does the same without a message.
void frmShort::pick()
{
    try {
        TrackServices services{m_ws.core.CurrentDB.get(), m_ws.ui(), m_settings, m_ws.settings.AutoCapital, {}};
        qint32 id = 0;
        const QString code = TrackLookup(services, txtCode->text(), id, 0);
        if (!code.isEmpty())
            txtCode->setText(code);
    } catch (...) {
    }
}

void frmShort::printList()
{
    try {
        // The columns the grid shows: the user's choice, the default ones until the user chose.
        QStringList names = m_settings->setting(kShortColumns, kDefaultShortColumns).split(QLatin1Char(';'));
        // With nothing ticked the stored text is empty, and splitting it gives one empty entry
        // rather than none. Removing it lets the check below see zero columns.
        names.removeAll(QString());
        if (names.isEmpty())
            throw EngineError(1000, QStringLiteral("Shortage"), QStringLiteral("请先选择要打印的列。目前选定的列数为0。"));
        // The rows in the order the grid shows them: a click on a column header orders the list.
        const QString sql = datData->isOpen() && datData->sql() == ShortageSql() ? datData->boundStatement() : ShortageSql();
        // Reads the rows afresh from the database instead of from the grid, so a list the grid has
        // only partly loaded is still printed whole.
        Recordset rs(m_ws.core.CurrentDB.get(), sql, {m_planId});
        const QStringList fields = rs.fieldNames();
        // A stored name that the query does not return stops the printout before it starts,
        // whereas the grid just leaves such a name out.
        for (const QString &name : names)
            if (!fields.contains(name, Qt::CaseInsensitive))
                throw detail::makeError(DbErr::ItemNotFound, name);
        QVector<PrintColumn> columns = NominalPrintColumns(names, isNumberColumn);
        short panels = 0;
        bool landscape = false;
        PrintReport(m_ws, columns, windowTitle(), rs, m_ws.clock().date().toString(QStringLiteral("yyyy-MM-dd")),
                    lblInfo[1]->text(), QString(), true, panels, landscape);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

// The window lives on the stack, so its plan is removed when this returns. Calculate reports its
// own errors, so a wrong code or quantity still opens the window, with the box at fault ready for
// correction.
void ShowShortageWindow(Workspace &ws, const QString &code, const Currency &quantity)
{
    try {
        frmShort w(ws, QApplication::activeWindow());
        w.setCode(code);
        w.setQuantity(quantity);
        w.Calculate();
        w.exec();
    } catch (...) {
        ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

} // namespace kv
