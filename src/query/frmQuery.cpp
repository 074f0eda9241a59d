#include "query/frmQuery.h"

#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "core/RegistrySettings.h"
#include "core/StatusLine.h"
#include "core/TableInfo.h"
#include "core/ui/FormState.h"
#include "platform/Database.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "platform/UserSqlContext.h"
#include "platform/Values.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace kv {

namespace {

// The condition box takes no paste or drop beyond the longest condition a statement is assembled
// from: a column of a file pasted whole (a line of a million characters) is refused at once,
// instead of the window freezing while the box lays it out, only for the run to refuse it after.
class CriteriaBox : public QPlainTextEdit
{
public:
    CriteriaBox(QWidget *parent, std::function<void()> tooLong) : QPlainTextEdit(parent), m_tooLong(std::move(tooLong)) {}

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        const qsizetype replaced = textCursor().selectedText().size();
        if (source && source->hasText()
            && toPlainText().size() - replaced + source->text().size() > kMaxCriteriaLength) {
            m_tooLong();
            return;
        }
        QPlainTextEdit::insertFromMimeData(source);
    }

private:
    std::function<void()> m_tooLong;
};

// The program's messages and questions, with this window's own status line.
class WindowStatus : public UserService
{
public:
    WindowStatus(UserService &program, QStatusBar *bar) : m_program(program), m_bar(bar) {}
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer def, const QString &title) override
    {
        return m_program.message(text, icon, buttons, def, title);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &def) override
    {
        return m_program.inputBox(prompt, title, def);
    }
    void setStatusText(const QString &text) override { m_bar->showMessage(text); }
    void setWaitCursor(bool busy) override { m_program.setWaitCursor(busy); }
    void beep() override { m_program.beep(); }
    void refreshViews(int which) override { m_program.refreshViews(which); }

private:
    UserService &m_program;
    QStatusBar *m_bar;
};

const QString kDirectSql = QStringLiteral("DirectSQL");

// Changes whenever a table, an index or a saved query of the account set is made, changed or dropped,
// by this program or another workstation.
int schemaVersion(Database &db)
{
    return db.scalar(QStringLiteral("PRAGMA schema_version")).toInt();
}

} // namespace

