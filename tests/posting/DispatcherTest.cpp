// The dispatcher: clock check, confirmation, the last document number, view refresh and heartbeat,
// one message per failing line with the file unchanged, the registration retry of result 2, and a
// posting that stands when something after its commit fails.
#include "DispatcherFixture.h"

#include "core/SysValues.h"

namespace kv::test {
namespace {

// Reads narrow literals as UTF-8, so the case tables below can hold Chinese names as plain const
// char pointers.
QString s(const char *text) { return QString::fromUtf8(text); }

// Each test starts from one goods item, 10 screws at 一号库 worth 20, with the record view on the
// register of kind 0. Quantities expected below therefore build on these 10.
class PostingDispatcher : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        // The base set-up must come first: the screw is written through db, which the fixture can
        // use only after its own set-up has run.
        DispatcherFixture::SetUp();
        screw = addScrewInStock();
    }
    // Brings in 5 screws at 3, total 15, on top of the 10 in stock. Only the document number
    // varies, so tests can tell rows apart by it.
    GoodInfLine stockIn(const char *no = "1001")
    {
        return line(s("螺丝"), s("一号库"), s("5"), s("3"), s("15"), s("五金厂"), s(no));
    }
    QString inRows() { return value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")); }
    // What the registration window does when the user registers the goods as N01 without stock.
    void registerAsN01WithoutStock(const QStringList &texts, const QStringList &values)
    {
        // Starts from an empty line of kind 5 so that every slot exists, then overwrites the texts
        // with those the dispatcher handed to the window.
        GoodInfLine reg = GoodInfLine::empty(5);
        for (int i = 0; i < texts.size(); ++i)
            reg.sTexts[i] = texts.at(i);
        // Values 1 and 2 are passed on as the dispatcher offered them; slot 4 is the goods code,
        // under which the tests later find the new goods.
        reg.sValues = {QStringLiteral("170"), values.at(1), values.at(2), QStringLiteral("0"), QStringLiteral("N01"),
                       QStringLiteral("0"), QStringLiteral("0")};
        QString none;
        // This call is nested: the outer PostDocument is still waiting inside
        // showGoodsRegistration and shares ctx, hosts and state with it. The registration must be
        // done before control returns, or the outer call has no goods to retry its line with.
        EXPECT_EQ(PostDocument(*ctx, hosts, reg.sTexts, reg.sValues, none), code(PostResult::Done));
    }

    long screw = 0;
};

TEST_F(PostingDispatcher, PostingCommitsRefreshesAndSwitchesTheHeartbeatBack)
{
    ASSERT_EQ(post(0, stockIn()), code(PostResult::Done));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(db->inTransaction());
    // The whole list is compared, so a second switching or a missing one fails as well as a wrong
    // order: off before the work, on after it.
    EXPECT_EQ(views->heartbeat, (QList<bool>{false, true}));
    EXPECT_EQ(views->recordRequeries, 1);
    EXPECT_EQ(views->stockRequeries, 1);
    // The braces build a list with the single entry 3, not a list of three entries.
    EXPECT_EQ(views->totals, QList<int>{3});
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    // This text is replaced by the idle text before PostDocument returns, so only the history can
    // show that it appeared.
    EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("正在处理数据,请稍候...")));
    // Writing the lock row leaves it changed only in its flag.
    EXPECT_EQ(value(QStringLiteral("SELECT No FROM 系统信息表 WHERE ID=1")), QStringLiteral("1"));
}

