// Stock checks and corrections worked through on a small account set, with every amount known in
// advance: a kept check whose gains and losses cross locations and cost layers, a posted loss
// cancelled and posted again, prices typed for a mode priced by hand, a long run with refused lines,
// a run that breaks half-way; merges of goods and partners that already hold stock and records,
// followed by cancels of those records; a stock position deleted by hand, found and repaired.
#include "core/SysValues.h"
#include "posting/DispatcherFixture.h"
#include "posting/VerifyGoods.h"
#include "stockcheck/MergeItems.h"
#include "stockcheck/RecordCorrections.h"
#include "stockcheck/StockCheck.h"
#include "stockcheck/StockVerification.h"

#include <QLocale>

#include <functional>
#include <utility>

namespace kv::test {
namespace {

class CheckScenario : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        settings.AutoUpdate = {true, true};
        // 螺栓 A01: 12 in 一 and 8 in 二, layers 10 at 2 (the older) and 10 at 3; value 50, average 2.5.
        a = addGoods(QStringLiteral("A01"), QStringLiteral("螺栓"), false, money("50"));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=2.5 WHERE ID=?"), {qlonglong(a)});
        addStock(a, QStringLiteral("一"), "12");
        addStock(a, QStringLiteral("二"), "8");
        addLayer(a, "10", "2", "20", "2024-01-01 08:00:00");
        addLayer(a, "10", "3", "30", "2024-02-01 08:00:00");
        // 螺母 B01: 5 in 一, one layer of 5 at 4; value 20, average 4.
        b = addGoods(QStringLiteral("B01"), QStringLiteral("螺母"), false, money("20"));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=4 WHERE ID=?"), {qlonglong(b)});
        addStock(b, QStringLiteral("一"), "5");
        addLayer(b, "5", "4", "20", "2024-01-15 08:00:00");
    }

    // Another workstation in the middle of a posting holds the writer lock; `mine` is this
    // workstation's connection, which waits for it only briefly.
    void holdByAnotherWorkstation(std::unique_ptr<Database> &other, std::unique_ptr<Database> &mine)
    {
        OpenOptions options;
        options.password = kTestPassword;
        other = Database::open(path, options);
        other->beginTrans();
        ASSERT_EQ(other->execAffected(QStringLiteral("UPDATE 系统信息表 SET No = No WHERE ID = 1")), 1);
        options.lockWait = std::chrono::milliseconds(200);
        mine = Database::open(path, options);
    }

    void count(long goods, const QString &position, const char *quantity)
    {
        ASSERT_EQ(db->execAffected(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=? WHERE Goods_ID=? AND 货位=? AND Date_ID=?"),
                                   {money(quantity).toVariant(), qlonglong(goods), position, qlonglong(settings.CheckID)}),
                  1);
    }
    // 处理完毕|盈亏金额 of a line of the current check.
    QString checkLine(long goods, const QString &position)
    {
        return value(QStringLiteral("SELECT 处理完毕, 盈亏金额 FROM 盘库记录表 WHERE Goods_ID=? AND 货位=? AND Date_ID=?"),
                     {qlonglong(goods), position, qlonglong(settings.CheckID)});
    }
    QStringList processing()
    {
        return rows(QStringLiteral("SELECT 处理单号, ID, 货位, 数量, 单价, 价值, 备注 FROM 处理记录表 ORDER BY M_ID"));
    }
    // What the five consistency checks find, one "check:code" each.
    QStringList verificationFindings()
    {
        QStringList out;
        for (int c = 1; c <= 5; ++c)
            for (const VerifyRow &r : RunVerifyCheck(*db, c))
                out << QStringLiteral("%1:%2").arg(c).arg(r.code);
        return out;
    }
    // A check counted 一 9 (a loss of 3) and 二 10 (a gain of 2) for A01, B01 as booked, kept with
    // the gains posted under 9001 and the losses under 9002.
    void keepCountedCheck()
    {
        ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
        count(a, QStringLiteral("一"), "9");
        count(a, QStringLiteral("二"), "10");
        count(b, QStringLiteral("一"), "5");
        ui.answerInput(QStringLiteral("9001"));
        ui.answerInput(QStringLiteral("9002"));
        ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang())) << ui.lastMessage().toStdString();
    }

    // The lines are posted in the name of 张三.
    static DifferenceRunHooks byZhang()
    {
        DifferenceRunHooks hooks;
        hooks.handler = QStringLiteral("张三");
        return hooks;
    }

    long a = 0, b = 0;
};

TEST_F(CheckScenario, GainsPostAtTheAveragePriceAndLossesAtTheLayersTheyConsume)
{
    ASSERT_NO_FATAL_FAILURE(keepCountedCheck());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // The gain first: 2 at the average 2.5 is worth 5, so 库存总额 55 over 22 keeps the average at 2.5.
    // Then the loss: 3 taken from the older layer of 2 cost 6, leaving 49 over 19, an average of 2.5789.
    EXPECT_EQ(processing(), (QStringList{QStringLiteral("9001|%1|二|2|2.5|5|<null>").arg(a),
                                         QStringLiteral("9002|%1|一|3|2|6|2,3,6").arg(a)}));
    EXPECT_EQ(positions(a), (QStringList{QStringLiteral("二|10"), QStringLiteral("一|9")}));
    EXPECT_EQ(layers(a), (QStringList{QStringLiteral("7|2|14|2024-01-01 08:00:00"), QStringLiteral("10|3|30|2024-02-01 08:00:00"),
                                      QStringLiteral("2|2.5|5|2024-03-01 10:00:00")}));
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("49|2.5789"));
    EXPECT_EQ(checkLine(a, QStringLiteral("二")), QStringLiteral("1|5"));
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("1|6"));
    // The line without a difference is no business of the run.
    EXPECT_EQ(checkLine(b, QStringLiteral("一")), QStringLiteral("0|<null>"));
    EXPECT_EQ(positions(b), QStringList{QStringLiteral("一|5")});
    EXPECT_EQ(goods(b, "库存总额, 平均单价"), QStringLiteral("20|4"));
    EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(verificationFindings().isEmpty()) << verificationFindings().join(QLatin1Char(',')).toStdString();
}

