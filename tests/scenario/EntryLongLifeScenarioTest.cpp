// Weeks of one account set lived through the entry window and the main window: deliveries at
// several prices, issues priced from the layers, moves between stores, a loss written off, lines
// corrected and cancelled, the set backed up and restored. After every step the books must agree
// with themselves: the stock of each goods and store is what its documents add up to, the layers of
// each goods hold its stock and its value, and every document number is proposed once.
#include "ScenarioFixture.h"
#include "support/ui/ComboClicks.h"

namespace kv::test {
namespace {

// How the set prices its issues: the application mode (0 issues at cost, 1 sells at a typed price)
// and the cost method (0 first in first out, 1 last in first out).
struct Pricing
{
    const char *name;
    int operMode;
    int costMode;
    const char *issuePrice;   // typed into an issue's price box; empty where the system prices it
    const char *firstIssueCost;
};

class EntryLongLifeScenario : public ScenarioFixture, public testing::WithParamInterface<Pricing>
{
protected:
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='CostMode'"));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('CostMode', 0, ?)"),
                {QString::number(GetParam().costMode)});
        if (GetParam().operMode == 1)
            sellFromTheSet(db);
    }
    // Issues a quantity of the goods as the set prices it.
    void issue(const QString &code, const QString &quantity)
    {
        post(1, code, quantity, QString::fromUtf8(GetParam().issuePrice));
    }
    // What does not agree, one line per disagreement; empty when the books agree.
    QStringList disagreements()
    {
        QStringList found;
        // Stock per goods and store against the documents: deliveries and gains in, issues and losses
        // out, moves out of one store and into another.
        const QStringList fromDocuments = rows(QStringLiteral(
            "SELECT g.货品编码, m.货位, SUM(m.q) FROM ("
            " SELECT ID, 货位, 数量 AS q FROM 入库记录表"
            " UNION ALL SELECT ID, 货位, -数量 FROM 出库记录表"
            " UNION ALL SELECT ID, 目的货位, 数量 FROM 调拨记录表"
            " UNION ALL SELECT ID, 当前货位, -数量 FROM 调拨记录表"
            " UNION ALL SELECT r.ID, r.货位, CASE substr(s.Demo, 4, 1) WHEN '1' THEN -r.数量 ELSE r.数量 END"
            "  FROM 处理记录表 r JOIN 系统信息表 s ON s.ID = r.DumpMode_ID"
            ") AS m JOIN 货品信息表 g ON g.ID = m.ID GROUP BY g.货品编码, m.货位 HAVING SUM(m.q) <> 0"
            " ORDER BY g.货品编码, m.货位"));
        const QStringList held = rows(QStringLiteral(
            "SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID WHERE s.数量 <> 0"
            " ORDER BY g.货品编码, s.货位"));
        if (fromDocuments != held)
            found << QStringLiteral("stock %1 but documents %2").arg(held.join(QLatin1Char(' ')),
                                                                    fromDocuments.join(QLatin1Char(' ')));
        // The layers of a goods hold its stock over all stores and its stock value.
        const QStringList goods = rows(QStringLiteral(
            "SELECT g.货品编码,"
            " (SELECT COALESCE(SUM(数量), 0) FROM 当前库存表 s WHERE s.ID = g.ID),"
            " (SELECT COALESCE(SUM(数量), 0) FROM 库存序列表 l WHERE l.ID = g.ID),"
            " g.库存总额,"
            " (SELECT COALESCE(SUM(总额), 0) FROM 库存序列表 l WHERE l.ID = g.ID)"
            " FROM 货品信息表 g ORDER BY g.货品编码"));
        for (const QString &line : goods) {
            const QStringList f = line.split(QLatin1Char('|'));
            if (f.size() == 5 && (f.at(1) != f.at(2) || f.at(3) != f.at(4)))
                found << QStringLiteral("%1: stock %2, layers %3; value %4, layers %5")
                             .arg(f.at(0), f.at(1), f.at(2), f.at(3), f.at(4));
        }
        // The value of a goods is what its deliveries and gains brought in less the cost its issues and
        // losses took out.
        const QStringList values = rows(QStringLiteral(
            "SELECT g.货品编码, g.库存总额, COALESCE((SELECT SUM(v) FROM ("
            " SELECT ID, 总额 AS v FROM 入库记录表"
            " UNION ALL SELECT ID, -进货价 FROM 出库记录表"
            " UNION ALL SELECT r.ID, CASE substr(s.Demo, 4, 1) WHEN '1' THEN -r.价值 ELSE r.价值 END"
            "  FROM 处理记录表 r JOIN 系统信息表 s ON s.ID = r.DumpMode_ID) AS m WHERE m.ID = g.ID), 0)"
            " FROM 货品信息表 g ORDER BY g.货品编码"));
        for (const QString &line : values) {
            const QStringList f = line.split(QLatin1Char('|'));
            if (f.size() == 3 && f.at(1) != f.at(2))
                found << QStringLiteral("%1: value %2, documents %3").arg(f.at(0), f.at(1), f.at(2));
        }
        const QStringList emptyLayers = rows(QStringLiteral("SELECT ID, 数量, 总额 FROM 库存序列表 WHERE 数量 <= 0"));
        if (!emptyLayers.isEmpty())
            found << QStringLiteral("layers without stock: ") + emptyLayers.join(QLatin1Char(' '));
        return found;
    }
    // The stock panel's estimate against the goods' stock values.
    QString storedEstimate()
    {
        const QStringList sum = rows(QStringLiteral("SELECT SUM(库存总额) FROM 货品信息表"));
        return sum.value(0);
    }
    // The number the next window of the kind proposes, read from a window cancelled at once.
    QString proposal(int kind)
    {
        QString shown;
        entryAction = [&shown](frmInOut &w) { shown = w.txtGoodInf[0]->text(); };
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_%1").arg(kind)));
        entryAction = {};
        return shown;
    }
    // The document numbers stored for the kind, one per document, in order.
    QStringList numbers(const QString &table, const QString &field)
    {
        return rows(QStringLiteral("SELECT DISTINCT %2 FROM %1 ORDER BY %2").arg(table, field));
    }
};

