#include "core/CurrentDB.h"
#include "core/StatusLine.h"
#include "mainwin/MainViewState.h"
#include "mainwin/MainViews.h"
#include "platform/BackgroundRow.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/Format.h"
#include "platform/UserService.h"
#include "core/DocKind.h"

#include <stdexcept>

#include <QSqlQuery>
#include <QThread>
#include <QTimer>

namespace kv {

namespace {

// Rows that a grid reads for its first screen.
constexpr int kFirstScreenRows = 256;

QString money(const Currency &sum)
{
    return FormatValue(QVariant::fromValue(sum), QStringLiteral("Currency"));
}

QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace

QString RecordMoneyField(int goodDir)
{
    switch (goodDir) {
    case 0:
    case 1: return QStringLiteral("总额");
    case 3: return QStringLiteral("价值");
    case 4: return QStringLiteral("毛利润");
    default: return {};
    }
}

QString StockMoneyField(int stockViewKind)
{
    switch (stockViewKind & 3) {
    case 0: return QStringLiteral("价值总额");
    case 1: return QStringLiteral("入库总额");
    case 3: return QStringLiteral("盈亏金额");
    default: return {};
    }
}

QString RecordTotalsText(int goodDir, int summaryMode, qint64 count, const Currency &sum)
{
    static const char *const words[] = {"入库", "出库", "调拨", "处理", "出货"};
    QString text = goodDir >= DocKind::StockIn && goodDir <= DocKind::ProfitView ? QString::fromUtf8(words[goodDir]) : QString();
    text += QString::number(count) + (summaryMode <= 0 ? QStringLiteral("次") : QStringLiteral("类"));
    switch (goodDir) {
    case 0:
    case 1: text += QStringLiteral(" 总额:") + money(sum) + QStringLiteral("元"); break;
    case 3: text += QStringLiteral(" 价值:") + money(sum) + QStringLiteral("元"); break;
    case 4: text += QStringLiteral(" 毛利:") + money(sum) + QStringLiteral("元"); break;
    default: break;
    }
    return text;
}

QString StockTotalsText(int stockViewKind, int summaryMode, qint64 count, const Currency &sum)
{
    const bool summary = summaryMode > 0;
    const QString n = QString::number(count);
    switch (stockViewKind & 3) {
    case 0:
        return QStringLiteral("库存") + n + (summary ? QStringLiteral("种 估价:") : QStringLiteral("项 估价:"))
               + money(sum) + QStringLiteral("元");
    case 1:
        return (summary ? QStringLiteral("入库货品") : QStringLiteral("入库序列")) + n
               + (summary ? QStringLiteral("种 总额:") : QStringLiteral("项 总额:")) + money(sum) + QStringLiteral("元");
    case 2:
        return QStringLiteral("盘库") + n + (summary ? QStringLiteral("种") : QStringLiteral("项"));
    default:
        return QStringLiteral("盈亏") + n + (summary ? QStringLiteral("条 总计:") : QStringLiteral("项 总计:"))
               + money(sum) + QStringLiteral("元");
    }
}

QString MoneyUnitsSql(const QString &moneyField)
{
    const QString x = QStringLiteral("(%1) * 10000.0").arg(quoteName(moneyField));
    return QStringLiteral("CAST(%1 + CASE WHEN %1 < 0 THEN -0.5 ELSE 0.5 END AS INTEGER)").arg(x);
}

QString CountAndSumSql(const QString &statement, const QString &moneyField)
{
    const QString sql = detail::withoutFinalOrder(statement);
    if (moneyField.isEmpty())
        return QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(sql);
    // Summed as whole ten-thousandths, so the total is exact; a Null amount is skipped.
    return QStringLiteral("SELECT COUNT(*), SUM(%1) FROM (%2)").arg(MoneyUnitsSql(moneyField), sql);
}

QString CountAndSumUnitsSql(const QString &statement, const QString &unitsExpression)
{
    return QStringLiteral("SELECT COUNT(*), SUM(%1) FROM (%2)").arg(unitsExpression, detail::withoutFinalOrder(statement));
}

std::pair<qint64, Currency> CountAndSumRow(const QVariantList &row)
{
    const qint64 count = row.isEmpty() ? 0 : row.at(0).toLongLong();
    if (row.size() < 2)
        return {count, Currency()};
    return {count, Currency::fromUnits(row.at(1).toLongLong())};
}

std::pair<qint64, Currency> CountAndSum(Database &db, const QString &statement, const QString &moneyField,
                                        const QVariantList &params)
{
    return CountAndSumRow(db.firstRow(CountAndSumSql(statement, moneyField), params).value_or(QVariantList()));
}

std::pair<qint64, Currency> CountAndSumUnits(Database &db, const QString &statement, const QString &unitsExpression)
{
    return CountAndSumRow(db.firstRow(CountAndSumUnitsSql(statement, unitsExpression)).value_or(QVariantList()));
}

QString StockValueUnitsSql()
{
    // Each amount is stored to four decimals, so its ten-thousandths are a whole number; their
    // product counts hundred-millionths. (p + 5000) / 10000 rounds half up; at a tie (remainder 5000)
    // an even quotient stays, which is the case when p % 20000 = 5000.
    const auto units = [](const char *column) {
        return QStringLiteral("CAST(%1 * 10000 + CASE WHEN %1 < 0 THEN -0.5 ELSE 0.5 END AS INTEGER)").arg(QString::fromUtf8(column));
    };
    const QString p = QStringLiteral("(%1 * %2)").arg(units("数量"), units("平均单价"));
    return QStringLiteral("CASE WHEN %1 >= 0 THEN (%1 + 5000) / 10000 - (%1 % 20000 = 5000) "
                          "ELSE -((5000 - %1) / 10000 - (-%1 % 20000 = 5000)) END")
        .arg(p);
}

// The statement that counts view index showing the statement viewSql.
QString MainViews::totalsStatement(int index, const QString &viewSql) const
{
    const QString field = index == 0 ? RecordMoneyField(m_state.GoodDir) : StockMoneyField(m_state.StockViewKind);
    // The single rows of 库存数量表 sum their value from its two amounts, not through CCur per row.
    const bool stockValues = index == 1 && (m_state.StockViewKind & 3) == 0 && m_state.SummaryMode == 0;
    // A record view read to its end that showed every row of its record table's period has the
    // totals of those rows, counted without the joins (a month of random goods looks each one up).
    const bool keyRows = index == 0 && !m_keyTotalsSql.isEmpty() && m_host.showsEveryKey(0);
    return stockValues ? CountAndSumUnitsSql(viewSql, StockValueUnitsSql())
                       : CountAndSumSql(keyRows ? m_keyTotalsSql : viewSql, field);
}

// Counts one view into its panel; false when the view has no recordset (the count ends quietly).
bool MainViews::countView(int index)
{
    std::unique_ptr<BackgroundRow> background = std::move(m_background[index]);
    if (m_sql[index].isEmpty() || !m_currentDB.isOpen())
        return false;
    // A record view read to its end by its keys counted its rows and summed their amounts while it
    // settled which keys show.
    const std::optional<std::pair<qint64, qint64>> tally = index == 0 ? m_host.viewTally(0) : std::nullopt;
    std::optional<QVariantList> row;
    if (tally) {
        row = QVariantList{tally->first, tally->second};
    } else {
        const QString sql = totalsStatement(index, m_sql[index]);
        if (background && background->sql() == sql)
            row = background->take(m_currentDB.get());
        background.reset();
        if (!row)
            row = m_currentDB->firstRow(sql).value_or(QVariantList());
    }
    const auto [count, sum] = CountAndSumRow(*row);
    m_counted[index] = Counted{m_sql[index], count, sum};
    showCount(index, count, sum);
    return true;
}

// A count left for later starts at once beside the window's thread, on a connection of its own;
// the deferred count takes its row when the file has not changed meanwhile.
void MainViews::countInBackground(int index, const QString &viewSql)
{
    if (!m_currentDB.isOpen() || viewSql.isEmpty()) {
        m_background[index].reset();
        return;
    }
    const QString sql = totalsStatement(index, viewSql);
    if (m_background[index] && m_background[index]->sql() == sql)
        return;
    m_background[index].reset();
    try {
        Database &db = m_currentDB.get();
        if (BackgroundRow::suits(db))
            m_background[index] = std::make_unique<BackgroundRow>(db, sql);
    } catch (const DbError &) {
        // The deferred count runs on the window's connection as before.
    }
}

void MainViews::dropBackgroundCounts()
{
    for (auto &background : m_background)
        background.reset();
}

void MainViews::dropDueTotals()
{
    dropBackgroundCounts();
    m_pendingTotals = 0;
}

void MainViews::showCount(int index, qint64 count, const Currency &sum)
{
    m_host.setTotalsText(index, index == 0 ? RecordTotalsText(m_state.GoodDir, m_state.SummaryMode, count, sum)
                                           : StockTotalsText(m_state.StockViewKind, m_state.SummaryMode, count, sum));
}

void MainViews::AddToViewTotals(int index, qint64 rows, const Currency &amount)
{
    if (m_pendingTotals & (1 << index))
        return;
    Counted &counted = m_counted[index];
    if (counted.sql.isEmpty() || counted.sql != m_sql[index]) {
        ShowViewTotals(index);
        return;
    }
    Currency sum = counted.sum;
    try {
        sum += amount;
    } catch (const std::overflow_error &) {
        // A sum beyond the range of amounts: the view is counted afresh, which reports it as any
        // count does; the posting that brought it stands and the stock view is still brought up to date.
        ShowViewTotals(index);
        return;
    }
    counted.rows += rows;
    counted.sum = sum;
    showCount(index, counted.rows, counted.sum);
}

// The loaders count a view at once when its rows fit on the first screen; a longer one is counted
// once the first screen is up, when the window's event loop gets control again. Without a running
// event loop (a caller that reads the panel right after the load) the count is made at once.
void MainViews::totalsAfterLoad(int which)
{
    if (m_inReload)
        return;
    int now = 0;
    for (int index = 0; index < 2; ++index) {
        if ((which != 3 && which != index) || m_sql[index].isEmpty())
            continue;
        if (m_totalsHeld) {
            m_pendingTotals |= 1 << index;
            countInBackground(index, m_sql[index]);
            continue;
        }
        if (!countLater(index)) {
            now |= 1 << index;
            continue;
        }
        if (!m_totalsTimerArmed)
            QTimer::singleShot(0, &m_timerContext, [this] { runDeferredTotals(); });
        m_totalsTimerArmed = true;
        m_pendingTotals |= 1 << index;
        countInBackground(index, m_sql[index]);
    }
    if (now)
        ShowViewTotals(now == 3 ? 3 : now == 1 ? 0 : 1);
}

bool MainViews::countLater(int index)
{
    if (QThread::currentThread()->loopLevel() == 0 || m_state.SummaryMode > 0 || !m_currentDB.isOpen())
        return false;
    // Only detail rows are cut short cheaply: a summary computes all its groups before its first.
    // One arg() for both: the view's statement holds the user's filter, whose "%1" is text to match.
    try {
        const QVariant rows = m_currentDB.get().scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM (%1) LIMIT %2)")
                                                           .arg(detail::withoutFinalOrder(m_sql[index]),
                                                                QString::number(kFirstScreenRows + 1)));
        return rows.toLongLong() > kFirstScreenRows;
    } catch (const DbError &) {
        return false;   // counted at once, which reports the failure
    }
}

