#include "query/frmTotalMan.h"

#include "core/SysValues.h"
#include "core/ViewSql.h"
#include "platform/Database.h"
#include "platform/Format.h"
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
        // The view's filter is the user's text: it runs under the user-SQL rules.
        QSqlQuery rows = db.execLegacy(profitViewSql());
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
        const QString why = dynamic_cast<const std::overflow_error *>(&e) ? QStringLiteral("溢出") : QString::fromUtf8(e.what());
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
