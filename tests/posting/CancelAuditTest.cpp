// Cancelling a processing record reads its own mode afresh: a mode that no longer loads refuses the
// cancel instead of undoing the record under the mode of an earlier line.
#include "DispatcherFixture.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class CancelOwnMode : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        screw = addScrewInStock();
        addMode(s("收料"), 0, 0);
        addMode(s("发料"), 1, 3);
    }
    long screw = 0;
};

TEST_F(CancelOwnMode, ARecordWhoseModeNoLongerLoadsIsNotUndoneUnderAnother)
{
    useMode(s("收料"));
    views->show(3);
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("2"), s("收料"), s("3"), s("6"))), code(PostResult::Done));
    // The mode's code was damaged since (an import, another program); the last line entered was
    // of a goods-out mode.
    db->exec(QStringLiteral("UPDATE 系统信息表 SET Demo='01x' WHERE Type='DumpMode' AND Value=?"), {s("收料")});
    useMode(s("发料"));
    ASSERT_EQ(state.CurrentDumpMode.CurrentState(), DumpModeState::Loaded);
    const QStringList before = dump();
    ui.clear();

    EXPECT_EQ(cancel(3), code(PostResult::Failed));
    EXPECT_EQ(dump(), before);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);   // the mode's own failure
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("对不起!数据处理过程中出现异常错误.处理过程被安全撤消!"));
    EXPECT_NE(state.CurrentDumpMode.CurrentState(), DumpModeState::Loaded);

    // Mended, the record cancels under its own mode.
    db->exec(QStringLiteral("UPDATE 系统信息表 SET Demo='11001100' WHERE Type='DumpMode' AND Value=?"), {s("收料")});
    useMode(s("发料"));
    EXPECT_EQ(cancel(3), code(PostResult::Done));
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|10")});
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE ID=?"), {qlonglong(screw)}),
              QStringLiteral("20|2"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

} // namespace
} // namespace kv::test