TEST_F(PostingDispatcher, NumberStepWritesTheLastNumberOnlyWhenItChanges)
{
    // posted is the number on the line, last the number the window remembers from before. written
    // says whether the dispatcher has to store posted as the new last number.
    struct Case { const char *name; bool alpha; const char *posted; const char *last; bool written; };
    const Case cases[] = {
        {"same number", false, "1001", "1001", false},
        {"new number", false, "1002", "1001", true},
        {"same number read from its start", false, "1003", "1003号", false},
        {"empty last number", false, "7", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.AlphaNo = c.alpha;
        // The marker makes a write visible even where posted equals last: with 1001 stored
        // beforehand, writing 1001 again would look like no write at all.
        SetSysValue(QStringLiteral("LastCode0"), QStringLiteral("marker"), *db, ui);
        ASSERT_EQ(post(0, stockIn(c.posted), s(c.last)), code(PostResult::Done)) << ui.lastMessage().toStdString();
        const QString stored = GetSysValue(QStringLiteral("LastCode0"), QString(), *db, ui);
        EXPECT_EQ(stored, c.written ? s(c.posted) : QStringLiteral("marker"));
        // post() copies the by-reference last number back into lastCode. Without a write it keeps
        // the form it was given, so the third case still holds 1003号 and not 1003.
        EXPECT_EQ(lastCode, c.written ? s(c.posted) : s(c.last));
        if (!c.alpha) {
            // The view moves to the posted document in either case, whether or not the last number
            // was stored.
            EXPECT_EQ(views->recordView()->text(QStringLiteral("入库单号")), s(c.posted));
        }
    }
}

TEST_F(PostingDispatcher, SummaryViewIsRequeriedButNotMovedToTheNewNumber)
{
    ASSERT_EQ(post(0, stockIn("1001")), code(PostResult::Done));
    ASSERT_EQ(post(0, stockIn("1002")), code(PostResult::Done));
    EXPECT_EQ(views->recordView()->text(QStringLiteral("入库单号")), QStringLiteral("1002"));
    // Moves away from 1002 to the first row, so that the final check can tell a view left at the
    // start from one moved to 1003.
    views->recordView()->moveFirst();
    state.SummaryMode = 1;
    ASSERT_EQ(post(0, stockIn("1003")), code(PostResult::Done));
    // The third row shows that the view was requeried; the check after it shows that no search for
    // 1003 followed.
    EXPECT_EQ(views->recordView()->count(), 3);
    EXPECT_EQ(views->recordView()->text(QStringLiteral("入库单号")), QStringLiteral("1001"));
}

TEST_F(PostingDispatcher, DeclinedConfirmationPostsNothingAndSaysNothing)
{
    settings.AffirmNeeded = true;
    ui.answer(MsgAnswer::No);
    EXPECT_EQ(post(0, stockIn()), code(PostResult::Declined));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("您确认要提交的数据正确无误吗?"));
    EXPECT_EQ(ui.messages[0].answer, MsgAnswer::No);
    EXPECT_EQ(inRows(), QStringLiteral("0"));
    // Empty, and not off and on again: the refusal ends the call before the heartbeat is touched.
    EXPECT_TRUE(views->heartbeat.isEmpty());
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));

    // Drops the messages of the refused attempt. AffirmNeeded is still on, so the second attempt
    // asks again and needs an answer of its own.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(post(0, stockIn()), code(PostResult::Done));
    EXPECT_EQ(inRows(), QStringLiteral("1"));
}

