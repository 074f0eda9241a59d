// Weeks of one small shop's account set typed into the running program: deliveries at several
// prices, sales, kits, moves between two stores, write-offs and gifts, corrections and cancels,
// refused ones among them, a backup restored weeks later, and the set's own verification at the
// end. After every step the stored truth must hold together:
// each goods' stock over its stores equals its remaining cost layers and what its documents add
// up to, its stock value equals the value left in its layers, and both status panels show the
// sums of the rows behind them.
#include "ScenarioFixture.h"
#include "support/ui/ComboClicks.h"

namespace kv::test {
namespace {

class LongLifeScenario : public ScenarioFixture
{
protected:
    // Damaged goods written off at the cost of their layers (报损), and goods given to the shop at a
    // typed price (赠品).
    void prepare(Database &db) override
    {
        sellFromTheSet(db);
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value, Demo) VALUES ('DumpMode', 0, '报损', '11011130'), "
                               "('DumpMode', 0, '赠品', '11001100')"));
    }
    // One processing line of A01 for 城西工地 under the mode, with the price and value typed when given.
    void process(const QString &mode, const QString &quantity, const QString &price = {}, const QString &total = {})
    {
        ASSERT_NO_FATAL_FAILURE(processLine(mode, QStringLiteral("A01"), quantity, QStringLiteral("城西工地"), price, total));
    }

    // Everything that must agree, as one text per rule that does not: empty when the set is sound.
    QStringList disagreements()
    {
        QStringList found;
        const auto differ = [&](const QString &what, const QStringList &a, const QStringList &b) {
            if (a != b)
                found << what + QStringLiteral(": ") + a.join(u',') + QStringLiteral(" <> ") + b.join(u',');
        };
        // Stock over the stores against the layers left, goods by goods.
        differ(QStringLiteral("stock against layers"),
               rows(QStringLiteral("SELECT g.货品编码, IFNULL((SELECT SUM(数量) FROM 当前库存表 s WHERE s.ID=g.ID), 0) "
                                   "FROM 货品信息表 g ORDER BY g.货品编码")),
               rows(QStringLiteral("SELECT g.货品编码, IFNULL((SELECT SUM(数量) FROM 库存序列表 l WHERE l.ID=g.ID), 0) "
                                   "FROM 货品信息表 g ORDER BY g.货品编码")));
        // The stock value against the value left in the layers.
        differ(QStringLiteral("value against layers"),
               rows(QStringLiteral("SELECT 货品编码, 库存总额 FROM 货品信息表 ORDER BY 货品编码")),
               rows(QStringLiteral("SELECT g.货品编码, IFNULL((SELECT SUM(总额) FROM 库存序列表 l WHERE l.ID=g.ID), 0) "
                                   "FROM 货品信息表 g ORDER BY g.货品编码")));
        // Each store's stock against its documents: in, out, moved away and moved in, and processed
        // in or out by the direction of its mode. A kit's own row stands beside the rows of its
        // components and moves no stock.
        differ(QStringLiteral("stores against documents"),
               rows(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID=s.ID "
                                   "WHERE s.数量<>0 ORDER BY g.货品编码, s.货位")),
               rows(QStringLiteral(
                   "SELECT g.货品编码, m.货位, SUM(m.q) FROM (SELECT ID, 货位, 数量 AS q FROM 入库记录表 "
                   "UNION ALL SELECT ID, 货位, -数量 FROM 出库记录表 UNION ALL SELECT ID, 当前货位, -数量 FROM 调拨记录表 "
                   "UNION ALL SELECT ID, 目的货位, 数量 FROM 调拨记录表 UNION ALL SELECT p.ID, p.货位, "
                   "CASE SUBSTR(d.Demo, 4, 1) WHEN '1' THEN -p.数量 ELSE p.数量 END FROM 处理记录表 p "
                   "JOIN 系统信息表 d ON d.ID=p.DumpMode_ID) m JOIN 货品信息表 g ON g.ID=m.ID "
                   "WHERE g.Complex=0 GROUP BY g.货品编码, m.货位 HAVING SUM(m.q)<>0 ORDER BY g.货品编码, m.货位")));
        return found;
    }
    // The record panel of that kind's view as its table says it must read: the number of rows, and
    // for deliveries, sales and processing their total to the cent.
    QString recordPanel(int kind)
    {
        static const QStringList tables{QStringLiteral("入库记录表"), QStringLiteral("出库记录表"), QStringLiteral("调拨记录表"),
                                        QStringLiteral("处理记录表")};
        static const QStringList words{QStringLiteral("入库"), QStringLiteral("出库"), QStringLiteral("调拨"), QStringLiteral("处理")};
        // The view shows a kit by its components.
        const QString parts = QStringLiteral("WHERE r.ID IN (SELECT ID FROM 货品信息表 WHERE Complex=0)");
        if (kind == 2)
            return words[2] + rows(QStringLiteral("SELECT COUNT(*) FROM 调拨记录表 r ") + parts).value(0) + QStringLiteral("次");
        const QString amount = kind == 3 ? QStringLiteral("价值") : QStringLiteral("总额");
        const QStringList sum = rows(QStringLiteral("SELECT COUNT(*), printf('%.2f', IFNULL(SUM(r.") + amount
                                     + QStringLiteral("), 0)) FROM ") + tables[kind] + QStringLiteral(" r ") + parts)
                                    .value(0).split(u'|');
        return words[kind] + sum.value(0) + QStringLiteral("次 ") + amount + QStringLiteral(":￥") + sum.value(1)
               + QStringLiteral("元");
    }
    // The stock panel as the stores say it must read: each store's quantity valued at the goods'
    // average price, to the ten-thousandth, and the sum shown to the cent, half a cent up.
    QString stockPanel()
    {
        const QStringList parts =
            rows(QStringLiteral("SELECT COUNT(*), IFNULL(SUM(CAST(ROUND(s.数量 * g.平均单价 * 10000) AS INTEGER)), 0) "
                                "FROM 当前库存表 s JOIN 货品信息表 g ON g.ID=s.ID")).value(0).split(u'|');
        const qint64 units = parts.value(1).toLongLong();
        qint64 cents = units / 100;
        const qint64 rest = units % 100;
        if (rest >= 50)
            ++cents;
        return QStringLiteral("库存") + parts.value(0) + QStringLiteral("项 估价:￥")
               + QLocale::c().toString(cents / 100) + u'.' + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'))
               + QStringLiteral("元");
    }
    // All rules after a step, the record view shown for the kind given.
    void expectSound(const char *step, int kind)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(disagreements(), QStringList());
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_%1").arg(kind)));
        EXPECT_TRUE(totalsShow(3, recordPanel(kind))) << recordTotals().toStdString() << " / " << recordPanel(kind).toStdString();
        EXPECT_TRUE(totalsShow(4, stockPanel())) << stockTotals().toStdString() << " / " << stockPanel().toStdString();
    }
    // Everything a restore must bring back as it was: stores, layers, goods values, every record
    // row and the last number of each kind.
    QStringList everything()
    {
        QStringList all;
        for (const char *sql : {"SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY ID, 货位",
                                "SELECT ID, 数量, 单价, 总额, 时标 FROM 库存序列表 ORDER BY rowid",
                                "SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY ID",
                                "SELECT * FROM 入库记录表 ORDER BY rowid", "SELECT * FROM 出库记录表 ORDER BY rowid",
                                "SELECT * FROM 调拨记录表 ORDER BY rowid", "SELECT * FROM 处理记录表 ORDER BY M_ID",
                                "SELECT Type, Value FROM 系统信息表 WHERE Type LIKE 'LastCode_' ORDER BY Type"})
            all << rows(QString::fromUtf8(sql)) << QStringLiteral("--");
        return all;
    }
    // What 修改当前登记 of the current line showed when the quantity typed over it was refused at
    // 确定: the one message, whether the window stayed open, and the quantity it kept.
    struct Refused
    {
        QString said, typed;
        bool open = false;
    };
    Refused refusedCorrection(const QString &quantity)
    {
        Refused r;
        entryAction = [&](frmInOut &w) {
            typeOverBox(w, 1, quantity);
            ui.clear();
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            r.said = ui.messages.size() == 1 ? ui.messages.first().text : QString::number(ui.messages.size());
            r.open = w.isVisible();
            r.typed = w.txtGoodInf[1]->text();
        };
        ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
        const bool opened = clickEntry(QStringLiteral("mnuCancel_1"));
        entryAction = {};
        if (!opened)
            ADD_FAILURE() << "修改当前登记 did not open the correction window";
        return r;
    }
    QStringList layers(const QString &code)
    {
        return rows(QStringLiteral("SELECT l.数量, l.单价, l.总额 FROM 库存序列表 l JOIN 货品信息表 g ON g.ID=l.ID "
                                   "WHERE g.货品编码='%1' ORDER BY l.时标, l.rowid").arg(code));
    }
};

