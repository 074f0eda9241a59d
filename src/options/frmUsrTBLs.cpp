#include "options/frmUsrTBLs.h"

#include "core/Schema.h"
#include "core/TableInfo.h"
#include "core/TableRows.h"
#include "core/ui/FormState.h"
#include "core/ui/FormZoom.h"
#include "core/ui/RecordFinding.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "posting/PostResult.h"
#include "reports/ReportPrinter.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kv {

namespace {
const QString kWidthsKey = QStringLiteral("UsrTBLGrid");

// Whole numbers of 16 bits, amounts and floating point are right-aligned, on screen and in print.
bool rightAligned(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Currency || type == FieldType::Single
        || type == FieldType::Double;
}

// Whether a row of the table is found again by its row number: a table declared without row
// numbers has none, and in one with a column of that name the name reads the column, whose value
// several rows may share, so that a change of one row would reach all of them.
bool hasRowNumbers(Database &db, const QString &table)
{
    try {
        db.exec(QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(quotedName(table)));
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE lower(name) = 'rowid'"), {table})
                   .toInt()
               == 0;
    } catch (const DbError &) {
        return false;
    }
}
} // namespace

frmUsrTBLs::frmUsrTBLs(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("frmUsrTBLs"));
    setWindowTitle(QStringLiteral("用户数据表"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const clsPrivate *user = ws.currentUser();
    m_editable = user && user->ID() == kSeniorAdminId;

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lblInfo[0] = new QLabel(QStringLiteral("数据表:"));
    lblInfo[0]->setObjectName(QStringLiteral("lblInfo_0"));
    cboUsrTBLs = new QComboBox;
    cboUsrTBLs->setObjectName(QStringLiteral("cboUsrTBLs"));
    lblInfo[1] = new QLabel(QStringLiteral("0"));
    lblInfo[1]->setObjectName(QStringLiteral("lblInfo_1"));
    top->addWidget(lblInfo[0]);
    top->addWidget(cboUsrTBLs, 1);
    top->addWidget(lblInfo[1]);
    outer->addLayout(top);

    datData = new DataSource(this);
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    // Failed writes are reported here (a required column left empty by its caption), not by the grid.
    DBGrid->setDataSource(datData);
    DBGrid->setAllowUpdate(m_editable);
    DBGrid->setAllowDelete(m_editable);
    DBGrid->setAllowAddNew(m_editable);
    DBGrid->setEditFilter([this](int column) { return editableColumn(column); });
    DBGrid->setBeforeDelete([this] {
        return m_ws.ui().askYesNo(QStringLiteral("您确实要删除当前记录吗?"));
    });
    outer->addWidget(DBGrid, 1);

    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](QPushButton *&b, const char *name, const QString &caption, const QString &tip) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    buttons->addStretch();
    button(cmdPrint, "cmdPrint", QStringLiteral("打印(&P)"), QStringLiteral("快捷键\"Ctrl+P\""));
    button(cmdDelete, "cmdDelete", QStringLiteral("删除(&D)"), QStringLiteral("快捷键\"Ctrl+D\""));
    button(cmdFind, "cmdFind", QStringLiteral("查找(&S)"), QStringLiteral("快捷键F3"));
    button(cmdRefresh, "cmdRefresh", QStringLiteral("刷新(&R)"), QStringLiteral("快捷键F5"));
    button(cmdExit, "cmdExit", QStringLiteral("退出(&X)"), QStringLiteral("快捷键\"Alt+F4\""));
    outer->addLayout(buttons);

    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { FindInTable(false, false); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    const auto key = [this](const QKeySequence &seq, std::function<void()> run) {
        auto *s = new QShortcut(seq, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, std::move(run));
    };
    // F3 searches backwards and F5 refreshes whichever of Shift, Ctrl and Alt are held with them:
    // a shortcut matches its modifiers exactly, so every combination has its own.
    const Qt::KeyboardModifiers modifierSets[] = {
        Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier | Qt::ControlModifier,
        Qt::ShiftModifier | Qt::AltModifier, Qt::ControlModifier | Qt::AltModifier,
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier};
    key(QKeySequence(Qt::Key_F3), [this] { FindInTable(true, false); });
    key(QKeySequence(Qt::Key_F5), [this] { cmdRefresh_Click(); });
    for (const Qt::KeyboardModifiers modifiers : modifierSets) {
        key(QKeySequence(QKeyCombination(modifiers, Qt::Key_F3)), [this] { FindInTable(true, true); });
        key(QKeySequence(QKeyCombination(modifiers, Qt::Key_F5)), [this] { cmdRefresh_Click(); });
    }
    key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { FindInTable(false, false); });
    key(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { cmdDelete_Click(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { cmdPrint_Click(); });

    connect(datData, &DataSource::reposition, this, [this] { datData_Reposition(); });
    connect(datData, &DataSource::reloaded, this, [this] { datData_Reposition(); });
    connect(DBGrid, &DataGrid::rowColChange, this, [this](int, int previousColumn) { DBGrid_RowColChange(previousColumn); });
    connect(datData->model(), &QueryTableModel::writeFailed, this,
            [this](int, int column, int number, const QString &message) { DBGrid_Error(column, number, message); });
    connect(DBGrid, &DataGrid::addNewFailed, this,
            [this](int number, const QString &message) { DBGrid_Error(emptyRequiredColumn(number), number, message); });
    connect(cboUsrTBLs, &QComboBox::currentIndexChanged, this, [this] { cboUsrTBLs_Click(); });

    const QStringList tables = GetExtendTables(ws.core.CurrentDB.get(), ws.ui());
    if (tables.isEmpty()) {
        for (QWidget *w : std::initializer_list<QWidget *>{DBGrid, cmdPrint, cmdDelete, cmdFind, cmdRefresh, lblInfo[0], cboUsrTBLs})
            w->setEnabled(false);
        setWindowTitle(windowTitle() + QStringLiteral("—用户尚未定义扩展表"));
    } else {
        cboUsrTBLs->addItems(tables);   // selects the first, which shows it
    }
    datData_Reposition();
    resize(525, 376);
    // A fixed dialog of its own size, grown where a large interface font needs more room.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    CentreOnScreen(this);
}

frmUsrTBLs::~frmUsrTBLs() = default;

void frmUsrTBLs::done(int result)
{
    // A row the table refuses keeps the window open on it, named by its column: closing would drop
    // it without a word. Esc on the line takes it back.
    if (!DBGrid->writeTypedRow())
        return;
    storeWidths();
    QDialog::done(result);
}

void frmUsrTBLs::storeWidths()
{
    if (DBGrid->columnCount() == 0)
        return;
    int defaultWidth = 0;
    ColumnWidths(DBGrid, kWidthsKey, false, defaultWidth);
}

bool frmUsrTBLs::editableColumn(int column) const
{
    if (!rowsEditable() || m_table.isEmpty())
        return false;
    // A number the engine gives (the auto-increment ID) is never typed over.
    const std::optional<FieldDef> f = m_ws.core.CurrentDB->field(m_table, DBGrid->columnField(column));
    return f && !f->autoIncrement;
}

void frmUsrTBLs::cboUsrTBLs_Click()
{
    if (cboUsrTBLs->currentIndex() < 0)
        return;
    // What is still being typed into the table being left is written before its rows go; a row the
    // table refuses keeps that table shown, with the row on its line.
    if (!DBGrid->writeTypedRow()) {
        const QSignalBlocker block(cboUsrTBLs);
        cboUsrTBLs->setCurrentIndex(cboUsrTBLs->findText(m_table, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        return;
    }
    m_table = cboUsrTBLs->currentText();
    setWindowTitle(QStringLiteral("用户数据表—[%1]").arg(m_table));
    try {
        storeWidths();
        datData->close();
        Database &db = m_ws.core.CurrentDB.get();
        QList<GridColumn> columns;
        for (const FieldDef &f : db.fields(m_table)) {
            GridColumn c;
            c.caption = c.field = f.name;
            c.alignment = rightAligned(f.type) ? 1 : 0;
            c.editable = !f.autoIncrement;
            columns << c;
        }
        DBGrid->setColumns(columns);
        // A table another tool made without row numbers has no way for a changed row to be found
        // again: its rows are shown as they are and cannot be changed, deleted or added to.
        const bool wasNumbered = m_rowsNumbered;
        m_rowsNumbered = hasRowNumbers(db, m_table);
        DBGrid->setAllowDelete(rowsEditable());
        DBGrid->setAllowAddNew(rowsEditable());
        if (!m_rowsNumbered)
            DBGrid->setAllowUpdate(false);
        else if (!wasNumbered)
            DBGrid->setAllowUpdate(editableColumn(DBGrid->currentColumn()));
        if (m_rowsNumbered)
            datData->openTable(db, m_table);
        else
            datData->open(db, QStringLiteral("SELECT * FROM %1").arg(quotedName(m_table)));
        int defaultWidth = 0;
        ColumnWidths(DBGrid, kWidthsKey, true, defaultWidth);
        DBGrid->setMarqueeStyle(rowsEditable() ? DataGrid::Marquee::FloatingEditor : DataGrid::Marquee::DottedCellBorder);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
    datData_Reposition();
}

void frmUsrTBLs::datData_Reposition()
{
    const bool current = datData->isOpen() && datData->hasCurrentRow();
    cmdDelete->setEnabled(current && rowsEditable());
    qint64 count = 0;
    try {
        count = datData->isOpen() ? datData->recordCount() : 0;
    } catch (...) {
    }
    lblInfo[1]->setText(QStringLiteral("%1/%2").arg(current ? datData->currentRow() + 1 : 0).arg(count));
}

void frmUsrTBLs::DBGrid_RowColChange(int previousColumn)
{
    const int column = DBGrid->currentColumn();
    if (column == previousColumn || column < 0)
        return;
    const bool editable = editableColumn(column);
    DBGrid->setMarqueeStyle(editable ? DataGrid::Marquee::FloatingEditor : DataGrid::Marquee::DottedCellBorder);
    DBGrid->setAllowUpdate(editable);
}

void frmUsrTBLs::DBGrid_Error(int column, int number, const QString &message)
{
    // A column that must hold a value, left empty: named by its caption.
    if ((number == DbErr::RequiredIsNull || number == DbErr::ZeroLengthNotAllowed) && column >= 0) {
        DBGrid->setCurrentColumn(column);
        m_ws.ui().message(QStringLiteral("对不起，列[%1]内容不允许为空！").arg(DBGrid->columnCaption(column)),
                          MsgIcon::Information);
        return;
    }
    m_ws.ui().message(message, MsgIcon::Warning);
}

// The first column that the refusal number names the rule of and whose cell in the current row shows
// nothing: a required field for a missing value, a text field that takes no empty text for an empty
// one. A column that takes no empty text but needs no value is no culprit of a missing value: left
// alone, it holds none, which it may.
int frmUsrTBLs::emptyRequiredColumn(int number) const
{
    if (m_table.isEmpty())
        return -1;
    const QAbstractItemModel *shown = DBGrid->rowsModel();
    const int row = DBGrid->currentRow();
    for (int c = 0; c < DBGrid->columnCount(); ++c) {
        const std::optional<FieldDef> f = m_ws.core.CurrentDB->field(m_table, DBGrid->columnField(c));
        if (!f || f->autoIncrement)
            continue;
        const bool rule = number == DbErr::ZeroLengthNotAllowed
                              ? !f->allowZeroLength && (f->type == FieldType::Text || f->type == FieldType::Memo)
                              : f->required;
        if (rule && shown->index(row, c).data(Qt::DisplayRole).toString().isEmpty())
            return c;
    }
    return -1;
}

void frmUsrTBLs::FindInTable(bool again, bool backward)
{
    if (!cmdFind->isEnabled() || !datData->isOpen())
        return;
    // A row still typed on the new-row line is written first: written when the search leaves the
    // line, it would take the grid from the row found to itself.
    if (!DBGrid->writeTypedRow())
        return;
    try {
        if (!DBGrid->hasFocus())
            DBGrid->setFocus();
        const int column = qMax(0, DBGrid->currentColumn());
        DataSourceFindTarget target(*datData);
        QtKeyboardState keyboard;
        FindRecord(QStringLiteral("用户数据表"), target, DBGrid->columnField(column), DBGrid->columnCaption(column),
                   again, backward, ProgramLastSearch(), m_ws.ui(), keyboard);
    } catch (...) {
        m_ws.ui().message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmUsrTBLs::cmdDelete_Click()
{
    if (!cmdDelete->isEnabled() || !rowsEditable())
        return;
    UserService &ui = m_ws.ui();
    // The record deleted is the one current when the question was asked: another click meanwhile may
    // have deleted it and made the next record current, which the user was not asked about.
    const QVariant record = datData->bookmark();
    const QString table = m_table;
    if (!ui.askYesNo(QStringLiteral("您确实要删除当前记录吗?")))
        return;
    try {
        // Another table chosen meanwhile: its row of the same key is not the record asked about.
        if (m_table != table || !datData->gotoBookmark(record)) {
            datData_Reposition();
            return;
        }
        datData->deleteCurrent();
    } catch (...) {
        ui.message(QStringLiteral("删除记录失败:") + currentExceptionText(), MsgIcon::Warning);
    }
    datData_Reposition();
}

void frmUsrTBLs::cmdPrint_Click()
{
    if (!cmdPrint->isEnabled() || m_table.isEmpty())
        return;
    UserService &ui = m_ws.ui();
    if (!ui.askYesNo(QStringLiteral("您确实要打印报表吗?"), false))
        return;
    try {
        Database &db = m_ws.core.CurrentDB.get();
        const QList<FieldDef> fields = db.fields(m_table);
        QStringList names;
        for (const FieldDef &f : fields)
            names << f.name;
        QVector<PrintColumn> columns = NominalPrintColumns(names, [&fields](const QString &name) {
            for (const FieldDef &f : fields)
                if (f.name == name)
                    return rightAligned(f.type);
            return false;
        });
        // The rows in the order the grid shows them: a click on a column header orders the table.
        Recordset rs(db, datData->isOpen() ? datData->boundStatement() : QStringLiteral("SELECT * FROM %1").arg(quotedName(m_table)));
        short panels = 0;
        bool landscape = false;
        PrintReport(m_ws, columns, m_table, rs, m_ws.clock().date().toString(QStringLiteral("yyyy-MM-dd")),
                    QStringLiteral("Total:%1").arg(datData->recordCount()), QString(), true, panels, landscape);
    } catch (...) {
        ui.message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmUsrTBLs::cmdRefresh_Click()
{
    if (!cmdRefresh->isEnabled() || !datData->isOpen())
        return;
    try {
        // What is still being typed is written first, or reading the rows again drops it.
        if (!DBGrid->writeTypedRow())
            return;
        datData->requery();
    } catch (...) {
    }
}

} // namespace kv