TEST_F(PostingDispatcher, ClockBehindTheLastUseCanBeCorrectedOrGivenUp)
{
    QDateTime lastUse = clock.addSecs(3600);
    // Captures lastUse by reference, so the new value assigned further down is what the dispatcher
    // gets at its next check.
    hosts.lastUseTime = [&] { return lastUse; };
    const QString warning = QStringLiteral("对不起!本软件检测到您计算机的时间不正常!请调整后再按确定.");

    // The user gives up: nothing is opened, nothing posted.
    ui.answer(MsgAnswer::Ok);
    // Ok makes the dispatcher check the clock again. It is still an hour behind, so the warning
    // comes a second time and Cancel ends the call, which gives the two messages expected.
    ui.answer(MsgAnswer::Cancel);
    EXPECT_EQ(post(0, stockIn()), code(PostResult::Declined));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, warning);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(inRows(), QStringLiteral("0"));
    EXPECT_TRUE(views->heartbeat.isEmpty());

    // Within 0.005 day of the last use is no fault.
    ui.clear();
    // 0.005 day is 0.005 * 86400 = 432 seconds, so this stands exactly on the limit and shows that
    // the limit itself is still accepted.
    lastUse = clock.addSecs(432);
    EXPECT_EQ(post(0, stockIn()), code(PostResult::Done));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(PostingDispatcher, FailingLinesLeaveTheFileUnchangedAndShowOneMessage)
{
    // The kit serves the last case only. It has a component, so the refusal is due to its being a
    // kit and not to an empty composition.
    const long kit = addGoods(QStringLiteral("K01"), QStringLiteral("工具包"), true);
    addComponent(kit, screw, "1", "2");
    addMode(s("收料"), 0, 0);
    struct Case { const char *name; int kind; GoodInfLine line; PostResult result; QString message; MsgIcon icon; };
    // Each line is meant to fail for one reason. The shortage asks for 12.5 where 10 are held, and
    // its message must name the 10; the position 二号库 holds no screws at all.
    const Case cases[] = {
        {"shortage", 1, line(s("螺丝"), s("一号库"), s("12.5"), {}, {}, s("车间"), s("2001")), PostResult::QuantityShort,
         QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:10 个."), MsgIcon::Information},
        {"unregistered goods out", 1, line(s("无此货"), s("一号库"), s("1"), {}, {}, s("车间"), s("2001")), PostResult::NotRegistered,
         QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!"), MsgIcon::Information},
        {"not at that position", 1, line(s("螺丝"), s("二号库"), s("1"), {}, {}, s("车间"), s("2001")), PostResult::NotAtPosition,
         QStringLiteral("对不起,您所选择的货位中,没有该类货品!"), MsgIcon::Information},
        {"value too long", 0, line(s("螺丝"), QString(30, QChar(0x5e93)), s("1"), s("2"), s("2"), s("五金厂")), PostResult::ValueTooLong,
         QStringLiteral("对不起!您输入的某个信息字数太多,或者数字格式不合法!"), MsgIcon::Information},
        {"handler too long", 0, [] {
             GoodInfLine l = line(QString::fromUtf8("螺丝"), QString::fromUtf8("一号库"), QStringLiteral("1"),
                                  QStringLiteral("2"), QStringLiteral("2"));
             // The handler is no parameter of the line() calls used here, so this case builds its
             // line in place and then sets the overlong text.
             l.sTexts[LineText::Handler] = QString(40, QChar(0x5f20));
             return l;
         }(), PostResult::ValueTooLong, QStringLiteral("对不起!您输入的某个信息字数太多,或者数字格式不合法!"), MsgIcon::Information},
        {"same position", 2, line(s("螺丝"), s("一号库"), s("1"), {}, {}, s("一号库"), s("3001")), PostResult::SamePosition,
         QStringLiteral("对不起!原货位与目的货位相同!"), MsgIcon::Information},
        {"quantity that is no number", 0, line(s("螺丝"), s("一号库"), s("x"), s("2"), s("2"), s("五金厂")), PostResult::Failed,
         QStringLiteral("对不起!数据处理过程中出现异常错误.处理过程被安全撤消!"), MsgIcon::Warning},
        {"kit in processing", 3, processingLine(s("工具包"), s("一号库"), s("1"), s("收料"), s("1"), s("1")), PostResult::KitInProcessing,
         QStringLiteral("对不起,系统不支持处理登记的套件处理!"), MsgIcon::Information},
    };
    // Taken once, after the kit and the mode are saved. All cases compare with this same state, so
    // a change left behind by one case also shows in those after it.
    const QStringList before = dump();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        // The view host lives for the whole test and keeps adding to its list, so each case needs
        // a fresh one for the exact comparison below.
        views->heartbeat.clear();
        useMode(s("收料"));
        views->show(c.kind);
        EXPECT_EQ(post(c.kind, c.line), code(c.result));
        EXPECT_EQ(dump(), before);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].icon, c.icon);
        EXPECT_FALSE(db->inTransaction());
        // Unlike a declined confirmation, these failures come after the heartbeat was switched
        // off, so it must be switched on again on the error path too.
        EXPECT_EQ(views->heartbeat, (QList<bool>{false, true}));
        EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    }
}