TEST_F(CheckScenario, ACancelledLossReopensItsLineAndTheNextRunPostsItAgain)
{
    ASSERT_NO_FATAL_FAILURE(keepCountedCheck());
    ui.clear();
    ASSERT_EQ(cancel(3, QStringLiteral("处理单号=9002")), code(PostResult::Done)) << ui.lastMessage().toStdString();

    // The 3 at 2 come back and join the 7 they were cut from; the stock is as after the gain.
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("0|<null>"));
    EXPECT_EQ(checkLine(a, QStringLiteral("二")), QStringLiteral("1|5"));
    EXPECT_EQ(positions(a), (QStringList{QStringLiteral("二|10"), QStringLiteral("一|12")}));
    EXPECT_EQ(layers(a), (QStringList{QStringLiteral("10|2|20|2024-01-01 08:00:00"), QStringLiteral("10|3|30|2024-02-01 08:00:00"),
                                      QStringLiteral("2|2.5|5|2024-03-01 10:00:00")}));
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("55|2.5"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("1"));

    // Only the reopened loss is open: one number, one line, the same cost as the first time.
    ui.clear();
    ui.answerInput(QStringLiteral("9003"));
    const DifferenceRun run = PostOpenDifferences(*ctx, -1, byZhang());
    EXPECT_EQ(run.posted, 1);
    EXPECT_EQ(run.failed, 0);
    EXPECT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(processing(), (QStringList{QStringLiteral("9001|%1|二|2|2.5|5|<null>").arg(a),
                                         QStringLiteral("9003|%1|一|3|2|6|2,3,6").arg(a)}));
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("49|2.5789"));
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("1|6"));
    // Nothing is left open: a further run asks nothing.
    ui.clear();
    EXPECT_FALSE(PostOpenDifferences(*ctx, -1).asked);
    EXPECT_FALSE(PostOpenDifferences(*ctx, 1).asked);
    EXPECT_TRUE(ui.prompts.isEmpty());
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

// Lines that an older build or another tool left open hold Null or the word False in 处理完毕, and a
// line marked done by one of them the word True: the run at the end of the check posts the open
// lines as any other and leaves the one marked done alone.
TEST_F(CheckScenario, LinesMarkedByOtherToolsArePostedByWhatTheirMarkSays)
{
    ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
    count(a, QStringLiteral("一"), "9");
    count(a, QStringLiteral("二"), "10");
    count(b, QStringLiteral("一"), "4");
    const auto mark = [&](long goods, const QString &position, const QVariant &done) {
        ASSERT_EQ(db->execAffected(QStringLiteral("UPDATE 盘库记录表 SET 处理完毕=? WHERE Goods_ID=? AND 货位=? AND Date_ID=?"),
                                   {done, qlonglong(goods), position, qlonglong(settings.CheckID)}),
                  1);
    };
    mark(a, QStringLiteral("一"), QVariant(QMetaType(QMetaType::Int)));
    mark(a, QStringLiteral("二"), QStringLiteral("False"));
    mark(b, QStringLiteral("一"), QStringLiteral("True"));
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang())) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(processing(), (QStringList{QStringLiteral("9001|%1|二|2|2.5|5|<null>").arg(a),
                                         QStringLiteral("9002|%1|一|3|2|6|2,3,6").arg(a)}));
    EXPECT_EQ(checkLine(a, QStringLiteral("二")), QStringLiteral("1|5"));
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("1|6"));
    EXPECT_EQ(checkLine(b, QStringLiteral("一")), QStringLiteral("True|<null>"));
    EXPECT_EQ(positions(b), QStringList{QStringLiteral("一|5")});
}

TEST_F(CheckScenario, LossesThatEmptyAPositionAndTheWholeGoodsItem)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, QStringLiteral("一"), "12");
    count(a, QStringLiteral("二"), "0");   // all 8 lost: 8 of the layer at 2 cost 16
    count(b, QStringLiteral("一"), "0");   // nothing left at all: the average stays 4
    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang()));

    EXPECT_EQ(positions(a), QStringList{QStringLiteral("一|12")});
    EXPECT_EQ(layers(a), (QStringList{QStringLiteral("2|2|4|2024-01-01 08:00:00"), QStringLiteral("10|3|30|2024-02-01 08:00:00")}));
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("34|2.8333"));
    EXPECT_TRUE(positions(b).isEmpty());
    EXPECT_TRUE(layers(b).isEmpty());
    EXPECT_EQ(goods(b, "库存总额, 平均单价"), QStringLiteral("0|4"));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量, 价值 FROM 处理记录表 ORDER BY ID")),
              (QStringList{QStringLiteral("%1|8|16").arg(a), QStringLiteral("%1|5|20").arg(b)}));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

