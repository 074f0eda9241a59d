// A goods item registered twice (螺栓 as A01 and again as C01, its model typed M-8), bought and sold
// under both codes, then merged into A01 by 合并货品编码 while a saved query groups the profit by goods
// code. Every figure the query windows show is worked out by hand from the documents: the tax and
// profit totals stay what they were, the saved query gives one line for A01 holding both sales, and
// the stock and its worth are A01's alone.
#include "ScenarioFixture.h"

#include "stockcheck/frmCheckMan.h"
#include "support/ui/WhenModal.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace kv::test {
namespace {

class QueryMergedGoodsScenario : public ScenarioFixture
{
protected:
    bool viewsFollowWindows() const override { return true; }
    void prepare(Database &db) override
    {
        sellFromTheSet(db);
        // VAT at 17% on A01, at 13% on its duplicate.
        db.exec(QStringLiteral("UPDATE 货品信息表 SET 增值税率 = 170 WHERE 货品编码 = 'A01'"));
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 入库单价, 默认货位, 增值税率, "
                               "ITrans_ID, OTrans_ID, MTrans_ID, DTrans_ID, Sup_ID, Cus_ID) "
                               "VALUES ('C01', '五金', '螺栓', 'M-8', '个', 3, '一号库', 130, 1, 1, 1, 1, 1, 2)"));
    }
    static void clickItem(QListWidget *list, const QString &text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    // 运行 clicked, 执行查询吗? answered Yes: the rows the result window shows.
    QStringList run(frmQuery &query)
    {
        QStringList shown{QStringLiteral("no result window")};
        whenModal<frmDataGrid>([&shown](frmDataGrid &w) {
            shown = resultRows(w);
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(query.findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
        return shown;
    }
    // The saved query chosen in a new query window (builder mode, every field) and run.
    QStringList runSaved(const QString &name)
    {
        QPointer<frmQuery> query = openQueryWindow();
        if (!query)
            return {QStringLiteral("no query window")};
        auto *mode = query->findChild<QCheckBox *>(QStringLiteral("chkSQLMode"));
        if (mode->isChecked())
            QTest::mouseClick(mode, Qt::LeftButton);
        clickItem(query->findChild<QListWidget *>(QStringLiteral("lstTables")), name);
        const QStringList shown = run(*query);
        query->close();
        return shown;
    }
};

} // namespace

TEST_F(QueryMergedGoodsScenario, MergingADuplicateKeepsEveryFigureTheQueriesShow)
{
    // A01 in 10 at 5.00, C01 in 5 at 3.00; 4 A01 sold at 8.00 (32.00, cost 20.00), 2 C01 at 6.00
    // (12.00, cost 6.00).
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("C01"), QStringLiteral("5"), QStringLiteral("3")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("8")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("C01"), QStringLiteral("2"), QStringLiteral("6")));
    ASSERT_EQ(stockRows(), (QStringList{"A01|一号库|6", "C01|一号库|3"}));

    // Gross 12.00 and 6.00; VAT 12 × 170 ÷ 1170 = 1.74358… (1.7436) and 6 × 130 ÷ 1130 = 0.69026…
    // (0.6903), 2.4339 in all; net 10.2564 and 5.3097, 15.5661 in all.
    const QString totals = QStringLiteral("￥26.00\n\n￥44.00\n\n￥18.00\n\n￥2.43\n\n￥15.57\n\n");
    EXPECT_EQ(taxAndProfit(), totals);

    // The profit by goods code, typed and saved as 按编码利润.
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
        typeText(criteria, QStringLiteral("SELECT 货品编码, Sum(出货价) AS 出货价, Sum(纯利润) AS 纯利润 FROM 利润核算表 "
                                          "GROUP BY 货品编码 ORDER BY 货品编码"));
        EXPECT_EQ(run(*query), (QStringList{"A01|￥32.00|￥10.26", "C01|￥12.00|￥5.31"}));
        ui.answerInput(QStringLiteral("按编码利润"));
        QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdSaveQDF")), Qt::LeftButton);
        ASSERT_TRUE(db().viewExists(QStringLiteral("按编码利润"))) << ui.lastMessage().toStdString();
        QTest::mouseClick(mode, Qt::LeftButton);   // back to the builder for the next window
        query->close();
    }
    EXPECT_EQ(runSaved(QStringLiteral("按编码利润")), (QStringList{"A01|￥32.00|￥10.26", "C01|￥12.00|￥5.31"}));

    // 合并货品编码: C01 into A01.
    whenModal<frmCheckMan>([&](frmCheckMan &w) {
        for (const char *code : {"C01", "A01"}) {
            pickNext(QString::fromUtf8(code));
            QTest::mouseClick(w.cmbButton[0], Qt::LeftButton);
        }
        const QRect r = w.lstChecks->visualItemRect(w.lstChecks->item(1));
        QTest::mouseClick(w.lstChecks->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmbButton[2], Qt::LeftButton);
        QTest::mouseClick(w.cmbButton[3], Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOperCombine_0")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!货品编码合并成功!"));

    // Both sales are A01's now, each with the rate it was sold at: the totals are what they were, and
    // the saved query has one line of 44.00 and 15.5661.
    EXPECT_EQ(taxAndProfit(), totals);
    EXPECT_EQ(runSaved(QStringLiteral("按编码利润")), QStringList{"A01|￥44.00|￥15.57"});
    // 6 left at 5.00 and 3 at 3.00: 9 worth 39.00, 4.3333 on average.
    EXPECT_EQ(stockRows(), QStringList{"A01|一号库|9"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|39|4.3333", "B01|0|0"}));
}

} // namespace kv::test
