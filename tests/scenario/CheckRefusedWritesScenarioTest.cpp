// A stock check whose account set refuses one write at one step, as a full disk or a file locked by
// another program refuses it: beginning the check, ending it kept or thrown away, and posting its
// differences. After every refusal the user has been told, the set holds exactly what it held
// before (or, for a run of differences, the lines posted before the refusal and nothing of the
// refused one), and the same work done again gives what it would have given the first time. Last,
// the counts of a running check read back as typed once the set has been closed and opened again.
#include "ScenarioFixture.h"

#include "support/RefusedWrite.h"

namespace kv::test {
namespace {

class CheckRefusedWritesScenario : public ScenarioFixture
{
protected:
    // One refused write: the table, the kind of write and the rows it is narrowed to.
    struct Refusal
    {
        const char *table;
        RefusedWrite::Write write;
        const char *when = "";
    };
    // The check tables, the check settings and the two saved queries of the current check.
    QStringList checkState()
    {
        return rows(QStringLiteral("SELECT 'index', ID, 盘库日期, State FROM 盘库索引表 ORDER BY ID"))
               + rows(QStringLiteral("SELECT 'line', ID, Date_ID, Goods_ID, 货位, 登记数量, 实际数量, 处理完毕, 盈亏金额 "
                                     "FROM 盘库记录表 ORDER BY ID"))
               + rows(QStringLiteral("SELECT Type, Value FROM 系统信息表 WHERE Type IN ('CheckMode', 'CheckID', "
                                     "'CheckDate') ORDER BY Type"))
               + rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view' AND name IN "
                                     "('盘库登记表', '盘库盈亏表') ORDER BY name"));
    }
    // What a posting moves: the records, the stock, the layers and the goods totals.
    QStringList postedState()
    {
        return rows(QStringLiteral("SELECT 处理单号, ID, 货位, 数量, 单价, 价值 FROM 处理记录表 ORDER BY M_ID")) + stockRows()
               + rows(QStringLiteral("SELECT ID, 数量, 单价, 总额 FROM 库存序列表 ORDER BY rowid")) + goodsTotals();
    }
    // A01 10 at 5 and B01 8 at 2.5 in 一号库.
    void deliver()
    {
        ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                         {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5"), {}}}));
    }
    // The running check counted: A01 one over its booked a (a gain), B01 half short of its booked b
    // (a loss).
    void countGainAndLoss(const QString &a = QStringLiteral("11"), const QString &b = QStringLiteral("7.5"))
    {
        ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
        ASSERT_NO_FATAL_FAILURE(typeCount(a));
        ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
        ASSERT_NO_FATAL_FAILURE(typeCount(b));
    }
    // The set closed and opened again through 打开帐套, by way of another set (the set open already is
    // not opened a second time).
    void openAgain()
    {
        const QString path = db().path();
        const QString other = folder.filePath(QStringLiteral("other.KVD"));
        if (!QFileInfo::exists(other)) {
            ASSERT_TRUE(CreateAccountSet(other, AccountSetPassword()));
        }
        ASSERT_NO_FATAL_FAILURE(openSet(other));
        ASSERT_NO_FATAL_FAILURE(openSet(path));
    }
    QString goodsId(const QString &code)
    {
        return rows(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = '%1'").arg(code)).value(0);
    }
};

TEST_F(CheckRefusedWritesScenario, ABeginningRefusedAtAnyStepLeavesNoTraceAndBeginsAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(deliver());
    // A check kept before: the new one must leave it current and its queries as they were.
    ASSERT_NO_FATAL_FAILURE(beginCount());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));   // every line as booked
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 现在可以结束盘库操作,保存盘库记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 2) << ui.lastMessage().toStdString();
    const QStringList before = checkState();
    const QStringList stockBefore = postedState();
    const int checkBefore = workspace->settings.CheckID;

    const Refusal refusals[] = {
        {"盘库索引表", RefusedWrite::Write::Insert},
        {"盘库记录表", RefusedWrite::Write::Insert},
        {"系统信息表", RefusedWrite::Write::Update, "NEW.Type = 'CheckID'"},
        {"系统信息表", RefusedWrite::Write::Update, "NEW.Type = 'CheckDate'"},
        {"系统信息表", RefusedWrite::Write::Update, "NEW.Type = 'CheckMode'"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(std::string(r.table) + " " + r.when);
        RefusedWrite refused(db(), QString::fromUtf8(r.table), r.write, QString::fromUtf8(r.when));
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!创建过程中出现异常,新建盘库操作无法完成!"));
        EXPECT_EQ(checkState(), before);
        EXPECT_EQ(postedState(), stockBefore);
        EXPECT_EQ(workspace->settings.CheckID, checkBefore);
        EXPECT_NE(program->view.StockViewKind, 6);
        EXPECT_FALSE(program->view.StockEditMode);
        EXPECT_EQ(action(QStringLiteral("mnuSubModify_2"))->text(), QStringLiteral("新建盘库登记(&L)"));
    }

    ASSERT_NO_FATAL_FAILURE(beginCount());
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|10|0|<null>", "B01|一号库|8|8|0|<null>",
                                        "A01|一号库|10|<null>|0|<null>", "B01|一号库|8|<null>|0|<null>"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表")), QStringList{"2"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type = 'CheckMode'")), QStringList{"6"});
    EXPECT_EQ(stock()->recordCount(), 2);
    EXPECT_EQ(postedState(), stockBefore);
}