// The second saved query of the check cannot be made again (a table has taken its name), so every
// operation that rebuilds the queries fails after it has already written: the index row, the lines,
// the first query, State or the deletions of a discarded check must all be undone.
TEST_F(CheckScenario, StartingOrEndingThatFailsHalfWayLeavesNoTrace)
{
    clock = at("2024-02-20 09:00:00");
    ASSERT_TRUE(StartStockCheck(*ctx));
    const int running = settings.CheckID;
    count(a, QStringLiteral("一"), "9");
    const auto state = [this] {
        return rows(QStringLiteral("SELECT 'index', ID, 盘库日期, State FROM 盘库索引表 UNION ALL "
                                   "SELECT 'line', ID, Date_ID, 实际数量 FROM 盘库记录表 UNION ALL "
                                   "SELECT 'shown', COUNT(*), MIN(实际数量), NULL FROM 盘库登记表"))
               + QStringList{GetSysValue(QStringLiteral("CheckMode"), QString(), *db, ui),
                             GetSysValue(QStringLiteral("CheckID"), QString(), *db, ui),
                             GetSysValue(QStringLiteral("CheckDate"), QString(), *db, ui)};
    };
    db->dropView(QStringLiteral("盘库盈亏表"));
    db->exec(QStringLiteral("CREATE TABLE 盘库盈亏表 (ID INTEGER)"));
    const QStringList before = state();
    ASSERT_EQ(before.last(), QStringLiteral("2024-02-20 09:00:00"));

    clock = at("2024-03-01 10:00:00");
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "discarded");
        ui.clear();
        EXPECT_FALSE(EndStockCheck(*ctx, keep, byZhang()));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!在试图创建新的盘库记录时遇到未知错误."));
        EXPECT_EQ(state(), before);
        EXPECT_EQ(settings.CheckID, running);
        EXPECT_TRUE(ui.prompts.isEmpty());
    }

    // A second check cannot start while the first runs; with the first ended by hand, the start
    // fails at the same place and leaves the first as it was.
    ASSERT_TRUE(SetSysValue(QStringLiteral("CheckMode"), QStringLiteral("0"), *db, ui));
    const QStringList ended = state();
    ui.clear();
    EXPECT_FALSE(StartStockCheck(*ctx));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!创建过程中出现异常,新建盘库操作无法完成!"));
    EXPECT_EQ(state(), ended);
    EXPECT_EQ(settings.CheckID, running);
    EXPECT_EQ(settings.CheckDate, at("2024-02-20 09:00:00"));
}

TEST_F(CheckScenario, ARunThatCannotTakeTheWriterLockSaysSoAndPostsNothing)
{
    settings.AutoUpdate = {false, false};
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, QStringLiteral("一"), "9");
    count(a, QStringLiteral("二"), "8");
    count(b, QStringLiteral("一"), "4");
    ASSERT_TRUE(EndStockCheck(*ctx, true));
    const QStringList before = dump();

        std::unique_ptr<Database> other, mine;
    ASSERT_NO_FATAL_FAILURE(holdByAnotherWorkstation(other, mine));
    PostingContext here{*mine, settings, state, ui, [this] { return clock; }};

    ui.clear();
    ui.answerInput(QStringLiteral("9002"));
    const DifferenceRun run = PostOpenDifferences(here, -1, byZhang());
    EXPECT_EQ(run.posted, 0);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("试图共享锁定操作失败,请稍候在试!"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
    for (const auto &m : std::as_const(ui.messages))
        EXPECT_NE(m.text, QStringLiteral("盘库盈亏处理过程中出现异常错误!详情请咨询软件供应商."));
    other->rollback();
    EXPECT_EQ(dump(), before);

    // Once the other workstation is done, the same lines post.
    ui.clear();
    ui.answerInput(QStringLiteral("9002"));
    EXPECT_EQ(PostOpenDifferences(here, -1, byZhang()).posted, 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("2"));
}

TEST_F(CheckScenario, StartingOrEndingWhileAnotherWorkstationHoldsTheLockIsRefusedAsSuch)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    const int running = settings.CheckID;
    count(a, QStringLiteral("一"), "9");
    count(a, QStringLiteral("二"), "8");
    count(b, QStringLiteral("一"), "5");
    const QStringList before = dump();

    std::unique_ptr<Database> other, mine;
    ASSERT_NO_FATAL_FAILURE(holdByAnotherWorkstation(other, mine));
    PostingContext here{*mine, settings, state, ui, [this] { return clock; }};

    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "discarded");
        ui.clear();
        EXPECT_FALSE(EndStockCheck(here, keep, byZhang()));
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.last().text, QStringLiteral("对不起!试图锁定表时,遇到访问冲突.请稍候再试."));
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_EQ(settings.CheckID, running);
    }
    // Starting is refused the same way, after the database's own message.
    ui.clear();
    EXPECT_FALSE(StartStockCheck(here));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("对不起!创建过程中出现异常,新建盘库操作无法完成!"));
    EXPECT_EQ(settings.CheckID, running);
    other->rollback();
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), *db, ui), QStringLiteral("6"));
}

TEST_F(CheckScenario, ClearingAGoodsItemWhileAnotherWorkstationHoldsTheLockChangesNothing)
{
    const QStringList before = dump();
    std::unique_ptr<Database> other, mine;
    ASSERT_NO_FATAL_FAILURE(holdByAnotherWorkstation(other, mine));
    PostingContext here{*mine, settings, state, ui, [this] { return clock; }};

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    long id = a;
    QString code;
    EXPECT_FALSE(ClearGoodsStock(here, id, code));
    EXPECT_EQ(code, QStringLiteral("A01"));
    // The question, the database's message, then the failure.
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.messages[2].text, QStringLiteral("TransAction Lock Failed!"));
    EXPECT_EQ(ui.messages[2].icon, MsgIcon::Warning);
    other->rollback();
    EXPECT_EQ(dump(), before);
}

