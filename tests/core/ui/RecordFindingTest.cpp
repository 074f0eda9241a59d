// The grids' find command over the rows of a data control, and the application's keyboard.
#include "FindRecordFixture.h"

#include "core/ui/RecordFinding.h"
#include "platform/ui/DataSource.h"

namespace kv::test {
namespace {

TEST_F(CoreFindRecord, GridDataControl)
{
    // The grids' data control, as the windows hand it over.
    DataSource source;
    source.open(*db, QStringLiteral("SELECT * FROM 货品信息表 ORDER BY ID"), {}, QStringLiteral("货品信息表"));
    DataSourceFindTarget grid(source);
    findUi.answerInput(QStringLiteral("a*"));
    FindRecord({}, grid, QStringLiteral("货品编码"), {}, false, backward, last, findUi, keyboard);
    EXPECT_EQ(source.value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));
    FindRecord({}, grid, QStringLiteral("货品编码"), {}, true, backward, last, findUi, keyboard);
    EXPECT_EQ(source.value(QStringLiteral("货品编码")).toString(), QStringLiteral("A02"));
    // Amounts are numbers there too.
    findUi.answerInput(QStringLiteral("abc"));
    FindRecord({}, grid, QStringLiteral("入库单价"), {}, false, backward, last, findUi, keyboard);
    EXPECT_EQ(findUi.lastMessage(), QStringLiteral("对不起!您输入的搜索关键字(数字)不合法!"));

    // The application's keyboard: nothing is held in a test run.
    EXPECT_FALSE(IsKeyDown(kVkControl, QtKeyboardState()));
}

} // namespace
} // namespace kv::test
