// The stock-check cycle against a real account set: starting a check from the stock, counting,
// keeping it (gains posted before losses, with their stock, layers and goods totals) or discarding
// it, a run in which one line cannot post, and a second workstation starting a check at once.
#include "core/SchemaViews.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "platform/Recordset.h"
#include "posting/PostingFixture.h"
#include "stockcheck/StockCheck.h"
#include "stockcheck/CheckRecords.h"
#include "stockcheck/TaxRates.h"
#include "support/DesktopLocale.h"

#include <QLocale>
#include <QSqlQuery>

namespace kv::test {
namespace {

// A second workstation: its own connection to the account set and its own state.
struct OtherWorkstation
{
    OtherWorkstation(const QString &path, std::function<QDateTime()> clock)
        : db(openAccountSet(path)), ctx{*db, settings, state, ui, std::move(clock)}
    {
    }
    static std::unique_ptr<Database> openAccountSet(const QString &path)
    {
        OpenOptions options;
        options.password = kTestPassword;
        return Database::open(path, options);
    }

    std::unique_ptr<Database> db;
    WorkingSettings settings;
    PostingState state;
    ScriptedUserService ui;
    PostingContext ctx;
};

class StockCheckCycle : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        settings.AutoUpdate = {true, true};
        // A: 10 at 5.00 in 一; B: 8 at 2.00 in 一; C: an empty position 二.
        a = addGoods(QStringLiteral("A01"), QStringLiteral("螺栓"), false, money("50"));
        addStock(a, QStringLiteral("一"), "10");
        addLayer(a, "10", "5", "50", "2024-01-01 08:00:00");
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=5 WHERE ID=?"), {qlonglong(a)});
        b = addGoods(QStringLiteral("B01"), QStringLiteral("螺母"), false, money("16"));
        addStock(b, QStringLiteral("一"), "8");
        addLayer(b, "8", "2", "16", "2024-01-01 08:00:00");
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=2 WHERE ID=?"), {qlonglong(b)});
        c = addGoods(QStringLiteral("C01"), QStringLiteral("垫圈"));
        addStock(c, QStringLiteral("二"), "0");
    }

    void count(long goods, const char *quantity)
    {
        db->exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=? WHERE Goods_ID=? AND Date_ID=?"),
                 {money(quantity).toVariant(), qlonglong(goods), qlonglong(settings.CheckID)});
    }
    QString setting(const char *key) { return GetSysValue(QString::fromLatin1(key), QStringLiteral("<none>"), *db, ui); }

    long a = 0, b = 0, c = 0;
};

