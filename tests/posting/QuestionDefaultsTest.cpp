// The questions the posting engine asks go on when the user just presses Enter: Yes is their default
// button, so a confirmed posting, the registration of goods a line lacks and the repair of a goods
// item all take place. No answer is scripted here, so each box is answered by its default.
#include "DispatcherFixture.h"

#include "posting/VerifyGoods.h"

#include <functional>

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class QuestionDefaults : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        screw = addScrewInStock();
        // The registration window of the test registers the goods it was given, without stock.
        registration.register_ = [this](const QStringList &texts, const QStringList &values) {
            GoodInfLine reg = GoodInfLine::empty(5);
            for (int i = 0; i < texts.size(); ++i)
                reg.sTexts[i] = texts.at(i);
            reg.sValues = {s("170"), values.at(1), values.at(2), s("0"), s("N01"), s("0"), s("0")};
            QString none;
            PostDocument(*ctx, hosts, reg.sTexts, reg.sValues, none);
        };
    }
    QString count(const char *table) { return value(s("SELECT COUNT(*) FROM ") + s(table)); }

    long screw = 0;
};

TEST_F(QuestionDefaults, EnterOnEachQuestionGoesOn)
{
    struct Case
    {
        const char *name;
        std::function<void()> act;
        QString question;
        MsgIcon icon;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"confirmation before posting",
         [this] {
             settings.AffirmNeeded = true;
             EXPECT_EQ(post(0, line(s("螺丝"), s("一号库"), s("5"), s("3"), s("15"), s("五金厂"))), 0);
             settings.AffirmNeeded = false;
         },
         s("您确认要提交的数据正确无误吗?"), MsgIcon::Question,
         [this] { EXPECT_EQ(count("入库记录表"), s("1")); }},
        {"registration of goods the line names",
         [this] {
             EXPECT_EQ(post(0, line(s("新品"), s("一号库"), s("4"), s("2.5"), s("10"), s("五金厂"), s("1002"))), 0);
         },
         s("对不起,您的库存记录中没有该类货品及相关信息!现在创建吗?"), MsgIcon::Information,
         [this] {
             EXPECT_EQ(registration.shown, 1);
             EXPECT_EQ(value(s("SELECT COUNT(*) FROM 入库记录表 r JOIN 货品信息表 g ON g.ID=r.ID WHERE g.货品编码='N01'")),
                       s("1"));
         }},
        {"repair of a goods item",
         [this] {
             db->exec(s("UPDATE 货品信息表 SET 库存总额=1 WHERE ID=?"), {qlonglong(screw)});
             QString code = s("A01");
             EXPECT_EQ(VerifyGoods(*ctx, code, false), 1);
         },
         s("确实要自动纠正货品资料吗?\n[A01]"), MsgIcon::Question,
         [this] {
             EXPECT_EQ(goods(screw, "库存总额"),
                       value(s("SELECT SUM(总额) FROM 库存序列表 WHERE ID=?"), {qlonglong(screw)}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        c.act();
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages[0].text, c.question);
        EXPECT_EQ(ui.messages[0].icon, c.icon);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(ui.messages[0].answer, MsgAnswer::Yes);
        c.check();
        EXPECT_FALSE(db->inTransaction());
    }
}

} // namespace
} // namespace kv::test
