// A posting, a cancel and a modification each write several tables in turn; here the account set
// refuses one of those writes at a time, as a full disk or a locked file refuses it on a user's
// machine. Whatever step is refused, the user hears of a failure, the account set is exactly as it
// was, and the same work done again once the writes go through gives what it would have given at
// the first try.
#include "DispatcherFixture.h"

#include "core/SysValues.h"
#include "support/ActingWhileAsked.h"
#include "support/RefusedWrite.h"

namespace kv::test {
namespace {

using Write = RefusedWrite::Write;

struct Refusal
{
    const char *table;
    Write write;
    const char *when = "";
};

QString s(const char *text) { return QString::fromUtf8(text); }

// A line handled by an employee no posting has named yet.
GoodInfLine handledBy(GoodInfLine l, const QString &handler)
{
    l.sTexts[LineText::Handler] = handler;
    return l;
}

const char *writeName(Write w)
{
    return w == Write::Insert ? "insert" : w == Write::Update ? "update" : "delete";
}

// Every write a posting or a cancel of any kind may make.
const Refusal kRefusals[] = {
    {"客户信息表", Write::Insert},
    {"雇员信息表", Write::Insert},
    {"系统信息表", Write::Update, "NEW.ID=1"},
    {"客户信息表", Write::Update},
    {"雇员信息表", Write::Update},
    {"当前库存表", Write::Insert},
    {"当前库存表", Write::Update},
    {"当前库存表", Write::Delete},
    {"库存序列表", Write::Insert},
    {"库存序列表", Write::Update},
    {"库存序列表", Write::Delete},
    {"货品信息表", Write::Insert},
    {"货品信息表", Write::Update},
    {"入库记录表", Write::Insert},
    {"入库记录表", Write::Delete},
    {"出库记录表", Write::Insert},
    {"出库记录表", Write::Delete},
    {"调拨记录表", Write::Insert},
    {"调拨记录表", Write::Delete},
    {"处理记录表", Write::Insert},
    {"处理记录表", Write::Update},
    {"处理记录表", Write::Delete},
};

struct Operation
{
    const char *name;
    int kind;
    GoodInfLine line;
    QString mode;
};

class RefusedStep : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        // 螺丝: one layer. 螺母: two layers at different prices. 工具包: a kit of both.
        screw = addScrewInStock();
        nut = addGoods(QStringLiteral("B01"), QStringLiteral("螺母"), false, money("13"));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=1.3 WHERE ID=?"), {qlonglong(nut)});
        addStock(nut, QStringLiteral("一号库"), "10");
        addLayer(nut, "4", "1", "4", "2024-01-01 08:00:00");
        addLayer(nut, "6", "1.5", "9", "2024-01-15 08:00:00");
        const long kit = addGoods(QStringLiteral("K01"), QStringLiteral("工具包"), true);
        addComponent(kit, screw, "2", "1.5");
        addComponent(kit, nut, "1", "3");
        addMode(QStringLiteral("加工入库"), 0, 0);
        addMode(QStringLiteral("加工出库"), 1, 3);
        ASSERT_TRUE(invariantBreaks().isEmpty());
    }

    // What a posting leaves behind, without the processing rows' own counter, which a rolled-back
    // attempt may leave used up.
    QStringList outcome()
    {
        QStringList out;
        bool inDump = false;
        for (const QString &line : dump()) {
            if (line.startsWith(QLatin1Char('[')))
                inDump = line == QStringLiteral("[dump]");
            if (!inDump)
                out << line;
        }
        out << QStringLiteral("[dump rows]")
            << rows(QStringLiteral("SELECT ID, 处理单号, 货位, 单价, 数量, 价值, 相关数量, 相关价值, 时间, RalRecs_ID "
                                   "FROM 处理记录表 ORDER BY M_ID"));
        return out;
    }
    QStringList partners()
    {
        return rows(QStringLiteral("SELECT 客户名称, Supplier, Customer, Relative FROM 客户信息表 ORDER BY Cus_ID"))
               + rows(QStringLiteral("SELECT 姓名, ITrans, OTrans, MTrans, DTrans FROM 雇员信息表 ORDER BY Emp_ID"));
    }
    QString lastCodes() { return rows(QStringLiteral("SELECT Type, Value FROM 系统信息表 WHERE Type LIKE 'LastCode%' ORDER BY Type")).join(QLatin1Char(';')); }

    std::unique_ptr<RefusedWrite> refuse(const Refusal &r)
    {
        return std::make_unique<RefusedWrite>(*db, s(r.table), r.write, s(r.when));
    }