TEST_F(StockCheckCycle, StartFreezesEveryStockRowAndRunsTheCheck)
{
    clock = at("2004-03-02 09:05:03");
    ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();

    EXPECT_EQ(setting("CheckMode"), QStringLiteral("6"));
    EXPECT_EQ(setting("CheckID"), QString::number(settings.CheckID));
    EXPECT_EQ(setting("CheckDate"), QStringLiteral("2004-03-02 09:05:03"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 货位, 登记数量, 实际数量 FROM 盘库登记表 ORDER BY 货品编码")),
              (QStringList{"A01|一|10|<null>", "B01|一|8|<null>", "C01|二|0|<null>"}));
    // Nothing is counted yet: no differences.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库盈亏表")), QStringLiteral("0"));

    // Counts typed through the saved query land in the check lines.
    Recordset lines(*db, QStringLiteral("SELECT * FROM 盘库登记表 WHERE 货品编码='A01'"));
    lines.edit();
    lines.setValue(QStringLiteral("实际数量"), 12);
    lines.update();
    count(c, "0");
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 盈亏数量, 处理完毕 FROM 盘库盈亏表")), (QStringList{"A01|2|0"}));
}

TEST_F(StockCheckCycle, KeepingPostsTheGainsThenTheLossesAtTheirCost)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, "12");   // gain 2
    count(b, "5");    // loss 3
    count(c, "0");
    ui.answerInput(QStringLiteral("9001"));   // the gains' number
    ui.answerInput(QStringLiteral("9002"));   // the losses' number
    DifferenceRunHooks hooks;
    hooks.handler = QStringLiteral("张三");
    ASSERT_TRUE(EndStockCheck(*ctx, true, hooks)) << ui.lastMessage().toStdString();

    EXPECT_EQ(ui.prompts, (QStringList{QStringLiteral("请输入处理单号:"), QStringLiteral("请输入处理单号:")}));
    EXPECT_EQ(setting("CheckMode"), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT State FROM 盘库索引表 WHERE ID=?"), {qlonglong(settings.CheckID)}),
              QStringLiteral("1"));
    // Gains first: the gain's record comes before the loss's.
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, ID, 数量, 价值, RalRecs_ID IS NOT NULL FROM 处理记录表 ORDER BY rowid")),
              (QStringList{QStringLiteral("9001|%1|2|10|1").arg(a), QStringLiteral("9002|%1|3|6|1").arg(b)}));
    EXPECT_EQ(positions(a), (QStringList{"一|12"}));
    EXPECT_EQ(positions(b), (QStringList{"一|5"}));
    EXPECT_EQ(goods(a, "库存总额"), QStringLiteral("60"));
    EXPECT_EQ(goods(b, "库存总额"), QStringLiteral("10"));
    EXPECT_EQ(layers(b).size(), 1);
    EXPECT_TRUE(layers(b).first().startsWith(QStringLiteral("5|2|10|")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕, 盈亏金额 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|1|10", "B01|1|6"}));
}

TEST_F(StockCheckCycle, KeepingWithAutomaticPostingOffRemindsAndLeavesTheLinesOpen)
{
    settings.AutoUpdate = {false, true};
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, "12");
    count(b, "5");
    count(c, "0");
    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(EndStockCheck(*ctx, true));
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("因为自动盘盈处理功能关闭,提醒您需要手工盘盈记录!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|0", "B01|1"}));
    // A second run over the open lines posts only the gain still open.
    ui.answerInput(QStringLiteral("9003"));
    const DifferenceRun run = PostOpenDifferences(*ctx, 1);
    EXPECT_EQ(run.posted, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("2"));
}

TEST_F(StockCheckCycle, DiscardingTheOnlyCheckMakesANewCurrentCheckThatDoesNotRun)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    const int first = settings.CheckID;
    count(a, "12");
    ASSERT_TRUE(EndStockCheck(*ctx, false));
    EXPECT_NE(settings.CheckID, first);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 WHERE Date_ID=?"), {qlonglong(first)}),
              QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT State FROM 盘库索引表 WHERE ID=?"), {qlonglong(settings.CheckID)}),
              QStringLiteral("0"));
    EXPECT_EQ(setting("CheckMode"), QStringLiteral("0"));
    EXPECT_EQ(setting("CheckID"), QString::number(settings.CheckID));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库登记表")), QStringLiteral("3"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("0"));
    EXPECT_TRUE(ui.prompts.isEmpty());
}

TEST_F(StockCheckCycle, DiscardingOneOfSeveralMakesTheNewestRemainingCurrent)
{
    clock = at("2024-01-01 10:00:00");
    ASSERT_TRUE(StartStockCheck(*ctx));
    ASSERT_TRUE(EndStockCheck(*ctx, true));
    const int kept = settings.CheckID;
    clock = at("2024-02-01 10:00:00");
    ASSERT_TRUE(StartStockCheck(*ctx));
    ASSERT_TRUE(EndStockCheck(*ctx, false));
    EXPECT_EQ(settings.CheckID, kept);
    EXPECT_EQ(setting("CheckDate"), QStringLiteral("2024-01-01 10:00:00"));
}

// Checks made within one second tie on their date: the one made last is the newest, and becomes the
// current check when the check after it is discarded; the records window lists them in the order made.
TEST_F(StockCheckCycle, OfChecksMadeInOneSecondTheLastMadeIsTheNewest)
{
    clock = at("2024-01-01 10:00:00");
    QList<int> kept;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(StartStockCheck(*ctx));
        ASSERT_TRUE(EndStockCheck(*ctx, true));
        kept << settings.CheckID;
    }
    ASSERT_TRUE(StartStockCheck(*ctx));
    ASSERT_TRUE(EndStockCheck(*ctx, false));
    EXPECT_EQ(settings.CheckID, kept[2]);
    QList<qint64> listed;
    for (const auto &c : ListChecks(*db))
        listed << c.id;
    EXPECT_EQ(listed, (QList<qint64>{kept[0], kept[1], kept[2]}));
}