TEST_F(CheckRefusedWritesScenario, AnEndRefusedAtAnyStepKeepsTheCheckRunningInTheSetAndEndsAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(beginCount());
    ASSERT_NO_FATAL_FAILURE(countGainAndLoss());
    // A count is stored when the grid leaves its row.
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    const QStringList before = checkState();
    const QStringList stockBefore = postedState();
    const int running = workspace->settings.CheckID;

    // What the user is told after the question: the database's description of the refusal ("disk
    // full"), and where the check could not be opened afterwards the message for that.
    const QString refused = QStringLiteral("disk full");
    const QString notOpened = QStringLiteral("对不起!在试图创建新的盘库记录时遇到未知错误.");
    struct Case
    {
        MsgAnswer answer;
        Refusal refusal;
        QStringList told;
    };
    const Case cases[] = {
        {MsgAnswer::Yes, {"盘库索引表", RefusedWrite::Write::Update}, {refused}},
        {MsgAnswer::Yes, {"系统信息表", RefusedWrite::Write::Update, "NEW.Type = 'CheckDate'"}, {refused, notOpened}},
        {MsgAnswer::Yes, {"系统信息表", RefusedWrite::Write::Update, "NEW.Type = 'CheckMode'"}, {refused}},
        {MsgAnswer::No, {"盘库记录表", RefusedWrite::Write::Delete}, {refused}},
        {MsgAnswer::No, {"盘库索引表", RefusedWrite::Write::Delete}, {refused}},
        {MsgAnswer::No, {"盘库索引表", RefusedWrite::Write::Insert}, {notOpened}},
        {MsgAnswer::No, {"系统信息表", RefusedWrite::Write::Update, "NEW.Type = 'CheckMode'"}, {refused}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.answer == MsgAnswer::Yes ? "kept, " : "discarded, ") + c.refusal.table + " "
                     + c.refusal.when);
        {
            RefusedWrite refused(db(), QString::fromUtf8(c.refusal.table), c.refusal.write,
                                 QString::fromUtf8(c.refusal.when));
            ui.clear();
            ui.answer(c.answer);   // 现在可以结束盘库操作,保存盘库记录吗?
            ui.answerInput(QStringLiteral("9101"));
            ui.answerInput(QStringLiteral("9102"));
            ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
            QStringList told;
            for (qsizetype i = 1; i < ui.messages.size(); ++i)
                told << ui.messages.at(i).text;
            EXPECT_EQ(told, c.told);
            EXPECT_TRUE(ui.prompts.isEmpty()) << ui.prompts.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(checkState(), before);
            EXPECT_EQ(postedState(), stockBefore);
            EXPECT_EQ(workspace->settings.CheckID, running);
        }
        // The window has left the running state; the set still runs the check, and shows it running
        // again when it is opened again.
        ASSERT_NO_FATAL_FAILURE(openAgain());
        ASSERT_EQ(program->view.StockViewKind, 6);
        ASSERT_TRUE(program->view.StockEditMode);
    }

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answerInput(QStringLiteral("9101"));
    ui.answerInput(QStringLiteral("9102"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.prompts, (QStringList{"请输入处理单号:", "请输入处理单号:"}));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|11|1|5", "B01|一号库|8|7.5|1|1.25"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, ID, 货位, 数量, 单价, 价值 FROM 处理记录表 ORDER BY M_ID")),
              (QStringList{"9101|" + goodsId("A01") + "|一号库|1|5|5", "9102|" + goodsId("B01") + "|一号库|0.5|2.5|1.25"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|11", "B01|一号库|7.5"}));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|55|5", "B01|18.75|2.5"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type = 'CheckMode'")), QStringList{"0"});
}

// Each refusal hits the loss of B01 only: the gain of A01 posts, the loss leaves no record, stock,
// layer or mark behind, and posting the open lines again afterwards posts the loss alone.
TEST_F(CheckRefusedWritesScenario, ADifferenceRefusedHalfWayLeavesItsLineOpenAndPostsWholeAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(deliver());
    const QString b = goodsId(QStringLiteral("B01"));
    const Refusal refusals[] = {
        {"处理记录表", RefusedWrite::Write::Insert, "NEW.ID = %1"},
        {"当前库存表", RefusedWrite::Write::Update, "NEW.ID = %1"},
        {"库存序列表", RefusedWrite::Write::Update, "NEW.ID = %1"},
        {"货品信息表", RefusedWrite::Write::Update, "NEW.ID = %1"},
        {"盘库记录表", RefusedWrite::Write::Update, "NEW.Goods_ID = %1"},
    };
    int round = 0;
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(std::string(r.table) + " " + r.when);
        // A check of its own for each refusal, counted alike: A01 one over, B01 half short of what the
        // rounds before left. Its gain posts as the check ends.
        const QString bookedA = QString::number(10 + round), countedA = QString::number(11 + round);
        const QString bookedB = QString::number(8 - 0.5 * round), countedB = QString::number(7.5 - 0.5 * round);
        ++round;
        ASSERT_NO_FATAL_FAILURE(beginCount());
        ASSERT_NO_FATAL_FAILURE(countGainAndLoss(countedA, countedB));
        ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 现在可以结束盘库操作,保存盘库记录吗?
        ui.answerInput(QStringLiteral("9101"));
        // Automatic posting of losses off: the loss is left to the differences view.
        workspace->settings.AutoUpdate[1] = false;
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
        workspace->settings.AutoUpdate[1] = true;
        const QString gain = "A01|一号库|" + bookedA + "|" + countedA + "|1|5";
        const QString open = "B01|一号库|" + bookedB + "|" + countedB + "|0|<null>";
        const QStringList lines = checkLines();
        ASSERT_EQ(lines.mid(lines.size() - 2), (QStringList{gain, open}));
        const QStringList before = postedState();
        const QStringList checkBefore = checkState();

        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录,容易导致数据混乱...
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
        ASSERT_TRUE(program->view.StockEditMode);
        {
            RefusedWrite refused(db(), QString::fromUtf8(r.table), r.write, QString::fromUtf8(r.when).arg(b));
            ui.clear();
            ui.answerInput(QStringLiteral("9102"));
            ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
            ASSERT_FALSE(ui.messages.isEmpty());
            EXPECT_EQ(postedState(), before);
            EXPECT_EQ(checkState(), checkBefore);
            EXPECT_EQ(stock()->recordCount(), 2);
        }
        ui.clear();
        ui.answerInput(QStringLiteral("9102"));
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
        EXPECT_EQ(ui.prompts, QStringList{"请输入处理单号:"});
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        const QStringList after = checkLines();
        EXPECT_EQ(after.mid(after.size() - 2), (QStringList{gain, "B01|一号库|" + bookedB + "|" + countedB + "|1|1.25"}));
        const QStringList processing =
            rows(QStringLiteral("SELECT 处理单号, ID, 货位, 数量, 单价, 价值 FROM 处理记录表 ORDER BY M_ID"));
        EXPECT_EQ(processing.size(), 2 * round);
        EXPECT_EQ(processing.last(), "9102|" + b + "|一号库|0.5|2.5|1.25");
        EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|" + countedA, "B01|一号库|" + countedB}));
        // Back to the check lines, the edit mode off, as before the next check.
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_2")));
    }
}