    // A refused attempt: a failure told with a refusal, not a success, and nothing kept.
    void expectRefusedAndUnchanged(int result, const QStringList &before, const QStringList &partnersBefore,
                                   const QString &codesBefore)
    {
        EXPECT_NE(result, code(PostResult::Done));
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("对不起"))) << ui.lastMessage().toStdString();
        EXPECT_FALSE(ui.lastMessage().contains(QStringLiteral("成功"))) << ui.lastMessage().toStdString();
        EXPECT_FALSE(db->inTransaction());
        EXPECT_FALSE(state.UndoInProgress);
        EXPECT_EQ(outcome(), before);
        EXPECT_EQ(partners(), partnersBefore);
        EXPECT_EQ(lastCodes(), codesBefore);
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
    }

    QList<Operation> operations()
    {
        return {
            {"stock-in", 0, line(s("螺丝"), s("二号库"), s("5"), s("3.1234"), s("15.617"), s("五金厂"), s("1001")), {}},
            {"stock-out through two layers", 1, handledBy(line(s("螺母"), s("一号库"), s("5"), {}, {}, s("车间"), s("2001")), s("李四")), {}},
            {"stock-out of everything", 1, line(s("螺丝"), s("一号库"), s("10"), {}, {}, s("车间"), s("2001")), {}},
            {"transfer", 2, line(s("螺丝"), s("一号库"), s("3"), {}, {}, s("二号库"), s("3001")), {}},
            {"transfer of everything", 2, line(s("螺母"), s("一号库"), s("10"), {}, {}, s("二号库"), s("3001")), {}},
            {"processing in", 3, processingLine(s("螺丝"), s("三号库"), s("2"), s("加工入库"), s("4"), s("8")), s("加工入库")},
            {"processing out", 3, processingLine(s("螺母"), s("一号库"), s("5"), s("加工出库")), s("加工出库")},
        };
    }

    long screw = 0;
    long nut = 0;
};

TEST_F(RefusedStep, APostingRefusedAtAnyStepKeepsNothingAndTheRetryPostsItOnce)
{
    for (const Operation &op : operations()) {
        SCOPED_TRACE(op.name);
        const QStringList before = outcome();
        const QString codesBefore = lastCodes();
        QStringList reference;
        QStringList partnersAfter;
        QString codesAfter;
        for (const Refusal &r : kRefusals) {
            SCOPED_TRACE(std::string(r.table) + " " + writeName(r.write));
            const QStringList partnersBefore = partners();
            if (!op.mode.isEmpty())
                useMode(op.mode);
            views->show(op.kind);
            ui.clear();
            std::unique_ptr<RefusedWrite> refused = refuse(r);
            const int result = post(op.kind, op.line);
            refused->lift();
            const bool reached = result != code(PostResult::Done);
            if (reached)
                expectRefusedAndUnchanged(result, before, partnersBefore, codesBefore);

            // Once the writes go through, the same line posts once, as it would have at the first try.
            if (reached) {
                if (!op.mode.isEmpty())
                    useMode(op.mode);
                views->show(op.kind);
                ui.clear();
                ASSERT_EQ(post(op.kind, op.line), code(PostResult::Done)) << ui.lastMessage().toStdString();
            }
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
            if (reference.isEmpty()) {
                reference = outcome();
                partnersAfter = partners();
                codesAfter = lastCodes();
                EXPECT_NE(reference, before);
            } else {
                EXPECT_EQ(outcome(), reference);
                EXPECT_EQ(partners(), partnersAfter);
                EXPECT_EQ(lastCodes(), codesAfter);
            }

            // Taken back, for the next refusal to meet the same account set.
            ui.clear();
            ASSERT_EQ(cancel(op.kind), code(PostResult::Done)) << ui.lastMessage().toStdString();
            EXPECT_EQ(outcome(), before);
        }
        // The partners a posting named stay after its cancel; the next operation starts from here.
        EXPECT_EQ(partners(), partnersAfter);
    }
}