TEST_F(PostingDispatcher, UnregisteredGoodsAreRegisteredAndTheLineRetried)
{
    registration.register_ = [this](const QStringList &texts, const QStringList &values) {
        // The dispatcher switches to kind 5 before it opens the window, and the nested posting
        // relies on that. The check for kind 0 after the posting shows that it is switched back.
        EXPECT_EQ(state.EntryMode, 5);
        registerAsN01WithoutStock(texts, values);
    };
    ui.answer(MsgAnswer::Yes);
    views->show(0);
    ASSERT_EQ(post(0, line(s("新品"), s("一号库"), s("4"), s("2.5"), s("10"), s("五金厂"), s("1001"))), code(PostResult::Done));
    ASSERT_EQ(registration.shown, 1);
    EXPECT_EQ(registration.shownTexts.size(), 7);
    // Slot 1 is the quantity and is offered as 0 although the line brings 4. The retried line adds
    // the 4 itself, so offering them here could count them twice.
    EXPECT_EQ(registration.shownValues.value(1), QStringLiteral("0"));
    EXPECT_EQ(registration.shownValues.value(2), QStringLiteral("2.5"));
    EXPECT_EQ(state.EntryMode, 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!现在创建吗?"));
    // One record under the new code, 4 at 2.5 making 10, shows that the line was posted once after
    // the registration and not lost or doubled.
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.数量, r.总额 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID=r.ID")),
              QStringList{QStringLiteral("N01|4|10")});
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

// A modified line that names goods not yet registered: the user registers them in the middle, and
// the line then replaces the record the user chose to modify, not another one the registration's
// refresh of the record view left current.
TEST_F(PostingDispatcher, AModificationRetriedAfterARegistrationReplacesTheChosenRecord)
{
    // Two documents are needed: with one row only, a view that lost its place would still stand on
    // the right record.
    views->show(0);
    ASSERT_EQ(post(0, line(s("螺丝"), s("一号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001"))), code(PostResult::Done));
    ASSERT_EQ(post(0, line(s("螺丝"), s("二号库"), s("2"), s("3"), s("6"), s("五金厂"), s("1002"))), code(PostResult::Done));
    registration.register_ = [this](const QStringList &texts, const QStringList &values) {
        registerAsN01WithoutStock(texts, values);
    };
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    views->show(0);
    // Chooses the second row. The nested registration refreshes the view, after which 1001 may be
    // current, so the dispatcher has to remember this choice itself.
    ASSERT_TRUE(views->recordView()->findFirst(QStringLiteral("入库单号=1002")));
    state.ModifyMode = 1;
    EXPECT_EQ(post(0, line(s("新品"), s("一号库"), s("4"), s("2.5"), s("10"), s("五金厂"), s("1002")), QStringLiteral("1002")),
              code(PostResult::Done))
        << ui.lastMessage().toStdString();
    state.ModifyMode = 0;
    EXPECT_EQ(registration.shown, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT r.入库单号, g.货品编码, r.货位, r.数量 FROM 入库记录表 r "
                                  "JOIN 货品信息表 g ON g.ID=r.ID ORDER BY r.入库单号")),
              (QStringList{QStringLiteral("1001|A01|一号库|5"), QStringLiteral("1002|N01|一号库|4")}));
    // The 10 at the start and the 5 of document 1001 make 15. 二号库 is gone because the 2 of the old
    // record 1002 were taken back.
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|15")});
    EXPECT_TRUE(invariantBreaks().isEmpty());
    // cancel() sets this same flag to make PostDocument cancel, so if it stayed set the next
    // posting would be taken for a cancel.
    EXPECT_FALSE(state.UndoInProgress);
}

TEST_F(PostingDispatcher, UnregisteredGoodsDeclinedLeavesNothing)
{
    ui.answer(MsgAnswer::No);
    const QStringList before = dump();
    // Refusing to register gives the same result as a kind that cannot register, and the question
    // stays the only message.
    EXPECT_EQ(post(0, line(s("新品"), s("一号库"), s("4"), s("2.5"), s("10"), s("五金厂"))), code(PostResult::NotRegistered));
    EXPECT_EQ(registration.shown, 0);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(PostingDispatcher, ProcessingLineOfAGoodsInModeIsRetriedAsProcessing)
{
    addMode(s("收料"), 0, 0);
    useMode(s("收料"));
    // Registers under N02 with zero in the other values, so the goods start empty and whatever
    // stock they get comes from the processing line.
    registration.register_ = [this](const QStringList &texts, const QStringList &) {
        GoodInfLine reg = GoodInfLine::empty(5);
        for (int i = 0; i < texts.size(); ++i)
            reg.sTexts[i] = texts.at(i);
        reg.sValues = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("N02"), QStringLiteral("0"), QStringLiteral("0")};
        QString none;
        PostDocument(*ctx, hosts, reg.sTexts, reg.sValues, none);
    };
    ui.answer(MsgAnswer::Yes);
    views->show(3);
    ASSERT_EQ(post(3, processingLine(s("新品"), s("一号库"), s("2"), s("收料"), s("3"), s("6"))), code(PostResult::Done));
    // The nested call ran as kind 5, so the dispatcher must return to kind 3 for the retry. A line
    // retried as a stock-in would show up in 入库记录表 instead.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("0"));
}

TEST_F(PostingDispatcher, StockQueryOpensNothing)
{
    GoodInfLine q = line(s("螺丝"), s("一号库"), QString());
    EXPECT_EQ(post(6, q), code(PostResult::Done));
    // post() hands its own copy of the line to PostDocument and keeps it in lastLine; the stock
    // found, 10, comes back in value slot 1.
    EXPECT_EQ(lastLine.sValues.at(1), QStringLiteral("10"));
    EXPECT_TRUE(views->heartbeat.isEmpty());
    EXPECT_EQ(views->recordRequeries + views->stockRequeries, 0);
    // Still 0, where a posting leaves 1: a query does not write the lock row.
    EXPECT_EQ(value(QStringLiteral("SELECT No FROM 系统信息表 WHERE ID=1")), QStringLiteral("0"));
    // Under the stock-out register unknown goods bring a plain notice. Under kind 0 the dispatcher
    // would ask a question, for which no answer is prepared here.
    views->show(1);
    EXPECT_EQ(post(6, line(s("无此货"), s("一号库"), QString())), code(PostResult::NotRegistered));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!"));
}

