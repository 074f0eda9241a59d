// The application mode's word in the column sets: switching between 领料 and 提货 renames the
// out-party's columns of the stock-out views, and leaves alone the columns of other record kinds'
// user fields that happen to carry one of those names.
#include "OptionsFixture.h"

#include "core/ViewSql.h"
#include "options/Options.h"

#include <QSqlQuery>

namespace kv::test {
namespace {

class OptionsModeWordColumns : public OptionsFixture
{
public:
    using OptionsFixture::click;

    qint64 set(const char *key)
    {
        return db()
            .scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='Item' AND Value=? AND Demo='Normal' ORDER BY rowid LIMIT 1"),
                    {QString::fromLatin1(key)})
            .toLongLong();
    }
    QStringList titles(qint64 setId)
    {
        QStringList list;
        QSqlQuery q = db().exec(QStringLiteral("SELECT 主题 FROM 项目信息表 WHERE ID = ? ORDER BY 序号, rowid"), {setId});
        while (q.next())
            list << q.value(0).toString();
        return list;
    }
};

TEST_F(OptionsModeWordColumns, OnlyTheStockOutPartyColumnsTakeTheNewWord)
{
    // A stock-in field for who fetched the goods, a transfer field for the fetching unit: user fields
    // of other kinds whose names the stock-out party also uses under the materials mode.
    db().addField("入库记录表", FieldDef::text("领料人", 20));
    db().addField("调拨记录表", FieldDef::text("领料单位", 20));
    SetSysValue("ActionEX0", "领料人,,0", db(), ui);
    SetSysValue("ActionEX2", "领料单位,,0", db(), ui);
    LoadAccountSettings(db(), ui, ws->settings);
    RebuildRegisterQueries(0, db(), ws->settings);
    RebuildRegisterQueries(2, db(), ws->settings);
    const qint64 in = set("InItem");
    const qint64 move = set("MoveItem");
    const qint64 out = set("OutItem");
    ASSERT_GT(in, 0);
    ASSERT_GT(move, 0);
    ASSERT_GT(out, 0);
    db().exec("INSERT INTO 项目信息表 (ID, 主题, 显示, 序号) VALUES (?, '领料人', 1, 99)", {in});
    db().exec("INSERT INTO 项目信息表 (ID, 主题, 显示, 序号) VALUES (?, '领料单位', 1, 99)", {move});
    const QStringList inBefore = titles(in);
    const QStringList moveBefore = titles(move);
    QStringList outExpected = titles(out);
    ASSERT_TRUE(outExpected.contains("领料人"));
    ASSERT_TRUE(outExpected.contains("领料单位"));

    const struct
    {
        const char *button;
        const char *from;
        const char *to;
    } switches[] = {{"optAppliance_1", "领料", "提货"}, {"optAppliance_0", "提货", "领料"}};
    open();
    for (const auto &s : switches) {
        SCOPED_TRACE(s.button);
        ui.clear();
        click(s.button);
        click("cmdApply");
        ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        outExpected.replaceInStrings(QString::fromUtf8(s.from) + u'人', QString::fromUtf8(s.to) + u'人');
        outExpected.replaceInStrings(QString::fromUtf8(s.from) + QStringLiteral("单位"), QString::fromUtf8(s.to) + QStringLiteral("单位"));
        EXPECT_EQ(titles(out), outExpected);
        EXPECT_EQ(titles(in), inBefore);
        EXPECT_EQ(titles(move), moveBefore);
        // The fields themselves keep their names, so the views keep showing them under those names.
        EXPECT_TRUE(db().columnNames("入库登记表").contains("领料人"));
        EXPECT_TRUE(db().columnNames("调拨登记表").contains("领料单位"));
    }
}

} // namespace
} // namespace kv::test