// A kit line writes a row per component and one for the kit: a refusal at any of them keeps none,
// and the line posted again adds what the first posting of it added.
TEST_F(RefusedStep, AKitLineRefusedAtAnyStepKeepsNoComponentAndTheRetryPostsItOnce)
{
    const Operation kitLines[] = {
        {"stock-in of a kit", 0, line(s("工具包"), s("一号库"), s("3"), s("6"), s("20"), s("五金厂"), s("1001")), {}},
        {"stock-out of a kit", 1, line(s("工具包"), s("一号库"), s("2"), {}, {}, s("车间"), s("2001")), {}},
        {"transfer of a kit", 2, line(s("工具包"), s("一号库"), s("1"), {}, {}, s("二号库"), s("3001")), {}},
    };
    auto recordRows = [this](int kind) {
        return value(QStringLiteral("SELECT COUNT(*) FROM ") + RecordTableName(kind)).toInt();
    };
    QMap<int, int> rowsPerLine;
    for (const Refusal &r : kRefusals) {
        SCOPED_TRACE(std::string(r.table) + " " + writeName(r.write));
        for (const Operation &op : kitLines) {
            SCOPED_TRACE(op.name);
            const QStringList before = outcome();
            const QStringList partnersBefore = partners();
            const QString codesBefore = lastCodes();
            const int rowsBefore = recordRows(op.kind);
            views->show(op.kind);
            ui.clear();
            std::unique_ptr<RefusedWrite> refused = refuse(r);
            const int result = post(op.kind, op.line, QString::fromLatin1("0"));
            refused->lift();
            if (result != code(PostResult::Done)) {
                expectRefusedAndUnchanged(result, before, partnersBefore, codesBefore);
                views->show(op.kind);
                ui.clear();
                ASSERT_EQ(post(op.kind, op.line, QString::fromLatin1("0")), code(PostResult::Done))
                    << ui.lastMessage().toStdString();
            }
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
            const int added = recordRows(op.kind) - rowsBefore;
            if (!rowsPerLine.contains(op.kind))
                rowsPerLine[op.kind] = added;
            EXPECT_EQ(added, rowsPerLine.value(op.kind));
            EXPECT_EQ(added, 3);
        }
    }
}

TEST_F(RefusedStep, ACancelRefusedAtAnyStepKeepsTheRecordAndTheRetryTakesItBack)
{
    for (const Operation &op : operations()) {
        SCOPED_TRACE(op.name);
        const QStringList before = outcome();
        if (!op.mode.isEmpty())
            useMode(op.mode);
        views->show(op.kind);
        ASSERT_EQ(post(op.kind, op.line), code(PostResult::Done)) << ui.lastMessage().toStdString();
        for (const Refusal &r : kRefusals) {
            SCOPED_TRACE(std::string(r.table) + " " + writeName(r.write));
            const QStringList posted = outcome();
            const QStringList partnersPosted = partners();
            const QString codesPosted = lastCodes();
            ui.clear();
            views->show(op.kind);
            const QVariant record = views->recordView()->rowKey();
            std::unique_ptr<RefusedWrite> refused = refuse(r);
            GoodInfLine empty = GoodInfLine::empty(op.kind);
            QString noCode;
            state.UndoInProgress = true;
            const int result = PostDocument(*ctx, hosts, empty.sTexts, empty.sValues, noCode);
            state.UndoInProgress = false;
            refused->lift();
            if (result == code(PostResult::Done)) {
                // Not a write of this cancel: it went through; post the line again for the next one.
                EXPECT_EQ(outcome(), before);
                if (!op.mode.isEmpty())
                    useMode(op.mode);
                views->show(op.kind);
                ASSERT_EQ(post(op.kind, op.line), code(PostResult::Done)) << ui.lastMessage().toStdString();
                EXPECT_EQ(outcome(), posted);
                continue;
            }
            expectRefusedAndUnchanged(result, posted, partnersPosted, codesPosted);
            // The record the user chose is still the current one, for the retry.
            EXPECT_EQ(views->recordView()->rowKey(), record);
        }
        ui.clear();
        ASSERT_EQ(cancel(op.kind), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(outcome(), before);
    }
}

// A related processing line also offsets the row it relates to, and its cancel gives the offset back:
// a refusal at any step keeps the related row's offsets as they were.
TEST_F(RefusedStep, ARelatedProcessingLineRefusedAtAnyStepKeepsTheOffsetsOfItsMainRow)
{
    const long back = addMode(s("归还"), 1, 0, 1);
    addMode(s("借出"), 0, 0, 0, back);
    settings.CancelStrict = 0;
    useMode(s("借出"));
    views->show(3);
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("10"), s("借出"), s("3"), s("30"), s("3001"))),
              code(PostResult::Done));
    const long main = long(db->scalar(QStringLiteral("SELECT MAX(M_ID) FROM 处理记录表")).toLongLong());
    const GoodInfLine related = processingLine(s("螺丝"), s("一号库"), s("4"), s("归还"), s("3"), s("12"), s("3002"));
    const QStringList lent = outcome();
    QStringList returned;
    for (const Refusal &r : kRefusals) {
        SCOPED_TRACE(std::string(r.table) + " " + writeName(r.write));
        const QStringList partnersBefore = partners();
        const QString codesBefore = lastCodes();
        useMode(s("归还"), main, "4", "12");
        views->show(3);
        ui.clear();
        std::unique_ptr<RefusedWrite> refused = refuse(r);
        const int result = post(3, related);
        refused->lift();
        if (result != code(PostResult::Done)) {
            expectRefusedAndUnchanged(result, lent, partnersBefore, codesBefore);
            useMode(s("归还"), main, "4", "12");
            views->show(3);
            ui.clear();
            ASSERT_EQ(post(3, related), code(PostResult::Done)) << ui.lastMessage().toStdString();
        }
        EXPECT_EQ(value(QStringLiteral("SELECT 相关数量, 相关价值 FROM 处理记录表 WHERE M_ID=?"), {qlonglong(main)}),
                  QStringLiteral("6|18"));
        if (returned.isEmpty())
            returned = outcome();
        else
            EXPECT_EQ(outcome(), returned);

        // Its cancel refused at the same step: the offsets stay taken.
        const QString codesReturned = lastCodes();
        const QStringList partnersReturned = partners();
        ui.clear();
        refused = refuse(r);
        const int cancelled = cancel(3, QStringLiteral("处理单号=3002"));
        refused->lift();
        if (cancelled != code(PostResult::Done)) {
            expectRefusedAndUnchanged(cancelled, returned, partnersReturned, codesReturned);
            ui.clear();
            ASSERT_EQ(cancel(3, QStringLiteral("处理单号=3002")), code(PostResult::Done)) << ui.lastMessage().toStdString();
        }
        EXPECT_EQ(value(QStringLiteral("SELECT 相关数量, 相关价值 FROM 处理记录表 WHERE M_ID=?"), {qlonglong(main)}),
                  QStringLiteral("10|30"));
        EXPECT_EQ(outcome(), lent);
    }
}

