// A stock-in typed under the user's scripts by an impatient user: 下一项 and 确定 pressed twice in a
// row, the second press waiting among the window's messages while the first one's scripts run.
// The OnUpdate script notes every line it lets through and AfterUpdate every line posted, with the
// quantity as its box shows it (two decimals), in the user's own table: each line is checked once,
// posted once and noted once.
#include "ScriptEntryFixture.h"

#include <QMouseEvent>

namespace kv::test {
namespace {

class ScriptDoubledPressScenario : public ScriptEntryFixture
{
protected:
    void prepare(Database &db) override
    {
        runUserScripts(db, {DocKind::StockIn});
        db.exec(QStringLiteral("CREATE TABLE 过账日志 (ID INTEGER PRIMARY KEY, 事件 TEXT, 数量 TEXT)"));
        const QStringList onUpdate{
            QStringLiteral("DIM;String;Q"),
            QStringLiteral("GETPARA;数量;Text;Q"),
            QStringLiteral("ExcuteSQL;\"INSERT INTO 过账日志 (事件, 数量) VALUES ('check', '\"&#Q&\"')\""),
        };
        const QStringList afterUpdate{
            QStringLiteral("DIM;String;Q"),
            QStringLiteral("GETPARA;数量;Text;Q"),
            QStringLiteral("ExcuteSQL;\"INSERT INTO 过账日志 (事件, 数量) VALUES ('posted', '\"&#Q&\"')\""),
        };
        const QString stored = QStringLiteral("OnUpdate(Cancel):=") + onUpdate.join(QStringLiteral("\r\n")) + QChar(0)
                               + QStringLiteral("AfterUpdate:=") + afterUpdate.join(QStringLiteral("\r\n"));
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"), stored, db, ui));
    }

    // A click on the button that waits among the window's messages, as one the user made while
    // the program was busy does.
    static void clickWaiting(QPushButton *button)
    {
        const QPoint at = button->rect().center();
        const QPoint global = button->mapToGlobal(at);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    }
};

// | pressed                               | posted lines | noted                          |
// | 下一项 twice (first line), then 确定 twice | 2 and 3      | check 2, posted 2, check 3, posted 3 |
TEST_F(ScriptDoubledPressScenario, EachLineIsCheckedPostedAndNotedOnceWhenItsButtonIsPressedTwice)
{
    ASSERT_EQ(workspace->settings.OperMode, 2);
    bool open = true;
    QString afterFirst;
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"));
        // 下一项 pressed, and pressed again before the first press has run.
        clickWaiting(w.cmdCommand[1]);
        clickWaiting(w.cmdCommand[1]);
        QTest::qWait(100);
        QCoreApplication::processEvents();
        afterFirst = w.txtGoodInf[4]->text();
        typeGoodsLine(w, QStringLiteral("B01"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("6"));
        clickWaiting(w.cmdCommand[2]);
        clickWaiting(w.cmdCommand[2]);
        open = !QTest::qWaitFor([&] { return !w.isVisible(); }, 2000);
        if (open)
            cancelEntry(w);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    entryAction = {};
    EXPECT_FALSE(open) << "确定 left the window open";
    EXPECT_TRUE(afterFirst.isEmpty()) << "下一项 did not clear the line: " << afterFirst.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量, 总额 FROM 入库记录表 AS R INNER JOIN 货品信息表 AS G ON R.ID = G.ID "
                                  "ORDER BY R.rowid")),
              (QStringList{"A01|2|10", "B01|3|6"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 事件, 数量 FROM 过账日志 ORDER BY ID")),
              (QStringList{"check|2.00", "posted|2.00", "check|3.00", "posted|3.00"}));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("2"));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("3"));
    // The second 下一项 found an empty line: refused with a message, or passed over; nothing else.
    for (const auto &m : ui.messages)
        EXPECT_FALSE(m.text.contains(QStringLiteral("Ilegal"))) << m.text.toStdString();
}

} // namespace
} // namespace kv::test
