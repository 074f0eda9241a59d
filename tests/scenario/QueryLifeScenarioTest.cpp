// Some weeks of a small shop seen through its queries: goods bought at two prices, sold across both
// layers, moved to a second store, a sale corrected and another cancelled, the set backed up, more
// documents posted and the backup restored. After every step the stock list saved in the query
// window, a statement typed in direct-SQL mode with its 统计, and the tax and profit totals must show
// what the documents hold, worked out by hand, and the stored stock must agree with its cost layers.
#include "ScenarioFixture.h"
#include "support/ui/ComboClicks.h"

#include "platform/Format.h"
#include "query/frmFilter.h"
#include "support/ui/WhenModal.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace kv::test {
namespace {

class QueryLifeScenario : public ScenarioFixture
{
protected:
    void prepare(Database &db) override
    {
        sellFromTheSet(db);
        // 螺栓 carries VAT at 17% (170‰), 螺母 none.
        db.exec(QStringLiteral("UPDATE 货品信息表 SET 增值税率 = 170 WHERE 货品编码 = 'A01'"));
    }

    struct Result
    {
        bool opened = false;
        QStringList rows;
        QString count;   // 统计's 记录数 of the column asked for, "" without rows
        QString sum;     // and its 合计值
    };
    // 综合数据查询 in direct-SQL mode: the statement typed, 运行 answered Yes, the rows read and 统计
    // clicked on the column captioned so.
    Result runTyped(const QString &statement, const QString &counted = {})
    {
        Result result;
        QPointer<frmQuery> query = openQueryWindow();
        if (!query) {
            ADD_FAILURE() << "no query window";
            return result;
        }
        auto *mode = query->findChild<QCheckBox *>(QStringLiteral("chkSQLMode"));
        if (!mode->isChecked())
            QTest::mouseClick(mode, Qt::LeftButton);
        auto *criteria = query->findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"));
        criteria->setFocus();
        QTest::keyClick(criteria, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(criteria, Qt::Key_Delete);
        typeText(criteria, statement);
        whenModal<frmDataGrid>([&](frmDataGrid &w) {
            result.opened = true;
            result.rows = resultRows(w);
            if (!counted.isEmpty() && w.grid()->model()->rowCount() > 0) {
                const QString stats = resultStatistics(w, counted);
                static const QRegularExpression count(QStringLiteral("记录数: \\t(\\S+)\\n"));
                static const QRegularExpression sum(QStringLiteral("合计值: \\t(\\S+)$"));
                result.count = count.match(stats).captured(1);
                result.sum = sum.match(stats).captured(1);
                if (result.sum.isEmpty())
                    ADD_FAILURE() << "statistics read: " << stats.toStdString();
            }
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
        if (!result.opened)
            ADD_FAILURE() << "no result for " << statement.toStdString() << ": " << ui.lastMessage().toStdString();
        if (query)
            query->close();
        return result;
    }

    // 保存查询 of a typed statement under a name.
    void saveTyped(const QString &statement, const QString &name)
    {
        QPointer<frmQuery> query = openQueryWindow();
        ASSERT_TRUE(query);
        auto *mode = query->findChild<QCheckBox *>(QStringLiteral("chkSQLMode"));
        if (!mode->isChecked())
            QTest::mouseClick(mode, Qt::LeftButton);
        auto *criteria = query->findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"));
        criteria->setFocus();
        QTest::keyClick(criteria, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(criteria, Qt::Key_Delete);
        typeText(criteria, statement);
        ui.clear();
        ui.answerInput(name);   // 输入查询定义名称:
        QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdSaveQDF")), Qt::LeftButton);
        EXPECT_EQ(ui.messages.size(), 0) << ui.lastMessage().toStdString();
        EXPECT_EQ(query->findChild<QListWidget *>(QStringLiteral("lstTables"))->findItems(name, Qt::MatchExactly).size(), 1);
        query->close();
    }

    // 过滤入库登记 with one condition: the field chosen, the value typed through the input method, 确定.
    void filterRecords(const QString &field, const QString &value)
    {
        whenModal<frmFilter>([&](frmFilter &f) {
            auto *fields = f.findChild<QComboBox *>(QStringLiteral("cboField"));
            if (fields->findText(field) >= 0) {
                clickComboEntry(fields, field);
                typeText(f.findChild<QComboBox *>(QStringLiteral("cboValue"))->lineEdit(), value);
                QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            }
            if (f.isVisible()) {
                ADD_FAILURE() << "not filtered by " << field.toStdString() << ": " << ui.lastMessage().toStdString();
                QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
            }
        });
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuSubFilter_0")));
        EXPECT_FALSE(workspace->view.ViewFilter[0].isEmpty());
    }

    QString quantity(double n) const { return FormatValue(n, workspace->settings.QuantityFormat); }

    // What the shop holds and has sold at a step: the stock lines as 货品编码|货位|quantity, the sales
    // as their count and sum of 总额 (4 decimals, as 统计 shows it), the five totals of the profit
    // window, and per goods the stock quantity and value its cost layers hold as 货品编码|数量|总额.
    struct Truth
    {
        QList<std::tuple<const char *, const char *, double>> stock;
        QString salesCount, salesSum;
        QString totals;
        QStringList layers;
    };

    void checkEverywhere(const char *step, const Truth &t)
    {
        SCOPED_TRACE(step);
        QStringList lines;
        for (const auto &[code, store, n] : t.stock)
            lines << QString::fromUtf8(code) + QLatin1Char('|') + QString::fromUtf8(store) + QLatin1Char('|') + quantity(n);
        // The stock as the saved query lists it and as the stored positions hold it.
        EXPECT_EQ(runTyped(QStringLiteral("SELECT * FROM 库存清单")).rows, lines);
        QStringList stored;
        for (const auto &[code, store, n] : t.stock)
            stored << QString::fromUtf8(code) + QLatin1Char('|') + QString::fromUtf8(store) + QLatin1Char('|')
                          + QString::number(n);
        EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 AS s INNER JOIN 货品信息表 AS g "
                                      "ON g.ID = s.ID WHERE s.数量 <> 0 ORDER BY g.货品编码, s.货位")),
                  stored);
        // The layers hold the stock of each goods and its value, which is the goods' stock value.
        EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, SUM(l.数量), SUM(l.总额) FROM 库存序列表 AS l "
                                      "INNER JOIN 货品信息表 AS g ON g.ID = l.ID GROUP BY g.货品编码 "
                                      "HAVING SUM(l.数量) <> 0 ORDER BY g.货品编码")),
                  t.layers);
        EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码 FROM 货品信息表 AS g WHERE g.库存总额 <> "
                                      "(SELECT IFNULL(SUM(l.总额), 0) FROM 库存序列表 AS l WHERE l.ID = g.ID)")),
                  QStringList());
        EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码 FROM 货品信息表 AS g WHERE "
                                      "(SELECT IFNULL(SUM(s.数量), 0) FROM 当前库存表 AS s WHERE s.ID = g.ID) <> "
                                      "(SELECT IFNULL(SUM(l.数量), 0) FROM 库存序列表 AS l WHERE l.ID = g.ID)")),
                  QStringList());
        const Result sales = runTyped(QStringLiteral("SELECT 出库单号, 名称, 数量, 总额 FROM 出库登记表"),
                                      QStringLiteral("总额"));
        EXPECT_EQ(sales.rows.size(), t.salesCount.isEmpty() ? 0 : t.salesCount.toInt());
        EXPECT_EQ(sales.count, t.salesCount);
        EXPECT_EQ(sales.sum, t.salesSum);
        EXPECT_EQ(taxAndProfit(), t.totals);
    }

    static QString totals(const char *a, const char *b, const char *c, const char *d, const char *e)
    {
        QString text;
        for (const char *v : {a, b, c, d, e})
            text += QStringLiteral("￥") + QString::fromUtf8(v) + QStringLiteral("\n\n");
        return text;
    }
    // The saved stock list 库存清单, then 螺栓 in at 2.50 (10, worth 25.00) and at 3.10 (6, worth
    // 18.60) and 螺母 in at 2.00 (5, worth 10.00).
    void openTheShop()
    {
        ASSERT_NO_FATAL_FAILURE(saveTyped(QStringLiteral("SELECT 货品编码, 货位, 数量 FROM 库存数量表 ORDER BY 货品编码, 货位"),
                                          QStringLiteral("库存清单")));
        ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("2.5")));
        ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("6"), QStringLiteral("3.1")));
        ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2")));
    }
    // The record view on the sales, with the sale of that goods code current.
    bool toSale(const QString &code)
    {
        return clickEntry(QStringLiteral("mnuDir_1")) && records()->findFirst(QStringLiteral("货品编码='%1'").arg(code));
    }
};