frmQuery::frmQuery(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("frmQuery"));
    setWindowTitle(QStringLiteral("数据查询窗口"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    // A fixed single border: the window keeps the size its controls give it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *frame = new QGroupBox(QStringLiteral("数据查询生成器"), this);
    auto *grid = new QGridLayout(frame);
    const auto label = [&](const QString &text, int row, int column) {
        grid->addWidget(new QLabel(text, frame), row, column);
    };
    const auto combo = [&](const char *name) {
        auto *c = new QComboBox(frame);
        c->setObjectName(QLatin1String(name));
        // A box keeps its width whatever it lists: a user field with a long name would otherwise
        // widen the window past the edges of a small desktop. Its list opens wide enough to read.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(10);
        return c;
    };
    const auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    label(QStringLiteral("字段名称:"), 0, 0);
    label(QStringLiteral("运算符:"), 0, 1);
    label(QStringLiteral("值:"), 0, 2);
    cboField = combo("cboField");
    cboOperator = combo("cboOperator");
    cboOperator->addItems(QStringLiteral("=;<>;>;>=;<;<=;Like;Is").split(QLatin1Char(';')));
    cboValue = combo("cboValue");
    cboValue->setEditable(true);
    // The list holds the values the rows hold, in the order they were listed; a value typed and
    // confirmed with Enter is used as typed but never joins the list as if a row held it.
    cboValue->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(cboField, 1, 0);
    grid->addWidget(cboOperator, 1, 1);
    grid->addWidget(cboValue, 1, 2);
    cmdAnd = button("cmdAnd", QStringLiteral("条件中加入'And'(&A)"));
    cmdOr = button("cmdOr", QStringLiteral("条件中加入'Or'(&O)"));
    cmdGetValues = button("cmdGetValues", QStringLiteral("列出可能的值(&P)"));
    grid->addWidget(cmdAnd, 2, 0);
    grid->addWidget(cmdOr, 2, 1);
    grid->addWidget(cmdGetValues, 2, 2);
    lblTables = new QLabel(QStringLiteral("表及自定义查询:"), frame);
    grid->addWidget(lblTables, 3, 0);
    label(QStringLiteral("要显示的字段:"), 3, 1);
    lstTables = new QListWidget(frame);
    lstTables->setObjectName(QStringLiteral("lstTables"));
    lstShowFields = new QListWidget(frame);
    lstShowFields->setObjectName(QStringLiteral("lstShowFields"));
    lstShowFields->setSelectionMode(QAbstractItemView::MultiSelection);
    grid->addWidget(lstTables, 4, 0);
    grid->addWidget(lstShowFields, 4, 1);
    // The choices beside the lists stand two to a row, and the condition box is a few lines high: the
    // window opens whole, 运行 and 关闭 included, on a desktop of 800 × 600.
    auto *side = new QGridLayout;
    side->addWidget(new QLabel(QStringLiteral("分组按:"), frame), 0, 0);
    cboGroupByField = combo("cboGroupByField");
    side->addWidget(cboGroupByField, 0, 1);
    side->addWidget(new QLabel(QStringLiteral("排序按:"), frame), 1, 0);
    cboOrderByField = combo("cboOrderByField");
    side->addWidget(cboOrderByField, 1, 1);
    optOrder0 = new QRadioButton(QStringLiteral("升序"), frame);
    optOrder0->setObjectName(QStringLiteral("optOrder_0"));
    optOrder1 = new QRadioButton(QStringLiteral("降序"), frame);
    optOrder1->setObjectName(QStringLiteral("optOrder_1"));
    optOrder0->setChecked(true);
    side->addWidget(optOrder0, 2, 0, Qt::AlignLeft);
    side->addWidget(optOrder1, 2, 1, Qt::AlignLeft);
    side->addWidget(new QLabel(QStringLiteral("最多显示的记录数 N:"), frame), 3, 0, 1, 2);
    txtTopNValue = new QLineEdit(frame);
    txtTopNValue->setObjectName(QStringLiteral("txtTopNValue"));
    side->addWidget(txtTopNValue, 4, 0, 1, 2);
    chkTopPercent = new QCheckBox(QStringLiteral("最前记录数百分比"), frame);
    chkTopPercent->setObjectName(QStringLiteral("chkTopPercent"));
    side->addWidget(chkTopPercent, 5, 0, 1, 2, Qt::AlignLeft);
    chkSQLMode = new QCheckBox(QStringLiteral("直接SQL模式"), frame);
    chkSQLMode->setObjectName(QStringLiteral("chkSQLMode"));
    side->addWidget(chkSQLMode, 6, 0, 1, 2, Qt::AlignLeft);
    side->setRowStretch(7, 1);
    grid->addLayout(side, 4, 2);
    auto *hint = new QLabel(QStringLiteral("在条件框中,您可直接输入查询条件为避免错误,建议使用本查询生成器."), frame);
    hint->setWordWrap(true);
    grid->addWidget(hint, 5, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("查询条件:"), frame), 6, 0);
    txtCriteria = new CriteriaBox(frame, [this] {
        m_status->message(QStringLiteral("查询条件太长!条件最多可有 %1 个字符,粘贴的文本没有加入。").arg(kMaxCriteriaLength),
                          MsgIcon::Warning);
    });
    txtCriteria->setObjectName(QStringLiteral("txtCriteria"));
    // Tab leads on to the buttons below: a tab typed into the condition would only end up in the
    // statement, and the keyboard user could not get past the box.
    txtCriteria->setTabChangesFocus(true);
    {
        // Four lines of the window's font; longer conditions scroll.
        const QMargins frameMargins = txtCriteria->contentsMargins();
        txtCriteria->setFixedHeight(4 * txtCriteria->fontMetrics().lineSpacing()
                                    + 2 * int(txtCriteria->document()->documentMargin()) + frameMargins.top()
                                    + frameMargins.bottom());
    }
    grid->addWidget(txtCriteria, 7, 0, 1, 3);
    layout->addWidget(frame);
    auto *buttons = new QHBoxLayout;
    cmdSaveQDF = button("cmdSaveQDF", QStringLiteral("保存查询(&V)"));
    CmdQueryDel = button("CmdQueryDel", QStringLiteral("删除查询(&D)"));
    cmdRunQuery = button("cmdRunQuery", QStringLiteral("运行(&R)"));
    cmdShowSQL = button("cmdShowSQL", QStringLiteral("显示(&S)"));
    cmdClear = button("cmdClear", QStringLiteral("清除(&L)"));
    cmdClose = button("cmdClose", QStringLiteral("关闭(&C)"));
    for (QPushButton *b : {cmdSaveQDF, CmdQueryDel, cmdRunQuery, cmdShowSQL, cmdClear, cmdClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    layout->addWidget(sbStatusBar);
    m_status = std::make_unique<WindowStatus>(ws.ui(), sbStatusBar);

    connect(lstTables, &QListWidget::itemSelectionChanged, this, [this] { lstTables_Click(); });
    connect(cboField, &QComboBox::activated, this, [this] { cboValue->clear(); updateJoinButtons(); });
    connect(cboValue, &QComboBox::editTextChanged, this, [this] { updateJoinButtons(); });
    connect(cboValue, &QComboBox::currentIndexChanged, this, [this] { updateJoinButtons(); });
    connect(cmdGetValues, &QPushButton::clicked, this, [this] { cmdGetValues_Click(); });
    connect(cmdAnd, &QPushButton::clicked, this, [this] { AddCondition(true); });
    connect(cmdOr, &QPushButton::clicked, this, [this] { AddCondition(false); });
    connect(chkSQLMode, &QCheckBox::clicked, this, [this] { chkSQLMode_Click(); });
    connect(cmdRunQuery, &QPushButton::clicked, this, [this] { cmdRunQuery_Click(); });
    connect(cmdShowSQL, &QPushButton::clicked, this, [this] { cmdShowSQL_Click(); });
    connect(cmdSaveQDF, &QPushButton::clicked, this, [this] { cmdSaveQDF_Click(); });
    connect(CmdQueryDel, &QPushButton::clicked, this, [this] { CmdQueryDel_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });

    // Loading: the three master tables, then every saved query.
    try {
        const QList<TableListEntry> entries =
            LoadTableList(ws.core.CurrentDB.get(), true, false, QStringLiteral("货品信息表;客户信息表;雇员信息表"),
                          ws.settings, *m_status);
        for (const TableListEntry &e : entries) {
            auto *item = new QListWidgetItem(e.text, lstTables);
            item->setData(Qt::UserRole, e.data);
        }
        CmdQueryDel->setEnabled(false);
        if (lstTables->count() > 0)
            lstTables->setCurrentRow(0);
        updateJoinButtons();
        if (RegistrySettings().setting(kDirectSql, QStringLiteral("0")) == QLatin1String("1")) {
            chkSQLMode->setChecked(true);
            chkSQLMode_Click();
        }
        cboValue->clearEditText();
    } catch (const DbError &e) {
        ShowQueryError(*m_status, e);
    }
}

frmQuery::~frmQuery() = default;

void frmQuery::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // The window opens at the top edge of the screen, centred across it, leaving the main window's
    // views below it in sight.
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const QRect frame = frameGeometry();
        move(area.left() + (area.width() - frame.width()) / 2, area.top());
    }
}

