// Amounts near the top of what the account set holds, typed through the entry window and followed
// into the views, their totals, the column statistics, the tax and profit totals and the export:
// every place shows the same amount to the cent (to the ten-thousandth where it shows four decimals).
#include "ScenarioFixture.h"

#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "query/frmTotalMan.h"
#include "reports/ui/ReportsWindows.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace kv::test {
namespace {

class LargeAmountsScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override { registerReportsWindows(ws); }
    // Stock-outs are sales (the price typed), so they reach the profit totals.
    void prepare(Database &db) override
    {
        sellFromTheSet(db);
    }
    // 工具 → 列统计 on the record view's first row in the column of that field.
    QString columnStatistics(const QString &field)
    {
        DataGrid *grid = window()->DBGrid(0);
        int column = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) == field)
                column = c;
        if (column < 0 || grid->model()->rowCount() == 0)
            return QStringLiteral("no column %1").arg(field);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, column));
        ui.clear();
        if (!clickEntry(QStringLiteral("mnuToolColTotal")))
            return QStringLiteral("not run");
        return ui.messages.size() == 1 ? ui.messages.first().text : QStringLiteral("%1 messages").arg(ui.messages.size());
    }
    // The text the record grid shows in the first row's cell of that field.
    QString shownCell(const QString &field)
    {
        DataGrid *grid = window()->DBGrid(0);
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) == field)
                return grid->model()->index(0, c).data().toString();
        return QStringLiteral("no column %1").arg(field);
    }
    // 文件 → 导出当前数据 → Text: the record view written (the stock view declined) and read back.
    QStringList exportedRecords()
    {
        const QString dir = folder.filePath(QStringLiteral("export"));
        QDir().mkpath(dir);
        whenModal<QFileDialog>([dir](QFileDialog &d) {
            chooseInDialog(d, QDir(dir).filePath(QStringLiteral("views.csv")));
            QMetaObject::invokeMethod(&d, "accept");
        });
        ui.answer(MsgAnswer::Yes);
        ui.answer(MsgAnswer::No);
        if (!clickEntry(QStringLiteral("mnuDBNText")))
            return {};
        const QStringList files = QDir(dir).entryList({QStringLiteral("*.csv")}, QDir::Files);
        if (files.size() != 1)
            return files;
        QFile f(QDir(dir).filePath(files.first()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

// A delivery of three at 41,152,263,374.17 and a sale of one at 12,345,678,901,234.56: amounts of more
// than fifteen digits, which a double shows only to its fifteenth (the sale's total as ...234.60).
TEST_F(LargeAmountsScenario, AmountsOfSixteenDigitsAreTheSameInEveryPlace)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("41152263374.17")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表")), QStringList{"3|41152263374.17|123456790122.51"});
    EXPECT_EQ(shownCell(QStringLiteral("总额")), QStringLiteral("123,456,790,122.51"));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥123,456,790,122.51元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥123,456,790,122.51元"))) << stockTotals().toStdString();
    QString stats = columnStatistics(QStringLiteral("总额"));
    EXPECT_TRUE(stats.endsWith(QStringLiteral("合计值: \t123,456,790,122.5100"))) << stats.toStdString();

    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("12345678901234.56")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价 FROM 出库记录表")),
              QStringList{"1|12345678901234.56|12345678901234.56|41152263374.17"});
    EXPECT_EQ(shownCell(QStringLiteral("单价")), QStringLiteral("12,345,678,901,234.56"));
    EXPECT_EQ(shownCell(QStringLiteral("总额")), QStringLiteral("12,345,678,901,234.56"));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥12,345,678,901,234.56元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥82,304,526,748.34元"))) << stockTotals().toStdString();
    stats = columnStatistics(QStringLiteral("总额"));
    EXPECT_TRUE(stats.endsWith(QStringLiteral("合计值: \t12,345,678,901,234.5600"))) << stats.toStdString();

    const QStringList exported = exportedRecords();
    ASSERT_EQ(exported.size(), 2) << exported.join(QLatin1Char('\n')).toStdString();
    const QStringList header = exported.at(0).split(QLatin1Char(','));
    const QStringList line = exported.at(1).split(QLatin1Char(','));
    EXPECT_EQ(line.value(int(header.indexOf(QStringLiteral("单价")))), QStringLiteral("12345678901234.56"));
    EXPECT_EQ(line.value(int(header.indexOf(QStringLiteral("总额")))), QStringLiteral("12345678901234.56"));
    EXPECT_EQ(line.value(int(header.indexOf(QStringLiteral("进货价")))), QStringLiteral("41152263374.17"));

    // Sales, cost and profit (the sale less the cost of its layer), without tax.
    EXPECT_EQ(taxAndProfit(), QStringLiteral("￥41,152,263,374.17\n\n￥12,345,678,901,234.56\n\n"
                                             "￥12,304,526,637,860.39\n\n￥0.00\n\n￥12,304,526,637,860.39\n\n"));
}

} // namespace
} // namespace kv::test