// An input method in its full-width mode types the run's document number in full-width digits, a
// full-width blank before it: while documents are numbered by numbers, that is the number 9001, and
// the lines post under it as they do under 9001 typed plainly, the next number proposed after it.
TEST_F(CheckScenario, ADocumentNumberTypedInFullWidthDigitsPostsUnderThatNumber)
{
    ASSERT_FALSE(settings.AlphaNo);
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, QStringLiteral("一"), "9");
    count(a, QStringLiteral("二"), "10");
    count(b, QStringLiteral("一"), "5");
    ui.answerInput(QStringLiteral("９００１"));
    ui.answerInput(QStringLiteral("\u3000９００２"));
    ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang())) << ui.lastMessage().toStdString();

    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(processing(), (QStringList{QStringLiteral("9001|%1|二|2|2.5|5|<null>").arg(a),
                                         QStringLiteral("9002|%1|一|3|2|6|2,3,6").arg(a)}));
    EXPECT_EQ(checkLine(a, QStringLiteral("二")), QStringLiteral("1|5"));
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("1|6"));
    EXPECT_EQ(GetSysValue(QStringLiteral("LastCode3"), QStringLiteral("<none>"), *db, ui), QStringLiteral("9002"));
    EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char(',')).toStdString();
}

class PricedByHand : public CheckScenario
{
protected:
    void SetUp() override
    {
        CheckScenario::SetUp();
        // The gains' mode with the user-defined price rule.
        ASSERT_EQ(db->execAffected(QStringLiteral("UPDATE 系统信息表 SET Demo='11001001' WHERE Type='DumpMode' AND Value=?"),
                                   {QStringLiteral("盘盈入库")}),
                  1);
    }
    static QString pricePrompt(const char *code)
    {
        return QStringLiteral("您将盘盈入库处理的单价设定为自定义,请为货品编码为\"%1\"的货品输入处理单价:").arg(QLatin1String(code));
    }
};

TEST_F(PricedByHand, APriceThatReadsZeroIsConfirmedOrAskedAgain)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, QStringLiteral("一"), "14");   // a gain of 2
    count(a, QStringLiteral("二"), "8");
    count(b, QStringLiteral("一"), "5");
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QStringLiteral("abc"));
    ui.answer(MsgAnswer::No);               // not 0 after all: asked again
    ui.answerInput(QStringLiteral(" 12.5 "));
    ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang()));

    EXPECT_EQ(ui.prompts, (QStringList{QStringLiteral("请输入处理单号:"), pricePrompt("A01"), pricePrompt("A01")}));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!您输入的价格转换值为零,您确认无误吗?[abc]"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
    // 2 at 12.5: 25 more in stock, 75 over 22.
    EXPECT_EQ(processing(), QStringList{QStringLiteral("9001|%1|一|2|12.5|25|<null>").arg(a)});
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("75|3.4091"));
    EXPECT_EQ(layers(a).last(), QStringLiteral("2|12.5|25|2024-03-01 10:00:00"));
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("1|25"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_F(PricedByHand, APriceTypedWithThousandsSeparatorsIsReadWhole)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, QStringLiteral("一"), "14");   // a gain of 2
    count(a, QStringLiteral("二"), "8");
    count(b, QStringLiteral("一"), "5");
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QStringLiteral("1,250.5"));
    ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang()));

    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // 2 at 1250.5: 2501 more in stock, 2551 over 22.
    EXPECT_EQ(processing(), QStringList{QStringLiteral("9001|%1|一|2|1250.5|2501|<null>").arg(a)});
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("2551|115.9545"));
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("1|2501"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

// An input method in its full-width mode types the price's digits, point and separators in their
// full-width forms, and a full-width blank around them: the same number, read as such, never a text
// that reads 0 and is asked about.
TEST_F(PricedByHand, APriceTypedInFullWidthFormsIsReadAsItsNumber)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, QStringLiteral("一"), "14");   // a gain of 2
    count(a, QStringLiteral("二"), "8");
    count(b, QStringLiteral("一"), "5");
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QStringLiteral("\u3000１，２５０．５\u3000"));
    ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang()));

    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // 2 at 1250.5: 2501 more in stock, 2551 over 22.
    EXPECT_EQ(processing(), QStringList{QStringLiteral("9001|%1|一|2|1250.5|2501|<null>").arg(a)});
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("2551|115.9545"));
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("1|2501"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

// On a machine whose locale writes a decimal comma, the price is typed with it: "1.250,5" in German,
// "1 250,5" in French, both a price of 1250.5, never 125 or 1.2505; a point the locale cannot read
// is the decimal point.
struct PriceInLocale
{
    const char *label;
    QLocale::Language language;
    QLocale::Country country;
    const char *typed;
};

void PrintTo(const PriceInLocale &c, std::ostream *os)
{
    *os << c.label << " \"" << c.typed << '"';
}

class PricedByHandInLocale : public PricedByHand, public ::testing::WithParamInterface<PriceInLocale>
{
};

TEST_P(PricedByHandInLocale, APriceTypedInTheUsersLocaleIsReadAsThatLocaleWritesIt)
{
    const PriceInLocale &c = GetParam();
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, QStringLiteral("一"), "14");   // a gain of 2
    count(a, QStringLiteral("二"), "8");
    count(b, QStringLiteral("一"), "5");
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QString::fromUtf8(c.typed));
    const QLocale before;
    QLocale::setDefault(QLocale(c.language, c.country));
    const bool ended = EndStockCheck(*ctx, true, byZhang());
    QLocale::setDefault(before);
    ASSERT_TRUE(ended);

    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // 2 at 1250.5: 2501 more in stock, 2551 over 22.
    EXPECT_EQ(processing(), QStringList{QStringLiteral("9001|%1|一|2|1250.5|2501|<null>").arg(a)});
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("2551|115.9545"));
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("1|2501"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Locales, PricedByHandInLocale,
    ::testing::Values(PriceInLocale{"GermanGrouped", QLocale::German, QLocale::Germany, "1.250,5"},
                      PriceInLocale{"GermanWithItsCurrencySign", QLocale::German, QLocale::Germany, "￥1.250,50"},
                      PriceInLocale{"GermanWithAPoint", QLocale::German, QLocale::Germany, "1250.5"},
                      PriceInLocale{"FrenchGroupedByABlank", QLocale::French, QLocale::France, "1 250,5"},
                      PriceInLocale{"FrenchGroupedByANoBreakSpace", QLocale::French, QLocale::France, "1\u00A0250,5"},
                      PriceInLocale{"ChineseGrouped", QLocale::Chinese, QLocale::China, "1,250.5"}),
    [](const ::testing::TestParamInfo<PriceInLocale> &info) { return std::string(info.param.label); });

