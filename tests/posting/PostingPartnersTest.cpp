// Partners by name, goods registration with automatic codes, the stock query, stock sums and the
// numbering of goods and kit batches.
#include "PostingFixture.h"

#include "posting/Partners.h"
#include "posting/PostResult.h"
#include "posting/Posters.h"
#include "posting/RecordRows.h"
#include "posting/StockMove.h"
#include "posting/VerifyGoods.h"

using namespace kv;
using namespace kv::test;

namespace {

class PostingPartners : public PostingFixture
{
protected:
    int registerLine(GoodInfLine &l)
    {
        Transaction t(*db);
        const int r = RegisterGoods(*ctx, l.sTexts, l.sValues);
        if (r == 0)
            t.commit();
        else
            t.rollback();
        return r;
    }
    static GoodInfLine registration(const QString &name, const QString &position, const QString &quantity,
                                    const QString &total, const QString &code = {})
    {
        GoodInfLine l = GoodInfLine::empty(5);
        l.sTexts = {QStringLiteral("工具"), name, QStringLiteral("大"), position, QStringLiteral("把"), QString(),
                    QString(), QString()};
        l.sValues = {QStringLiteral("170"), quantity, QStringLiteral("2"), total, code, QStringLiteral("1.5"),
                     QStringLiteral("10")};
        return l;
    }
};

} // namespace

TEST_F(PostingPartners, OnePartnerCollectsItsRoles)
{
    const long supplier = GetCusEmpID(*ctx, QStringLiteral("华强'公司"), QStringLiteral("Supplier"), false);
    const long customer = GetCusEmpID(*ctx, QStringLiteral("华强'公司"), QStringLiteral("Customer"), false);
    EXPECT_EQ(supplier, customer);
    EXPECT_EQ(rows(QStringLiteral("SELECT 客户名称, Supplier, Customer, Relative FROM 客户信息表")),
              QStringList{"华强'公司|1|1|0"});

    // A role flag that is Null is left as it is.
    const long clerk = GetCusEmpID(*ctx, QStringLiteral("李四"), QStringLiteral("ITrans"), true);
    db->exec(QStringLiteral("UPDATE 雇员信息表 SET OTrans=NULL"));
    EXPECT_EQ(GetCusEmpID(*ctx, QStringLiteral("李四"), QStringLiteral("OTrans"), true), clerk);
    EXPECT_EQ(value(QStringLiteral("SELECT ITrans, OTrans FROM 雇员信息表")), QStringLiteral("1|<null>"));

    EXPECT_THROW(GetCusEmpID(*ctx, QStringLiteral("x"), QStringLiteral("Name;DROP"), false), DbError);
    // A name longer than its column.
    try {
        GetCusEmpID(*ctx, QString(60, QChar(u'王')), QStringLiteral("ITrans"), true);
        ADD_FAILURE();
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbErr::ValueTooLong);
    }
}

TEST_F(PostingPartners, RegistrationTable)
{
    // 扳手 is registered with 4 at A区 worth 8.
    struct Case { const char *position; const char *quantity; const char *total; PostResult result; const char *goods; QStringList positions; };
    const Case cases[] = {
        {"A区", "1", "2", PostResult::PositionHasGoods, "8|2", {"A区|4"}},
        // Opening stock at a new position: value and average over all stock, both prices, position.
        {"B区", "6", "15", PostResult::Done, "23|2.3|2|2|B区", {"A区|4", "B区|6"}},
    };
    GoodInfLine first = registration(QStringLiteral("扳手"), QStringLiteral("A区"), QStringLiteral("4"),
                                     QStringLiteral("8"), QStringLiteral("W1"));
    ASSERT_EQ(registerLine(first), code(PostResult::Done));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        GoodInfLine l = registration(QStringLiteral("扳手"), QString::fromUtf8(c.position),
                                     QString::fromLatin1(c.quantity), QString::fromLatin1(c.total));
        l.sValues[2] = QStringLiteral("2");
        EXPECT_EQ(registerLine(l), code(c.result));
        const char *columns = c.result == PostResult::Done ? "库存总额, 平均单价, 入库单价, 出库单价, 默认货位" : "库存总额, 平均单价";
        EXPECT_EQ(value(QStringLiteral("SELECT %1 FROM 货品信息表").arg(QString::fromUtf8(columns))),
                  QString::fromUtf8(c.goods));
        EXPECT_EQ(positions(1), c.positions);
    }
    // Opening stock of 0 for a goods without stock anywhere: 5, nothing changes.
    GoodInfLine none = registration(QStringLiteral("钳子"), QStringLiteral("A区"), QStringLiteral("0"),
                                    QStringLiteral("0"), QStringLiteral("P1"));
    ASSERT_EQ(registerLine(none), code(PostResult::Done));
    none.sTexts[3] = QStringLiteral("B区");
    none.sValues[4].clear();
    EXPECT_EQ(registerLine(none), code(PostResult::NotAtPosition));
    EXPECT_EQ(value(QStringLiteral("SELECT 默认货位 FROM 货品信息表 WHERE 名称='钳子'")), QStringLiteral("A区"));
}

