// Many postings, cancels and modifications of odd amounts in a row, under both cost methods: after
// every step each goods' stock value is exactly what its cost layers hold, its positions hold what
// the layers hold, each stock-out keeps as its cost what its CostDetail lists, and the stock value
// is what came in less what went out, to the ten-thousandth; a step that is refused leaves the
// account set exactly as it was.
#include "DispatcherFixture.h"

#include "posting/SequenceMan.h"

#include <random>

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class AmountsAcrossMoves : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        for (const char *code : {"A01", "B01", "C01"})
            addGoods(QString::fromLatin1(code), QStringLiteral("件") + QString::fromLatin1(code));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 内部单价=3.3333, 增值税率=170"));
        // A kit of 1.5 A01 at 1.2345 and 0.333 B01 at 0.5555: prices no plain line uses, so a
        // cancelled plain stock-in never takes its quantity off a kit's layer.
        const long kit = addGoods(QStringLiteral("K01"), QStringLiteral("件K01"), true);
        addComponent(kit, 1, "1.5", "1.2345");
        addComponent(kit, 2, "0.333", "0.5555");
        addMode(QStringLiteral("自价入库"), 0, 0);
        addMode(QStringLiteral("内价入库"), 0, 1);
        addMode(QStringLiteral("先进出库"), 1, 3);
        addMode(QStringLiteral("均价出库"), 1, 4);
        addMode(QStringLiteral("零价出库"), 1, 2);
    }

    // The cost of every CostDetail kept in a column, summed per goods, as whole ten-thousandths.
    std::map<qint64, Currency> detailCosts(const QString &table)
    {
        std::map<qint64, Currency> out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT ID, 备注 FROM %1").arg(table));
        while (q.next()) {
            QList<CostDetailItem> items;
            const QString text = q.value(1).toString();
            if (text.isEmpty() || !parseCostDetail(text, items))
                continue;
            for (const CostDetailItem &item : items)
                out[q.value(0).toLongLong()] += item.value;
        }
        return out;
    }
    static Currency sumOf(const QVariant &v) { return Currency::fromVariant(v); }

    // What the records say each goods is worth: stock-ins and goods-in processing at their values,
    // less the layer costs of stock-outs and goods-out processing.
    QStringList bookedAgainstStockValue()
    {
        QStringList out;
        const auto outCosts = detailCosts(QStringLiteral("出库记录表"));
        const auto dumpCosts = detailCosts(QStringLiteral("处理记录表"));
        QSqlQuery q = db->exec(QStringLiteral(
            "SELECT g.ID, g.货品编码, g.库存总额, "
            "IFNULL((SELECT SUM(总额) FROM 入库记录表 r WHERE r.ID=g.ID),0), "
            "IFNULL((SELECT SUM(r.价值) FROM 处理记录表 r JOIN 系统信息表 m ON m.ID=r.DumpMode_ID "
            "        WHERE r.ID=g.ID AND substr(m.Demo,4,1)='0'),0) FROM 货品信息表 g WHERE g.Complex=0"));
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            Currency booked = sumOf(q.value(3)) + sumOf(q.value(4));
            if (outCosts.count(id))
                booked -= outCosts.at(id);
            if (dumpCosts.count(id))
                booked -= dumpCosts.at(id);
            if (booked != sumOf(q.value(2)))
                out << q.value(1).toString() + QStringLiteral(": booked ") + booked.toString()
                           + QStringLiteral(", stock value ") + sumOf(q.value(2)).toString();
        }
        return out;
    }

    // Stock-out rows whose cost is not what their CostDetail lists, or whose consumption-mode out
    // value is not that cost.
    QStringList stockOutCostBreaks()
    {
        QStringList out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT r.出库单号, r.进货价, r.总额, r.备注 FROM 出库记录表 r "
                                              "JOIN 货品信息表 g ON g.ID=r.ID WHERE g.Complex=0"));
        while (q.next()) {
            QList<CostDetailItem> items;
            Currency listed;
            if (!q.value(3).toString().isEmpty() && parseCostDetail(q.value(3).toString(), items))
                for (const CostDetailItem &item : items)
                    listed += item.value;
            if (listed != sumOf(q.value(1)) || sumOf(q.value(2)) != sumOf(q.value(1)))
                out << q.value(0).toString();
        }
        return out;
    }

    // Kit rows whose components do not add up to them: the stock-in total shared out among the
    // components, the stock-out cost summed from theirs.
    QStringList kitBreaks()
    {
        QStringList out;
        const char *const tables[][3] = {{"入库记录表", "入库单号", "总额"}, {"出库记录表", "出库单号", "进货价"}};
        for (const auto &t : tables)
            out += rows(QStringLiteral(
                "SELECT k.%2, k.BID, k.%3, (SELECT SUM(c.%3) FROM %1 c JOIN 货品信息表 cg ON cg.ID=c.ID "
                "WHERE c.BID=k.BID AND c.%2=k.%2 AND cg.Complex=0) AS parts FROM %1 k JOIN 货品信息表 g ON g.ID=k.ID "
                "WHERE g.Complex<>0 AND ABS(k.%3-parts)>0.00005").arg(s(t[0]), s(t[1]), s(t[2])));
        return out;
    }


    // Runs steps random postings, cancels and modifications. With totalsFromPrice every stock-in
    // and hand-priced processing line is worth its quantity times its price, so a cancel takes off
    // what the record booked and the records account for the whole stock value.
    void run(unsigned randomStart, bool totalsFromPrice, int steps);
};

