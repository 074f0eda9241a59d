#include "query/frmTotalMan.h"

#include "core/SysValues.h"
#include "core/TableRows.h"
#include "core/ViewSql.h"
#include "platform/Database.h"
#include "platform/Format.h"
#include "platform/UserSqlContext.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <stdexcept>

namespace kv {

namespace {
const QStringList &summedFields()
{
    static const QStringList fields{QStringLiteral("进货价"), QStringLiteral("出货价"), QStringLiteral("毛利润"),
                                    QStringLiteral("增值税"), QStringLiteral("纯利润")};
    return fields;
}
} // namespace

frmTotalMan::frmTotalMan(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("frmTotalMan"));
    setWindowTitle(QStringLiteral("税费及利润统计"));
    auto *layout = new QVBoxLayout(this);
    // A fixed size: the panel of totals is not stretched.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const int step = ws.view.TimeStep;
    const QString word = step == 3 ? QStringLiteral("日") : step == 2 ? QStringLiteral("周") : step == 1 ? QStringLiteral("月")
                                                                                                   : QStringLiteral("年");
    lblTitle = new QLabel(word + QStringLiteral("税费及利润统计..."), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    layout->addWidget(lblTitle);
    auto *panel = new QHBoxLayout;
    QString names;
    for (const QString &f : summedFields())
        names += f + QStringLiteral("总计:\n\n");
    lblNames = new QLabel(names, this);
    lblNames->setObjectName(QStringLiteral("lblTotalInf_0"));
    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotalInf_1"));
    lblNames->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblTotals->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblTotals->setMinimumWidth(140);
    panel->addWidget(lblNames);
    panel->addWidget(lblTotals);
    layout->addLayout(panel);
    chkDoRight = new QCheckBox(QStringLiteral("启动时立即开始统计"), this);
    chkDoRight->setObjectName(QStringLiteral("chkDoRight"));
    layout->addWidget(chkDoRight);
    auto *buttons = new QHBoxLayout;
    cmdStart = new QPushButton(QStringLiteral("开始(&S)"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdEnd = new QPushButton(QStringLiteral("停止(&E)"), this);
    cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
    cmdEnd->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    for (QPushButton *b : {cmdStart, cmdEnd, cmdClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(cmdStart, &QPushButton::clicked, this, [this] { CalcTotals(); });
    connect(cmdEnd, &QPushButton::clicked, this, [this] { m_running = false; });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        hide();
        reject();
    });
    connect(chkDoRight, &QCheckBox::clicked, this, [this](bool on) {
        try {
            SetSysValue(QStringLiteral("TotalStart"), on ? QStringLiteral("-1") : QStringLiteral("0"), m_ws.core.CurrentDB,
                        m_ws.ui());
        } catch (...) {
        }
    });
}

void frmTotalMan::reject()
{
    m_running = false;
    QDialog::reject();
}

void frmTotalMan::startIfWanted()
{
    const QString start = GetSysValue(QStringLiteral("TotalStart"), QStringLiteral("0"), m_ws.core.CurrentDB, m_ws.ui());
    // Read as every Boolean setting is: older account sets hold the words True and False too.
    if (toBool(start)) {
        chkDoRight->setChecked(true);
        CalcTotals();
    }
}

QString frmTotalMan::profitViewSql() const
{
    const MainViewState &v = m_ws.view;
    ViewDates dates = v.ViewDates;
    QString order = v.SortOrder[0];
    return BuildDocumentViewSQL(m_ws.core.CurrentDB.get(), 4, v.TimeStep, dates, v.SummaryMode, 0, QString(), order,
                                v.ViewFilter[0], v.ShowAll, v.BatchMode != 0);
}

QSqlQuery frmTotalMan::summedRows(Database &db) const
{
    const MainViewState &v = m_ws.view;
    // The view's statement is the one the main window opens, in the database's own dialect (its
    // filter already turned into it); read again as the old dialect, a summary's filter failed.
    const auto statement = [](QString sql) {
        sql = sql.trimmed();
        while (sql.endsWith(QLatin1Char(';')))
            sql = sql.chopped(1).trimmed();
        return sql;
    };
    QString sql = statement(profitViewSql());
    // The columns a summary mode groups the records by.
    static const QStringList groupColumns[] = {
        {},
        {QStringLiteral("类别")},
        {QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("单位")},
        {QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("型号"), QStringLiteral("单位")}};
    if (v.SummaryMode >= 1 && v.SummaryMode <= 3) {
        // A summary row's sums are added by the database in floating point, which holds an amount of
        // more than some nine hundred billion only to a few cents: the totals add up the records of
        // the groups the view shows (its filter chooses among the groups), each as the amount it is.
        ViewDates dates = v.ViewDates;
        QString order = v.SortOrder[0];
        const QString records = BuildDocumentViewSQL(db, 4, v.TimeStep, dates, 0, 0, QString(), order, QString(),
                                                     v.ShowAll, v.BatchMode != 0);
        QStringList columns, same;
        for (const QString &f : summedFields())
            columns << QStringLiteral("r.") + quotedName(f);
        // Equal as the grouping found them equal: by the columns' own text order, Null with Null.
        for (const QString &c : groupColumns[v.SummaryMode])
            same << QStringLiteral("g.%1 IS r.%1").arg(quotedName(c));
        sql = QStringLiteral("SELECT %1 FROM (%2) AS r INNER JOIN (%3) AS g ON %4")
                  .arg(columns.join(QStringLiteral(", ")), statement(records), sql, same.join(QStringLiteral(" AND ")));
    }
    // The view's filter is the user's text: it runs under the user-SQL rules.
    QSqlQuery rows;
    UserSqlContext guard(db);
    guard.run([&] { rows = db.exec(sql); });
    return rows;
}

void frmTotalMan::CalcTotals()
{
    m_running = true;
    cmdStart->setEnabled(false);
    cmdEnd->setEnabled(true);
    m_ws.ui().setWaitCursor(true);
    std::array<Currency, 5> totals{};
    bool failed = false;
    try {
        Database &db = m_ws.core.CurrentDB.get();
        QSqlQuery rows = summedRows(db);
        std::array<int, 5> at{};
        for (int i = 0; i < 5; ++i)
            at[i] = rows.record().indexOf(summedFields().at(i));
        int n = 0;
        while (m_running && rows.next()) {
            for (int i = 0; i < 5; ++i) {
                if (at[i] < 0)
                    continue;
                const QVariant v = rows.value(at[i]);
                if (!v.isNull())
                    totals[i] += Currency::fromVariant(v);
            }
            if (++n % 500 == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        // Half a sum is no total: say so and show none. A sum beyond the largest amount is the
        // run time's overflow, named in the user's words.
        failed = true;
        m_ws.ui().setWaitCursor(false);
        const QString why = dynamic_cast<const std::overflow_error *>(&e) ? QStringLiteral("溢出")
                                                                           : QString::fromUtf8(e.what());
        m_ws.ui().message(QStringLiteral("统计失败,结果已清除: ") + why, MsgIcon::Warning);
        lblTotals->clear();
    }
    if (m_running && !failed) {
        m_totals = totals;
        QString text;
        // Formatted as the amounts they are: a double holds only fifteen digits, and a total of
        // 100,000,000,000,000.01 would show its last cent lost.
        for (const Currency &c : m_totals)
            text += FormatValue(QVariant::fromValue(c), QStringLiteral("Currency")) + QStringLiteral("\n\n");
        lblTotals->setText(text);
    }
    m_running = false;
    cmdStart->setEnabled(true);
    cmdEnd->setEnabled(false);
    m_ws.ui().setWaitCursor(false);
}

} // namespace kv