// While the main window shows a summary, the stock query sums every position of the goods; a
// registration still asks about its own position, so opening stock at a new one is taken and a
// position that holds the goods is still refused.
TEST_F(PostingPartners, RegistrationAsksAboutItsPositionAlsoUnderASummary)
{
    GoodInfLine first = registration(QStringLiteral("扳手"), QStringLiteral("A区"), QStringLiteral("4"),
                                     QStringLiteral("8"), QStringLiteral("W1"));
    ASSERT_EQ(registerLine(first), code(PostResult::Done));
    state.SummaryMode = 2;

    GoodInfLine held = registration(QStringLiteral("扳手"), QStringLiteral("A区"), QStringLiteral("1"), QStringLiteral("2"));
    EXPECT_EQ(registerLine(held), code(PostResult::PositionHasGoods));
    GoodInfLine opening = registration(QStringLiteral("扳手"), QStringLiteral("B区"), QStringLiteral("6"),
                                       QStringLiteral("15"));
    EXPECT_EQ(registerLine(opening), code(PostResult::Done));
    EXPECT_EQ(positions(1), (QStringList{"A区|4", "B区|6"}));
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额, 平均单价, 默认货位 FROM 货品信息表")), QStringLiteral("23|2.3|B区"));
    // The summary the window shows is left as it was.
    EXPECT_EQ(state.SummaryMode, 2);
}

TEST_F(PostingPartners, RegisteredValueKeepsFourDecimals)
{
    GoodInfLine l = registration(QStringLiteral("扳手"), QStringLiteral("A区"), QStringLiteral("3"),
                                 QStringLiteral("10"), QStringLiteral("W1"));
    ASSERT_EQ(registerLine(l), code(PostResult::Done));
    l = registration(QStringLiteral("扳手"), QStringLiteral("B区"), QStringLiteral("1"), QStringLiteral("0.1234"));
    ASSERT_EQ(registerLine(l), code(PostResult::Done));
    // 10.1234 ÷ 4 = 2.53085, a tie that goes to the even digit.
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表")), QStringLiteral("10.1234|2.5308"));
}