void AmountsAcrossMoves::run(unsigned randomStart, bool totalsFromPrice, int steps)
{
    const char *names[] = {"件A01", "件B01", "件C01"};
    const char *places[] = {"一", "二"};
    const char *quantities[] = {"3", "0.333", "1.125", "2.5", "0.0625", "7", "1.3335", "0.33335", "4"};
    const char *prices[] = {"3.3333", "3.333", "1.0005", "2.125", "0.0333", "10.00005", "0.1"};
    const char *totals[] = {"10", "0.01", "3.33", "7.77777", "1.59375", "0", "12.3456"};
    const char *inModes[] = {"自价入库", "内价入库"};
    const char *outModes[] = {"先进出库", "均价出库", "零价出库"};

    std::mt19937 random(randomStart);
    const auto pick = [&](const auto &list) { return list[random() % std::size(list)]; };
    // A quantity, a price and the total of a line.
    const auto amounts = [&] {
        const QString quantity = s(pick(quantities));
        const QString price = s(pick(prices));
        const QString total = totalsFromPrice ? (*Currency::parse(quantity) * *Currency::parse(price)).toString()
                                              : s(pick(totals));
        return QStringList{quantity, price, total};
    };
    settings.CancelStrict = 0;
    int number = 1000;
    int posted = 0;
    int refused = 0;
    for (int step = 0; step < steps; ++step) {
        clock = clock.addSecs(1 + int(random() % 400));
        if (random() % 25 == 0)
            settings.CostMode = 1 - settings.CostMode;
        const QString name = s(pick(names));
        const QString place = s(pick(places));
        const QString no = QString::number(++number);
        const QStringList before = dump();
        ui.clear();
        int r = 0;
        QString what;
        switch (random() % 9) {
        case 0:
        case 1: {
            what = QStringLiteral("stock-in ") + no;
            views->show(0);
            const QStringList a = amounts();
            r = post(0, line(name, place, a.at(0), a.at(1), a.at(2), s("五金厂"), no));
            break;
        }
        case 2:
        case 3:
            what = QStringLiteral("stock-out ") + no;
            views->show(1);
            r = post(1, line(name, place, s(pick(quantities)), {}, {}, s("车间"), no));
            break;
        case 4:
            what = QStringLiteral("transfer ") + no;
            views->show(2);
            r = post(2, line(name, place, s(pick(quantities)), {}, {}, place == s("一") ? s("二") : s("一"), no));
            break;
        case 5: {
            const bool goodsIn = random() % 2 == 0;
            const QString mode = s(goodsIn ? pick(inModes) : pick(outModes));
            what = mode + QLatin1Char(' ') + no;
            useMode(mode);
            views->show(3);
            const QStringList a = amounts();
            r = post(3, processingLine(name, place, a.at(0), mode, a.at(1), a.at(2), no));
            break;
        }
        case 6: {
            const int kind = int(random() % 4);
            static const char *numbers[] = {"入库单号", "出库单号", "调拨单号", "处理单号"};
            const QStringList held = rows(QStringLiteral("SELECT %1 FROM %2 WHERE BID=0").arg(s(numbers[kind]), RecordTableName(kind)));
            if (held.isEmpty())
                continue;
            const QString target = held.at(int(random() % held.size()));
            what = QStringLiteral("cancel ") + target;
            r = cancel(kind, s(numbers[kind]) + QLatin1Char('=') + target);
            ASSERT_NE(r, -100);
            break;
        }
        case 7: {
            // A kit line: its components' stock lines share out the line's total.
            const int kind = int(random() % 2);
            what = QStringLiteral("kit ") + no;
            views->show(kind);
            // A total typed to the fifth decimal is rounded once for the kit's row and once more
            // for the last component's share, so the kit gets a total it can keep.
            const QStringList a = amounts();
            const QString total = Currency::parse(a.at(2))->toString();
            r = kind == 0 ? post(0, line(s("件K01"), place, a.at(0), a.at(1), total, s("五金厂"), no))
                          : post(1, line(s("件K01"), place, a.at(0), {}, {}, s("车间"), no));
            break;
        }
        default: {
            // A stock-in or stock-out modified to another quantity (and price).
            const int kind = int(random() % 2);
            const char *column = kind == 0 ? "入库单号" : "出库单号";
            const QStringList held = rows(QStringLiteral("SELECT %1 FROM %2 WHERE BID=0").arg(s(column), RecordTableName(kind)));
            if (held.isEmpty())
                continue;
            const QString target = held.at(int(random() % held.size()));
            const QString goods = value(QStringLiteral("SELECT g.名称 || '|' || r.货位 FROM %1 r JOIN 货品信息表 g "
                                                       "ON g.ID=r.ID WHERE r.%2=?").arg(RecordTableName(kind), s(column)),
                                        {target});
            what = QStringLiteral("modify ") + target;
            views->show(kind);
            ASSERT_TRUE(views->recordView()->findFirst(s(column) + QLatin1Char('=') + target));
            state.ModifyMode = 1;
            const QStringList parts = goods.split(QLatin1Char('|'));
            const QStringList a = amounts();
            GoodInfLine l = kind == 0 ? line(parts.at(0), parts.at(1), a.at(0), a.at(1), a.at(2), s("五金厂"), target)
                                      : line(parts.at(0), parts.at(1), a.at(0), {}, {}, s("车间"), target);
            r = post(kind, l, target);
            state.ModifyMode = 0;
            break;
        }
        }
        SCOPED_TRACE(what.toStdString());
        if (r == 0) {
            ++posted;
        } else {
            ++refused;
            ASSERT_EQ(dump(), before) << r;
        }
        ASSERT_FALSE(db->inTransaction());
        ASSERT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
        if (totalsFromPrice) {
            ASSERT_TRUE(bookedAgainstStockValue().isEmpty())
                << bookedAgainstStockValue().join(QLatin1Char('\n')).toStdString();
        }
        ASSERT_TRUE(kitBreaks().isEmpty()) << kitBreaks().join(QLatin1Char(',')).toStdString();
        ASSERT_TRUE(stockOutCostBreaks().isEmpty()) << stockOutCostBreaks().join(QLatin1Char(',')).toStdString();
    }
    // The run did both.
    EXPECT_GT(posted, 150);
    EXPECT_GT(refused, 10);
}

