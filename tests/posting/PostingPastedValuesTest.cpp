// Values of the user fields that go back to the goods, pasted as people paste them: a cell copied
// from a spreadsheet brings its line end along, a cell of several lines its line breaks. The posting
// stores each value whole in its goods column instead of failing.
#include "PostingFixture.h"

#include "posting/PostResult.h"

using namespace kv;
using namespace kv::test;

namespace {

class PostingPastedValues : public PostingFixture
{
};

TEST_F(PostingPastedValues, SaveBackValuesWithLineEndsAreStoredWhole)
{
    db->addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("规格"), 50));
    struct Case
    {
        const char *what;
        const char *saveBack;
        int result;
        const char *stored;   // 规格|警戒库存 after the posting
    };
    const Case cases[] = {
        {"a cell with its line end", "规格\t甲型\r\n", 0, "甲型\r\n|0"},
        {"a cell of two lines, then a number", "规格\t甲\r\n乙\r\n警戒库存\t5", 0, "甲\r\n乙|5"},
        {"a number with its line end", "警戒库存\t7.5\r\n", 0, "|7.5"},
        {"a value with a tab and a line end", "规格\t甲\t乙\r\n", 0, "甲\t乙\r\n|0"},
        {"no field before the first line end", "甲\r\n规格\t乙", int(PostResult::Failed), "|0"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString code = QStringLiteral("P%1").arg(++n);
        const QString name = QStringLiteral("螺丝%1").arg(n);
        const long id = addGoods(code, name);
        GoodInfLine l = line(name, QStringLiteral("一号库"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("6"));
        l.sUserText = QString::fromUtf8(c.saveBack);
        EXPECT_EQ(post(0, l), c.result);
        const QString stored = value(QStringLiteral("SELECT coalesce(规格, ''), coalesce(警戒库存, 0) FROM 货品信息表 WHERE ID=?"),
                                     {qlonglong(id)});
        EXPECT_EQ(stored, QString::fromUtf8(c.stored));
        EXPECT_EQ(positions(id), c.result == 0 ? QStringList{"一号库|2"} : QStringList{});
    }
}

} // namespace