TEST_F(LongLifeScenario, WeeksOfDeliveriesSalesMovesCorrectionsAndCancelsKeepEveryFigureTogether)
{
    // Week 1: three delivery lines, A01 at two prices.
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2.15"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("6.3")));
    ASSERT_NO_FATAL_FAILURE(expectSound("deliveries", 0));
    EXPECT_EQ(layers(QStringLiteral("A01")), (QStringList{"10|5|50", "10|6.3|63"}));

    // Week 2: 12 A01 and 7 B01 sold on one slip, then 3 A01 more, their price typed as 3.333 and
    // taken to the cent as the entry window keeps prices.
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("A01"), QStringLiteral("12"), QStringLiteral("9.9"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("7"), QStringLiteral("3"), {}}}));
    EXPECT_EQ(layers(QStringLiteral("A01")), QStringList{"8|6.3|50.4"});
    ASSERT_NO_FATAL_FAILURE(expectSound("first sale", 1));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("3.333")));
    ASSERT_NO_FATAL_FAILURE(expectSound("third delivery", 0));

    // The first delivery cannot be cancelled, first because the sale used its layer, then, once 3
    // are moved away, because its store no longer holds its 10. Nothing changes either time.
    const auto stored = [this] {
        return rows(QStringLiteral("SELECT * FROM 当前库存表 ORDER BY rowid"))
               + rows(QStringLiteral("SELECT * FROM 库存序列表 ORDER BY rowid"))
               + rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 ORDER BY ID"))
               + rows(QStringLiteral("SELECT COUNT(*) FROM 入库记录表"));
    };
    QStringList before = stored();
    ASSERT_NO_FATAL_FAILURE(cancelLine(0, QStringLiteral("货品编码='A01' AND 单价=5")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,取消操作无法完成!原因可能是后续的操作次数太多."));
    EXPECT_EQ(stored(), before);
    ASSERT_NO_FATAL_FAILURE(expectSound("cancel refused by the layers", 0));

    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    ASSERT_NO_FATAL_FAILURE(expectSound("move", 2));
    before = stored();
    ASSERT_NO_FATAL_FAILURE(cancelLine(0, QStringLiteral("货品编码='A01' AND 单价=5")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:8 个."));
    EXPECT_EQ(stored(), before);
    ASSERT_NO_FATAL_FAILURE(expectSound("cancel refused by the store", 0));

    // Week 3: the A01 line of the sale corrected to 11: one more of the dearer layer stays.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    ui.clear();
    correctCurrentLine({{1, QStringLiteral("11")}});
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 进货价, 备注 FROM 出库记录表 WHERE ID=(SELECT ID FROM 货品信息表 WHERE 货品编码='A01')")),
              QStringList{"11|56.3|5,10,50;6.3,1,6.3"});
    EXPECT_EQ(layers(QStringLiteral("A01")), (QStringList{"9|6.3|56.7", "3|3.33|9.99"}));
    ASSERT_NO_FATAL_FAILURE(expectSound("sale corrected", 1));

    // Corrected once more, to more than the store and the sale hold together: refused with what
    // the correction could take, the sale and everything else left as they were, the window open
    // with the quantity typed and the sale still the current line.
    QStringList unchanged = stored();
    const Refused beyond = refusedCorrection(QStringLiteral("100"));
    const QString current =
        records()->value(QStringLiteral("货品编码")).toString() + u'|' + records()->value(QStringLiteral("数量")).toString();
    EXPECT_EQ(beyond.said, QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:20 个."));
    EXPECT_TRUE(beyond.open);
    EXPECT_EQ(beyond.typed.toDouble(), 100.0) << beyond.typed.toStdString();
    EXPECT_EQ(current, QStringLiteral("A01|11"));
    EXPECT_EQ(stored(), unchanged);
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 进货价, 备注 FROM 出库记录表 WHERE ID=(SELECT ID FROM 货品信息表 WHERE 货品编码='A01')")),
              QStringList{"11|56.3|5,10,50;6.3,1,6.3"});
    ASSERT_NO_FATAL_FAILURE(expectSound("correction refused", 1));

    // The newest delivery's price corrected: its layer leaves and comes back at the new price.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("单价=3.33")));
    correctCurrentLine({{2, QStringLiteral("3.4")}});
    EXPECT_EQ(layers(QStringLiteral("A01")), (QStringList{"9|6.3|56.7", "3|3.4|10.2"}));
    ASSERT_NO_FATAL_FAILURE(expectSound("delivery corrected", 0));

    // The first delivery cannot be corrected either, its store holding 9 of its 10 now: the
    // refusal leaves everything and the window open with the typed quantity, and the next
    // document posts as usual.
    before = stored();
    ASSERT_TRUE(records()->findFirst(QStringLiteral("单价=5")));
    const Refused used = refusedCorrection(QStringLiteral("9"));
    EXPECT_EQ(used.said, QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:9 个."));
    EXPECT_TRUE(used.open);
    EXPECT_EQ(used.typed.toDouble(), 9.0) << used.typed.toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(workspace->posting.ModifyMode, 0);
    EXPECT_FALSE(workspace->posting.UndoInProgress);
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("2.5"), QStringLiteral("3.3")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 总额, 进货价 FROM 出库记录表 WHERE 数量=2.5")), QStringList{"2.5|8.25|5.375"});
    ASSERT_NO_FATAL_FAILURE(expectSound("refused correction", 1));

    // A backup of the set as it stands now, into a volume of the shop's folder.
    const QStringList backedUp = everything();
    const QString volume = folder.filePath(QStringLiteral("week3"));
    ASSERT_NO_FATAL_FAILURE(backupToVolume(volume));
    ASSERT_NO_FATAL_FAILURE(expectSound("backed up", 1));

    // A damaged A01 written off at the cost of the oldest layer, and two more given to the shop at
    // 4.5 (9 in all); the write-off then cancelled.
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("报损"), QStringLiteral("1")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 价值, 备注 FROM 处理记录表")), QStringList{"1|6.3|6.3|6.3,1,6.3"});
    ASSERT_NO_FATAL_FAILURE(expectSound("written off", 3));
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("赠品"), QStringLiteral("2"), QStringLiteral("4.5"), QStringLiteral("9")));
    ASSERT_NO_FATAL_FAILURE(expectSound("given", 3));
    EXPECT_EQ(layers(QStringLiteral("A01")), (QStringList{"8|6.3|50.4", "3|3.4|10.2", "2|4.5|9"}));
    ASSERT_NO_FATAL_FAILURE(cancelLine(3, QStringLiteral("处理方式='报损'")));
    ASSERT_NO_FATAL_FAILURE(expectSound("write-off cancelled", 3));
    EXPECT_EQ(layers(QStringLiteral("A01")), (QStringList{"9|6.3|56.7", "3|3.4|10.2", "2|4.5|9"}));

    // A sale emptying the first store: the rest of the dearer layer goes.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("9"), QStringLiteral("10")));
    EXPECT_EQ(layers(QStringLiteral("A01")), (QStringList{"3|3.4|10.2", "2|4.5|9"}));
    ASSERT_NO_FATAL_FAILURE(expectSound("second sale", 1));

    // The move cancelled: the 3 come back to the first store.
    ASSERT_NO_FATAL_FAILURE(cancelLine(2, QStringLiteral("货品编码='A01'")));
    EXPECT_TRUE(ui.messages.size() == 1) << ui.lastMessage().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectSound("move cancelled", 1));

    // Week 4: both sales of A01 cancelled, the newer first; then the first delivery can go.
    ASSERT_NO_FATAL_FAILURE(cancelLine(1, QStringLiteral("货品编码='A01' AND 数量=9")));
    ASSERT_NO_FATAL_FAILURE(expectSound("second sale cancelled", 1));
    ASSERT_NO_FATAL_FAILURE(cancelLine(1, QStringLiteral("货品编码='A01' AND 数量=11")));
    ASSERT_NO_FATAL_FAILURE(expectSound("first sale cancelled", 1));
    EXPECT_EQ(layers(QStringLiteral("A01")), (QStringList{"10|5|50", "10|6.3|63", "3|3.4|10.2", "2|4.5|9"}));
    ASSERT_NO_FATAL_FAILURE(cancelLine(0, QStringLiteral("货品编码='A01' AND 单价=5")));
    ASSERT_NO_FATAL_FAILURE(expectSound("first delivery cancelled", 0));
    EXPECT_EQ(layers(QStringLiteral("A01")), (QStringList{"10|6.3|63", "3|3.4|10.2", "2|4.5|9"}));

    EXPECT_EQ(verification(), QStringList(5, QStringLiteral("检查结果:异常项0项. 0")));

    // Week 5: the backup of week 3 restored: everything is as it was then, nothing of the weeks
    // since is left or counted twice, and the next delivery takes the number after the last one
    // of that week.
    ASSERT_NO_FATAL_FAILURE(restoreFromVolume(volume));
    EXPECT_EQ(everything(), backedUp);
    ASSERT_NO_FATAL_FAILURE(expectSound("restored", 0));
    const QStringList numbers = rows(QStringLiteral("SELECT DISTINCT 入库单号 FROM 入库记录表 ORDER BY 入库单号"));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2.15")));
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT 入库单号 FROM 入库记录表 ORDER BY 入库单号")),
              numbers + QStringList{QString::number(numbers.last().toInt() + 1)});
    ASSERT_NO_FATAL_FAILURE(expectSound("delivery after the restore", 0));
    EXPECT_EQ(verification(), QStringList(5, QStringLiteral("检查结果:异常项0项. 0")));
}