TEST_F(AmountsAcrossMoves, TypedTotalsLeaveNoStrayFractionAfterManySteps)
{
    run(20240301, false, 400);
}

TEST_F(AmountsAcrossMoves, RecordsAccountForTheStockValueAfterManySteps)
{
    run(20240302, true, 400);
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Steel turned into parts under last-in-first-out, worked out by hand to the ten-thousandth.
class SteelIntoParts : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        settings.CostMode = 1;
        settings.OperMode = 0;
        steel = addGoods(QStringLiteral("A01"), QStringLiteral("钢板"));
        parts = addGoods(QStringLiteral("B01"), QStringLiteral("零件"));
        const long into = addMode(QStringLiteral("加工入库"), 0, 5, 1);
        addMode(QStringLiteral("领料加工"), 1, 3, 0, into);
    }
    QStringList layersOf(long id)
    {
        return rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 WHERE ID=? ORDER BY 时标, rowid"), {qlonglong(id)});
    }
    int postAt(int kind, GoodInfLine l)
    {
        clock = clock.addSecs(600);
        views->show(kind);
        return post(kind, l);
    }
    long steel = 0;
    long parts = 0;
};

TEST_F(SteelIntoParts, OddRemaindersAcrossLayersTransferAndProcessingAgreeToTheTenThousandth)
{
    ASSERT_EQ(postAt(0, line(s("钢板"), s("一"), s("3"), s("3.3333"), s("10"), s("钢厂"), s("1001"))), 0);
    ASSERT_EQ(postAt(0, line(s("钢板"), s("一"), s("2.5"), s("1.1111"), s("2.7778"), s("钢厂"), s("1002"))), 0);
    ASSERT_EQ(postAt(0, line(s("钢板"), s("二"), s("1"), s("7"), s("7"), s("钢厂"), s("1003"))), 0);
    // 19.7778 over 6.5.
    EXPECT_EQ(goods(steel, "库存总额, 平均单价"), s("19.7778|3.0427"));

    // Two used: the newest layer whole (7), then one of the 1.1111 layer. 8.1111 ÷ 2 = 4.05555,
    // the half to the even 4.0556.
    ASSERT_EQ(postAt(1, line(s("钢板"), s("一"), s("2"), {}, {}, s("车间"), s("2001"))), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价, 备注 FROM 出库记录表")),
              QStringList{s("2|4.0556|8.1111|8.1111|7,1,7;1.1111,1,1.1111")});
    EXPECT_EQ(goods(steel, "库存总额, 平均单价"), s("11.6667|2.5926"));
    EXPECT_EQ(layersOf(steel), (QStringList{s("3|3.3333|10"), s("1.5|1.1111|1.6667")}));

    // The transfer moves no value.
    ASSERT_EQ(postAt(2, line(s("钢板"), s("二"), s("1"), {}, {}, s("一"), s("3001"))), 0);
    EXPECT_EQ(positions(steel), QStringList{s("一|4.5")});
    EXPECT_EQ(goods(steel, "库存总额, 平均单价"), s("11.6667|2.5926"));

    // Two taken for processing at the layers' cost: the rest of the 1.1111 layer (1.6667) and 0.5 at
    // 3.3333 (1.66665, the half to the even 1.6666). 3.3333 ÷ 2 = 1.66665 gives the price 1.6666.
    useMode(s("领料加工"));
    ASSERT_EQ(postAt(3, processingLine(s("钢板"), s("一"), s("2"), s("领料加工"), s("0"), s("0"), s("4001"))), 0);
    const qlonglong mainRow = db->scalar(QStringLiteral("SELECT M_ID FROM 处理记录表 WHERE 处理单号=4001")).toLongLong();
    EXPECT_EQ(goods(steel, "库存总额, 平均单价"), s("8.3334|3.3334"));
    EXPECT_EQ(layersOf(steel), QStringList{s("2.5|3.3333|8.3334")});

    // The parts come in at the related row's price: 2 × 1.6666 = 3.3332, within its 3.3333.
    useMode(s("加工入库"), long(mainRow), "2", "3.3333");
    state.CurrentDumpMode.RalPrice = money("1.6666");
    ASSERT_EQ(postAt(3, processingLine(s("零件"), s("一"), s("2"), s("加工入库"), s("0"), s("0"), s("4002"))), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 单价, 价值, 相关数量, 相关价值, 备注 FROM 处理记录表 ORDER BY M_ID")),
              (QStringList{s("4001|2|1.6666|3.3333|0|0|1.1111,1.5,1.6667;3.3333,0.5,1.6666"),
                           s("4002|2|1.6666|3.3332|-2|-3.3333|<null>")}));
    EXPECT_EQ(goods(parts, "库存总额, 平均单价"), s("3.3332|1.6666"));
    EXPECT_EQ(layersOf(parts), QStringList{s("2|1.6666|3.3332")});
    EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();

    // The steel row was offset since: it stays until the parts are cancelled, which gives the
    // offsets back; then it puts its layers back whole.
    EXPECT_EQ(cancel(3, s("处理单号=4001")), code(PostResult::LaterRelated));
    ASSERT_EQ(cancel(3, s("处理单号=4002")), 0);
    EXPECT_EQ(goods(parts, "库存总额, 平均单价"), s("0|1.6666"));
    EXPECT_TRUE(layersOf(parts).isEmpty());
    ASSERT_EQ(cancel(3, s("处理单号=4001")), 0);
    EXPECT_EQ(goods(steel, "库存总额, 平均单价"), s("11.6667|2.5926"));
    EXPECT_EQ(layersOf(steel), (QStringList{s("3|3.3333|10"), s("1.5|1.1111|1.6667")}));
    EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace kv::test