void frmQuery::updateJoinButtons()
{
    // Only blanks make a value empty: a value listed from the rows may be a full-width space or a
    // tab that an import left there, and it finds its own rows like any other.
    const QString value = cboValue->currentText();
    const bool has = std::any_of(value.begin(), value.end(), [](QChar c) { return c != QLatin1Char(' '); });
    cmdAnd->setEnabled(has);
    cmdOr->setEnabled(has);
}

QString frmQuery::rowSourceSql(int row) const
{
    const QListWidgetItem *item = lstTables->item(row);
    const int data = item->data(Qt::UserRole).toInt();
    if (data < 0) {
        if (!CanBracketName(item->text()))
            throw DbError(DbErr::SyntaxError, QStringLiteral("查询名称 '") + item->text()
                                                  + QStringLiteral("' 中有方括号或换行,不能读取。可删除该查询或在其他程序中改名。"));
        return QStringLiteral("SELECT * FROM ") + BracketName(item->text()) + QLatin1Char(';');
    }
    // The entry names its table: the index it was listed under moves when a table is added or
    // dropped while the window is open.
    Database &db = m_ws.core.CurrentDB.get();
    const QString table = db.tableExists(item->text()) ? item->text() : db.tables().value(data);
    return GetTableInfo(table, false, nullptr, {}, db, m_ws.settings, *m_status).SelectSql;
}