// The same rules under last-in-first-out with the fuzzy cancel control: a delivery whose own
// layer a sale cut into is cancelled from the layers of its price.
class LongLifeLifoScenario : public LongLifeScenario
{
protected:
    void prepare(Database &db) override
    {
        LongLifeScenario::prepare(db);
        for (const char *type : {"CostMode", "CancelStrict"}) {
            db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type=?"), {QString::fromUtf8(type)});
            db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES (?, 0, '1')"), {QString::fromUtf8(type)});
        }
    }
};

TEST_F(LongLifeLifoScenario, FuzzyCancelsOfDeliveriesASaleCutIntoKeepEveryFigureTogether)
{
    for (const char *price : {"5", "5", "6"})
        ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QString::fromUtf8(*price == '6' ? "5" : "10"),
                                     QString::fromUtf8(price)));
    ASSERT_NO_FATAL_FAILURE(expectSound("deliveries", 0));

    // 8 sold: the 5 at 6, then 3 of the second 10 at 5.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("8"), QStringLiteral("9")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货价, 备注 FROM 出库记录表")), QStringList{"45|6,5,30;5,3,15"});
    EXPECT_EQ(layers(QStringLiteral("A01")), (QStringList{"10|5|50", "7|5|35"}));
    ASSERT_NO_FATAL_FAILURE(expectSound("sale", 1));

    // The second delivery cancelled: its own layer holds 7 of its 10, so the 10 come off the layers
    // at 5, newest first.
    ASSERT_NO_FATAL_FAILURE(cancelLine(0, QStringLiteral("入库单号=2")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价 FROM 入库记录表 ORDER BY rowid")), (QStringList{"10|5", "5|6"}));
    EXPECT_EQ(layers(QStringLiteral("A01")), QStringList{"7|5|35"});
    ASSERT_NO_FATAL_FAILURE(expectSound("second delivery cancelled", 0));

    // The sale cancelled: its two pieces come back, newest first in line.
    ASSERT_NO_FATAL_FAILURE(cancelLine(1, QStringLiteral("数量=8")));
    EXPECT_EQ(layers(QStringLiteral("A01")), (QStringList{"10|5|50", "5|6|30"}));
    ASSERT_NO_FATAL_FAILURE(expectSound("sale cancelled", 1));

    // Both deliveries left cancelled: nothing stays.
    ASSERT_NO_FATAL_FAILURE(cancelLine(0, QStringLiteral("单价=6")));
    ASSERT_NO_FATAL_FAILURE(expectSound("third delivery cancelled", 0));
    ASSERT_NO_FATAL_FAILURE(cancelLine(0, QStringLiteral("单价=5")));
    ASSERT_NO_FATAL_FAILURE(expectSound("first delivery cancelled", 0));
    EXPECT_EQ(layers(QStringLiteral("A01")), QStringList());
    EXPECT_EQ(goodsTotals().value(0), QStringLiteral("A01|0|5"));
    EXPECT_EQ(verification(), QStringList(5, QStringLiteral("检查结果:异常项0项. 0")));
}

// The same rules over kits: the set sells a kit K01 of one A01 and two B01 besides the goods
// themselves.
class LongLifeKitScenario : public LongLifeScenario
{
protected:
    void prepare(Database &db) override
    {
        LongLifeScenario::prepare(db);
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 默认货位, Complex, "
                               "ITrans_ID, OTrans_ID, MTrans_ID, DTrans_ID, Sup_ID, Cus_ID) "
                               "VALUES ('K01', '套装', '螺栓套装', 'M8', '套', '一号库', 1, 1, 1, 1, 1, 1, 2)"));
        db.exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) SELECT k.ID, g.ID, CASE g.货品编码 WHEN 'A01' "
                               "THEN 1 ELSE 2 END, CASE g.货品编码 WHEN 'A01' THEN 5 ELSE 2 END FROM 货品信息表 k, 货品信息表 g "
                               "WHERE k.货品编码='K01' AND g.货品编码 IN ('A01', 'B01') ORDER BY g.货品编码"));
    }
};

