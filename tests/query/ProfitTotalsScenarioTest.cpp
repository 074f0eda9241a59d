// Sales posted through the engine with odd prices and VAT at 17% and 13%, worked out by hand: the
// profit view's rows, the tax and profit totals window over them (plain and summarised), and the
// totals again after one rate was given to every record shown.
#include "QueryFixture.h"

#include "core/ViewSql.h"
#include "platform/Values.h"
#include "posting/Posters.h"
#include "query/frmTotalMan.h"
#include "stockcheck/TaxRates.h"
#include "support/Rows.h"
#include "support/TextPrinting.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class ProfitTotalsScenario : public QueryFixture
{
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        ws->settings.OperMode = 1;   // sales: the out price and total are typed
        ws->settings.CostMode = 0;
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 型号='标准'"));
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 增值税率=170 WHERE 货品编码='A1'"));
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 增值税率=130 WHERE 货品编码='A2'"));
        ws->view.GoodDir = 4;
        ws->view.TimeStep = 4;
        ws->view.ShowAll = true;
    }

    // Posts one line of kind 0 (stock-in) or 1 (stock-out) as the dispatcher does, in a transaction.
    int post(int kind, const char *category, const char *name, const char *quantity, const char *price,
              const char *total, const char *number)
    {
        PostingContext ctx = ws->postingContext();
        ws->posting.EntryMode = kind;
        QStringList texts{s(category), s(name), s("标准"), s("一"), QString(), s("王五"), s(kind == 0 ? "工厂" : "商场"),
                          QString()};
        QStringList values{s(number), s(quantity), s(price), s(total), QString()};
        Transaction t(db());
        const int r = kind == 0 ? PostStockIn(ctx, texts, values, {}, {}) : PostStockOut(ctx, texts, values, {}, {});
        if (r == 0)
            t.commit();
        return r;
    }

    QString totals()
    {
        frmTotalMan w(*ws);
        w.show();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
        return w.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"))->text();
    }

    QStringList profitRows()
    {
        QSqlQuery q = db().exec(QStringLiteral("SELECT 出库单号, 进货价, 出货价, 毛利润, [增值税率(‰)], 增值税, 纯利润 "
                                               "FROM 利润核算表 ORDER BY 出库单号"));
        return rowTexts(q, Amounts::AsCurrency);
    }
};

TEST_F(ProfitTotalsScenario, TaxAndProfitAgreeToTheCentFromTheRecordsToTheTotals)
{
    // 电视: 3 at 3.3333 worth 10, then 2 at 2.125 worth 4.25; 4 sold at 4.99 for 19.96 cost the
    // whole first layer (10) and one of the second (2.125).
    ASSERT_EQ(post(0, "电器", "电视", "3", "3.3333", "10", "1001"), 0);
    ASSERT_EQ(post(0, "电器", "电视", "2", "2.125", "4.25", "1002"), 0);
    ASSERT_EQ(post(1, "电器", "电视", "4", "4.99", "19.96", "2001"), 0);
    // 锤子: 1.5 at 0.333 worth 0.5, all sold for 1.155.
    ASSERT_EQ(post(0, "五金", "锤子", "1.5", "0.333", "0.5", "1003"), 0);
    ASSERT_EQ(post(1, "五金", "锤子", "1.5", "0.77", "1.155", "2002"), 0);

    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 备注 FROM 出库记录表 WHERE 出库单号='2001'")).toString(),
              QStringLiteral("3.3333,3,10;2.125,1,2.125"));
    // Gross 7.835: VAT 7.835 × 170 ÷ 1170 = 1.13841…, net 6.69658…; gross 0.655: VAT 0.655 × 130 ÷
    // 1130 = 0.07535…, net 0.57964….
    EXPECT_EQ(profitRows(), (QStringList{QStringLiteral("2001|12.125|19.96|7.835|170|1.1384|6.6966"),
                                         QStringLiteral("2002|0.5|1.155|0.655|130|0.0754|0.5796")}));
    QSqlQuery goods = db().exec(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码 IN ('A1', 'A2') "
                                               "ORDER BY 货品编码"));
    EXPECT_EQ(rowTexts(goods, Amounts::AsCurrency),
              (QStringList{QStringLiteral("2.125|2.125"), QStringLiteral("0|0.3333")}));

    // 12.625, 21.115, 8.49, 1.2138 and 7.2762, shown to the cent with halves away from zero.
    const QString expected = QStringLiteral("￥12.63\n\n￥21.12\n\n￥8.49\n\n￥1.21\n\n￥7.28\n\n");
    EXPECT_EQ(totals(), expected);
    // Summarised by category the sums are the same.
    ws->view.SummaryMode = 1;
    EXPECT_EQ(totals(), expected);
    ws->view.SummaryMode = 0;

    // Every record shown gets 13%: 7.835 × 130 ÷ 1130 = 0.90137…, so VAT 0.9014 + 0.0754 and net
    // 6.9336 + 0.5796.
    QString order = QStringLiteral("ASC");
    ViewDates dates = ws->view.ViewDates;
    const QString sql = BuildDocumentViewSQL(db(), 4, 4, dates, 0, 0, QString(), order, QString(), true, false);
    ReplaceTaxRates(db(), ui, sql, RateFromText(QStringLiteral("130")));
    EXPECT_EQ(profitRows(), (QStringList{QStringLiteral("2001|12.125|19.96|7.835|130|0.9014|6.9336"),
                                         QStringLiteral("2002|0.5|1.155|0.655|130|0.0754|0.5796")}));
    EXPECT_EQ(totals(), QStringLiteral("￥12.63\n\n￥21.12\n\n￥8.49\n\n￥0.98\n\n￥7.51\n\n"));
}

} // namespace
} // namespace kv::test
