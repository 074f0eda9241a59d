// A small shop's stock-outs looked at through 综合数据查询: two goods bought at two prices, sold across
// both layers of one of them, then the sales listed in the query window, counted by 统计, narrowed by
// 过滤 and counted again. Every figure is worked out by hand from the documents.
#include "ScenarioFixture.h"

#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "options/OptionsChoices.h"
#include "options/ui/OptionsWindows.h"
#include "platform/Format.h"
#include "query/FilterDriver.h"
#include "query/QueryListPicks.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "query/frmTotalMan.h"
#include "support/ui/WhenModal.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kv::test {
namespace {

class QueryScenario : public ScenarioFixture
{
protected:
    // Stock-outs are sales: the price typed is the price sold at, its cost taken from the layers.
    void prepare(Database &db) override
    {
        sellFromTheSet(db);
        // 螺栓 carries VAT at 17% (170‰), 螺母 none.
        db.exec(QStringLiteral("UPDATE 货品信息表 SET 增值税率 = 170 WHERE 货品编码 = 'A01'"));
    }
    static void clickItem(QListWidget *list, const QString &text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    static void choose(QComboBox *combo, const QString &text)
    {
        pickInList(combo, text);
    }
};

TEST_F(QueryScenario, SalesAcrossTwoCostLayersAreListedCountedAndFilteredToTheCent)
{
    // 螺栓 in at 2.50 (10, worth 25.00) and then at 3.10 (6, worth 18.60); 螺母 in at 2.00 (5, worth
    // 10.00).
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("2.5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("6"), QStringLiteral("3.1")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2")));
    // 12 螺栓 sold at 4.99 for 59.88 take the whole first layer (25.00) and 2 of the second (6.20):
    // cost 31.20. 2 螺母 sold at 3.50 for 7.00 cost 4.00.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("12"), QStringLiteral("4.99")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("3.5")));
    ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), QStringList{QStringLiteral("2")});

    QPointer<frmQuery> query = openQueryWindow();
    ASSERT_TRUE(query);
    ASSERT_NO_FATAL_FAILURE(clickItem(query->findChild<QListWidget *>(QStringLiteral("lstTables")), QStringLiteral("出库登记表")));
    auto *shown = query->findChild<QListWidget *>(QStringLiteral("lstShowFields"));
    for (const char *field : {"名称", "数量", "单价", "进货价", "总额"})
        ASSERT_NO_FATAL_FAILURE(clickItem(shown, QStringLiteral("出库登记表.") + QString::fromUtf8(field)));
    ASSERT_NO_FATAL_FAILURE(choose(query->findChild<QComboBox *>(QStringLiteral("cboOrderByField")),
                                   QStringLiteral("出库登记表.出库单号")));

    QStringList listed, afterFilter;
    QString amounts, costs, filteredAmounts;
    bool opened = false;
    whenModal<frmDataGrid>([&](frmDataGrid &w) {
        opened = true;
        listed = resultRows(w);
        amounts = resultStatistics(w, QStringLiteral("总额"));
        costs = resultStatistics(w, QStringLiteral("进货价"));
        // 过滤: 数量 > 2 keeps the 螺栓 line only.
        whenModal<frmFilter>([](frmFilter &f) {
            auto *op = f.findChild<QComboBox *>(QStringLiteral("cboOperator"));
            pickInList(op, QStringLiteral(">"));
            filterBy(f, QStringLiteral("数量"), QStringLiteral("2.5"));
        });
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdFilter")), Qt::LeftButton);
        afterFilter = resultRows(w);
        filteredAmounts = resultStatistics(w, QStringLiteral("总额"));
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
    ASSERT_TRUE(opened) << ui.lastMessage().toStdString();

    const QString quantity12 = FormatValue(12, workspace->settings.QuantityFormat);
    const QString quantity2 = FormatValue(2, workspace->settings.QuantityFormat);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("螺栓|") + quantity12 + QStringLiteral("|￥4.99|￥31.20|￥59.88"),
                                   QStringLiteral("螺母|") + quantity2 + QStringLiteral("|￥3.50|￥4.00|￥7.00")}));
    // 59.88 + 7.00 = 66.88 over two sales, 33.44 each on average.
    EXPECT_TRUE(amounts.endsWith(QStringLiteral("记录数: \t2\n非重复记录数: \t2\n最小值: \t7.0000\n平均值: \t33.4400\n"
                                                "最大值: \t59.8800\n合计值: \t66.8800")))
        << amounts.toStdString();
    // 31.20 + 4.00 = 35.20, 17.60 on average.
    EXPECT_TRUE(costs.endsWith(QStringLiteral("最小值: \t4.0000\n平均值: \t17.6000\n最大值: \t31.2000\n合计值: \t35.2000")))
        << costs.toStdString();
    EXPECT_EQ(afterFilter, QStringList{QStringLiteral("螺栓|") + quantity12 + QStringLiteral("|￥4.99|￥31.20|￥59.88")});
    EXPECT_TRUE(filteredAmounts.endsWith(QStringLiteral("记录数: \t1\n非重复记录数: \t1\n最小值: \t59.8800\n"
                                                        "平均值: \t59.8800\n最大值: \t59.8800\n合计值: \t59.8800")))
        << filteredAmounts.toStdString();
    query->close();

    // The profit of both sales: gross 59.88 - 31.20 = 28.68 and 7.00 - 4.00 = 3.00 (31.68); VAT on
    // 螺栓 28.68 × 170 ÷ 1170 = 4.16717… kept as 4.1672, none on 螺母; net 24.5128 + 3.00 = 27.5128.
    EXPECT_EQ(taxAndProfit(), QStringLiteral("￥35.20\n\n￥66.88\n\n￥31.68\n\n￥4.17\n\n￥27.51\n\n"));
    // 过滤入库登记 on the profit view the totals switched to: 名称 = 螺栓 leaves its sale alone.
    whenModal<frmFilter>([](frmFilter &f) {
        auto *fields = f.findChild<QComboBox *>(QStringLiteral("cboField"));
        pickInList(fields, QStringLiteral("名称"));
        typeText(f.findChild<QComboBox *>(QStringLiteral("cboValue"))->lineEdit(), QStringLiteral("螺栓"));
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        if (f.isVisible())
            f.reject();
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubFilter_0")));
    EXPECT_EQ(taxAndProfit(), QStringLiteral("￥31.20\n\n￥59.88\n\n￥28.68\n\n￥4.17\n\n￥24.51\n\n"));
}

// The document numbers turned into text (系统选项 → 单据编号允许字母) while a query window stays open
// on 出库登记表: a condition on 出库单号 added afterwards is written as the text it now is and finds
// its sale, as it does in a window opened after the change.
class QueryOptionsScenario : public QueryScenario
{
protected:
    void registerMoreWindows(Workspace &ws) override { registerOptionsWindows(ws); }
};

TEST_F(QueryOptionsScenario, AConditionOnANumberTurnedIntoTextWhileTheWindowIsOpenFindsItsRow)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("2.5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("4.99")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("3.5")));
    ASSERT_EQ(rows(QStringLiteral("SELECT 出库单号 FROM 出库记录表 ORDER BY 出库单号")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    QPointer<frmQuery> query = openQueryWindow();
    ASSERT_TRUE(query);
    auto *tables = query->findChild<QListWidget *>(QStringLiteral("lstTables"));
    ASSERT_NO_FATAL_FAILURE(clickItem(tables, QStringLiteral("出库登记表")));

    bool shown = false;
    answerNumberStyle(ui, true, shown);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    ASSERT_EQ(rows(QStringLiteral("SELECT 出库单号 FROM 出库记录表 ORDER BY 出库单号")),
              (QStringList{QStringLiteral("0000001"), QStringLiteral("0000002")}));

    ASSERT_TRUE(query);
    ASSERT_NO_FATAL_FAILURE(clickItem(query->findChild<QListWidget *>(QStringLiteral("lstShowFields")),
                                      QStringLiteral("出库登记表.名称")));
    ASSERT_NO_FATAL_FAILURE(choose(query->findChild<QComboBox *>(QStringLiteral("cboField")),
                                   QStringLiteral("出库登记表.出库单号")));
    ui.clear();
    QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
    auto *value = query->findChild<QComboBox *>(QStringLiteral("cboValue"));
    ASSERT_EQ(value->count(), 2) << ui.lastMessage().toStdString();
    ASSERT_NO_FATAL_FAILURE(pickInList(value, QStringLiteral("0000002")));
    QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdAnd")), Qt::LeftButton);
    EXPECT_EQ(query->findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"))->toPlainText(),
              QStringLiteral("出库登记表.出库单号 = '0000002'"));

    QStringList found;
    bool opened = false;
    whenModal<frmDataGrid>([&](frmDataGrid &w) {
        opened = true;
        found = resultRows(w);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
    ASSERT_TRUE(opened) << ui.lastMessage().toStdString();
    EXPECT_EQ(found, QStringList{QStringLiteral("螺母")});
    query->close();
}

} // namespace
} // namespace kv::test