TEST_F(QueryLifeScenario, EveryStepOfTheShopsLifeReadsTheSameInItsQueriesAndTotals)
{
    ASSERT_NO_FATAL_FAILURE(openTheShop());
    const QString none = totals("0.00", "0.00", "0.00", "0.00", "0.00");
    checkEverywhere("bought", {{{"A01", "一号库", 16}, {"B01", "一号库", 5}}, {}, {}, none,
                               {"A01|16|43.6", "B01|5|10"}});

    // 12 螺栓 sold at 4.99 for 59.88 take the first layer (25.00) and 2 of the second (6.20): cost
    // 31.20, gross 28.68, VAT 28.68 × 170 ÷ 1170 = 4.1672, net 24.5128.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("12"), QStringLiteral("4.99")));
    checkEverywhere("sold", {{{"A01", "一号库", 4}, {"B01", "一号库", 5}}, "1", "59.8800",
                             totals("31.20", "59.88", "28.68", "4.17", "24.51"), {"A01|4|12.4", "B01|5|10"}});

    // 2 螺栓 moved to the second store: the layers and the sales stay.
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("2"), {}, QStringLiteral("二号库")}}));
    checkEverywhere("moved", {{{"A01", "二号库", 2}, {"A01", "一号库", 2}, {"B01", "一号库", 5}}, "1", "59.8800",
                              totals("31.20", "59.88", "28.68", "4.17", "24.51"), {"A01|4|12.4", "B01|5|10"}});

    // The sale corrected to 8: the 12 come back to the first store and 8 leave it at 2.50 for 39.92,
    // cost 20.00, gross 19.92, VAT 2.8944, net 17.0256.
    ASSERT_TRUE(toSale(QStringLiteral("A01")));
    ASSERT_NO_FATAL_FAILURE(correctCurrentLine({{1, QStringLiteral("8")}}));
    checkEverywhere("corrected", {{{"A01", "二号库", 2}, {"A01", "一号库", 6}, {"B01", "一号库", 5}}, "1", "39.9200",
                                  totals("20.00", "39.92", "19.92", "2.89", "17.03"), {"A01|8|23.6", "B01|5|10"}});

    // 2 螺母 sold at 3.50 for 7.00, cost 4.00, no VAT.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("3.5")));
    checkEverywhere("sold again", {{{"A01", "二号库", 2}, {"A01", "一号库", 6}, {"B01", "一号库", 3}}, "2", "46.9200",
                                   totals("24.00", "46.92", "22.92", "2.89", "20.03"), {"A01|8|23.6", "B01|3|6"}});

    // The 螺栓 sale cancelled: its 8 come back at their cost.
    ASSERT_TRUE(toSale(QStringLiteral("A01")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    const Truth cancelled{{{"A01", "二号库", 2}, {"A01", "一号库", 14}, {"B01", "一号库", 3}}, "1", "7.0000",
                          totals("4.00", "7.00", "3.00", "0.00", "3.00"), {"A01|16|43.6", "B01|3|6"}};
    checkEverywhere("cancelled", cancelled);

    // Backed up; 4 螺母 bought at 2.25 and 3 螺栓 sold at 5, then the backup restored.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuBackup_0")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("4"), QStringLiteral("2.25")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("5")));
    // The 3 at 2.50 cost 7.50 of the 15.00 sold: gross 7.50, VAT 1.0897, net 6.4103.
    checkEverywhere("after the backup", {{{"A01", "二号库", 2}, {"A01", "一号库", 11}, {"B01", "一号库", 7}}, "2", "22.0000",
                                         totals("11.50", "22.00", "10.50", "1.09", "9.41"), {"A01|13|36.1", "B01|7|15"}});
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRestore_0")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
    checkEverywhere("restored", cancelled);

    // 1 螺栓 sold at 6 into the restored set: cost 2.50, gross 3.50, VAT 0.5085, net 2.9915.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("6")));
    checkEverywhere("sold after the restore", {{{"A01", "二号库", 2}, {"A01", "一号库", 13}, {"B01", "一号库", 3}}, "2",
                                               "13.0000", totals("6.50", "13.00", "6.50", "0.51", "5.99"),
                                               {"A01|15|41.1", "B01|3|6"}});
}

// The month's sales seen through the profit totals plain, by category and filtered, then the month
// backed up to a volume and purged: the totals drop to nothing while the saved stock list still reads
// the stock as it is, and the restored volume brings every total back.
TEST_F(QueryLifeScenario, ThePurgedMonthAndItsRestoredVolumeReadTheSameInTheTotalsAndTheStockList)
{
    ASSERT_NO_FATAL_FAILURE(openTheShop());
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("12"), QStringLiteral("4.99")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("3.5")));
    // 59.88 at a cost of 31.20 and 7.00 at 4.00: gross 28.68 (VAT 4.1672, net 24.5128) and 3.00.
    const QString month = totals("35.20", "66.88", "31.68", "4.17", "27.51");
    const Truth sold{{{"A01", "一号库", 4}, {"B01", "一号库", 3}}, "2", "66.8800", month, {"A01|4|12.4", "B01|3|6"}};
    checkEverywhere("sold", sold);

    // Both goods are of the category 五金: summed by category, and with that category filtered, the
    // totals are the same.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_0")));
    EXPECT_EQ(taxAndProfit(), month);
    ASSERT_NO_FATAL_FAILURE(filterRecords(QStringLiteral("类别"), QStringLiteral("五金")));
    EXPECT_EQ(taxAndProfit(), month);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRecover_0")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuNoneSum")));
    // The 螺母 alone.
    ASSERT_NO_FATAL_FAILURE(filterRecords(QStringLiteral("名称"), QStringLiteral("螺母")));
    EXPECT_EQ(taxAndProfit(), totals("4.00", "7.00", "3.00", "0.00", "3.00"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRecover_0")));
    checkEverywhere("filters taken off", sold);

    // Backed up to a volume and purged up to today.
    const QString volume = folder.filePath(QStringLiteral("month"));
    ASSERT_NO_FATAL_FAILURE(backupToVolume(volume));
    const QDate today = QDate::currentDate();
    ASSERT_NO_FATAL_FAILURE(purgeUpTo(today));
    checkEverywhere("purged", {{{"A01", "一号库", 4}, {"B01", "一号库", 3}}, {}, {}, totals("0.00", "0.00", "0.00", "0.00", "0.00"),
                               {"A01|4|12.4", "B01|3|6"}});

    ASSERT_NO_FATAL_FAILURE(restoreFromVolume(volume));
    checkEverywhere("restored", sold);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_0")));
    EXPECT_EQ(taxAndProfit(), month);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuNoneSum")));
}

} // namespace
} // namespace kv::test
