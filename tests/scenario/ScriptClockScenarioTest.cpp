// A stock-in window opened a minute before midnight on 29 February and used across it: after each
// line the window's script adds the goods to a list table of the user's, whose date column must have
// a value. The row takes the time the line was posted at, on the program's clock, as the line does.
#include "ScenarioFixture.h"

#include "script/ui/ScriptWidgets.h"
#include "users/clsPrivate.h"

namespace kv::test {
namespace {

class ScriptClockScenario : public ScenarioFixture
{
protected:
    void prepare(Database &db) override
    {
        runUserScripts(db, {DocKind::StockIn});
        db.createTable(QStringLiteral("登记表"),
                       {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("货品"), 20),
                        [] { FieldDef f = FieldDef::of(QStringLiteral("日期"), FieldType::Date); f.required = true; return f; }()});
        const QStringList afterUpdate{
            QStringLiteral("DIM;String;C"),
            QStringLiteral("GETPARA;货品编码;Text;C"),
            QStringLiteral("UpdateList;登记表;货品;#C"),
        };
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"),
                                QStringLiteral("AfterUpdate:=") + afterUpdate.join(QStringLiteral("\r\n")), db, ui));
    }
    void registerMoreWindows(Workspace &ws) override
    {
        useProgramScripts(ws);
        ws.now = [this] { return clock; };
    }
    QDateTime clock = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 0));
};

TEST_F(ScriptClockScenario, AListRowAddedByAScriptTakesTheTimeItsLineIsPostedAt)
{
    bool closed = false;
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("50"));
        clock = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
        QTest::mouseClick(w.cmdCommand[1], Qt::LeftButton);
        typeGoodsLine(w, QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2.5"), QStringLiteral("50"));
        clock = QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        closed = !w.isVisible();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    entryAction = {};
    EXPECT_TRUE(closed) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const QStringList posted = rows(QStringLiteral("SELECT g.货品编码, r.时间 FROM 入库记录表 r "
                                                   "JOIN 货品信息表 g ON g.ID = r.ID ORDER BY r.rowid"));
    ASSERT_EQ(posted.size(), 2);
    EXPECT_TRUE(posted.at(0).contains(QStringLiteral("2024-02-29 23:59:59"))) << posted.at(0).toStdString();
    EXPECT_TRUE(posted.at(1).contains(QStringLiteral("2024-03-01 00:00:01"))) << posted.at(1).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品, 日期 FROM 登记表 ORDER BY ID")), posted);
}

} // namespace
} // namespace kv::test