TEST_F(StockCheckCycle, EndingACheckWhoseIndexRowIsGoneChangesNothing)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    const int id = settings.CheckID;
    db->exec(QStringLiteral("DELETE FROM 盘库索引表 WHERE ID=?"), {qlonglong(id)});
    EXPECT_FALSE(EndStockCheck(*ctx, true));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(setting("CheckMode"), QStringLiteral("6"));
    EXPECT_EQ(settings.CheckID, id);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 WHERE Date_ID=?"), {qlonglong(id)}),
              QStringLiteral("3"));
}

TEST_F(StockCheckCycle, ALineThatCannotPostIsCountedAndTheOthersPost)
{
    const long d = addGoods(QStringLiteral("D01"), QStringLiteral("铆钉"));
    addStock(d, QStringLiteral("一"), "4");
    addLayer(d, "4", "1", "4", "2024-01-01 08:00:00");
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, "10");
    count(b, "5");   // loss 3
    count(c, "0");
    count(d, "1");   // loss 3, but its stock is gone by the end
    db->exec(QStringLiteral("DELETE FROM 当前库存表 WHERE ID=?"), {qlonglong(d)});
    ui.answerInput(QStringLiteral("9009"));
    ASSERT_TRUE(EndStockCheck(*ctx, true));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("批量处理过程中1条记录在处理中遇到异常,已安全撤消.请手工检查并处理."));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"B01|1", "D01|0"}));
    EXPECT_EQ(positions(b), (QStringList{"一|5"}));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("1"));
}

TEST_F(StockCheckCycle, ACancelledNumberPromptPostsNothing)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, "12");
    count(b, "8");
    count(c, "0");
    ui.answerInput(std::nullopt);
    ASSERT_TRUE(EndStockCheck(*ctx, true));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("0"));
    EXPECT_EQ(positions(a), (QStringList{"一|10"}));
    EXPECT_EQ(setting("CheckMode"), QStringLiteral("0"));
}

TEST_F(StockCheckCycle, UserFieldsOfProcessingRecordsDoNotStopTheRun)
{
    db->addField(QStringLiteral("处理记录表"), FieldDef::of(QStringLiteral("批号"), FieldType::Text, 20));
    settings.ActionEXDefs = QStringList{QString(), QString(), QString(), QStringLiteral("批号")};
    // The register query shows the user field, as it does once the field is defined.
    db->dropView(RegisterQueryName(3));
    db->createView(RegisterQueryName(3), RegisterQuerySql(3, {QStringLiteral("批号")}), RecordTableName(3));
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, "12");
    count(b, "8");
    count(c, "0");
    ui.answerInput(QStringLiteral("9001"));
    ASSERT_TRUE(EndStockCheck(*ctx, true));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表")), (QStringList{"A01|1"}));
}