void MainViews::releaseTotals()
{
    m_totalsHeld = false;
    if (m_pendingTotals && !m_totalsTimerArmed) {
        QTimer::singleShot(0, &m_timerContext, [this] { runDeferredTotals(); });
        m_totalsTimerArmed = true;
    }
}

// Each view as its own loader would have counted it.
void MainViews::runDeferredTotals()
{
    m_totalsTimerArmed = false;
    if (m_pendingTotals & 1)
        ShowViewTotals(0);
    if (m_pendingTotals & 2)
        ShowViewTotals(1);
}

void MainViews::ShowViewTotals(int which)
{
    ShowStatus(m_ui, QStringLiteral("正在进行数据统计,"), true);
    try {
        if (which == 0 || which == 3) {
            m_pendingTotals &= ~1;
            if (!countView(0)) {
                ShowStatus(m_ui, QString(), false);
                return;
            }
        }
        if (which == 1 || which == 3) {
            m_pendingTotals &= ~2;
            if (!countView(1)) {
                ShowStatus(m_ui, QString(), false);
                return;
            }
        }
    } catch (const DbError &e) {
        // A view that could not be counted has no count to add the next posting to.
        for (int index = 0; index < 2; ++index)
            if (which == index || which == 3)
                m_counted[index] = Counted{};
        m_ui.message(e.message(), MsgIcon::Warning);
        return;
    }
    ShowStatus(m_ui, QString(), false);
    m_ui.setWaitCursor(false);
}

} // namespace kv