std::optional<FieldType> frmQuery::fieldType(int row, const QString &field, bool *untold) const
{
    if (untold)
        *untold = false;
    if (row < 0)
        return std::nullopt;
    try {
        Database &db = m_ws.core.CurrentDB.get();
        // A change of the tables or queries since the fields were read (the document numbers turned
        // into text by the options, a saved query replaced) may have changed what a field holds.
        const int schema = schemaVersion(db);
        if (row == m_fieldsRow && schema != m_fieldsSchema) {
            m_fields = ResultFields(db, rowSourceSql(row));
            m_fieldsSchema = schema;
        }
        const QList<ResultField> fields = row == m_fieldsRow ? m_fields : ResultFields(db, rowSourceSql(row));
        for (const ResultField &f : fields)
            if (f.name == field) {
                if (untold)
                    *untold = !f.known;
                return f.known ? std::optional<FieldType>(f.type) : std::nullopt;
            }
    } catch (const DbError &) {
    }
    return std::nullopt;
}

void frmQuery::lstTables_Click()
{
    ShowStatus(*m_status, QStringLiteral("更新窗体字段,"), true);
    cboField->clear();
    lstShowFields->clear();
    cboGroupByField->clear();
    cboOrderByField->clear();
    cboValue->clear();
    if (!chkSQLMode->isChecked())
        txtCriteria->clear();
    cboGroupByField->addItem(kNoneChoice);
    cboOrderByField->addItem(kNoneChoice);
    const QList<QListWidgetItem *> selected = lstTables->selectedItems();
    CmdQueryDel->setEnabled(!selected.isEmpty() && selected.first()->data(Qt::UserRole).toInt() < -1);
    m_fieldsRow = -1;
    m_fields.clear();
    try {
        if (!selected.isEmpty()) {
            const int row = lstTables->row(selected.first());
            const QString source = BracketName(selected.first()->text());
            m_fieldsSchema = schemaVersion(m_ws.core.CurrentDB.get());
            m_fields = ResultFields(m_ws.core.CurrentDB.get(), rowSourceSql(row));
            m_fieldsRow = row;
            for (const ResultField &f : m_fields) {
                // Link columns are known by their own names; the source's name may hold "id" too.
                // A column no statement can name is not offered: its name would become part of the
                // statement.
                if (f.name.contains(QLatin1String("ID"), Qt::CaseInsensitive) || !CanBracketName(f.name))
                    continue;
                const QString text = source + QLatin1Char('.') + BracketName(f.name);
                cboField->addItem(text);
                lstShowFields->addItem(text);
                cboGroupByField->addItem(text);
                cboOrderByField->addItem(text);
            }
        }
        for (QComboBox *c : {cboField, cboGroupByField, cboOrderByField})
            FitComboDropWidth(c);
        if (cboField->count() > 0)
            cboField->setCurrentIndex(0);
        cboGroupByField->setCurrentIndex(0);
        cboOrderByField->setCurrentIndex(0);
    } catch (const DbError &e) {
        ShowQueryError(*m_status, e);
    }
    updateJoinButtons();
    ShowStatus(*m_status, QString(), false);
}

QString frmQuery::SplitFieldName(QString text, int part)
{
    // A full stop inside brackets belongs to the name it stands in: a query or a column another tool
    // named "..\报表" or "a.b" is written [..\报表] and parts nowhere.
    const auto dots = [](const QString &t) {
        QList<qsizetype> at;
        bool bracket = false;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t.at(i) == QLatin1Char('['))
                bracket = true;
            else if (t.at(i) == QLatin1Char(']'))
                bracket = false;
            else if (t.at(i) == QLatin1Char('.') && !bracket)
                at << i;
        }
        return at;
    };
    QList<qsizetype> at = dots(text);
    if (at.size() >= 2) {
        text = text.mid(at.first() + 1);
        at = dots(text);
    }
    if (at.isEmpty())
        return part == 0 ? QString() : text;
    return part == 0 ? text.left(at.first()) : text.mid(at.first() + 1);
}

