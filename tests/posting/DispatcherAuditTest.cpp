// The dispatcher around a modification: goods registered from the edited line are registered on
// their own, and the retry replaces the record the window was opened for, not its neighbour.
#include "DispatcherFixture.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class DispatcherModification : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        screw = addScrewInStock();
        // The user registers the goods the line names, as the nested registration window does.
        registration.register_ = [this](const QStringList &texts, const QStringList &) {
            GoodInfLine reg = GoodInfLine::empty(5);
            for (int i = 0; i < texts.size(); ++i)
                reg.sTexts[i] = texts.at(i);
            reg.sValues = {QStringLiteral("170"), QStringLiteral("0"), QStringLiteral("2.5"), QStringLiteral("0"),
                           QStringLiteral("N01"), QStringLiteral("0"), QStringLiteral("0")};
            QString none;
            nestedResult = PostDocument(*ctx, hosts, reg.sTexts, reg.sValues, none);
        };
    }
    QStringList stockIns()
    {
        return rows(QStringLiteral("SELECT r.入库单号, g.货品编码, r.数量, r.总额 FROM 入库记录表 r "
                                   "JOIN 货品信息表 g ON g.ID=r.ID ORDER BY r.rowid"));
    }

    long screw = 0;
    int nestedResult = -100;
};

TEST_F(DispatcherModification, GoodsRegisteredFromTheEditedLineLeaveTheOtherRecordsAlone)
{
    views->show(0);
    ASSERT_EQ(post(0, line(s("螺丝"), s("一号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001"))), code(PostResult::Done));
    ASSERT_EQ(post(0, line(s("螺丝"), s("一号库"), s("2"), s("3"), s("6"), s("五金厂"), s("1002"))), code(PostResult::Done));
    ui.clear();

    // The window was opened for the first record; the user changes its goods to one not yet known.
    views->show(0);
    ASSERT_EQ(views->recordView()->text(QStringLiteral("入库单号")), QStringLiteral("1001"));
    state.ModifyMode = 1;
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(post(0, line(s("新品"), s("一号库"), s("4"), s("2.5"), s("10"), s("五金厂"), s("1001")),
                   QStringLiteral("1001")), code(PostResult::Done));
    state.ModifyMode = 0;

    EXPECT_EQ(nestedResult, code(PostResult::Done));
    EXPECT_EQ(registration.shown, 1);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!现在创建吗?"));
    // The record 1001 was replaced once; 1002 stands as it was.
    EXPECT_EQ(stockIns(), (QStringList{QStringLiteral("1002|A01|2|6"), QStringLiteral("1001|N01|4|10")}));
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|12")});
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=?"), {qlonglong(screw)}), QStringLiteral("26"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
    EXPECT_FALSE(state.UndoInProgress);
    EXPECT_EQ(state.EntryMode, 0);
}

TEST_F(DispatcherModification, AFailedReplacementLeavesTheViewOnItsRecord)
{
    views->show(1);
    ASSERT_EQ(post(1, line(s("螺丝"), s("一号库"), s("2"), {}, {}, s("车间"), s("2001"))), code(PostResult::Done));
    ASSERT_EQ(post(1, line(s("螺丝"), s("一号库"), s("3"), {}, {}, s("车间"), s("2002"))), code(PostResult::Done));
    views->show(1);
    const QStringList before = dump();
    ui.clear();

    // The cancel half goes through, the new line asks for more than the position holds.
    state.ModifyMode = 1;
    EXPECT_EQ(post(1, line(s("螺丝"), s("一号库"), s("20"), {}, {}, s("车间"), s("2001")), QStringLiteral("2001")), code(PostResult::QuantityShort));
    EXPECT_EQ(dump(), before);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:7 个."));
    // The view still stands on the record the window was opened for, so trying again replaces it.
    ASSERT_FALSE(views->recordView()->eof());
    EXPECT_EQ(views->recordView()->text(QStringLiteral("出库单号")), QStringLiteral("2001"));
    EXPECT_EQ(post(1, line(s("螺丝"), s("一号库"), s("4"), {}, {}, s("车间"), s("2001")), QStringLiteral("2001")), code(PostResult::Done));
    state.ModifyMode = 0;
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量 FROM 出库记录表 ORDER BY rowid")),
              (QStringList{QStringLiteral("2002|3"), QStringLiteral("2001|4")}));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_F(DispatcherModification, RegistrationPostedDuringAModificationCancelsNothing)
{
    views->show(0);
    ASSERT_EQ(post(0, line(s("螺丝"), s("一号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001"))), code(PostResult::Done));
    const QStringList before = stockIns();

    // The entry window of a modification opens a registration of its own (from the code lookup).
    views->show(0);
    state.ModifyMode = 1;
    GoodInfLine reg = GoodInfLine::empty(5);
    reg.sTexts = {s("五金"), s("垫圈"), s("M2"), s("一号库"), s("个"), QString(), QString(), QString()};
    reg.sValues = {QStringLiteral("170"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"),
                   QStringLiteral("W01"), QStringLiteral("0"), QStringLiteral("0")};
    EXPECT_EQ(post(5, reg), code(PostResult::Done));
    state.ModifyMode = 0;

    EXPECT_EQ(stockIns(), before);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码='W01'")), QStringLiteral("1"));
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|15")});
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
} // namespace kv::test