#define EXPECT_BOOKS_AGREE(step) EXPECT_EQ(disagreements(), QStringList()) << (step)

TEST_P(EntryLongLifeScenario, EveryStepOfSomeWeeksLeavesTheBooksInAgreement)
{
    // Week 1: the opening delivery of both goods on one document, and a second one of A01 cheaper.
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2.15"), {}}}));
    EXPECT_BOOKS_AGREE("first delivery");
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("7"), QStringLiteral("3.33")));
    EXPECT_BOOKS_AGREE("second delivery");
    // It was 8, not 7: corrected the same day, before any of it was issued.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=2")));
    correctCurrentLine({{1, QStringLiteral("8")}});
    EXPECT_BOOKS_AGREE("delivery corrected");
    EXPECT_EQ(numbers(QStringLiteral("入库记录表"), QStringLiteral("入库单号")), (QStringList{"1", "2"}));
    EXPECT_EQ(proposal(0), QStringLiteral("0000003"));
    // 50 + 43 + 26.64.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥119.64元"))) << recordTotals().toStdString();

    // 12 A01 issued; their cost comes from the layers the cost method takes.
    ASSERT_NO_FATAL_FAILURE(issue(QStringLiteral("A01"), QStringLiteral("12")));
    EXPECT_BOOKS_AGREE("first issue");
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 进货价 FROM 出库记录表")), QStringList{QString::fromUtf8(GetParam().firstIssueCost)});

    // 3 A01 moved to the second store, and 2 more issued from the first.
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    EXPECT_BOOKS_AGREE("move to the second store");
    ASSERT_NO_FATAL_FAILURE(issue(QStringLiteral("A01"), QStringLiteral("2")));
    EXPECT_BOOKS_AGREE("issue from the first store");

    // Week 2: 5 B01 written off as lost.
    ASSERT_NO_FATAL_FAILURE(processLine(QStringLiteral("盘亏出库"), QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("城西工地")));
    EXPECT_BOOKS_AGREE("loss written off");

    // The last issue is cancelled: its layer comes back, and its number is proposed no more.
    ASSERT_NO_FATAL_FAILURE(cancelLine(1, QStringLiteral("数量=2")));
    EXPECT_BOOKS_AGREE("last issue cancelled");
    EXPECT_EQ(proposal(1), QStringLiteral("0000003"));

    // The first issue was 11: corrected after the later documents.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=12")));
    correctCurrentLine({{1, QStringLiteral("11")}});
    EXPECT_BOOKS_AGREE("first issue corrected");
    EXPECT_EQ(numbers(QStringLiteral("出库记录表"), QStringLiteral("出库单号")), QStringList{"1"});

    // The move corrected to 4.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_2")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=3")));
    correctCurrentLine({{1, QStringLiteral("4")}});
    EXPECT_BOOKS_AGREE("move corrected");

    // The set backed up, a week of documents posted, and the backup restored.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuBackup_0")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
    const QStringList layersAtBackup = rows(QStringLiteral("SELECT ID, 数量, 单价, 总额 FROM 库存序列表 ORDER BY ID, 时标, rowid"));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("6"), QStringLiteral("2.2")));
    ASSERT_NO_FATAL_FAILURE(issue(QStringLiteral("A01"), QStringLiteral("2")));
    EXPECT_BOOKS_AGREE("week after the backup");
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRestore_0")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
    EXPECT_BOOKS_AGREE("restored");
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量, 单价, 总额 FROM 库存序列表 ORDER BY ID, 时标, rowid")), layersAtBackup);
    EXPECT_EQ(proposal(0), QStringLiteral("0000003"));

    // Week 3 on the restored set: everything left of A01 issued, B01 delivered and issued.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    const QString a01First = rows(QStringLiteral("SELECT s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID=s.ID "
                                                 "WHERE g.货品编码='A01' AND s.货位='一号库'")).value(0);
    ASSERT_FALSE(a01First.isEmpty());
    ASSERT_NO_FATAL_FAILURE(issue(QStringLiteral("A01"), a01First));
    EXPECT_BOOKS_AGREE("first store emptied of A01");
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("4"), QStringLiteral("2.17")));
    ASSERT_NO_FATAL_FAILURE(issue(QStringLiteral("B01"), QStringLiteral("19")));
    EXPECT_BOOKS_AGREE("week three");
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    const QString estimate = storedEstimate();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存%1项 估价:￥%2元")
                                  .arg(stock()->recordCount())
                                  .arg(QString::number(estimate.toDouble(), 'f', 2))))
        << stockTotals().toStdString();
    EXPECT_EQ(numbers(QStringLiteral("出库记录表"), QStringLiteral("出库单号")), (QStringList{"1", "3", "4"}));

    // The month's deliveries summed by category show the totals the detail shows.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    const QString deliveries = recordTotals();
    const QString held = stockTotals();
    ASSERT_TRUE(deliveries.startsWith(QStringLiteral("入库"))) << deliveries.toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1类") + deliveries.mid(deliveries.indexOf(QLatin1Char(' ')))))
        << recordTotals().toStdString() << " after " << deliveries.toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1种") + held.mid(held.indexOf(QLatin1Char(' ')))))
        << stockTotals().toStdString() << " after " << held.toStdString();
    // A delivery entered from the summary leaves it, and is counted once.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("1"), QStringLiteral("2.2")));
    EXPECT_TRUE(action(QStringLiteral("mnuNoneSum"))->isChecked());
    EXPECT_BOOKS_AGREE("delivery from the summary");
    EXPECT_EQ(records()->recordCount(), rows(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")).value(0).toInt());

    // Week 4: the stock counted; B01 is one short, A01 as booked.
    ASSERT_NO_FATAL_FAILURE(beginCount());
    const QString b01Held = rows(QStringLiteral("SELECT s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID=s.ID "
                                                "WHERE g.货品编码='B01'")).value(0);
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QString::number(b01Held.toInt() - 1)));
    for (const QString &store : {QStringLiteral("一号库"), QStringLiteral("二号库")}) {
        if (toLine(QStringLiteral("A01"), store)) {
            ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));   // 填充实际数量(单项)
        }
    }
    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9001"));     // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(program->view.StockViewKind, 2);
    EXPECT_BOOKS_AGREE("stock counted");
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.数量 FROM 处理记录表 r JOIN 货品信息表 g ON g.ID = r.ID "
                                  "WHERE r.处理单号 = 9001")),
              QStringList{"B01|1"});

    // The next month: no documents in it yet, then back to this one.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    const QString issues = recordTotals();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_1")));
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库0次 总额:￥0.00元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_3")));
    EXPECT_TRUE(totalsShow(3, issues)) << recordTotals().toStdString() << " before " << issues.toStdString();
    EXPECT_BOOKS_AGREE("month seen again");
}

// First in first out: the 10 at 5 and 2 of the 8 at 3.33 = 56.66; last in first out: the 8 at 3.33
// and 4 at 5 = 46.64.
INSTANTIATE_TEST_SUITE_P(, EntryLongLifeScenario,
                         testing::Values(Pricing{"AtCostOldestFirst", 0, 0, "", "12|56.66"},
                                         Pricing{"AtCostNewestFirst", 0, 1, "", "12|46.64"},
                                         Pricing{"SoldOldestFirst", 1, 0, "9.9", "12|56.66"},
                                         Pricing{"SoldNewestFirst", 1, 1, "9.9", "12|46.64"}),
                         [](const testing::TestParamInfo<Pricing> &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test
