// A new user table named in the customization window like an object another tool left in the set
// (an index, a trigger): refused in the window's own words, or made, with the set otherwise as it was.
#include "options/CustomizeWindowFixture.h"

#include "core/WorkingSettings.h"

#include <QAbstractButton>
#include <QSqlQuery>
#include <sqlite3.h>

namespace kv::test {
namespace {

struct TakenCase
{
    const char *name;
    const char *other;     // what the other tool made
    const char *typed;     // the new table's name
    bool made;
};

class OptionsTakenNames : public CustomizeWindowFixture, public ::testing::WithParamInterface<TakenCase>
{
protected:
    void otherTool(const QString &sql)
    {
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(db().handle(), sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
    QStringList objects()
    {
        QStringList out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT type || ':' || name FROM sqlite_master ORDER BY 1"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

TEST_P(OptionsTakenNames, ANewTableNamedLikeAnotherObjectIsRefusedInWordsOrMade)
{
    const TakenCase &k = GetParam();
    ASSERT_NO_FATAL_FAILURE(otherTool(QString::fromUtf8(k.other)));
    LoadAccountSettings(db(), ui, ws->settings);
    ui.clear();
    const QStringList before = objects();
    openWindow();
    ui.answerInput(QString::fromUtf8(k.typed));
    QTest::mouseClick(c<QAbstractButton>(QStringLiteral("cmdCreate")), Qt::LeftButton);
    const QString typed = QString::fromUtf8(k.typed);
    EXPECT_EQ(db().tableExists(typed), k.made);
    if (k.made) {
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    } else {
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!名为[%1]的数据表或查询已经存在!").arg(typed));
        EXPECT_EQ(objects(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Objects, OptionsTakenNames,
    ::testing::Values(TakenCase{"anIndex", "CREATE INDEX 配件 ON 维修记录(内容)", "配件", false},
                      TakenCase{"anIndexOtherCase", "CREATE INDEX PartsIdx ON 维修记录(内容)", "partsidx", false},
                      TakenCase{"aTrigger", "CREATE TRIGGER 记账 AFTER INSERT ON 维修记录 BEGIN SELECT 1; END", "记账", true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test