// A user field of processing records that must hold a value: the check has none to give, and an
// empty one made the poster refuse every line, so no difference of the check could ever be posted.
// Each such field gets a value by its type (a text that may be empty the empty text); the line posts
// and carries it.
TEST_F(StockCheckCycle, UserFieldsThatMustHoldAValueDoNotStopTheRun)
{
    struct Case
    {
        const char *field;
        FieldType type;
        int size;
        bool required;
        bool allowZeroLength;
        const char *stored;
    };
    for (const Case &k : {Case{"批号", FieldType::Text, 20, true, true, ""},
                          Case{"批号", FieldType::Text, 20, false, false, "<null>"},
                          Case{"批号", FieldType::Text, 2, true, false, "N/"},
                          Case{"件数", FieldType::Long, 0, true, true, "0"},
                          Case{"核对", FieldType::Boolean, 0, true, true, "0"},
                          Case{"日期", FieldType::Date, 0, true, true, "2024-03-01 10:00:00"}}) {
        const QString name = QString::fromUtf8(k.field);
        SCOPED_TRACE(name.toStdString() + " " + std::to_string(k.size));
        FieldDef f = FieldDef::of(name, k.type, k.size);
        f.required = k.required;
        f.allowZeroLength = k.allowZeroLength;
        db->addField(QStringLiteral("处理记录表"), f);
        settings.ActionEXDefs = QStringList{QString(), QString(), QString(), name};
        db->dropView(RegisterQueryName(3));
        db->createView(RegisterQueryName(3), RegisterQuerySql(3, {name}), RecordTableName(3));

        ASSERT_TRUE(StartStockCheck(*ctx));
        // A gain of 2 at A01, the other lines as booked.
        db->exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=登记数量 + (CASE WHEN Goods_ID=? THEN 2 ELSE 0 END) "
                                "WHERE Date_ID=?"),
                 {qlonglong(a), qlonglong(settings.CheckID)});
        ui.clear();
        ui.answerInput(QStringLiteral("9001"));
        ASSERT_TRUE(EndStockCheck(*ctx, true));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表")), (QStringList{"A01|1"}));
        EXPECT_EQ(rows(QStringLiteral("SELECT \"%1\" FROM 处理记录表").arg(name)), QStringList{QString::fromUtf8(k.stored)});

        db->exec(QStringLiteral("DELETE FROM 处理记录表"));
        db->dropView(RegisterQueryName(3));
        db->createView(RegisterQueryName(3), RegisterQuerySql(3, {}), RecordTableName(3));
        db->dropField(QStringLiteral("处理记录表"), name);
    }
}

// A user that leaves a price prompt open while the clock goes on: the clock passes to the next
// reading as the prompt that starts with the given text is asked for the given time.
class ClockGoesOnWhileAsked : public ScriptedUserService
{
public:
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        if (prompt.startsWith(question) && ++asked == atAsking && passTime)
            passTime();
        return ScriptedUserService::inputBox(prompt, title, defaultText);
    }
    QString question;
    int atAsking = 0;
    int asked = 0;
    std::function<void()> passTime;
};

