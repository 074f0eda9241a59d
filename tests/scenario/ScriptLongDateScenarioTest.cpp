// A stock-in window whose opening script asks the user for a period and shows what was received in
// it, the user typing the dates as this system writes its long date (2024年2月1日). The figures are
// held against hand sums: a period runs from midnight of its first day to midnight of its last day,
// or to the second typed; a line posted in the window on the last evening of February counts for
// February when the window is opened again. Typed that way, the dates were no dates to the
// script's reading: it found no amount and said "无效使用 Null".
#include "ScenarioFixture.h"

#include "script/ui/ScriptWidgets.h"
#include "users/clsPrivate.h"

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kv::test {
namespace {

class ScriptLongDateScenario : public ScenarioFixture
{
protected:
    void prepare(Database &db) override
    {
        runUserScripts(db);
        const QStringList onLoad{
            QStringLiteral("DIM;String;D1;D2;Q"),
            QStringLiteral("INPUTBOX;D1;起始日期"),
            QStringLiteral("INPUTBOX;D2;终止日期"),
            QStringLiteral("GetTBLValue;入库记录表;Sum(数量);\"时间 Between '\"&#D1&\"' And '\"&#D2&\"'\";Q"),
            QStringLiteral("MSGBOX;\"入库: \"&#Q"),
        };
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"), QStringLiteral("OnLoad:=") + onLoad.join(QStringLiteral("\r\n")),
                                db, ui));
        // A01 received at the end of January, on the first of February, on the leap day and on the
        // first of March.
        db.exec(QStringLiteral("INSERT INTO 入库记录表 (入库单号, ID, 数量, 单价, 总额, 时间) SELECT n, g.ID, q, 5, q * 5, t FROM 货品信息表 g, "
                               "(SELECT 1 AS n, 1 AS q, '2024-01-31 23:59:59' AS t UNION ALL SELECT 2, 2, '2024-02-01 00:00:00' "
                               "UNION ALL SELECT 3, 4, '2024-02-29 10:00:00' UNION ALL SELECT 4, 8, '2024-03-01 00:00:00') "
                               "WHERE g.货品编码='A01'"));
    }
    void registerMoreWindows(Workspace &ws) override
    {
        useProgramScripts(ws);
        ws.now = [this] { return clock; };
    }

    // Opens the stock-in window with the period typed into the script's two questions; what the
    // script said. A line typed, it is posted and the window closed; else the window is cancelled.
    QStringList opened(const QString &from, const QString &to, bool postLine = false)
    {
        ui.clear();
        ui.answerInput(from);
        ui.answerInput(to);
        QStringList said;
        entryAction = [&](frmInOut &w) {
            for (const auto &m : ui.messages)
                said << m.text;
            if (postLine) {
                typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("16"), QStringLiteral("5"), QStringLiteral("80"));
                QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
                EXPECT_FALSE(w.isVisible()) << ui.lastMessage().toStdString();
            } else {
                cancelEntry(w);
            }
        };
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
        entryAction = {};
        return said;
    }

    QDateTime clock = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 0));
};

TEST_F(ScriptLongDateScenario, APeriodTypedAsTheLongDateIsThatPeriod)
{
    const struct
    {
        const char *from, *to, *said;
    } periods[] = {
        {"2024年2月1日", "2024年2月29日", "入库: 2"},
        {"2024年2月1日", "2024年2月29日 23:59:59", "入库: 6"},
        {"2024年1月31日", "2024年2月1日", "入库: 3"},
        {"2024年1月1日", "2024年12月31日", "入库: 15"},
        {"2024-2-1", "2024年3月1日", "入库: 14"},
    };
    for (const auto &p : periods) {
        SCOPED_TRACE(std::string(p.from) + " .. " + p.to);
        EXPECT_EQ(opened(QString::fromUtf8(p.from), QString::fromUtf8(p.to)), QStringList{QString::fromUtf8(p.said)});
    }

    // On the last evening of February the user posts 16 more; asked again, February holds them.
    EXPECT_EQ(opened(QStringLiteral("2024年2月1日"), QStringLiteral("2024年2月29日"), true), QStringList{QStringLiteral("入库: 2")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 时间 FROM 入库记录表 WHERE 时间 > '2024-02-29 10:00:00' AND 时间 < '2024-03-01 00:00:00'")),
              QStringList{QStringLiteral("16|2024-02-29 23:59:00")});
    clock = QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0));
    EXPECT_EQ(opened(QStringLiteral("2024年2月1日"), QStringLiteral("2024年2月29日 23:59:59")), QStringList{QStringLiteral("入库: 22")});
    EXPECT_EQ(opened(QStringLiteral("2024年3月1日"), QStringLiteral("2024年3月31日")), QStringList{QStringLiteral("入库: 8")});
}

} // namespace
} // namespace kv::test
