// A line that names goods the account set lacks is offered their registration only where goods can
// be registered: the caller hands the dispatcher no registration window when the user may not
// register goods. The question then is not asked, for its Yes would register nothing; the user is
// told the goods are missing, and nothing of the line is kept.
#include "DispatcherFixture.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class RegistrationNotOffered : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        hosts.registration = nullptr;
        addMode(s("外协收回"), 0, 0);
    }
};

TEST_F(RegistrationNotOffered, LinesThatBringUnknownGoodsInAreToldTheGoodsAreMissing)
{
    for (const int kind : {0, 3}) {
        SCOPED_TRACE(kind);
        views->show(kind);
        GoodInfLine l = line(s("新品"), s("一号库"), s("4"), s("2.5"), s("10"), s("五金厂"), s("1001"));
        if (kind == 3) {
            useMode(s("外协收回"));
            l = processingLine(s("新品"), s("一号库"), s("4"), s("外协收回"), s("2.5"), s("10"));
        }
        const QStringList before = dump();
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // would have answered the question
        EXPECT_EQ(post(kind, l), code(PostResult::NotRegistered));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, s("对不起,您的库存记录中没有该类货品及相关信息!"));
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(state.EntryMode, kind);
        EXPECT_FALSE(db->inTransaction());
    }
}

} // namespace
} // namespace kv::test