// The gains priced by hand: the price of the second line is typed after midnight, on 1 March of a
// leap year. A date field each line must hold takes the time that line is posted, as the record's
// own time does; the time the run began would date the second record a day before it was made.
TEST_F(StockCheckCycle, ADateEachLineMustHoldIsTheTimeThatLineIsPosted)
{
    FieldDef f = FieldDef::of(QStringLiteral("日期"), FieldType::Date);
    f.required = true;
    db->addField(QStringLiteral("处理记录表"), f);
    settings.ActionEXDefs = QStringList{QString(), QString(), QString(), QStringLiteral("日期")};
    db->dropView(RegisterQueryName(3));
    db->createView(RegisterQueryName(3), RegisterQuerySql(3, {QStringLiteral("日期")}), RecordTableName(3));
    // The gains' mode with the user-defined price rule: each line's price is asked.
    ASSERT_EQ(db->execAffected(QStringLiteral("UPDATE 系统信息表 SET Demo='11001001' WHERE Type='DumpMode' AND Value=?"),
                               {QStringLiteral("盘盈入库")}),
              1);

    clock = at("2024-02-29 23:58:00");
    ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
    count(a, "12");
    count(b, "11");
    count(c, "0");
    ClockGoesOnWhileAsked asked;
    asked.question = QStringLiteral("您将盘盈入库处理的单价设定为自定义");
    asked.atAsking = 2;
    asked.passTime = [this] { clock = at("2024-03-01 00:00:30"); };
    for (const char *answer : {"9001", "5", "2"})
        asked.answerInput(QString::fromLatin1(answer));
    PostingContext run{*db, settings, state, asked, [this] { return clock; }};
    ASSERT_TRUE(EndStockCheck(run, true)) << asked.lastMessage().toStdString();
    EXPECT_EQ(asked.asked, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 时间, 日期 FROM 处理记录表 ORDER BY M_ID")),
              (QStringList{"9001|2024-02-29 23:58:00|2024-02-29 23:58:00", "9001|2024-03-01 00:00:30|2024-03-01 00:00:30"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|1", "B01|1"}));
}

// User fields of numbers, amounts and dates as well: the check gives them no value, so they stay
// empty. Formerly each got an empty text, which no such field takes: not one gain or loss could be
// posted, and every run ended with its lines refused.
TEST_F(StockCheckCycle, UserFieldsOfEveryTypeStayEmptyOnCheckRecords)
{
    const QStringList names{QStringLiteral("件数"), QStringLiteral("运费"), QStringLiteral("到货"), QStringLiteral("批号")};
    db->addField(QStringLiteral("处理记录表"), FieldDef::of(names.at(0), FieldType::Long));
    db->addField(QStringLiteral("处理记录表"), FieldDef::of(names.at(1), FieldType::Currency));
    db->addField(QStringLiteral("处理记录表"), FieldDef::of(names.at(2), FieldType::Date));
    db->addField(QStringLiteral("处理记录表"), FieldDef::of(names.at(3), FieldType::Text, 20));
    settings.ActionEXDefs = QStringList{QString(), QString(), QString(), names.join(QLatin1Char(';'))};
    db->dropView(RegisterQueryName(3));
    db->createView(RegisterQueryName(3), RegisterQuerySql(3, names), RecordTableName(3));
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, "12");
    count(b, "5");
    count(c, "0");
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(EndStockCheck(*ctx, true)) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|1", "B01|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 件数, 运费, 到货, 批号 FROM 处理记录表 ORDER BY M_ID")),
              (QStringList{"9001|<null>|<null>|<null>|<null>", "9002|<null>|<null>|<null>|<null>"}));
}

TEST_F(StockCheckCycle, ASecondWorkstationCannotStartASecondCheck)
{
    OtherWorkstation second(path, [this] { return clock; });
    ScriptedUserService &otherUi = second.ui;
    PostingContext &otherCtx = second.ctx;

    // Both read CheckMode "0" when they opened the account set; the first start wins.
    ASSERT_TRUE(StartStockCheck(*ctx));
    EXPECT_FALSE(StartStockCheck(otherCtx));
    EXPECT_EQ(otherUi.lastMessage(), QStringLiteral("对不起!其他工作站已经开始盘库,新建盘库操作无法完成!"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表")), QStringLiteral("1"));
    EXPECT_EQ(setting("CheckID"), QString::number(settings.CheckID));
}

// Both workstations opened the account set while the check ran. The first ends it; the second, still
// showing the running check, then ends it too: it neither discards the check the first kept (with the
// differences already posted for its lines) nor ends a check started since.
TEST_F(StockCheckCycle, ACheckEndedAtAnotherWorkstationIsNotEndedAgain)
{
    ASSERT_TRUE(StartStockCheck(*ctx));
    OtherWorkstation second(path, [this] { return clock; });
    second.settings.CheckID = settings.CheckID;
    second.settings.CheckDate = settings.CheckDate;
    second.settings.AutoUpdate = {true, true};
    const long kept = settings.CheckID;
    count(a, "12");
    count(b, "5");
    count(c, "0");
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(EndStockCheck(*ctx, true)) << ui.lastMessage().toStdString();
    const QStringList posted = rows(QStringLiteral("SELECT 处理单号, ID, 数量, 价值, RalRecs_ID FROM 处理记录表 ORDER BY rowid"));
    ASSERT_EQ(posted.size(), 2);
    const QStringList lines = rows(QStringLiteral("SELECT * FROM 盘库记录表 ORDER BY ID"));

    for (bool keep : {false, true}) {
        second.ui.clear();
        EXPECT_FALSE(EndStockCheck(second.ctx, keep)) << keep;
        EXPECT_EQ(second.ui.lastMessage(), QStringLiteral("对不起!盘库操作已经在其他工作站结束!")) << keep;
        EXPECT_TRUE(second.ui.prompts.isEmpty()) << keep;
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM 盘库记录表 ORDER BY ID")), lines) << keep;
        EXPECT_EQ(rows(QStringLiteral("SELECT ID, State FROM 盘库索引表")), (QStringList{QStringLiteral("%1|1").arg(kept)})) << keep;
        EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, ID, 数量, 价值, RalRecs_ID FROM 处理记录表 ORDER BY rowid")), posted);
        EXPECT_EQ(setting("CheckMode"), QStringLiteral("0"));
    }

    // A new check runs now: the second workstation, still on the old one, cannot end it.
    clock = at("2004-03-03 10:00:00");
    ASSERT_TRUE(StartStockCheck(*ctx));
    const long running = settings.CheckID;
    second.ui.clear();
    EXPECT_FALSE(EndStockCheck(second.ctx, false));
    EXPECT_EQ(second.ui.lastMessage(), QStringLiteral("对不起!盘库操作已经在其他工作站结束!"));
    EXPECT_EQ(setting("CheckMode"), QStringLiteral("6"));
    EXPECT_EQ(setting("CheckID"), QString::number(running));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表")), QStringLiteral("2"));
}

// Two workstations post the open losses of one check at once: each line is posted by the one that
// reaches it first; the other, whose lines were read before, leaves it as a refused line.
TEST_F(StockCheckCycle, ALossPostedByAnotherWorkstationDuringTheRunIsNotPostedTwice)
{
    OtherWorkstation second(path, [this] { return clock; });
    Database &other = *second.db;
    ScriptedUserService &otherUi = second.ui;
    PostingContext &otherCtx = second.ctx;

    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, "8");    // loss 2
    count(b, "5");    // loss 3
    count(c, "0");
    const QString open = QStringLiteral("SELECT * FROM 盘库盈亏表 WHERE 盈亏数量<0 AND 处理完毕=0 ORDER BY 货品编码");
    Recordset lines(*db, open);
    ASSERT_EQ(lines.count(), 2);
    ui.answerInput(QStringLiteral("9001"));
    otherUi.answerInput(QStringLiteral("9002"));
    DifferenceRunHooks hooks;
    hooks.handler = QStringLiteral("张三");
    bool otherRan = false;
    // After this workstation's first line the other runs over the lines still open.
    hooks.processEvents = [&] {
        if (otherRan)
            return;
        otherRan = true;
        Recordset otherLines(other, open);
        DifferenceRunHooks otherHooks;
        otherHooks.handler = QStringLiteral("李四");
        const DifferenceRun r = ProcessCheckDifferences(otherCtx, otherLines, true, otherHooks);
        EXPECT_EQ(r.posted, 1) << otherUi.lastMessage().toStdString();
    };
    const DifferenceRun run = ProcessCheckDifferences(*ctx, lines, true, hooks);
    ASSERT_TRUE(otherRan);

    EXPECT_EQ(run.posted, 1);
    EXPECT_EQ(run.failed, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, ID, 数量, RalRecs_ID FROM 处理记录表 ORDER BY rowid")),
              (QStringList{QStringLiteral("9001|%1|2|%2").arg(a).arg(value(QStringLiteral("SELECT ID FROM 盘库记录表 WHERE Goods_ID=?"), {qlonglong(a)})),
                           QStringLiteral("9002|%1|3|%2").arg(b).arg(value(QStringLiteral("SELECT ID FROM 盘库记录表 WHERE Goods_ID=?"), {qlonglong(b)}))}));
    EXPECT_EQ(positions(a), (QStringList{"一|8"}));
    EXPECT_EQ(positions(b), (QStringList{"一|5"}));
    EXPECT_EQ(goods(b, "库存总额"), QStringLiteral("10"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕, 盈亏金额 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|1|10", "B01|1|6"}));
}

// The check settings as another version or tool left them: CheckMode and CheckID as numbers in
// another written form. The account set opens in the running state, as the opening reads them; the
// running check is then the running check everywhere: a second one cannot start, and it ends here.
TEST_F(StockCheckCycle, CheckSettingsWrittenInAnotherNumberFormStillRunTheCheck)
{
    struct Case
    {
        const char *mode;
        const char *id;   // %1 stands for the check's ID
    } cases[] = {{"6.0", "%1.0"}, {"6e0", " %1 "}, {"6.00", "%1e0"}};
    for (const Case &form : cases) {
        SCOPED_TRACE(form.mode);
        ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
        const int running = settings.CheckID;
        count(a, "10");
        count(b, "8");
        count(c, "0");
        ASSERT_TRUE(SetSysValue(QStringLiteral("CheckMode"), QString::fromLatin1(form.mode), *db, ui));
        ASSERT_TRUE(SetSysValue(QStringLiteral("CheckID"), QString::fromLatin1(form.id).arg(running), *db, ui));
        ASSERT_EQ(LoadAccountSettings(*db, ui, settings), 0);
        ASSERT_EQ(settings.StockViewKind, 6);
        ASSERT_EQ(settings.CheckID, running);

        ui.clear();
        EXPECT_FALSE(StartStockCheck(*ctx));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!其他工作站已经开始盘库,新建盘库操作无法完成!"));
        EXPECT_EQ(settings.CheckID, running);
        // The check records window keeps it: it can neither be deleted nor give way to another.
        EXPECT_EQ(DeleteChecks(*db, ui, {running}).result, CheckChange::CheckRunning);
        EXPECT_EQ(SetCurrentCheck(*db, ui, settings, running).result, CheckChange::CheckRunning);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表 WHERE ID=?"), {qlonglong(running)}), QStringLiteral("1"));

        ui.clear();
        ASSERT_TRUE(EndStockCheck(*ctx, true, {})) << ui.lastMessage().toStdString();
        EXPECT_EQ(setting("CheckMode"), QStringLiteral("0"));
        EXPECT_EQ(value(QStringLiteral("SELECT State FROM 盘库索引表 WHERE ID=?"), {qlonglong(running)}), QStringLiteral("1"));
    }
}

// A stock row that another tool left without a quantity holds none, as every total of the stock
// reads it. Its check line books 0: what is counted there is a gain posted as any other, and the line
// filled as booked is counted 0, so the check can end.
TEST_F(StockCheckCycle, AStockRowWithoutAQuantityIsCheckedAsHoldingNone)
{
    db->exec(QStringLiteral("UPDATE 当前库存表 SET 数量=NULL WHERE ID=?"), {qlonglong(c)});
    ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 货位, 登记数量 FROM 盘库登记表 ORDER BY 货品编码")),
              (QStringList{"A01|一|10", "B01|一|8", "C01|二|0"}));
    count(a, "10");
    count(b, "8");
    count(c, "3");
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 盈亏数量 FROM 盘库盈亏表")), QStringList{"C01|3"});
    ui.answerInput(QStringLiteral("9001"));
    ASSERT_TRUE(EndStockCheck(*ctx, true, {})) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.prompts, QStringList{QStringLiteral("请输入处理单号:")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, ID, 数量 FROM 处理记录表")), (QStringList{QStringLiteral("9001|%1|3").arg(c)}));
    EXPECT_EQ(positions(c), QStringList{"二|3"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表")), QStringList{"C01|1"});

    // Filled as booked, the line of a new check reads 0 and leaves nothing uncounted.
    db->exec(QStringLiteral("UPDATE 当前库存表 SET 数量=NULL WHERE ID=?"), {qlonglong(c)});
    ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
    FillCountedQuantities(*db, QStringLiteral("SELECT * FROM 盘库登记表"), settings.CheckID);
    EXPECT_FALSE(FirstUncountedLine(*db, settings.CheckID).isValid());
}

// One run posts the differences in the check's own line order, the order the stock rows were frozen
// in, whatever the order of the goods' IDs or codes: the processing document's lines and their
// records come in that order. E01's stock row was stored before D01's.
TEST_F(StockCheckCycle, DifferencesArePostedInTheCheckLinesOrder)
{
    const long d = addGoods(QStringLiteral("D01"), QStringLiteral("垫片"));
    const long e = addGoods(QStringLiteral("E01"), QStringLiteral("弹簧"));
    addStock(e, QStringLiteral("三"), "0");
    addStock(d, QStringLiteral("三"), "0");
    addStock(d, QStringLiteral("一"), "0");
    ASSERT_TRUE(StartStockCheck(*ctx));
    count(a, "10");
    count(b, "8");
    count(c, "0");
    db->exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=? WHERE Goods_ID=? AND 货位=?"), {1, qlonglong(e), QStringLiteral("三")});
    db->exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=? WHERE Goods_ID=? AND 货位=?"), {2, qlonglong(d), QStringLiteral("三")});
    db->exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=? WHERE Goods_ID=? AND 货位=?"), {3, qlonglong(d), QStringLiteral("一")});
    ui.answerInput(QStringLiteral("9001"));
    ASSERT_TRUE(EndStockCheck(*ctx, true, {})) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, ID, 数量, 货位 FROM 处理记录表 ORDER BY rowid")),
              (QStringList{QStringLiteral("9001|%1|1|三").arg(e), QStringLiteral("9001|%1|2|三").arg(d),
                           QStringLiteral("9001|%1|3|一").arg(d)}));
}

TEST(TaxRateText, RoundsHalvesToTheEvenNeighbour)
{
    const struct { const char *text; long rate; } cases[] = {
        {"17.5", 18}, {"16.5", 16}, {"170", 170}, {"13abc", 13}, {"abc", 0}, {" 2.5", 2}, {"0.49", 0},
        // Rounded from the number as typed, not from it cut to four decimals first.
        {"16.50001", 17}, {"-2.50001", -3}, {"1e2", 100},
        // A numeric text is read whole, with its thousands separators and currency sign.
        {"1,000", 1000}, {"1,001.5", 1002}, {" ￥130 ", 130}, {"-￥2.5", -2}, {"13,abc", 13},
        // Typed by an input method in its full-width mode: the same numbers.
        {"１７．５", 18}, {"１６．５", 16}, {"\u3000１７０\u3000", 170}, {"－２．５", -2}, {"１，００１．５", 1002},
        {"＋１３ａｂｃ", 13}, {"ａｂｃ", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RateFromText(QString::fromUtf8(c.text)), c.rate) << c.text;
    // A number no rate can be is refused, not cut to some other whole number.
    EXPECT_THROW(RateFromText(QStringLiteral("1e300")), std::overflow_error);
}

// A rate typed on a machine whose locale writes a decimal comma: "17,5" is seventeen and a half, rounded
// to 18, never the 175 of a comma read as a thousands separator.
TEST(TaxRateText, IsReadInTheUsersLocaleFirst)
{
    const struct
    {
        QLocale locale;
        const char *text;
        long rate;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "17,5", 18},
        {QLocale(QLocale::German, QLocale::Germany), "16,5", 16},
        {QLocale(QLocale::German, QLocale::Germany), "1.000", 1000},
        {QLocale(QLocale::German, QLocale::Germany), "1.001,5", 1002},
        {QLocale(QLocale::German, QLocale::Germany), "17.5", 18},   // a point the locale cannot read
        {QLocale(QLocale::German, QLocale::Germany), "0.125", 0},   // no one writes 125 so
        {QLocale(QLocale::German, QLocale::Germany), "-0.600", -1},
        {QLocale(QLocale::German, QLocale::Germany), "13abc", 13},
        {QLocale(QLocale::French, QLocale::France), "1 001,5", 1002},
        {QLocale(QLocale::French, QLocale::France), "1\u00A0001,5", 1002},
        {QLocale(QLocale::French, QLocale::France), " ￥130 ", 130},
        {QLocale(QLocale::Chinese, QLocale::China), "1,001.5", 1002},
        {QLocale(QLocale::German, QLocale::Switzerland), "1'001.5", 1002},
    };
    const QLocale before;
    for (const auto &c : cases) {
        QLocale::setDefault(c.locale);
        const long rate = RateFromText(QString::fromUtf8(c.text));
        QLocale::setDefault(before);
        EXPECT_EQ(rate, c.rate) << c.text << " " << c.locale.name().toStdString();
    }
}

// On a German desktop the C library itself writes and reads a decimal comma; a typed number written
// in the program's own form is still the number typed, not the digits before the point.
TEST(TaxRateText, IsTheNumberTypedWhateverTheCLibrarysLocale)
{
    const kv::test::DesktopLocale german("de_DE.UTF-8");
    if (!german.available())
        GTEST_SKIP() << "no German locale on this machine, and none could be made";
    const struct
    {
        const char *text;
        double number;
    } cases[] = {
        {"12.5", 12.5},   // a point the German reading cannot take: the program's form
        {"12,5", 12.5},
        {"￥1.250,50", 1250.5},
        {"-0.125", -0.125},
        {"1e3", 1000},
    };
    for (const auto &c : cases) {
        bool overflow = true;
        EXPECT_DOUBLE_EQ(TypedNumber(QString::fromUtf8(c.text), &overflow), c.number) << c.text;
        EXPECT_FALSE(overflow) << c.text;
    }
}

} // namespace
} // namespace kv::test