// A stock query of unknown goods offers the registration where the record view's kind brings goods
// in (stock-in, or processing under a goods-in mode), and only says so elsewhere.
TEST_F(PostingDispatcher, StockQueryOfUnknownGoodsAsksOnlyWhereGoodsComeIn)
{
    // The second argument is the direction: 0 brings goods in, 1 takes them out. View 3 appears
    // twice below because its outcome depends on that and not on the kind alone.
    addMode(s("加工入库"), 0, 0);
    addMode(s("加工出库"), 1, 0);
    const QString question = QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!现在创建吗?");
    const QString notice = QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!");
    struct Case { int view; const char *mode; QString message; };
    const Case cases[] = {
        {0, "", question}, {1, "", notice}, {2, "", notice}, {3, "加工入库", question}, {3, "加工出库", notice},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.view) + c.mode);
        // The entry kind is 6 in every case, so the dispatcher has to learn the kind of the
        // register from the view, whose goodDir() returns what show() was given.
        views->show(c.view);
        if (*c.mode)
            useMode(s(c.mode));
        ui.clear();
        ui.answer(MsgAnswer::No);
        EXPECT_EQ(post(6, line(s("无此货"), s("一号库"), QString())), code(PostResult::NotRegistered));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(registration.shown, 0);
        EXPECT_EQ(state.EntryMode, 6);
    }
}

TEST_F(PostingDispatcher, ErrorAfterTheCommitLeavesThePostingStandingAndSaysSo)
{
    // Makes requeryRecordView throw. The refresh runs after the commit, so the record can no
    // longer be rolled back and the result has to stay Done.
    views->failRequery = true;
    EXPECT_EQ(post(0, stockIn()), code(PostResult::Done));
    EXPECT_EQ(inRows(), QStringLiteral("1"));
    EXPECT_FALSE(db->inTransaction());
    ASSERT_EQ(ui.messages.size(), 1);
    // Only the fixed beginning is compared; the text after the colon is left open.
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("数据已经成功提交,但随后出现错误:")));
    EXPECT_EQ(views->heartbeat.last(), true);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_F(PostingDispatcher, CancelWithoutARecordFailsSafely)
{
    views->show(0);   // no rows
    const QStringList before = dump();
    // No criterion is given, so the cancel goes for the current row, which an empty view does not
    // have. The error must end in the general failure message with the tables as they were.
    EXPECT_EQ(cancel(0), code(PostResult::Failed));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据处理过程中出现异常错误.处理过程被安全撤消!"));
}

TEST_F(PostingDispatcher, WriterLockHeldElsewhereGivesTheSharingConflict)
{
    OpenOptions options;
    options.password = kTestPassword;
    // A short wait lets the blocked attempt give up after about 200 ms instead of holding up the
    // test.
    options.lockWait = std::chrono::milliseconds(200);
    std::unique_ptr<Database> second = Database::open(path, options);
    // A second connection to the same file that shares settings, state and ui with the first, so
    // its messages can be read from the same ui.
    PostingContext other{*second, settings, state, ui, [this] { return clock; }};
    // Without hosts there are no views, no registration window and no last use time; PostDocument
    // has to manage without them.
    PostingHosts none;

    // The first connection takes the lock row inside an open transaction and keeps it until
    // commitTrans, so the second one finds the writer lock taken.
    db->beginTrans();
    ASSERT_TRUE(LockSysRecord(*db, ui));
    GoodInfLine l = stockIn();
    QString last;
    // Set by hand because post() is bypassed; that helper works on the first connection.
    state.EntryMode = 0;
    EXPECT_EQ(PostDocument(other, none, l.sTexts, l.sValues, last), code(PostResult::SharingConflict));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,发生共享冲突!请稍候再试!"));
    EXPECT_FALSE(second->inTransaction());
    db->commitTrans();

    // The same line goes through once the lock is released, so the conflict left neither the line
    // nor the second connection unusable.
    EXPECT_EQ(PostDocument(other, none, l.sTexts, l.sValues, last), code(PostResult::Done));
    EXPECT_EQ(inRows(), QStringLiteral("1"));
}

} // namespace
} // namespace kv::test
