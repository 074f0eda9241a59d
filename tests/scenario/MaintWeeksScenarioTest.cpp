// Three weeks of a small business's account set, each document posted on its own day by the
// program's clock, carried through the backups, restores, compactions and purges of the file and
// tools menus. After every step the books must agree with themselves: the stock of each goods item
// is what its cost layers hold, its stock value is what they are worth, and every figure is the one
// worked out by hand.
#include "ScenarioFixture.h"

#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"

namespace kv::test {
namespace {

class MaintWeeksScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        ws.now = [this] { return clock; };
    }

    // The business lets its documents be corrected and cancelled for a month after they were posted.
    void prepare(Database &db) override
    {
        for (const char *limit : {"ManTimeLimit", "OperTimeLimit"}) {
            db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type=?"), {QString::fromUtf8(limit)});
            db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES (?, 0, ?)"),
                    {QString::fromUtf8(limit), QString::number(31 * 24 * 60)});
        }
    }

    void on(int day, int hour = 9) { clock = QDateTime(QDate(2025, 3, day), QTime(hour, 0)); }

    // Each goods item's stock over all stores beside what its layers hold, and its stock value
    // beside what its layers are worth: code|stock|layers|value|layers' value.
    QStringList books()
    {
        return rows(QStringLiteral(
            "SELECT g.货品编码, "
            "(SELECT IFNULL(SUM(s.数量), 0) FROM 当前库存表 AS s WHERE s.ID = g.ID), "
            "(SELECT IFNULL(SUM(l.数量), 0) FROM 库存序列表 AS l WHERE l.ID = g.ID), "
            "g.库存总额, "
            "(SELECT IFNULL(SUM(l.总额), 0) FROM 库存序列表 AS l WHERE l.ID = g.ID) "
            "FROM 货品信息表 AS g ORDER BY g.货品编码"));
    }
    // The layers as code|quantity|price|value, oldest first.
    QStringList layers()
    {
        return rows(QStringLiteral("SELECT g.货品编码, l.数量, l.单价, l.总额 FROM 库存序列表 AS l "
                                   "INNER JOIN 货品信息表 AS g ON g.ID = l.ID ORDER BY g.货品编码, l.时标, l.rowid"));
    }
    // What the record tables still hold, as one text per kind: lines and their total.
    QStringList recordTotals()
    {
        return rows(QStringLiteral("SELECT '入库', COUNT(*), IFNULL(SUM(总额), 0) FROM 入库记录表 "
                                   "UNION ALL SELECT '出库', COUNT(*), IFNULL(SUM(进货价), 0) FROM 出库记录表 "
                                   "UNION ALL SELECT '调拨', COUNT(*), IFNULL(SUM(数量), 0) FROM 调拨记录表 "
                                   "UNION ALL SELECT '处理', COUNT(*), IFNULL(SUM(价值), 0) FROM 处理记录表"));
    }
    // Lines of one document share one moment: a number used by two documents shows two.
    QStringList numbersUsedTwice()
    {
        QStringList twice;
        for (const auto &[table, number] : {std::pair{"入库记录表", "入库单号"}, {"出库记录表", "出库单号"},
                                            {"调拨记录表", "调拨单号"}, {"处理记录表", "处理单号"}})
            twice << rows(QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 HAVING COUNT(DISTINCT 时间) > 1")
                              .arg(QString::fromUtf8(number), QString::fromUtf8(table)));
        return twice;
    }
    // 文件 → 数据清理 → 清理过期数据, up to the end of that day of March.
    void purgeUpTo(int day)
    {
        ui.clear();
        ASSERT_NO_FATAL_FAILURE(ScenarioFixture::purgeUpTo(QDate(2025, 3, day)));
        ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    }
    // Cancels the first record of that goods code in the record view of that kind.
    void cancelRecord(int kind, const QString &code)
    {
        ASSERT_NO_FATAL_FAILURE(cancelLine(kind, QStringLiteral("货品编码='%1'").arg(code)));
        ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    }
    // A tools-menu command confirmed, and the one message it closes with.
    QString confirmed(const QString &entry)
    {
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        if (!clickEntry(entry))
            return QStringLiteral("no menu entry");
        return ui.lastMessage();
    }

    QDateTime clock = QDateTime(QDate(2025, 3, 3), QTime(9, 0));
};