TEST_F(PricedByHand, ZeroConfirmedPostsNothingWorthAndCancelLeavesTheRestOpen)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, QStringLiteral("一"), "13");
    count(a, QStringLiteral("二"), "9");
    count(b, QStringLiteral("一"), "6");
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QStringLiteral("0.00"));
    ui.answer(MsgAnswer::Yes);              // 0 it is
    ui.answerInput(QStringLiteral("3"));
    ui.answerInput(std::nullopt);           // the third price is cancelled
    ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang()));

    EXPECT_EQ(ui.prompts.size(), 4);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!您输入的价格转换值为零,您确认无误吗?[0.00]"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 价值 FROM 处理记录表 ORDER BY M_ID")),
              (QStringList{QStringLiteral("1|0|0"), QStringLiteral("1|3|3")}));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 WHERE 处理完毕<>0")), QStringLiteral("2"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 盈亏金额 FROM 盘库记录表 WHERE 处理完毕<>0 ORDER BY 盈亏金额")),
              (QStringList{QStringLiteral("0"), QStringLiteral("3")}));
    EXPECT_TRUE(invariantBreaks().isEmpty());

    // The open line is posted by the next run, asking its number and its price only.
    ui.clear();
    ui.answerInput(QStringLiteral("9003"));
    ui.answerInput(QStringLiteral("2"));
    const DifferenceRun run = PostOpenDifferences(*ctx, 1, byZhang());
    EXPECT_EQ(run.posted, 1);
    EXPECT_EQ(ui.prompts.size(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 WHERE 处理完毕=0 AND Date_ID=?"), {qlonglong(settings.CheckID)}),
              QStringLiteral("0"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_F(CheckScenario, ALongRunReportsEveryTenthLineAndTheRefusedOnes)
{
    QList<long> many;
    for (int i = 1; i <= 25; ++i) {
        const QString name = QStringLiteral("垫片%1").arg(i);
        const long id = addGoods(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')), name, false, money("1"));
        addStock(id, QStringLiteral("一"), "1");
        addLayer(id, "1", "1", "1", "2024-01-01 08:00:00");
        many << id;
    }
    ASSERT_TRUE(StartStockCheck(*ctx));
    db->exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=登记数量 WHERE Date_ID=?"), {qlonglong(settings.CheckID)});
    for (long id : many)
        count(id, QStringLiteral("一"), "0");
    // Three of them left their position after the check began: their losses cannot be taken.
    for (int i : {4, 14, 24})
        db->exec(QStringLiteral("DELETE FROM 当前库存表 WHERE ID=?"), {qlonglong(many[i])});
    ui.answerInput(QStringLiteral("9009"));
    ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang()));

    QStringList counts;
    for (const QString &s : std::as_const(ui.statusHistory))
        if (s.startsWith(QStringLiteral("已成功处理记录:")))
            counts << s.section(QLatin1Char(';'), 0, 0);
    EXPECT_EQ(counts, (QStringList{QStringLiteral("已成功处理记录:10条"), QStringLiteral("已成功处理记录:20条")}));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("批量处理过程中3条记录在处理中遇到异常,已安全撤消.请手工检查并处理."));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("22"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库盈亏表 WHERE 处理完毕=0")), QStringLiteral("3"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 库存序列表 WHERE ID NOT IN (?, ?)"), {qlonglong(a), qlonglong(b)}),
              QStringLiteral("3"));
}

// Runs what another workstation does while the first input box of a run (the document number) is open.
class CountedAgainWhileAsked : public ScriptedUserService
{
public:
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        if (const std::function<void()> act = std::exchange(meanwhile, nullptr))
            act();
        return ScriptedUserService::inputBox(prompt, title, defaultText);
    }
    std::function<void()> meanwhile;
};

// A kept check whose differences are posted by hand: A01 lost 3 in 一 and gained 2 in 二. While the
// run asks its document number, another workstation counts a line again: the run posts what the
// line holds now or nothing of it, never the difference it read before. A recount to another
// difference, or to none, leaves the line open and counts it as refused; a later run posts it.
TEST_F(CheckScenario, ALineCountedAgainWhileTheRunAsksIsNotPostedWithItsOldDifference)
{
    for (const char *recount : {"11", "12"}) {
        SCOPED_TRACE(recount);
        settings.AutoUpdate = {false, false};
        ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
        count(a, QStringLiteral("一"), "9");
        count(a, QStringLiteral("二"), "10");
        count(b, QStringLiteral("一"), "5");
        ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang())) << ui.lastMessage().toStdString();
        const QString stockBefore = value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=?"), {qlonglong(a)});
        CountedAgainWhileAsked asked;
        asked.answerInput(QStringLiteral("9002"));
        asked.meanwhile = [&] { count(a, QStringLiteral("一"), recount); };
        PostingContext run{*db, settings, state, asked, [this] { return clock; }};
        PostOpenDifferences(run, -1, byZhang());
        EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("0|<null>"));
        EXPECT_TRUE(processing().isEmpty());
        EXPECT_EQ(asked.lastMessage(), QStringLiteral("批量处理过程中1条记录在处理中遇到异常,已安全撤消.请手工检查并处理."));
        EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=?"), {qlonglong(a)}), stockBefore);
    }
}