int frmQuery::entryOfSource(const QString &source) const
{
    const auto bare = [](QString s) {
        if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
            s = s.mid(1, s.size() - 2);
        return s;
    };
    // Names are the same in any letter case, as the database knows them.
    for (int i = 0; i < lstTables->count(); ++i)
        if (bare(lstTables->item(i)->text()).compare(bare(source), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void frmQuery::cmdGetValues_Click()
{
    ShowStatus(*m_status, QStringLiteral("正在获取可能的值,"), true);
    try {
        const int row = entryOfSource(SplitFieldName(cboField->currentText(), 0));
        if (row < 0)
            throw DbError(DbErr::ObjectNotFound, QStringLiteral("指定表丢失或已被删除!"));
        Database &db = m_ws.core.CurrentDB.get();
        QString inner = adaptLegacySql(rowSourceSql(row)).trimmed();
        while (inner.endsWith(QLatin1Char(';')))
            inner.chop(1);
        QString field = SplitFieldName(cboField->currentText(), 1);
        if (field.startsWith(QLatin1Char('[')) && field.endsWith(QLatin1Char(']')))
            field = field.mid(1, field.size() - 2);
        const QString column = QLatin1Char('"') + QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        // A yes/no value is offered as the word its condition takes: stored 1 and -1 are both True,
        // and "= True" finds them both where "= 1" would not.
        const bool yesNo = fieldType(row, field) == FieldType::Boolean;
        QStringList values;
        UserSqlContext guard(db);
        guard.run([&] {
            QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT %1 FROM (%2)").arg(column, inner));
            while (q.next()) {
                const QVariant v = q.value(0);
                const QString text = v.isNull() ? QString()
                                     : yesNo    ? (toBool(v) ? QStringLiteral("True") : QStringLiteral("False"))
                                                : ListedValueText(v);
                if (!yesNo || !values.contains(text))
                    values << text;
            }
        });
        cboValue->clear();
        // In the order the program sorts text everywhere else: Chinese by pinyin, letters without
        // regard to case (the account set's own text collation).
        std::stable_sort(values.begin(), values.end(),
                         [](const QString &a, const QString &b) { return compareStoredText(a, b) < 0; });
        cboValue->addItems(values);
        FitComboDropWidth(cboValue);
        if (cboValue->count() > 0)
            cboValue->setCurrentIndex(0);
        cboValue->setFocus();
    } catch (const DbError &e) {
        m_status->setWaitCursor(false);
        m_status->message(e.message(), MsgIcon::Warning);
        cboValue->clearEditText();
    }
    updateJoinButtons();
    ShowStatus(*m_status, QString(), false);
}

void frmQuery::AddCondition(bool joinWithAnd)
{
    if (cboField->count() == 0)
        return;
    const QString text = cboField->currentText();
    QString field = SplitFieldName(text, 1);
    if (field.startsWith(QLatin1Char('[')) && field.endsWith(QLatin1Char(']')))
        field = field.mid(1, field.size() - 2);
    const QString value = cboValue->currentText();
    bool untold = false;
    std::optional<FieldType> found = fieldType(entryOfSource(SplitFieldName(text, 0)), field, &untold);
    // A column the source works out over no row yet tells no type: a typed number stays the number it
    // is, which the rows that come hold, and anything else is a text.
    if (untold)
        found = FilterLiteral(FieldType::Double, value.trimmed(), nullptr).isEmpty() ? FieldType::Text : FieldType::Double;
    const bool known = found.has_value();
    const FieldType type = found.value_or(FieldType::Double);
    QString literal = value;
    // "Is" tests for Null: written in quotes or as a date, Null would become a value to compare
    // with, and the condition would find no row instead of the empty ones.
    // The words are read in full-width forms too (Ｎｕｌｌ, as an input method in full-width mode
    // gives them), and are then written as the half-width words they are.
    static const QRegularExpression nullWords(QStringLiteral("^\\s*(not\\s+)?null\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::UseUnicodePropertiesOption);
    const QString halfWidth = halfWidthForms(value);
    const bool nullTest = cboOperator->currentText() == QLatin1String("Is") && nullWords.match(halfWidth).hasMatch();
    if (nullTest)
        literal = halfWidth.simplified();
    if (!nullTest && known && (type == FieldType::Text || type == FieldType::Memo || type == FieldType::Date)) {
        QString error;
        // A date holds no white space around it: a full-width space or a tab typed after it goes.
        literal = FilterLiteral(type, type == FieldType::Date ? value.trimmed() : value, &error);
        if (literal.isEmpty()) {
            // A value that is no date must not end the date literal early. It stays in its box,
            // chosen, for the user to correct.
            m_status->message(error, MsgIcon::Warning);
            cboValue->setFocus();
            cboValue->lineEdit()->selectAll();
            return;
        }
    }
    // A number or a yes/no is written as read where it reads as one (１０ typed in full-width forms is
    // 10); anything else (an expression, another column) stays as typed.
    if (!nullTest && known && type != FieldType::Text && type != FieldType::Memo && type != FieldType::Date) {
        if (const QString read = FilterLiteral(type, value, nullptr); !read.isEmpty())
            literal = read;
    }
    const QString condition = text + QLatin1Char(' ') + cboOperator->currentText() + QLatin1Char(' ') + literal;
    const QString current = txtCriteria->toPlainText();
    if (chkSQLMode->isChecked())
        txtCriteria->setPlainText(AddCriteria(current, condition, joinWithAnd));
    else if (!current.isEmpty())
        txtCriteria->setPlainText(current + (joinWithAnd ? QStringLiteral(" And ") : QStringLiteral(" Or ")) + condition);
    else
        txtCriteria->setPlainText(condition);
    cboField->setFocus();
}

QueryForm frmQuery::form() const
{
    QueryForm f;
    for (QListWidgetItem *item : lstTables->selectedItems())
        f.tables << item->text();
    for (int i = 0; i < lstShowFields->count(); ++i) {
        f.listedFields << lstShowFields->item(i)->text();
        if (lstShowFields->item(i)->isSelected())
            f.selectedFields << lstShowFields->item(i)->text();
    }
    f.criteria = txtCriteria->toPlainText();
    f.groupBy = cboGroupByField->currentText();
    f.orderBy = cboOrderByField->currentText();
    f.descending = optOrder1->isChecked();
    f.topN = txtTopNValue->text();
    f.topPercent = chkTopPercent->isChecked();
    f.directSql = chkSQLMode->isChecked();
    return f;
}

QString frmQuery::BuildSQL()
{
    ShowStatus(*m_status, QStringLiteral("正在生成查询"), true);
    const BuiltSql built = kv::BuildSQL(form());
    ShowStatus(*m_status, QString(), false);
    if (built.sql.isEmpty()) {
        m_status->message(built.error, MsgIcon::Warning);
        // The user goes on where the statement went wrong, with what was typed there kept and
        // chosen, so that typing again replaces it.
        switch (built.fault) {
        case BuiltSql::Fault::Source:
            lstTables->setFocus();
            break;
        case BuiltSql::Fault::Condition:
            txtCriteria->setFocus();
            txtCriteria->selectAll();
            break;
        case BuiltSql::Fault::TopN:
            txtTopNValue->setFocus();
            txtTopNValue->selectAll();
            break;
        case BuiltSql::Fault::None:
            break;
        }
    }
    return built.sql;
}

void frmQuery::chkSQLMode_Click()
{
    try {
        RegistrySettings().setSetting(kDirectSql, chkSQLMode->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (...) {
    }
    if (chkSQLMode->isChecked()) {
        QueryForm f = form();
        f.directSql = false;
        const BuiltSql built = kv::BuildSQL(f);
        if (built.sql.isEmpty() && built.error == QStringLiteral("未输入查询！"))
            m_status->message(built.error, MsgIcon::Warning);
        CurrentSQL() = built.sql;
        txtCriteria->setPlainText(built.sql);
    } else {
        txtCriteria->clear();
    }
}

void frmQuery::cmdRunQuery_Click()
{
    const QString sql = BuildSQL();
    if (sql.isEmpty())
        return;
    CurrentSQL() = sql;
    ShowStatus(*m_status, QStringLiteral("正在运行查询"), true);
    Database &db = m_ws.core.CurrentDB.get();
    const QString mapped = MapVirtualTables(db, sql, m_ws.settings, *m_status);
    if (mapped.isEmpty()) {
        ShowQueryError(*m_status, DbErr::General, QStringLiteral("虚拟表创建失败!"));
        DropTempQueries(db, *m_status);
        return;
    }
    const QPointer<frmQuery> alive(this);
    RunQuery(m_ws, mapped, sql, false, false, m_status.get(), this);
    // The user may have left the program from the clock warning while the query ran: this
    // window and the account set are closed then, and the temporary views went with the connection.
    if (!alive || !m_ws.core.CurrentDB.isOpen())
        return;
    DropTempQueries(m_ws.core.CurrentDB.get(), *m_status);
    ShowStatus(*m_status, QString(), false);
}

void frmQuery::cmdShowSQL_Click()
{
    const QString sql = BuildSQL();
    if (sql.isEmpty())
        return;
    CurrentSQL() = sql;
    m_status->message(sql, MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok, QStringLiteral("SQL 查询"));
}

void frmQuery::cmdSaveQDF_Click()
{
    const QString sql = BuildSQL();
    if (sql.isEmpty())
        return;
    CurrentSQL() = sql;
    const std::optional<QString> name = m_status->inputBox(QStringLiteral("输入查询定义名称:"));
    if (!name || name->trimmed().isEmpty())
        return;
    // A statement naming a column that only the view of a master table has (客户信息表.供货客户 is the
    // table's Supplier) runs over the view but cannot be read over the plain table: it is saved with
    // the view written into it, so that it reads as it ran, instead of being refused.
    Database &db = m_ws.core.CurrentDB.get();
    QString saved = sql;
    try {
        ReturnsRows(db, sql);
    } catch (const DbError &) {
        const QString overViews = InlineMasterViews(db, sql, m_ws.settings, *m_status);
        try {
            if (!overViews.isEmpty() && ReturnsRows(db, overViews))
                saved = overViews;
        } catch (const DbError &) {
        }
    }
    if (!SaveUserQuery(db, name->trimmed(), saved, *m_status))
        return;
    // A query replaced under its name in other letters is the same query: its entry takes the name
    // it is saved under now, where a second entry would be left naming nothing once either is deleted.
    const QList<QListWidgetItem *> same = lstTables->findItems(name->trimmed(), Qt::MatchFixedString);
    if (same.isEmpty()) {
        auto *item = new QListWidgetItem(name->trimmed(), lstTables);
        item->setData(Qt::UserRole, kUserQuery);
    } else {
        same.first()->setText(name->trimmed());
    }
    CmdQueryDel->setVisible(true);
    lblTables->setText(QStringLiteral("表及自定义查询:"));
}

void frmQuery::CmdQueryDel_Click()
{
    for (QListWidgetItem *item : lstTables->selectedItems()) {
        if (item->data(Qt::UserRole).toInt() != kUserQuery)
            continue;
        if (!DeleteUserQuery(m_ws.core.CurrentDB.get(), item->text(), *m_status))
            return;
        {
            // The list would choose the entry next to the removed one and read that source's fields (a
            // query reading the deleted one then reports itself broken): no entry is chosen instead.
            const QSignalBlocker block(lstTables);
            delete item;
            lstTables->clearSelection();
        }
        lstTables_Click();
        CmdQueryDel->setEnabled(false);
        if (m_ws.core.CurrentDB.get().views().isEmpty()) {
            CmdQueryDel->setVisible(false);
            lblTables->setText(QStringLiteral("表:"));
        }
        return;
    }
}

void frmQuery::cmdClear_Click()
{
    const QSignalBlocker block(lstTables);
    lstTables->clearSelection();
    txtCriteria->clear();
    txtTopNValue->clear();
    CmdQueryDel->setEnabled(false);
}

} // namespace kv