// A goods item registered with its opening stock writes the goods row, its position and its layer:
// a refusal at any of them registers nothing, and the registration done again stores every figure
// as it was typed.
TEST_F(RefusedStep, ARegistrationRefusedAtAnyStepRegistersNothingAndTheRetryKeepsEveryFigure)
{
    GoodInfLine reg = GoodInfLine::empty(5);
    reg.sTexts[0] = s("五金");
    reg.sTexts[1] = s("垫圈");
    reg.sTexts[2] = s("Φ8");
    reg.sTexts[3] = s("二号库");
    reg.sTexts[4] = s("盒");
    // 增值税率, 数量, 单价, 总额, 货品编码, 内部单价, 警戒库存
    reg.sValues = {s("0"), s("2.5"), s("3.1234"), s("7.8085"), s("D01"), s("1.2345"), s("0.5")};
    const QString goodsRow = QStringLiteral(
        "SELECT 货品编码, 类别, 名称, 型号, 单位, 默认货位, 增值税率, 入库单价, 出库单价, 内部单价, 警戒库存, 库存总额, 平均单价 "
        "FROM 货品信息表 WHERE 货品编码='D01'");
    const QString expected = QStringLiteral("D01|五金|垫圈|Φ8|盒|二号库|0|3.1234|3.1234|1.2345|0.5|7.8085|3.1234");
    for (const Refusal &r : kRefusals) {
        SCOPED_TRACE(std::string(r.table) + " " + writeName(r.write));
        const QStringList before = outcome();
        ui.clear();
        std::unique_ptr<RefusedWrite> refused = refuse(r);
        int result = post(5, reg);
        refused->lift();
        if (result != code(PostResult::Done)) {
            expectRefusedAndUnchanged(result, before, partners(), lastCodes());
            EXPECT_EQ(value(goodsRow), QStringLiteral("<none>"));
            ui.clear();
            result = post(5, reg);
        }
        ASSERT_EQ(result, code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(goodsRow), expected);
        const long id = long(db->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='D01'")).toLongLong());
        EXPECT_EQ(positions(id), QStringList{QStringLiteral("二号库|2.5")});
        EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 WHERE ID=?"), {qlonglong(id)}),
                  QStringList{QStringLiteral("2.5|3.1234|7.8085")});
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
        // Gone again for the next refusal.
        db->exec(QStringLiteral("DELETE FROM 库存序列表 WHERE ID=?"), {qlonglong(id)});
        db->exec(QStringLiteral("DELETE FROM 当前库存表 WHERE ID=?"), {qlonglong(id)});
        db->exec(QStringLiteral("DELETE FROM 货品信息表 WHERE ID=?"), {qlonglong(id)});
        EXPECT_EQ(outcome(), before);
    }
}