// Counts with four decimals and a count of nothing, typed into a running check, the account set
// closed and opened again before the check ends: every count comes back as typed, the check still
// runs, and ending it posts from those counts.
TEST_F(CheckRefusedWritesScenario, CountsTypedReadBackUnchangedAfterTheSetIsOpenedAgain)
{
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("B01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    ASSERT_NO_FATAL_FAILURE(beginCount());
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("10.1234")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("0")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("二号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("3.5")));
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    const QStringList typed{"A01|一号库|10|10.1234|0|<null>", "B01|一号库|5|0|0|<null>", "B01|二号库|3|3.5|0|<null>"};
    ASSERT_EQ(checkLines(), typed);
    const QStringList shown = column(stock(), QStringLiteral("实际数量"));

    ASSERT_NO_FATAL_FAILURE(openAgain());
    ASSERT_EQ(program->view.StockViewKind, 6);
    EXPECT_TRUE(program->view.StockEditMode);
    EXPECT_EQ(checkLines(), typed);
    EXPECT_EQ(column(stock(), QStringLiteral("实际数量")), shown);
    EXPECT_EQ(shown, (QStringList{"10.1234", "0", "3.5"}));

    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9101"));
    ui.answerInput(QStringLiteral("9102"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.prompts, (QStringList{"请输入处理单号:", "请输入处理单号:"}));
    // The gains at the average prices (5 and 2.5), the loss at the layer it empties (2.5).
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|10.1234|1|0.617", "B01|一号库|5|0|1|12.5",
                                        "B01|二号库|3|3.5|1|1.25"}));
    // B01 in 一号库 is gone altogether: a position the count found empty holds no stock row.
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|10.1234", "B01|二号库|3.5"}));
}

} // namespace
} // namespace kv::test