// A kept check whose loss of A01 (3 in 一) is posted by hand. While the run asks its document number,
// another workstation renames the goods: A01 becomes A01X and B01 takes the code A01. The line belongs
// to its goods item by ID: the run never takes the loss from the item that now carries the code the
// line was read with; it refuses the line and leaves it open, and the next run posts it for its own
// item under the new code, at the layers' cost (3 of the layer at 2: worth 6).
TEST_F(CheckScenario, ALossOfGoodsRenamedWhileTheRunAsksIsNeverTakenFromAnotherItem)
{
    settings.AutoUpdate = {false, false};
    ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
    count(a, QStringLiteral("一"), "9");
    count(a, QStringLiteral("二"), "8");
    count(b, QStringLiteral("一"), "5");
    ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang())) << ui.lastMessage().toStdString();
    CountedAgainWhileAsked asked;
    asked.answerInput(QStringLiteral("9002"));
    asked.meanwhile = [&] {
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 货品编码='A01X' WHERE ID=?"), {qlonglong(a)});
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 货品编码='A01' WHERE ID=?"), {qlonglong(b)});
    };
    PostingContext run{*db, settings, state, asked, [this] { return clock; }};
    PostOpenDifferences(run, -1, byZhang());
    EXPECT_EQ(asked.lastMessage(), QStringLiteral("批量处理过程中1条记录在处理中遇到异常,已安全撤消.请手工检查并处理."));
    EXPECT_TRUE(processing().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY ID, 货位")),
              (QStringList{QStringLiteral("%1|二|8").arg(a), QStringLiteral("%1|一|12").arg(a), QStringLiteral("%1|一|5").arg(b)}));
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("0|<null>"));

    ui.clear();
    ui.answerInput(QStringLiteral("9003"));
    const DifferenceRun again = PostOpenDifferences(*ctx, -1, byZhang());
    EXPECT_EQ(again.posted, 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // The loss's remark names the layer it consumed: 3 at 2, worth 6.
    EXPECT_EQ(processing(), QStringList{QStringLiteral("9003|%1|一|3|2|6|2,3,6").arg(a)});
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY ID, 货位")),
              (QStringList{QStringLiteral("%1|二|8").arg(a), QStringLiteral("%1|一|9").arg(a), QStringLiteral("%1|一|5").arg(b)}));
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("1|6"));
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("44|2.5882"));
    EXPECT_EQ(goods(b, "库存总额, 平均单价"), QStringLiteral("20|4"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_F(CheckScenario, ARunThatBreaksHalfWayKeepsWhatWasDoneAndUndoesTheBrokenLine)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, QStringLiteral("一"), "9");    // a loss of 3 worth 6
    count(a, QStringLiteral("二"), "8");
    count(b, QStringLiteral("一"), "4");    // a loss of 1 worth 4
    ui.answerInput(QStringLiteral("9002"));
    // After the first line, the other line vanishes (another workstation deleted the check's lines).
    DifferenceRunHooks hooks = byZhang();
    hooks.processEvents = [this] {
        db->exec(QStringLiteral("DELETE FROM 盘库记录表 WHERE 处理完毕=0 AND 实际数量<>登记数量"));
    };
    ASSERT_TRUE(EndStockCheck(*ctx, true, hooks));

    EXPECT_EQ(ui.messages.last().text, QStringLiteral("盘库盈亏处理过程中出现异常错误!详情请咨询软件供应商."));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    // One line stands whole, the other left no trace: no record, stock or layer of it.
    const QStringList posted = rows(QStringLiteral("SELECT ID FROM 处理记录表"));
    ASSERT_EQ(posted.size(), 1);
    if (posted.first() == QString::number(a)) {
        EXPECT_EQ(positions(b), QStringList{QStringLiteral("一|5")});
        EXPECT_EQ(goods(b, "库存总额, 平均单价"), QStringLiteral("20|4"));
        EXPECT_EQ(goods(a, "库存总额"), QStringLiteral("44"));
    } else {
        EXPECT_EQ(positions(a), (QStringList{QStringLiteral("二|8"), QStringLiteral("一|12")}));
        EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("50|2.5"));
        EXPECT_EQ(goods(b, "库存总额"), QStringLiteral("16"));
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 WHERE 处理完毕<>0")), QStringLiteral("1"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), *db, ui), QStringLiteral("0"));
}