// The last number of a kind is stored at the end of a posting: when the account set refuses it, the
// line stays posted and the user is told, but only once the posting has ended, so that no other
// workstation waits on the writer lock while the message is read.
TEST_F(RefusedStep, ALastNumberThatCannotBeStoredIsToldAfterThePostingHasEnded)
{
    ASSERT_TRUE(SetSysValue(QStringLiteral("LastCode0"), QStringLiteral("1000"), *db, ui));
    ActingWhileAsked asked{QString()};
    QList<bool> lockHeld;
    asked.meanwhile = [&] { lockHeld << db->inTransaction(); };
    PostingContext told{*db, settings, state, asked, [this] { return clock; }};
    RefusedWrite refused(*db, QStringLiteral("系统信息表"), Write::Update, QStringLiteral("NEW.Type='LastCode0'"));
    views->show(0);
    state.EntryMode = 0;
    GoodInfLine l = line(s("螺丝"), s("二号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001"));
    QString windowLast = QStringLiteral("1000");
    EXPECT_EQ(PostDocument(told, hosts, l.sTexts, l.sValues, windowLast, l.sExValues, l.sUserText).result,
              code(PostResult::Done));
    refused.lift();
    EXPECT_EQ(value(QStringLiteral("SELECT 入库单号, 数量 FROM 入库记录表")), QStringLiteral("1001|5"));
    EXPECT_EQ(value(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='LastCode0'")), QStringLiteral("1000"));
    // The refusal itself, then that the line was posted all the same.
    ASSERT_EQ(asked.messages.size(), 2);
    EXPECT_TRUE(asked.messages[0].text.contains(QStringLiteral("disk full"))) << asked.messages[0].text.toStdString();
    EXPECT_EQ(asked.messages[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(asked.messages[1].text.startsWith(QStringLiteral("数据已经成功提交"))) << asked.messages[1].text.toStdString();
    EXPECT_EQ(asked.messages[1].icon, MsgIcon::Warning);
    EXPECT_EQ(lockHeld, (QList<bool>{false, false}));
    EXPECT_FALSE(db->inTransaction());
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_F(RefusedStep, AModificationRefusedAtAnyStepKeepsTheOldRecordAndTheRetryReplacesIt)
{
    struct Change
    {
        const char *name;
        int kind;
        GoodInfLine first;
        GoodInfLine changed;
    };
    const Change changes[] = {
        {"stock-in", 0, line(s("螺丝"), s("二号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001")),
         line(s("螺母"), s("一号库"), s("6"), s("2.5"), s("15"), s("新厂"), s("1001"))},
        {"stock-out", 1, line(s("螺母"), s("一号库"), s("5"), {}, {}, s("车间"), s("2001")),
         line(s("螺丝"), s("一号库"), s("4"), {}, {}, s("新车间"), s("2001"))},
        {"transfer", 2, line(s("螺丝"), s("一号库"), s("3"), {}, {}, s("二号库"), s("3001")),
         line(s("螺母"), s("一号库"), s("2"), {}, {}, s("三号库"), s("3001"))},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        const QStringList before = outcome();
        views->show(c.kind);
        ASSERT_EQ(post(c.kind, c.first), code(PostResult::Done)) << ui.lastMessage().toStdString();
        const QStringList posted = outcome();
        QStringList reference;
        for (const Refusal &r : kRefusals) {
            SCOPED_TRACE(std::string(r.table) + " " + writeName(r.write));
            const QStringList partnersPosted = partners();
            const QString codesPosted = lastCodes();
            ui.clear();
            views->show(c.kind);
            std::unique_ptr<RefusedWrite> refused = refuse(r);
            state.ModifyMode = 1;
            const int result = post(c.kind, c.changed, c.first.sValues.at(0));
            state.ModifyMode = 0;
            refused->lift();
            if (result != code(PostResult::Done)) {
                expectRefusedAndUnchanged(result, posted, partnersPosted, codesPosted);
                ui.clear();
                views->show(c.kind);
                state.ModifyMode = 1;
                ASSERT_EQ(post(c.kind, c.changed, c.first.sValues.at(0)), code(PostResult::Done))
                    << ui.lastMessage().toStdString();
                state.ModifyMode = 0;
            }
            EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
            if (reference.isEmpty())
                reference = outcome();
            else
                EXPECT_EQ(outcome(), reference);
            // Back to the first line for the next refusal.
            views->show(c.kind);
            state.ModifyMode = 1;
            ASSERT_EQ(post(c.kind, c.first, c.first.sValues.at(0)), code(PostResult::Done)) << ui.lastMessage().toStdString();
            state.ModifyMode = 0;
            EXPECT_EQ(outcome(), posted);
        }
        ASSERT_EQ(cancel(c.kind), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(outcome(), before);
    }
}

} // namespace
} // namespace kv::test