TEST_F(LongLifeKitScenario, KitsBoughtAndSoldBesideTheirPartsKeepEveryFigureTogether)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2.15"), {}}}));
    ASSERT_NO_FATAL_FAILURE(expectSound("deliveries", 0));

    // Two kits bought for 30 in all: 2 A01 at 5 (10) and 4 B01 at 2, whose line takes the rest, 20.
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("K01"), QStringLiteral("2"), QStringLiteral("15"), {}}}));
    EXPECT_EQ(layers(QStringLiteral("B01")), (QStringList{"20|2.15|43", "4|2|20"}));
    ASSERT_NO_FATAL_FAILURE(expectSound("kits bought", 0));

    // One kit sold: 1 A01 and 2 B01 leave at the cost of the oldest layers.
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("K01"), QStringLiteral("1"), QStringLiteral("20"), {}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.数量, r.进货价 FROM 出库记录表 r JOIN 货品信息表 g ON g.ID=r.ID ORDER BY r.rowid")),
              (QStringList{"A01|1|5", "B01|2|4.3", "K01|1|9.3"}));
    ASSERT_NO_FATAL_FAILURE(expectSound("kit sold", 1));

    // All B01 left sold: the layer of the kits goes with the value it was bought at.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("22"), QStringLiteral("3")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货价 FROM 出库记录表 WHERE 数量=22")), QStringList{"58.7"});
    EXPECT_EQ(layers(QStringLiteral("B01")), QStringList());
    ASSERT_NO_FATAL_FAILURE(expectSound("parts sold", 1));

    // That sale cancelled: both layers come back as they were, the kits' at its own value.
    ASSERT_NO_FATAL_FAILURE(cancelLine(1, QStringLiteral("数量=22")));
    EXPECT_EQ(layers(QStringLiteral("B01")), (QStringList{"18|2.15|38.7", "4|2|20"}));
    ASSERT_NO_FATAL_FAILURE(expectSound("parts sale cancelled", 1));

    // A kit moved to the second store: its parts move, nothing of their value.
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("K01"), QStringLiteral("1"), {}, QStringLiteral("二号库")}}));
    ASSERT_NO_FATAL_FAILURE(expectSound("kit moved", 2));

    // 3 B01 moved there as well and 3 sold from there: the move can no longer be cancelled, the
    // store holding only the 2 B01 of the kit.
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("B01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("B01"), QStringLiteral("3"), QStringLiteral("3"));
        w.cmbGoodInf[3]->setFocus();
        w.cmbGoodInf[3]->lineEdit()->selectAll();
        typeText(w.cmbGoodInf[3]->lineEdit(), QStringLiteral("二号库"));
        QTest::keyClick(w.cmbGoodInf[3], Qt::Key_Tab);
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        EXPECT_FALSE(w.isVisible()) << ui.lastMessage().toStdString();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    entryAction = {};
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 出库记录表 ORDER BY rowid DESC LIMIT 1")), QStringList{"二号库|3"});
    ASSERT_NO_FATAL_FAILURE(expectSound("sold from the second store", 1));
    ASSERT_NO_FATAL_FAILURE(cancelLine(2, QStringLiteral("货品编码='B01' AND BID=0")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:2 个."));
    ASSERT_NO_FATAL_FAILURE(expectSound("move cancel refused", 2));
    EXPECT_EQ(records()->recordCount(), 3);

    // Once that sale is cancelled, the move goes back.
    ASSERT_NO_FATAL_FAILURE(cancelLine(1, QStringLiteral("货位='二号库'")));
    ASSERT_NO_FATAL_FAILURE(expectSound("second store's sale cancelled", 1));
    ASSERT_NO_FATAL_FAILURE(cancelLine(2, QStringLiteral("货品编码='B01' AND BID=0")));
    ASSERT_NO_FATAL_FAILURE(expectSound("move cancelled", 2));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID=s.ID "
                                  "ORDER BY g.货品编码, s.货位")),
              (QStringList{"A01|二号库|1", "A01|一号库|10", "B01|二号库|2", "B01|一号库|20"}));

    EXPECT_EQ(verification(), QStringList(5, QStringLiteral("检查结果:异常项0项. 0")));
}

} // namespace
} // namespace kv::test