TEST_F(CheckScenario, MergedGoodsKeepTheirRecordsCancellableAndTheirDataConsistent)
{
    // B01 moves before the merge: 2 out of 一 (cost 8 from its layer at 4), 4 in at 三 at 5.
    views->show(1);
    ASSERT_EQ(post(1, line(QStringLiteral("螺母"), QStringLiteral("一"), QStringLiteral("2"), {}, {}, QStringLiteral("车间"),
                           QStringLiteral("2001"))),
              code(PostResult::Done));
    clock = at("2024-03-01 10:05:00");
    views->show(0);
    ASSERT_EQ(post(0, line(QStringLiteral("螺母"), QStringLiteral("三"), QStringLiteral("4"), QStringLiteral("5"),
                           QStringLiteral("20"), QStringLiteral("五金厂"), QStringLiteral("1001"))),
              code(PostResult::Done));
    ASSERT_EQ(goods(b, "库存总额, 平均单价"), QStringLiteral("32|4.5714"));

    const MergeOutcome out = MergeItems(*db, ui, MergeKind::Goods, a, {b});
    ASSERT_EQ(out.result, MergeOutcome::Merged) << out.error.toStdString();
    // 一 12 + 3; 二 8; 三 4. Layers 20 + 12 + 30 + 20 = 82 over 27.
    EXPECT_EQ(positions(a), (QStringList{QStringLiteral("二|8"), QStringLiteral("三|4"), QStringLiteral("一|15")}));
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("82|3.037"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE ID=?"), {qlonglong(b)}), QStringLiteral("0"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
    EXPECT_TRUE(verificationFindings().isEmpty()) << verificationFindings().join(QLatin1Char(',')).toStdString();

    // The stock-out, now of A01, gives its 2 at 4 back: 90 over 29.
    ASSERT_EQ(cancel(1, QStringLiteral("出库单号=2001")), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(positions(a), (QStringList{QStringLiteral("二|8"), QStringLiteral("三|4"), QStringLiteral("一|17")}));
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("90|3.1034"));
    // The stock-in takes its own layer of 4 at 5 away again: 70 over 25.
    ASSERT_EQ(cancel(0, QStringLiteral("入库单号=1001")), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(positions(a), (QStringList{QStringLiteral("二|8"), QStringLiteral("一|17")}));
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("70|2.8"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价 FROM 库存序列表 WHERE ID=? ORDER BY 单价, 时标"), {qlonglong(a)}),
              (QStringList{QStringLiteral("10|2"), QStringLiteral("10|3"), QStringLiteral("2|4"), QStringLiteral("3|4")}));
    EXPECT_TRUE(invariantBreaks().isEmpty());
    EXPECT_TRUE(verificationFindings().isEmpty()) << verificationFindings().join(QLatin1Char(',')).toStdString();
}

TEST_F(CheckScenario, RecordsOfMergedPartnersAndHandlersStillReadAndCancel)
{
    views->show(0);
    ASSERT_EQ(post(0, line(QStringLiteral("螺栓"), QStringLiteral("一"), QStringLiteral("4"), QStringLiteral("2"),
                           QStringLiteral("8"), QStringLiteral("甲公司"), QStringLiteral("1001"))),
              code(PostResult::Done));
    views->show(1);
    GoodInfLine out = line(QStringLiteral("螺栓"), QStringLiteral("一"), QStringLiteral("3"), {}, {}, QStringLiteral("甲公司分部"),
                           QStringLiteral("2001"));
    out.sTexts[LineText::Handler] = QStringLiteral("张三丰");
    ASSERT_EQ(post(1, out), code(PostResult::Done));
    const auto idOf = [this](const char *table, const char *key, const char *nameColumn, const QString &name) {
        return db->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                              .arg(QString::fromUtf8(key), QString::fromUtf8(table), QString::fromUtf8(nameColumn)),
                          {name})
            .toLongLong();
    };
    const qint64 firm = idOf("客户信息表", "Cus_ID", "客户名称", QStringLiteral("甲公司"));
    const qint64 branch = idOf("客户信息表", "Cus_ID", "客户名称", QStringLiteral("甲公司分部"));
    const qint64 zhang = idOf("雇员信息表", "Emp_ID", "姓名", QStringLiteral("张三"));
    const qint64 feng = idOf("雇员信息表", "Emp_ID", "姓名", QStringLiteral("张三丰"));
    ASSERT_TRUE(firm > 0 && branch > 0 && zhang > 0 && feng > 0);

    ASSERT_EQ(MergeItems(*db, ui, MergeKind::Customers, firm, {branch}).result, MergeOutcome::Merged);
    ASSERT_EQ(MergeItems(*db, ui, MergeKind::Employees, zhang, {feng}).result, MergeOutcome::Merged);
    EXPECT_EQ(rows(QStringLiteral("SELECT c.客户名称, e.姓名 FROM 出库记录表 r JOIN 客户信息表 c ON c.Cus_ID=r.Cus_ID "
                                  "JOIN 雇员信息表 e ON e.Emp_ID=r.经办人ID UNION ALL "
                                  "SELECT c.客户名称, e.姓名 FROM 入库记录表 r JOIN 客户信息表 c ON c.Cus_ID=r.Sup_ID "
                                  "JOIN 雇员信息表 e ON e.Emp_ID=r.经办人ID")),
              (QStringList{QStringLiteral("甲公司|张三"), QStringLiteral("甲公司|张三")}));

    // The register rows read back whole, so the stock-out cancels: its 3 at 2 come back.
    ASSERT_EQ(cancel(1), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(positions(a), (QStringList{QStringLiteral("二|8"), QStringLiteral("一|16")}));
    EXPECT_EQ(goods(a, "库存总额"), QStringLiteral("58"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_F(CheckScenario, AStockRowDeletedByHandIsFoundAndRepairedFromTheLayers)
{
    // The stock view's row of A01 in 二 deleted by hand: stock, layers and totals no longer agree.
    Recordset stockRow(*db, QStringLiteral("SELECT * FROM 当前库存表 WHERE ID=? AND 货位=?"), {qlonglong(a), QStringLiteral("二")});
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(DeleteCurrentRecord(ui, stockRow, QString(), true));
    ASSERT_EQ(positions(a), QStringList{QStringLiteral("一|12")});

    EXPECT_EQ(verificationFindings(), (QStringList{QStringLiteral("1:A01"), QStringLiteral("5:A01")}));
    const QList<VerifyRow> quantity = RunVerifyCheck(*db, QuantityDifference);
    ASSERT_EQ(quantity.size(), 1);
    EXPECT_EQ(quantity[0].figure.toString(), QStringLiteral("8"));
    const QList<VerifyRow> average = RunVerifyCheck(*db, AveragePrice);
    ASSERT_EQ(average.size(), 1);
    EXPECT_EQ(average[0].average.toString(), QStringLiteral("2.5"));
    EXPECT_EQ(average[0].figure.toString(), QStringLiteral("-1.6667"));

    // The repair takes the 8 from the older layer (16), brings 库存总额 to 34 and the average to 34 / 12.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QString code = QStringLiteral(" A01 ");
    EXPECT_EQ(VerifyGoods(*ctx, code, false), 1);
    EXPECT_EQ(code, QStringLiteral("A01"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对指定货品进行下列纠正:\n"
                                               "\n步骤1:\t纠正库存数量表与入库序列表数量差额,差额为8."
                                               "\n步骤2:\t纠正库存数量表与货品信息表总额差额,差额为-16."
                                               "\n步骤3:\t纠正货品平均单价为库存总额/库存数量,差额为0.3333."));
    EXPECT_EQ(layers(a), (QStringList{QStringLiteral("2|2|4|2024-01-01 08:00:00"), QStringLiteral("10|3|30|2024-02-01 08:00:00")}));
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("34|2.8333"));
    EXPECT_TRUE(verificationFindings().isEmpty()) << verificationFindings().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A check made at the last second of a year, with a stock-out posted at another workstation while
// it runs and the count taken when the check began: the booked quantities stay those of the moment
// the check was made, the differences are posted at the moment the check ends, in the new year, and
// a loss the stock no longer holds is refused and left open, with nothing of it written.
TEST_F(CheckScenario, DocumentsPostedWhileTheCheckRunsAcrossTheYearEnd)
{
    clock = at("2024-12-31 23:59:59");
    ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckDate"), QString(), *db, ui), QStringLiteral("2024-12-31 23:59:59"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 盘库日期 FROM 盘库索引表")), QStringList{QStringLiteral("2024-12-31 23:59:59")});
    const long checkId = settings.CheckID;

    // 1 January: 10 of A01 leave 一, the whole older layer (10 at 2 = 20): 一 2, 二 8, value 30, average 3.
    clock = at("2025-01-01 00:00:00");
    views->show(1);
    ASSERT_EQ(post(1, line(QStringLiteral("螺栓"), QStringLiteral("一"), QStringLiteral("10"), {}, {}, QStringLiteral("车间"),
                           QStringLiteral("2001"))),
              code(PostResult::Done));
    ASSERT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("30|3"));
    // The lines keep what the stock was when the check was made.
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 登记数量 FROM 盘库记录表 WHERE Goods_ID=? ORDER BY 货位"), {qlonglong(a)}),
              (QStringList{QStringLiteral("二|8"), QStringLiteral("一|12")}));

    // Counted as at the check: 一 0 (12 lost, but 2 are left to take), 二 9 (a gain of 1); B01 as booked.
    count(a, QStringLiteral("一"), "0");
    count(a, QStringLiteral("二"), "9");
    count(b, QStringLiteral("一"), "5");
    clock = at("2025-01-01 08:30:00");
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(EndStockCheck(*ctx, true, byZhang())) << ui.lastMessage().toStdString();

    // The gain: 1 at the average 3, dated the moment the check ended. The loss of 12 finds 2 and is
    // refused; the run says so and leaves the line open.
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 货位, 数量, 单价, 价值, 时间 FROM 处理记录表 ORDER BY M_ID")),
              QStringList{QStringLiteral("9001|二|1|3|3|2025-01-01 08:30:00")});
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("批量处理过程中1条记录在处理中遇到异常,已安全撤消.请手工检查并处理."));
    EXPECT_EQ(checkLine(a, QStringLiteral("二")), QStringLiteral("1|3"));
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("0|<null>"));
    EXPECT_EQ(positions(a), (QStringList{QStringLiteral("二|9"), QStringLiteral("一|2")}));
    // 30 + 3 over 11.
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("33|3"));
    EXPECT_EQ(layers(a), (QStringList{QStringLiteral("10|3|30|2024-02-01 08:00:00"),
                                      QStringLiteral("1|3|3|2025-01-01 08:30:00")}));
    EXPECT_EQ(value(QStringLiteral("SELECT 时间 FROM 出库记录表")), QStringLiteral("2025-01-01 00:00:00"));
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), *db, ui), QStringLiteral("0"));
    EXPECT_EQ(settings.CheckID, checkId);
    EXPECT_EQ(rows(QStringLiteral("SELECT State FROM 盘库索引表 WHERE ID=?"), {qlonglong(checkId)}), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(invariantBreaks().isEmpty());
    EXPECT_TRUE(verificationFindings().isEmpty()) << verificationFindings().join(QLatin1Char(',')).toStdString();

    // Corrected later: the stock-out is cancelled on 2 January, and the open loss posted by hand.
    // The 10 at 2 come back as the oldest layer; the loss of 12 takes them and 2 of the layer at 3:
    // 20 + 6 = 26, leaving 8 at 3 and 1 at 3 = 27 over 9.
    clock = at("2025-01-02 09:00:00");
    ASSERT_EQ(cancel(1, QStringLiteral("出库单号=2001")), code(PostResult::Done)) << ui.lastMessage().toStdString();
    ui.clear();
    ui.answerInput(QStringLiteral("9003"));
    const DifferenceRun run = PostOpenDifferences(*ctx, -1, byZhang());
    EXPECT_EQ(run.posted, 1);
    EXPECT_EQ(run.failed, 0);
    EXPECT_EQ(checkLine(a, QStringLiteral("一")), QStringLiteral("1|26"));
    EXPECT_EQ(positions(a), (QStringList{QStringLiteral("二|9")}));
    EXPECT_EQ(goods(a, "库存总额, 平均单价"), QStringLiteral("27|3"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 货位, 数量, 价值, 时间 FROM 处理记录表 ORDER BY M_ID")),
              (QStringList{QStringLiteral("9001|二|1|3|2025-01-01 08:30:00"), QStringLiteral("9003|一|12|26|2025-01-02 09:00:00")}));
    EXPECT_TRUE(invariantBreaks().isEmpty());
    EXPECT_TRUE(verificationFindings().isEmpty()) << verificationFindings().join(QLatin1Char(',')).toStdString();
}

} // namespace
} // namespace kv::test