// The average of a registration is divided in double precision like the average of a stock-in, so
// the goods check finds it as it would have worked it out itself: 25.0803 ÷ 6 is
// 4.1800500000000005 in double precision.
TEST_F(PostingPartners, RegisteredAverageIsTheOneTheGoodsCheckWorksOut)
{
    struct Case
    {
        const char *what;
        QList<QStringList> lines;   // position, quantity, total
    };
    const Case cases[] = {
        {"a new goods item", {{"A区", "6", "25.0803"}}},
        {"opening stock at a further position", {{"A区", "4", "20"}, {"B区", "2", "5.0803"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Transaction outer(*db);
        for (const QStringList &where : c.lines) {
            GoodInfLine l = registration(QStringLiteral("扳手"), where[0], where[1], where[2], QStringLiteral("W1"));
            ASSERT_EQ(RegisterGoods(*ctx, l.sTexts, l.sValues), code(PostResult::Done));
        }
        EXPECT_EQ(value(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表")), QStringLiteral("25.0803|4.1801"));
        QString goodsCode = QStringLiteral("W1");
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        EXPECT_EQ(VerifyGoods(*ctx, goodsCode, false), 1);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("校验过程没有发现问题,不需要进行纠正."));
        outer.rollback();
    }
}

TEST_F(PostingPartners, HiddenCodesNameTheirOwnRow)
{
    settings.ShieldMode = 1;
    // IDs 1 to 8 used, 8 deleted: the next goods is 8 and its code says so.
    for (int i = 1; i <= 8; ++i)
        addGoods(QStringLiteral("X%1").arg(i), QStringLiteral("旧%1").arg(i));
    db->exec(QStringLiteral("DELETE FROM 货品信息表 WHERE ID=8"));
    EXPECT_EQ(NextID(*ctx, QStringLiteral("ID"), QStringLiteral("货品信息表")), 8);
    GoodInfLine l = registration(QStringLiteral("扳手"), QStringLiteral("A区"), QStringLiteral("1"), QStringLiteral("2"));
    ASSERT_EQ(registerLine(l), code(PostResult::Done));
    EXPECT_EQ(l.sValues[4], QStringLiteral("8"));
    EXPECT_EQ(value(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='8'")), QStringLiteral("8"));

    // Codes taken by other goods: the ID followed by -1, -2, ...
    addGoods(QStringLiteral("9"), QStringLiteral("占用"));   // gets ID 9 and holds the code "10" next
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 货品编码='10' WHERE 货品编码='9'"));
    addGoods(QStringLiteral("10-1"), QStringLiteral("占用二"));
    const long next = NextID(*ctx, QStringLiteral("ID"), QStringLiteral("货品信息表"));
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 货品编码=? WHERE 名称='占用'"), {QString::number(next)});
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 货品编码=? WHERE 名称='占用二'"), {QStringLiteral("%1-1").arg(next)});
    l = registration(QStringLiteral("钳子"), QStringLiteral("A区"), QStringLiteral("1"), QStringLiteral("2"));
    ASSERT_EQ(registerLine(l), code(PostResult::Done));
    EXPECT_EQ(l.sValues[4], QStringLiteral("%1-2").arg(next));
    EXPECT_EQ(value(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 名称='钳子'")), QString::number(next));

    // Without hidden codes a taken code is refused.
    settings.ShieldMode = 2;
    l = registration(QStringLiteral("锤子"), QStringLiteral("A区"), QStringLiteral("1"), QStringLiteral("2"),
                     QStringLiteral("8"));
    EXPECT_EQ(registerLine(l), code(PostResult::CodeExists));
}

TEST_F(PostingPartners, NextIdOfAnEmptyTable)
{
    EXPECT_EQ(NextID(*ctx, QStringLiteral("ID"), QStringLiteral("货品信息表")), 1);
    EXPECT_EQ(NextID(*ctx, QStringLiteral("ID"), QStringLiteral("没有这个表")), 0);
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
}

TEST_F(PostingPartners, StockQueryAndSums)
{
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    EXPECT_EQ(GetStockSum(*ctx, id).toString(), QStringLiteral("0"));
    addStock(id, QStringLiteral("一号库"), "3");
    addStock(id, QStringLiteral("二号库"), "4.5");
    EXPECT_EQ(GetStockSum(*ctx, id).toString(), QStringLiteral("7.5"));

    GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("二号库"), QString());
    ASSERT_EQ(QueryStockQty(*ctx, l.sTexts, l.sValues), code(PostResult::Done));
    EXPECT_EQ(l.sValues[1], QStringLiteral("4.5"));
    // A failed query hands back no quantity of an earlier move.
    l = line(QStringLiteral("螺丝"), QStringLiteral("三号库"), QString());
    EXPECT_EQ(QueryStockQty(*ctx, l.sTexts, l.sValues), code(PostResult::NotAtPosition));
    EXPECT_EQ(l.sValues[1], QString());
    l = line(QStringLiteral("没有"), QStringLiteral("二号库"), QString());
    EXPECT_EQ(QueryStockQty(*ctx, l.sTexts, l.sValues), code(PostResult::NotRegistered));
    EXPECT_EQ(l.sValues[1], QString());
}

TEST_F(PostingPartners, BatchNumbersOfADocument)
{
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    EXPECT_EQ(NextBID(*ctx, 1, QStringLiteral("1001")), 1);
    db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, BID) VALUES (?, 1001, 1, 1, 1, "
                            "'2024-01-01 00:00:00', 3)"),
             {qlonglong(id)});
    EXPECT_EQ(NextBID(*ctx, 1, QStringLiteral("1001")), 4);
    EXPECT_EQ(NextBID(*ctx, 1, QStringLiteral("1001号")), 4);   // the number at the start of the text
    EXPECT_EQ(NextBID(*ctx, 0, QStringLiteral("1001")), 1);      // another kind has its own numbers
    db->exec(QStringLiteral("UPDATE 出库记录表 SET BID=255"));
    EXPECT_THROW(NextBID(*ctx, 1, QStringLiteral("1001")), EngineError);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("溢出"));
    EXPECT_THROW(NextBID(*ctx, 5, QStringLiteral("1")), EngineError);
}

TEST_F(PostingPartners, TextDocumentNumbersShareBatchesWithoutCase)
{
    // Text document numbers, as the options dialog converts them.
    db->dropField(QStringLiteral("出库记录表"), QStringLiteral("出库单号"));
    db->addField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("出库单号"), 12));
    settings.AlphaNo = true;
    const long k = addGoods(QStringLiteral("K"), QStringLiteral("套装"), true);
    const long a = addGoods(QStringLiteral("A"), QStringLiteral("甲件"));
    addComponent(k, a, "1", "1");
    addStock(a, QStringLiteral("一号库"), "5");
    addLayer(a, "5", "1", "5", "2024-01-01 08:00:00");
    state.EntryMode = 1;
    for (const char *number : {"A1", "a1"}) {
        GoodInfLine l = line(QStringLiteral("套装"), QStringLiteral("一号库"), QStringLiteral("1"), {}, {}, {},
                             QString::fromLatin1(number));
        Transaction t(*db);
        ASSERT_EQ(PostStockOut(*ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText), code(PostResult::Done));
        t.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, BID FROM 出库记录表 ORDER BY rowid")),
              (QStringList{"A1|1", "A1|1", "a1|2", "a1|2"}));
}
