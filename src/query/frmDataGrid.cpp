#include "query/frmDataGrid.h"

#include "query/QueryEngine.h"
#include "query/QueryText.h"
#include "core/StatusLine.h"
#include "core/ui/FormState.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "platform/UserSqlContext.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "workspace/Workspace.h"

#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

bool frmDataGrid::SortCancelled = false;

namespace {

QString errorText(const DbError &e)
{
    return QStringLiteral("错误:") + QString::number(e.number()) + QLatin1Char(' ') + e.message();
}

} // namespace

frmDataGrid::frmDataGrid(Workspace &ws, UserService &status, QWidget *parent)
    : QDialog(parent), m_ws(ws), m_status(status)
{
    setObjectName(QStringLiteral("frmDataGrid"));
    setWindowTitle(QStringLiteral("查询结果"));
    setProperty("Tag", QStringLiteral("Recordset"));
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("picButtons"));
    auto *buttons = new QHBoxLayout(strip);
    buttons->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](QPushButton *&b, const char *name, const QString &text) {
        b = new QPushButton(text, strip);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(cmdRefresh, "cmdRefresh", QStringLiteral("刷新(&R)"));
    button(cmdSort, "cmdSort", QStringLiteral("排序(&S)"));
    button(cmdFilter, "cmdFilter", QStringLiteral("过滤(&F)"));
    button(cmdTotal, "cmdTotal", QStringLiteral("统计(&T)"));
    button(cmdPrint, "cmdPrint", QStringLiteral("打印(&P)"));
    button(cmdClose, "cmdClose", QStringLiteral("关闭(&C)"));
    button(cmdExport, "cmdExport", QStringLiteral("导出(&E)"));
    buttons->addStretch();
    layout->addWidget(strip);
    cmdExport->setEnabled(bool(ws.services().get<DataExport>()));
    cmdFilter->setEnabled(bool(ws.services().get<AskFilter>()));

    m_source = new DataSource(this);
    grdDataGrid = new DataGrid(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    grdDataGrid->setUserService(&status);
    grdDataGrid->setAutoSort(false);
    grdDataGrid->setAllowUpdate(false);
    grdDataGrid->setBeforeUpdate([this](int, int) {
        return m_status.askYesNo(QStringLiteral("提交改变吗?"), false);
    });
    // A row deleted is lost: the question defaults to 否, so Enter pressed once too often keeps it.
    grdDataGrid->setBeforeDelete([this] { return m_status.askYesNo(QStringLiteral("删除当前行吗?")); });
    grdDataGrid->setToolTip(QStringLiteral("提示: 点击箭头浏览数据."));
    grdDataGrid->setDataSource(m_source);
    layout->addWidget(grdDataGrid, 1);

    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdSort, &QPushButton::clicked, this, [this] { cmdSort_Click(); });
    connect(cmdFilter, &QPushButton::clicked, this, [this] { cmdFilter_Click(); });
    connect(cmdTotal, &QPushButton::clicked, this, [this] { cmdTotal_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { hide(); done(QDialog::Accepted); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(grdDataGrid, &DataGrid::headClick, this, [this](int c) { grdDataGrid_HeadClick(c); });
}

frmDataGrid::~frmDataGrid() = default;

frmDataGrid::ColumnFormat frmDataGrid::formatForField(const QString &field, const QString &quantityFormat)
{
    struct Rule { const char16_t *keyword; int alignment; const char16_t *pattern; bool quantity; };
    static const Rule rules[] = {
        {u"单号", -1, u"0000000", false}, {u"笔数", 1, u"", false},  {u"数量", 1, u"", true},
        {u"警戒库存", 1, u"", true},       {u"名称", -1, u"", false},  {u"时间", -1, u"YY-MM-DD HH:MM", false},
        {u"价", 1, u"Currency", false},     {u"额", 1, u"Currency", false}, {u"利润", 1, u"Currency", false},
        {u"毛利", 1, u"Currency", false},   {u"小计", 0, u"", false},
    };
    for (const Rule &r : rules)
        if (field.contains(QString::fromUtf16(r.keyword), Qt::CaseInsensitive))
            return {r.alignment, r.quantity ? quantityFormat : QString::fromUtf16(r.pattern)};
    return {};
}

void frmDataGrid::cmdExport_Click()
{
    const auto exportData = m_ws.services().get<DataExport>();
    if (!exportData || !m_source->isOpen())
        return;
    try {
        // The result as shown, read again under the same limits as the user's statement.
        Database &db = m_ws.core.CurrentDB.get();
        // Read as a subquery: the export needs no row keys, so the recordset looks up no table or
        // view of the account set, which the guard would refuse; only the user's statement runs
        // under it. The export's own statements then run as the program's.
        std::unique_ptr<Recordset> rs;
        {
            UserSqlContext guard(db);
            guard.run([&] {
                rs = std::make_unique<Recordset>(db, QStringLiteral("SELECT * FROM (%1)").arg(m_source->sql()));
            });
        }
        exportData(QStringLiteral("Excel 8.0;"), 0, rs.get(), QString());
    } catch (const DbError &e) {
        m_ws.ui().message(e.message(), MsgIcon::Warning);
    }
}

void frmDataGrid::bind(const QString &legacySql)
{
    Database &db = m_ws.core.CurrentDB.get();
    // Rows can be changed here only where they are the rows of one table, and only by a user who may
    // change data by statement (数据结构定制, right 14 of the maintenance category).
    const std::optional<KeyedResult> keyed =
        m_ws.hasRight(14, 3) ? EditableResult(db, legacySql) : std::optional<KeyedResult>();
    UserSqlContext guard(db);
    guard.run([&] {
        // A statement that does not run (a saved query another workstation deleted, a condition the
        // database refuses) fails here, before the rows shown are let go.
        QString rows = adaptLegacySql(legacySql).trimmed();
        while (rows.endsWith(QLatin1Char(';')))
            rows = rows.chopped(1).trimmed();
        db.exec(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(rows));
        if (keyed)
            m_source->open(db, keyed->sql, {}, keyed->table);
        else
            m_source->openLegacy(db, legacySql);
    });
    m_boundSql = legacySql;
    m_editable = keyed.has_value();
    grdDataGrid->setAllowUpdate(m_editable);
    grdDataGrid->setAllowDelete(m_editable);
}

void frmDataGrid::open(const QString &statement)
{
    bind(statement);
    buildColumns();
}

void frmDataGrid::buildColumns()
{
    QueryTableModel *model = m_source->model();
    model->fetchUpTo(0);
    // What each column holds: the stored type of a table's column, else what its first value that is
    // not empty is (a worked-out column whose first rows are empty is still a column of numbers).
    QHash<QString, FieldType> types;
    try {
        for (const ResultField &f : ResultFields(m_ws.core.CurrentDB.get(), m_boundSql))
            types.insert(f.name, f.type);
    } catch (const DbError &) {
    }
    const auto numeric = [](FieldType t) {
        switch (t) {
        case FieldType::Byte: case FieldType::Integer: case FieldType::Long:
        case FieldType::Currency: case FieldType::Single: case FieldType::Double:
            return true;
        default:
            return false;
        }
    };
    QList<GridColumn> columns;
    for (const QString &field : model->fieldNames()) {
        // Row keys and links mean nothing to the reader.
        if (field.contains(QLatin1String("ID"), Qt::CaseInsensitive))
            continue;
        GridColumn c;
        c.caption = field;
        c.field = field;
        c.editable = m_editable;
        c.widthTwips = 900;
        const ColumnFormat f = formatForField(field, m_ws.settings.QuantityFormat);
        c.format = f.pattern;
        // A document number held as text (numbers with letters allowed) is the number as it was typed:
        // read as a number and padded, 2026.10 would show as 0002026 and 1E3 as 0001000, numbers no
        // document has and no condition typed as seen finds.
        if (f.pattern == QLatin1String("0000000") && types.contains(field)
            && (types.value(field) == FieldType::Text || types.value(field) == FieldType::Memo))
            c.format.clear();
        if (f.alignment >= 0) {
            c.alignment = f.alignment;
        } else {
            // General: numbers to the right, everything else to the left.
            c.alignment = types.contains(field) && numeric(types.value(field)) ? 1 : 0;
        }
        columns << c;
    }
    // A result of keys and links alone shows no column: an empty list would let the grid show them all.
    if (columns.isEmpty())
        grdDataGrid->setNoColumns();
    else
        grdDataGrid->setColumns(columns);
}

void frmDataGrid::saveState()
{
    if (m_saved)
        return;
    m_saved = true;
    try {
        FormPlacement(this, QStringLiteral("DataForm"), false);
        int width = 900;
        ColumnWidths(grdDataGrid, QStringLiteral("DataGrid"), false, width);
    } catch (...) {
    }
}

void frmDataGrid::done(int result)
{
    saveState();
    QDialog::done(result);
}

void frmDataGrid::keyPressEvent(QKeyEvent *event)
{
    // 导出 is this window's cancel button: Esc presses it and the result goes to a workbook. The
    // window closes by 关闭 or its close box; a disabled 导出 takes no key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (cmdExport->isEnabled() && cmdExport->isVisible())
            cmdExport->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmDataGrid::requery()
{
    // The statement is the user's: read again, it keeps the limits it was first read under (the
    // password forms stay hidden).
    Database &db = m_ws.core.CurrentDB.get();
    UserSqlContext guard(db);
    guard.run([&] {
        // One that no longer runs (a saved query another workstation deleted) fails before the
        // rows are let go: the rows shown stay.
        db.exec(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(m_source->sql()));
        m_source->requery();
    });
}

void frmDataGrid::cmdRefresh_Click()
{
    try {
        requery();
    } catch (const DbError &e) {
        m_status.message(errorText(e), MsgIcon::Information);
    }
}

void frmDataGrid::cmdSort_Click()
{
    QString typed = m_headerSort;
    if (typed.isEmpty()) {
        const QString prompt = QStringLiteral(
            "输入排序的列:\r\n\r\n可以输入多列.列与列间以','分隔.要使某列按升序排列,请在该列名后加ASC关键字(关键字ASC可以省略);"
            "按降序排列,请在该列名后加DESC关键字.\r\n例如:\"类别,名称 DESC,型号\".");
        const QString def = !m_lastSort.isEmpty() ? m_lastSort
                            : grdDataGrid->columnCount() > 0 ? grdDataGrid->columnField(0) : QString();
        const std::optional<QString> answer = m_status.inputBox(prompt, {}, def);
        if (!answer || answer->trimmed().isEmpty()) {
            SortCancelled = true;
            return;
        }
        typed = *answer;
    }
    QString bad;
    const QStringList columns = m_source->model()->fieldNames();
    const QString list = SortList(CurrentSQL(), typed, columns, &bad);
    if (list.isEmpty()) {
        m_status.message(QStringLiteral("排序的列不是查询结果中的列: ") + bad, MsgIcon::Warning);
        return;
    }
    ShowStatus(m_status, QStringLiteral("正在设置新排序顺序"), true);
    try {
        try {
            bind(SortedStatement(CurrentSQL(), list));
            m_lastSort = list;
        } catch (const DbError &inside) {
            // A column the statement works out without an alias (Count(*), 入库单价*2) is known by the
            // result's name only, which the statement itself does not know: the rows are sorted
            // from outside it. A statement that does not run at all fails there too, and its own
            // error is the one shown.
            const QString outer = SortList(CurrentSQL(), typed, columns, nullptr, true);
            try {
                bind(SortedStatement(CurrentSQL(), outer, true));
            } catch (const DbError &) {
                throw inside;
            }
            m_lastSort = outer;
        }
        // Known by the result's own name: the sort list itself may name what an alias stands for.
        m_rowsLead = LeadingSortColumn(typed, columns, CurrentSQL());
        ShowStatus(m_status, QString(), false);
    } catch (const DbError &e) {
        m_status.setWaitCursor(false);
        m_status.message(errorText(e), MsgIcon::Information);
        ShowStatus(m_status, QString(), false);
        rebindWithoutSort();
    }
}

void frmDataGrid::rebindWithoutSort()
{
    // The result as the statement gives it; where even that no longer runs, the rows shown stay.
    try {
        bind(CurrentSQL());
        m_rowsLead.clear();
    } catch (const DbError &) {
    }
}

bool frmDataGrid::sortableByHeader(const QString &caption) const
{
    // A long text (memo) is no sort key: a click on its heading leaves the rows as they are.
    try {
        for (const ResultField &f : ResultFields(m_ws.core.CurrentDB.get(), m_boundSql))
            if (f.name == caption)
                return int(f.type) <= int(FieldType::Text);
    } catch (const DbError &) {
    }
    return true;
}

void frmDataGrid::grdDataGrid_HeadClick(int column)
{
    if (m_predefined || column < 0 || column >= grdDataGrid->columnCount())
        return;
    if (!sortableByHeader(grdDataGrid->columnCaption(column)))
        return;
    if (column == m_lastHeaderColumn)
        m_headerOrder = m_headerOrder == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    m_headerSort = QLatin1Char('[') + grdDataGrid->columnCaption(column) + QStringLiteral("] ") + m_headerOrder;
    cmdSort_Click();
    m_headerSort.clear();
    m_lastHeaderColumn = column;
}

void frmDataGrid::cmdFilter_Click()
{
    const auto ask = m_ws.services().get<AskFilter>();
    if (!ask)
        return;
    // The rows of a TOP or a grouped statement are filtered from outside it, where its columns are
    // known by their names (a summary column too).
    const QString source = FilterSource(CurrentSQL());
    const QString expression = ask(source, QStringLiteral("综合查询数据表"));
    if (expression.isEmpty())
        return;
    ShowStatus(m_status, QStringLiteral("正在设置新过滤器"), true);
    const QString statement = AddCriteria(source, expression, true);
    try {
        if (statement.isEmpty())
            throw DbError(DbErr::SyntaxError, QStringLiteral("过滤条件无效。"));
        bind(statement);
        CurrentSQL() = statement;
        m_rowsLead.clear();
        ShowStatus(m_status, QString(), false);
    } catch (const DbError &e) {
        m_status.setWaitCursor(false);
        m_status.message(errorText(e), MsgIcon::Warning);
        ShowStatus(m_status, QString(), false);
        rebindWithoutSort();
    }
}

void frmDataGrid::cmdTotal_Click()
{
    try {
        const int column = qMax(0, grdDataGrid->currentColumn());
        if (column >= grdDataGrid->columnCount())
            return;
        const QString field = grdDataGrid->columnField(column);
        // The database works the figures out over the statement: a large result is never read
        // into memory for them.
        Database &db = m_ws.core.CurrentDB.get();
        // The route follows what the column holds, not what its rows happen to hold now: a column of
        // amounts with no row or only empty ones is still one (and says there is nothing to count),
        // and a yes counts as -1. A worked-out column whose first rows hold nothing tells no type:
        // the values of all its rows then choose the route.
        std::optional<FieldType> type;
        try {
            for (const ResultField &f : ResultFields(db, m_boundSql))
                if (f.name == field && f.known)
                    type = f.type;
        } catch (const DbError &) {
        }
        ColumnStats stats;
        m_status.setWaitCursor(true);
        UserSqlContext guard(db);
        const QString rows = WithoutOuterOrder(adaptLegacySql(CurrentSQL()));
        guard.run([&] { stats = columnStatsOf(db, rows, {}, field, type); });
        m_status.setWaitCursor(false);
        ShowColumnStats(m_status, QStringLiteral("综合查询"), QLatin1Char('[') + field + QLatin1Char(']'), stats);
    } catch (const std::exception &) {
        m_status.setWaitCursor(false);
    }
}

std::unique_ptr<frmDataGrid> PrepareQueryWindow(Workspace &ws, const QString &statement, const QString &caption,
                                                bool quiet, bool external, UserService *status, QWidget *parent)
{
    UserService &ui = status ? *status : ws.ui();
    Database &db = ws.core.CurrentDB.get();
    // 数据结构定制 (right 14 of the maintenance category) lets a user change data by statement. One
    // who may not is refused before the question: asked whether to run it, the user would answer
    // for a run that never comes.
    const bool mayChange = ws.hasRight(14, 3);
    if (RefusesChangeWithoutRight(db, statement, mayChange, ui))
        return {};
    ui.setWaitCursor(false);
    if (!quiet && !ui.askYesNo(QStringLiteral("执行查询吗?"), false))
        return {};
    ui.setWaitCursor(true);
    if (!external)
        ShowStatus(ui, QStringLiteral("正在执行查询"), true);
    bool rows = false;
    try {
        rows = ReturnsRows(db, statement);
    } catch (const DbError &e) {
        ShowQueryError(ui, e);
        return {};
    }
    if (!rows) {
        const QueryOutcome outcome = ExecuteUserQuery(db, statement, mayChange, ui);
        ui.setWaitCursor(false);
        if (!external)
            ShowStatus(ui, QString(), false);
        if (outcome.kind == QueryOutcome::Changed)
            ui.refreshViews(3);
        return {};
    }
    if (!external)
        ShowStatus(ui, QStringLiteral("正在打开查询动态集"), true);
    auto window = std::make_unique<frmDataGrid>(ws, ui, parent);
    try {
        window->open(statement);
    } catch (const DbError &e) {
        ShowQueryError(ui, e);
        return {};
    }
    ui.setWaitCursor(false);
    FormPlacement(window.get(), QStringLiteral("DataForm"), true);
    QString title = caption.isEmpty() ? statement : caption;
    // Counted in characters as the user reads them: 𠮷 or an emoji is one, though two code units.
    if (title.toUcs4().size() > 50)
        title = QStringLiteral("SQL 语句");
    window->setWindowTitle(title);
    if (external) {
        window->setPredefined(true);
        window->setProperty("Tag", QStringLiteral("PreDefine"));
    }
    CurrentSQL() = statement;
    int width = 900;
    ColumnWidths(window->grid(), QStringLiteral("DataGrid"), true, width);
    return window;
}

void RunQuery(Workspace &ws, const QString &statement, const QString &caption, bool quiet, bool external,
              UserService *status, QWidget *parent)
{
    UserService &ui = status ? *status : ws.ui();
    // The question and the window's loop keep the program running: leaving it from the heartbeat's
    // clock warning closes every window, and the caller's window takes this one and its status line
    // with it.
    const QPointer<QWidget> owner(parent);
    if (auto window = PrepareQueryWindow(ws, statement, caption, quiet, external, status, parent)) {
        const QPointer<frmDataGrid> alive(window.get());
        window->exec();
        if (!alive) {
            (void)window.release();
            return;
        }
        window->saveState();
    }
    if (parent && !owner)
        return;
    if (!external)
        ShowStatus(ui, QString(), false);
}

} // namespace kv
