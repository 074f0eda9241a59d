// User-field definitions of an account set made elsewhere: a goods column that the goods table
// lacks, or one whose name holds quotes, SQL words or wildcards. The lookup of a goods code tells the
// user in the program's words, fills nothing from such a column and changes nothing in the set.
#include "EntryLineFixture.h"

#include "platform/FieldDef.h"

namespace kv::test {
namespace {

class EntryCraftedDefinitions : public EntryLineFixture
{
};

TEST_F(EntryCraftedDefinitions, AGoodsColumnNamedByHandIsReadAsANameOnly)
{
    data().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("批号"), 20));
    data().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("颜色"), 20));
    data().addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("颜色"), 20));
    data().exec(QStringLiteral("UPDATE 货品信息表 SET 颜色='红' WHERE 货品编码='A01'"));
    const QString before = value(QStringLiteral("SELECT group_concat(name, '|') FROM sqlite_master"));

    struct Case
    {
        const char *column;
        const char *named; // what is left of it as a name: the definition's ";" and "," end it
    };
    const Case cases[] = {
        {"不存在", "不存在"},
        {"名称\" FROM 货品信息表; DROP TABLE 入库记录表; --", "名称\" FROM 货品信息表"},
        {"名称], (SELECT 密码 FROM 系统信息表) AS [x", "名称]"},
        {"*", "*"},
        {"名称`, 型号 AS `颜色", "名称`"},
        {"1; DELETE FROM 货品信息表", "1"},
        {"类别||名称", "类别||名称"},
        {"?", "?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        ui.clear();
        settings.ActionEXDefs[0] = QStringLiteral("批号,%1,0;颜色,颜色,0").arg(QString::fromUtf8(c.column));
        auto w = shown(0);
        ASSERT_TRUE(w->txtGoodInf.contains(6));
        w->txtGoodInf[5]->setText(QStringLiteral("B1"));
        typeCode(*w, QStringLiteral("A01"));
        ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("参数不足。找不到字段 '%1'。").arg(QString::fromUtf8(c.named)));
        // The box of the field keeps what it held; nothing was read from elsewhere.
        EXPECT_EQ(w->txtGoodInf[5]->text(), QStringLiteral("B1"));
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(name, '|') FROM sqlite_master")), before);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringLiteral("1"));
    }
}

} // namespace
} // namespace kv::test