TEST_F(MaintWeeksScenario, TheBooksAgreeAfterEveryStepOfThreeWeeks)
{
    // The views show every record, whatever its day.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuViewAll")));
    ASSERT_TRUE(action(QStringLiteral("mnuViewAll"))->isChecked());
    // Monday 3 March: one delivery of 10 A01 at 5.35 and 10 at 6.27, and one of 8 B01 at 2.50.
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.35"), {}},
                                     Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("6.27"), {}}}));
    on(3, 10);
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5")));
    // Wednesday: 12 A01 issued at their cost, 10 × 5.35 + 2 × 6.27 = 66.04; 8 left at 6.27, 50.16.
    on(5);
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("12"), QString()));
    // Thursday: 3 A01 moved to 二号库.
    on(6);
    ASSERT_NO_FATAL_FAILURE(post(2, {Line{QStringLiteral("A01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    EXPECT_EQ(books(), (QStringList{"A01|8|8|50.16|50.16", "B01|8|8|20|20"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|5", "A01|二号库|3", "B01|一号库|8"}));
    EXPECT_EQ(recordTotals(), (QStringList{"入库|3|136.2", "出库|1|66.04", "调拨|1|3", "处理|0|0"}));
    const QStringList firstWeekNumbers = documentNumbers;
    ASSERT_EQ(firstWeekNumbers.size(), 4);

    // Friday: the internal backup.
    on(7, 18);
    ASSERT_EQ(confirmed(QStringLiteral("mnuBackup_0")), QStringLiteral("恭喜!数据库备份顺利完成!"));
    EXPECT_EQ(books(), (QStringList{"A01|8|8|50.16|50.16", "B01|8|8|20|20"}));

    // The second week: 4 B01 at 2.65 received, 9 issued at their cost, 8 × 2.50 + 1 × 2.65 = 22.65,
    // the issue corrected to 10 the next day: 8 × 2.50 + 2 × 2.65 = 25.30; 2 left at 2.65, 5.30.
    on(10);
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("4"), QStringLiteral("2.65")));
    on(11);
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("9"), QString()));
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货价 FROM 出库记录表 WHERE 时间 > '2025-03-10'")), QStringList{"22.65"});
    EXPECT_EQ(books(), (QStringList{"A01|8|8|50.16|50.16", "B01|3|3|7.95|7.95"}));
    on(12);
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='B01'")));
    ASSERT_NO_FATAL_FAILURE(correctCurrentLine({{1, QStringLiteral("10")}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 进货价 FROM 出库记录表 WHERE 时间 > '2025-03-10'")),
              QStringList{"10|25.3"});
    EXPECT_EQ(books(), (QStringList{"A01|8|8|50.16|50.16", "B01|2|2|5.3|5.3"}));
    EXPECT_EQ(layers(), (QStringList{"A01|8|6.27|50.16", "B01|2|2.65|5.3"}));
    EXPECT_EQ(numbersUsedTwice(), QStringList{});

    // Friday 14th: the first week purged up to Wednesday's end. The delivery and the issue go, the
    // move of Thursday stays; the stock, its layers and its value are as they were.
    on(14);
    ASSERT_NO_FATAL_FAILURE(purgeUpTo(5));
    EXPECT_EQ(recordTotals(), (QStringList{"入库|1|10.6", "出库|1|25.3", "调拨|1|3", "处理|0|0"}));
    EXPECT_EQ(books(), (QStringList{"A01|8|8|50.16|50.16", "B01|2|2|5.3|5.3"}));
    EXPECT_EQ(layers(), (QStringList{"A01|8|6.27|50.16", "B01|2|2.65|5.3"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|5", "A01|二号库|3", "B01|一号库|2"}));

    // Thursday's move cancelled, and the corrected issue of B01: its cost goes back into the layers
    // it came from, though the delivery of its first eight was purged.
    on(15);
    ASSERT_NO_FATAL_FAILURE(cancelRecord(2, QStringLiteral("A01")));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|8", "B01|一号库|2"}));
    EXPECT_EQ(books(), (QStringList{"A01|8|8|50.16|50.16", "B01|2|2|5.3|5.3"}));
    on(16);
    ASSERT_NO_FATAL_FAILURE(cancelRecord(1, QStringLiteral("B01")));
    EXPECT_EQ(books(), (QStringList{"A01|8|8|50.16|50.16", "B01|12|12|30.6|30.6"}));
    EXPECT_EQ(layers(), (QStringList{"A01|8|6.27|50.16", "B01|8|2.5|20", "B01|4|2.65|10.6"}));
    EXPECT_EQ(recordTotals(), (QStringList{"入库|1|10.6", "出库|0|0", "调拨|0|0", "处理|0|0"}));

    // Monday 17th: Friday's backup restored. The first week is back, with everything it held.
    on(17);
    ASSERT_EQ(confirmed(QStringLiteral("mnuRestore_0")), QStringLiteral("恭喜!数据库恢复顺利完成!"));
    EXPECT_EQ(recordTotals(), (QStringList{"入库|3|136.2", "出库|1|66.04", "调拨|1|3", "处理|0|0"}));
    EXPECT_EQ(books(), (QStringList{"A01|8|8|50.16|50.16", "B01|8|8|20|20"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|5", "A01|二号库|3", "B01|一号库|8"}));
    EXPECT_EQ(layers(), (QStringList{"A01|8|6.27|50.16", "B01|8|2.5|20"}));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存3项 估价:￥70.16元"))) << stockTotals().toStdString();

    // The delivery of B01 posted again: it takes the number it took before the restore, the one
    // after the first week's.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("4"), QStringLiteral("2.65")));
    ASSERT_EQ(documentNumbers.size(), 8);
    EXPECT_EQ(documentNumbers.at(7), documentNumbers.at(4));
    EXPECT_EQ(numbersUsedTwice(), QStringList{});
    EXPECT_EQ(books(), (QStringList{"A01|8|8|50.16|50.16", "B01|12|12|30.6|30.6"}));

    // Thursday 20th: the set compacted; nothing changes.
    on(20);
    ASSERT_EQ(confirmed(QStringLiteral("mnuCompact_0")), QStringLiteral("恭喜!数据库整理压缩顺利完成!"));
    EXPECT_EQ(recordTotals(), (QStringList{"入库|4|146.8", "出库|1|66.04", "调拨|1|3", "处理|0|0"}));
    EXPECT_EQ(books(), (QStringList{"A01|8|8|50.16|50.16", "B01|12|12|30.6|30.6"}));

    // Friday 21st: the stock counted, one A01 short at 一号库: a loss of 6.27.
    on(21);
    ASSERT_NO_FATAL_FAILURE(beginCount());
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("4")));
    for (const auto &[code, store] : {std::pair{"A01", "二号库"}, {"B01", "一号库"}}) {
        ASSERT_TRUE(toLine(QString::fromUtf8(code), QString::fromUtf8(store)));
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));   // as booked
    }
    on(21, 17);
    ui.clear();
    ui.answer(MsgAnswer::Yes);                // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9201"));   // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|5|4|1|6.27", "B01|一号库|12|12|0|<null>", "A01|二号库|3|3|0|<null>"}));
    EXPECT_EQ(recordTotals(), (QStringList{"入库|4|146.8", "出库|1|66.04", "调拨|1|3", "处理|1|6.27"}));
    EXPECT_EQ(books(), (QStringList{"A01|7|7|43.89|43.89", "B01|12|12|30.6|30.6"}));

    // Monday 24th: the usage log cleared, then everything up to the count purged: the records and
    // the count go, the stock and its value stay.
    on(24);
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想清空用户登录记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuClear_2")));
    ASSERT_NO_FATAL_FAILURE(purgeUpTo(21));
    EXPECT_EQ(recordTotals(), (QStringList{"入库|0|0", "出库|0|0", "调拨|0|0", "处理|0|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表")), QStringList{"0"});
    EXPECT_EQ(books(), (QStringList{"A01|7|7|43.89|43.89", "B01|12|12|30.6|30.6"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|4", "A01|二号库|3", "B01|一号库|12"}));

    // The four A01 of 一号库 issued at the cost they were kept at, 4 × 6.27 = 25.08; the three of
    // 二号库 are left, worth 18.81. The loss was booked by the system's administrator, who issues
    // nothing: the issue names its handler and customer.
    on(25);
    ASSERT_NO_FATAL_FAILURE(post(1, {Line{QStringLiteral("A01"), QStringLiteral("4"), {}, QStringLiteral("城西工地"),
                                          QStringLiteral("张三")}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货价 FROM 出库记录表")), QStringList{"25.08"});
    EXPECT_EQ(books(), (QStringList{"A01|3|3|18.81|18.81", "B01|12|12|30.6|30.6"}));
    EXPECT_EQ(numbersUsedTwice(), QStringList{});
}

// A count under way in the shop's set while the branch's set is opened from the file menu and
// worked in: each set shows whether a count runs in it, the branch's own count begins and ends
// there, and the shop's count, opened again, ends with its loss booked once.
TEST_F(MaintWeeksScenario, EachSetOpenedShowsWhetherACountRunsInIt)
{
    const QString shop = db().path();
    const QString branch = folder.filePath(QStringLiteral("branch.KVD"));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));

    // Tuesday: the shop's count begun and one A01 counted short. Whole-file work waits for it.
    on(4);
    ASSERT_NO_FATAL_FAILURE(beginCount());
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("9")));
    for (const char *entry : {"mnuBackup_0", "mnuRestore_0", "mnuCompact_0", "mnuClear_0", "mnuFileNew"})
        EXPECT_FALSE(action(QString::fromUtf8(entry))->isEnabled()) << entry;

    // The branch's set, made beforehand, opened: no count runs there.
    CreateAccountSetInPlace(branch, AccountSetPassword());
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    EXPECT_NE(program->view.StockViewKind, 6);
    EXPECT_FALSE(program->view.StockEditMode);
    EXPECT_TRUE(action(QStringLiteral("mnuBackup_0"))->isEnabled());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表")), QStringList{"0"});
    // 盘库 there begins the branch's own count, of nothing, and ends it.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("您确实要进行盘库操作吗?"));
    ASSERT_EQ(program->view.StockViewKind, 6);
    EXPECT_EQ(checkLines(), QStringList{});
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 现在可以结束盘库操作,保存盘库记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_NE(program->view.StockViewKind, 6);

    // Back in the shop's set, its count runs with the count typed, and ends with its loss.
    ASSERT_NO_FATAL_FAILURE(openSet(shop));
    EXPECT_EQ(program->view.StockViewKind, 6);
    EXPECT_EQ(checkLines(), QStringList{"A01|一号库|10|9|0|<null>"});
    on(4, 17);
    ui.clear();
    ui.answer(MsgAnswer::Yes);                // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9301"));   // the loss's number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(checkLines(), QStringList{"A01|一号库|10|9|1|5"});
    EXPECT_EQ(recordTotals(), (QStringList{"入库|1|50", "出库|0|0", "调拨|0|0", "处理|1|5"}));
    EXPECT_EQ(books(), (QStringList{"A01|9|9|45|45", "B01|0|0|0|0"}));
    EXPECT_NE(program->view.StockViewKind, 6);
    EXPECT_TRUE(action(QStringLiteral("mnuBackup_0"))->isEnabled());
}

} // namespace
} // namespace kv::test
