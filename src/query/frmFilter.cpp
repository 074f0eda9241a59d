#include "query/frmFilter.h"

#include "query/QueryText.h"

#include "core/ResolveAlias.h"
#include "core/ViewSql.h"
#include "platform/Database.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "platform/UserSqlContext.h"
#include "platform/Values.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <limits>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

frmFilter::frmFilter(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("数据过滤"));
    auto *layout = new QVBoxLayout(this);
    // A fixed dialog: the size its controls give it, with or without 应用 and 撤消.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *top = new QHBoxLayout;
    auto *info = new QLabel(QStringLiteral("过滤数据表:"), this);
    info->setObjectName(QStringLiteral("lblInfo"));
    cboTables = new QComboBox(this);
    cboTables->setObjectName(QStringLiteral("cboTables"));
    top->addWidget(info);
    top->addWidget(cboTables, 1);
    layout->addLayout(top);
    auto *frame = new QGroupBox(QStringLiteral("过滤表达式"), this);
    auto *grid = new QGridLayout(frame);
    const auto combo = [&](QComboBox *&c, const char *name, const QString &label, int column) {
        auto *l = new QLabel(label, frame);
        l->setObjectName(QStringLiteral("lblLabels_%1").arg(column));
        c = new QComboBox(frame);
        c->setObjectName(QLatin1String(name));
        grid->addWidget(l, 0, column);
        grid->addWidget(c, 1, column);
    };
    combo(cboField, "cboField", QStringLiteral("字段名称："), 0);
    combo(cboOperator, "cboOperator", QStringLiteral("运算符："), 1);
    combo(cboValue, "cboValue", QStringLiteral("值："), 2);
    cboValue->setEditable(true);
    // The list holds the values the rows hold, in the order they were listed; a value typed and
    // confirmed with Enter is used as typed but never joins the list as if a row held it.
    cboValue->setInsertPolicy(QComboBox::NoInsert);
    // A value listed from the rows is taken whole: a one-line box keeps 32,767 characters by
    // default, and a longer note picked from the list would be cut short and find no row at all.
    cboValue->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    layout->addWidget(frame);
    auto *buttons = new QHBoxLayout;
    const auto button = [&](QPushButton *&b, const char *name, const QString &text) {
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(cmdGetValues, "cmdGetValues", QStringLiteral("列举可能值(&P)"));
    buttons->addStretch();
    button(cmdOK, "cmdOK", QStringLiteral("确定(&Y)"));
    button(cmdApply, "cmdApply", QStringLiteral("应用(&A)"));
    button(cmdCancel, "cmdCancel", QStringLiteral("撤消(&C)"));
    button(cmdClose, "cmdClose", QStringLiteral("关闭(&X)"));
    cmdOK->setDefault(true);
    layout->addLayout(buttons);

    connect(cboTables, &QComboBox::activated, this, [this] { cboTables_Click(); });
    connect(cboField, &QComboBox::activated, this, [this] { cboValue->clear(); });
    connect(cmdGetValues, &QPushButton::clicked, this, [this] { cmdGetValues_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { BuildFilter(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (BuildFilter())
            accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
}

QString frmFilter::viewSql(int view, const QString &filter) const
{
    Database &db = m_ws.core.CurrentDB.get();
    const MainViewState &v = m_ws.view;
    QString order = v.SortOrder[view];
    if (view == 0) {
        ViewDates dates = v.ViewDates;
        return BuildDocumentViewSQL(db, v.GoodDir, v.TimeStep, dates, v.SummaryMode, 0, QString(), order, filter,
                                    v.ShowAll, v.BatchMode != 0);
    }
    return BuildStockViewSQL(v.StockViewKind, v.SummaryMode, 0, QString(), order, filter);
}

void frmFilter::ShowInfo(const QString &sSQLs, const QString &sTitle, int index)
{
    try {
        m_sourceSql = sSQLs;
        cboOperator->clear();
        cboOperator->addItems(QStringLiteral("=;<>;>;>=;<;<=;Like;Is").split(QLatin1Char(';')));
        cboOperator->setCurrentIndex(0);
        m_mainMode = sTitle.isEmpty();
        m_entries.clear();
        cboTables->clear();
        if (m_mainMode) {
            // Each entry is named as its view is titled on screen.
            const auto title = m_ws.services().get<ViewTitle>();
            const MainViewState &v = m_ws.view;
            const QString titles[] = {
                title ? title(false, 0, v.SummaryMode, v.GoodDir, v.TimeStep, v.ViewDates.start) : QString(),
                title ? title(false, 1, v.SummaryMode, 0, 0, QDateTime()) : QString()};
            // The columns do not depend on the filter; the statement without it lists them. The stock
            // view is hidden from a user who may see none of its kinds: its rows are not offered here
            // either.
            for (int side : {0, 1})
                if (side == 0 || m_ws.maySeeStockView())
                    m_entries.append({titles[side], viewSql(side, QString()), side, {}});
        } else {
            m_entries.append({sTitle, sSQLs, -1, {}});
        }
        for (const Entry &e : m_entries)
            cboTables->addItem(e.text);
        cmdApply->setVisible(m_mainMode);
        cmdCancel->setVisible(m_mainMode);
        if (index >= 0 && index < m_entries.size()) {
            cboTables->setCurrentIndex(index);
            cboTables_Click();
        }
    } catch (const DbError &e) {
        m_ws.ui().message(e.message(), MsgIcon::Warning);
    }
}

void frmFilter::cboTables_Click()
{
    cboField->clear();
    const int i = cboTables->currentIndex();
    if (i < 0 || i >= m_entries.size())
        return;
    Entry &entry = m_entries[i];
    try {
        if (entry.fields.isEmpty())
            entry.fields = ResultFields(m_ws.core.CurrentDB.get(), entry.sql);
    } catch (const DbError &e) {
        m_ws.ui().message(e.message(), MsgIcon::Warning);
    }
    for (const ResultField &f : entry.fields)
        // A column no statement can name ("a] OR [b", from a query another tool saved) is not offered:
        // written in brackets, its name would become part of the condition.
        if (!f.name.contains(QLatin1String("ID"), Qt::CaseInsensitive) && f.name != QLatin1String("_RowKey")
            && CanBracketName(f.name))
            cboField->addItem(f.name);
    if (cboField->count() > 0)
        cboField->setCurrentIndex(0);
}

void frmFilter::cmdGetValues_Click()
{
    const int i = cboTables->currentIndex();
    const QString field = cboField->currentText();
    if (field.isEmpty() || i < 0)
        return;
    cboValue->clear();
    UserService &ui = m_ws.ui();
    ui.setWaitCursor(true);
    try {
        Database &db = m_ws.core.CurrentDB.get();
        // A view's values are those of the rows it shows now, its filter applied (after 应用 and
        // 撤消 too), as a result's statement holds its filters already.
        const Entry &entry = m_entries.at(i);
        // A view's statement is in the database's own dialect, as the main window opens it (its filter
        // already turned into it); a result's is the user's, in the old one.
        QString inner = entry.view >= 0 ? viewSql(entry.view, m_ws.view.ViewFilter[entry.view]).trimmed()
                                        : adaptLegacySql(entry.sql).trimmed();
        while (inner.endsWith(QLatin1Char(';')))
            inner.chop(1);
        const QString column = QLatin1Char('"') + QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        bool yesNo = false;
        bool text = true;
        for (const ResultField &f : entry.fields)
            if (f.name == field) {
                yesNo = f.type == FieldType::Boolean;
                text = f.type == FieldType::Text || f.type == FieldType::Memo;
            }
        // A sum is listed as the amount the grid shows, which is what a summary's filter compares it as.
        const QString source = m_sourceSql.isEmpty() ? entry.sql : m_sourceSql;
        const bool sum = !text && IsSumExpression(TryResolveAlias(source, field).value_or(QString()));
        const QString value = sum ? QStringLiteral("CCur(%1)").arg(column) : column;
        // Text in the order the program sorts it everywhere (pinyin, case ignored), also for a column
        // the statement works out, which has no order of its own.
        const QString order = text ? QStringLiteral("1 COLLATE KVTEXT") : QStringLiteral("1");
        const QString sql = QStringLiteral("SELECT DISTINCT %1 FROM (%2) WHERE %3 IS NOT NULL ORDER BY %4")
                                .arg(value, inner, column, order);
        QStringList values;
        UserSqlContext guard(db);
        guard.run([&] {
            QSqlQuery q = db.exec(sql);
            while (q.next()) {
                if (!yesNo) {
                    values << ListedValueText(q.value(0));   // distinct already
                    continue;
                }
                // A yes/no value is offered as the word its condition takes; stored 1 and -1 are both
                // True.
                const QString v = toBool(q.value(0)) ? QStringLiteral("True") : QStringLiteral("False");
                if (!values.contains(v))
                    values << v;
            }
        });
        for (const QString &v : values)
            cboValue->addItem(v);
        if (cboValue->count() > 0)
            cboValue->setCurrentIndex(0);
    } catch (const DbError &e) {
        if (e.number() != DbErr::NoCurrentRecord)
            ui.message(e.message(), MsgIcon::Warning);
    }
    ui.setWaitCursor(false);
}

bool frmFilter::BuildFilter()
{
    UserService &ui = m_ws.ui();
    // Blanks around the value are let go; other white space is part of it. A value listed from the
    // rows may end in a full-width space or a tab that an import left there, and only as it stands
    // does it find its own record instead of another one whose text lacks it.
    QString value = cboValue->currentText();
    while (value.startsWith(QLatin1Char(' ')))
        value.remove(0, 1);
    while (value.endsWith(QLatin1Char(' ')))
        value.chop(1);
    const QString field = cboField->currentText();
    const int i = cboTables->currentIndex();
    if (field.isEmpty() || i < 0) {
        ui.message(QStringLiteral("对不起!没有可用的过滤字段."), MsgIcon::Information);
        return false;
    }
    const Entry &entry = m_entries.at(i);
    QString prefix;
    if (m_mainMode && !m_ws.view.ViewFilter[entry.view].isEmpty()) {
        // An earlier "a OR b" keeps its own parentheses, or the new condition would bind to b only.
        const QString old = m_ws.view.ViewFilter[entry.view];
        prefix = (old.contains(QLatin1String(" OR "), Qt::CaseInsensitive) ? QLatin1Char('(') + old + QLatin1Char(')') : old)
                 + QStringLiteral(" AND ");
    }
    const QString source = m_sourceSql.isEmpty() ? entry.sql : m_sourceSql;
    // The rows of a statement that reads a sub-select (the result window filters the rows of a TOP or
    // a grouped statement so) are filtered outside the sub-select, where a column is known by its name.
    const bool outside = SelectsFromSubquery(source);
    const QString resolved = outside ? field : ResolveAlias(source, field, ui);
    if (resolved.isEmpty())
        return false;
    QString reference = resolved.compare(field, Qt::CaseInsensitive) != 0 ? resolved
                                                                           : QLatin1Char('[') + field + QLatin1Char(']');
    // A sum read by its name is the floating total the database adds up: compared as the amount it
    // stands for, as its values are listed, 0.1 and 0.2 summed are found by 0.3.
    if (outside && IsSumExpression(TryResolveAlias(source, field).value_or(QString())))
        reference = QStringLiteral("CCur(") + reference + QLatin1Char(')');
    FieldType type = FieldType::Text;
    bool known = true;
    for (const ResultField &f : entry.fields)
        if (f.name == field) {
            type = f.type;
            known = f.known;
        }
    // A column the view works out over no row yet (a new account set, an empty period) tells no
    // type: a typed number is compared as the number it is, which the rows that come hold, and
    // anything else as a text. The condition stays in the view's filter while rows are added.
    if (!known && !FilterLiteral(FieldType::Double, value, nullptr).isEmpty())
        type = FieldType::Double;
    const bool text = type == FieldType::Text || type == FieldType::Memo;
    // A number, a date or a yes/no holds no white space of its own: a full-width space or a tab typed
    // after it is let go as a blank is.
    if (!text)
        value = value.trimmed();
    // A refused value stays in its box, chosen, for the user to correct: typing replaces it.
    const auto correctValue = [this] {
        cboValue->setFocus();
        cboValue->lineEdit()->selectAll();
        return false;
    };
    if (value.isEmpty() && !text) {
        ui.message(QStringLiteral("对不起!指定字段过滤值不能为空!"), MsgIcon::Information);
        return correctValue();
    }
    QString error;
    const QString literal = FilterLiteral(type, value, &error);
    if (literal.isEmpty()) {
        ui.message(error, MsgIcon::Warning);
        return correctValue();
    }
    sFiltExpress = prefix + FilterCondition(reference, cboOperator->currentText(), literal);
    if (m_mainMode) {
        m_ws.view.ViewFilter[entry.view] = sFiltExpress;
        ui.refreshViews(entry.view == 0 ? 0 : 1);
    }
    return true;
}

void frmFilter::cmdCancel_Click()
{
    const int i = cboTables->currentIndex();
    if (!m_mainMode || i < 0)
        return;
    const int view = m_entries.at(i).view;
    if (m_ws.view.ViewFilter[view].isEmpty())
        return;
    m_ws.view.ViewFilter[view].clear();
    try {
        m_ws.ui().refreshViews(view == 0 ? 0 : 1);
    } catch (...) {
    }
}

void provideFilterServices(Workspace &ws)
{
    // The window belongs to the one it is opened from (the main window or a query result): it opens
    // centred over it and stays above it.
    ws.services().provide<AskFilter>([&ws](const QString &sql, const QString &title) {
        frmFilter window(ws, QApplication::activeWindow());
        window.ShowInfo(sql, title, 0);
        window.exec();
        return window.sFiltExpress;
    });
    ws.services().provide<ShowViewFilter>([&ws](int index) {
        if (index == 1 && !ws.maySeeStockView())
            return;
        frmFilter window(ws, QApplication::activeWindow());
        window.ShowInfo(QString(), QString(), index);
        window.exec();
    });
}

} // namespace kv
