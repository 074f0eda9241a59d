// The purge: by day, emptying the set, clearing the usage log; all or nothing. And the recent list.
#include "core/RegistrySettings.h"
#include "core/SysValues.h"
#include "maintenance/Purge.h"
#include "maintenance/RecentFiles.h"
#include "platform/Values.h"
#include "support/TempAccountSet.h"

#include <QSettings>
#include <QTemporaryDir>

namespace kv {
namespace {

// Runs ClearData on a temporary account set and counts with SQL which rows are left. SetUp writes
// rows on both sides of the end of 2003-03-31. A test then queues its answer in ui, builds a
// context whose askDate returns a fixed day or none, and makes the call, so the answer must be
// queued first. The second argument selects the purge: 0 by day, 1 the whole set, 2 the usage log.
// The recent list test at the end needs no account set and works on settings alone.
class PurgeTest : public test::TempAccountSet
{
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, since the inserts below go into the database it
        // provides.
        TempAccountSet::SetUp();
        Database &d = database();
        for (const char *table : {"入库记录表", "出库记录表", "调拨记录表", "处理记录表"}) {
            // Two of the three rows sit one second apart across midnight, so a bound that is a
            // second off changes the count of survivors.
            for (const char *time : {"2003-03-31 23:59:59", "2003-04-01 00:00:00", "2003-03-01 08:00:00"})
                d.exec(QStringLiteral("INSERT INTO %1(ID, 数量, 时间) VALUES(1, 1, ?)").arg(QString::fromUtf8(table)),
                       {QString::fromLatin1(time)});
        }
        // Usage rows go by their end: started before the bound, ended after it, it stays.
        d.exec(QStringLiteral("INSERT INTO 使用记录表(用户ID, 开始时间, 结束时间) VALUES(13, '2003-03-30 08:00:00', '2003-04-02 08:00:00')"));
        // Same start as the row above but ended within the chosen day, so only the end column can
        // tell the two apart.
        d.exec(QStringLiteral("INSERT INTO 使用记录表(用户ID, 开始时间, 结束时间) VALUES(13, '2003-03-30 08:00:00', '2003-03-31 18:00:00')"));
        // A check before the bound with a record taken earlier, and one on the next day.
        d.exec(QStringLiteral("INSERT INTO 盘库索引表(ID, 盘库日期) VALUES(1, '2003-03-20 10:00:00')"));
        d.exec(QStringLiteral("INSERT INTO 盘库索引表(ID, 盘库日期) VALUES(2, '2003-04-01 00:00:00')"));
        // The record is given no date of its own; Date_ID ties it to its check, whose date decides
        // for both.
        d.exec(QStringLiteral("INSERT INTO 盘库记录表(Date_ID, Goods_ID) VALUES(1, 5)"));
        d.exec(QStringLiteral("INSERT INTO 盘库记录表(Date_ID, Goods_ID) VALUES(2, 5)"));
        d.exec(QStringLiteral("INSERT INTO 客户信息表(客户名称) VALUES('甲')"));
    }
    // Reads the first value of the query as an int. A value that does not convert reads as 0, and
    // a plain column works as well as COUNT(*).
    int count(const QString &sql) { return database().scalar(sql).toInt(); }
    PurgeContext context(std::optional<QDate> chosen)
    {
        // The initialisers are positional and must follow the field order of PurgeContext. The
        // date is the default to propose, kept apart from the day the test chooses.
        PurgeContext ctx{database(), ui, {}, QDate(2003, 3, 31), 0};
        // Stands in for the date dialog: it notes the default offered and returns the scripted
        // day, nullopt meaning cancelled. It captures this, so the context must not outlive the
        // fixture.
        ctx.askDate = [this, chosen](const QDate &def) {
            proposed = def;
            return chosen;
        };
        return ctx;
    }
    // The default last handed to askDate; it stays an invalid QDate as long as no date has been
    // asked for.
    QDate proposed;
};

TEST_F(PurgeTest, ByDayRemovesEverythingUpToTheEndOfThatDay)
{
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(ClearData(context(QDate(2003, 3, 31)), 0, false));
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("您确实想清理数据吗?被清除的数据将无法恢复!"));
    EXPECT_EQ(proposed, QDate(2003, 3, 31));
    for (const char *table : {"入库记录表", "出库记录表", "调拨记录表", "处理记录表"}) {
        // 2003-03-31 23:59:59 is gone, 2003-04-01 00:00:00 stays.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))), 1) << table;
        // With the total of 1 above, this shows that the survivor is the midnight row and not one
        // of the two March rows.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 时间 = '2003-04-01 00:00:00'").arg(QString::fromUtf8(table))), 1);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 使用记录表")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 WHERE Date_ID = 2")), 1);
    // The two counts belong together: one record in all, and it is that of check 2, so the record
    // of check 1 went with its check.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表")), 1);
    EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("清理数据表[使用记录表,结束时间].请稍候...")));
    // A customer row is not dated history, so the purge by day leaves it; emptying the set removes
    // it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")), 1);
}

// The check under way is kept whatever its date, also when another version wrote its mode and its
// number in another form ("6.0", "1e0"): the account set opens such a check as running.
TEST_F(PurgeTest, ByDayKeepsTheRunningCheckWhateverFormItsSettingsHold)
{
    const struct
    {
        const char *mode;
        const char *id;
    } cases[] = {{"6", "1"}, {"6.0", "1.0"}, {" 6 ", "1e0"}};
    // The passes share one database and nothing is inserted again, so check 1 has to survive each
    // purge for the next pass to find it. Its date, 2003-03-20, would otherwise put it among the
    // rows to go.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(SetSysValue(QStringLiteral("CheckMode"), QString::fromLatin1(c.mode), database(), ui));
        ASSERT_TRUE(SetSysValue(QStringLiteral("CheckID"), QString::fromLatin1(c.id), database(), ui));
        // One answer for each pass, as each ClearData call asks again.
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(ClearData(context(QDate(2003, 3, 31)), 0, false));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表 WHERE ID = 1")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 WHERE Date_ID = 1")), 1);
    }
}

// The running program's usage row ends at the last heartbeat, before the end of the day chosen: it
// stays, so the session keeps its start, while the other rows of that day go.
TEST_F(PurgeTest, ByDayKeepsTheRunningProgramsUsageRow)
{
    database().exec(QStringLiteral("INSERT INTO 使用记录表(ID, 用户ID, 开始时间, 结束时间) "
                                   "VALUES(77, 13, '2003-03-31 08:00:00', '2003-03-31 10:30:00')"));
    ui.answer(MsgAnswer::Yes);
    PurgeContext ctx = context(QDate(2003, 3, 31));
    // Has to be set before ClearData is called; context() leaves it for the test to fill in.
    ctx.keepLogID = 77;
    ASSERT_TRUE(ClearData(ctx, 0, false));
    // Of three usage rows, the one ending on 2003-04-02 stays for its date and row 77 for its ID.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 使用记录表")), 2);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT 开始时间 FROM 使用记录表 WHERE ID = 77")).toString(),
              QStringLiteral("2003-03-31 08:00:00"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 使用记录表 WHERE 结束时间 = '2003-03-31 18:00:00'")), 0);
}

TEST_F(PurgeTest, NoOrACancelledDateChangesNothing)
{
    ui.answer(MsgAnswer::No);
    EXPECT_FALSE(ClearData(context(QDate(2003, 3, 31)), 0, false));
    // Here it is the missing date that stops the purge; no answer is queued for this call.
    EXPECT_FALSE(ClearData(context(std::nullopt), 0, true));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), 3);
}

TEST_F(PurgeTest, AFailingStatementRollsEverythingBack)
{
    // The trigger fires for each row to be deleted, and two rows of this table fall within the
    // range. RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so
    // rows already deleted from other tables come back only through a rollback.
    database().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON 调拨记录表 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(ClearData(context(QDate(2003, 3, 31)), 0, true));
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("No:"))) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.lastMessage().contains(QLatin1Char('\t')));
    // The tables before the failing one keep their rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), 3);
}

TEST_F(PurgeTest, EmptyingTheSetKeepsSettingsAndColumnsAndResetsCounters)
{
    Database &d = database();
    // Taken before the purge, so that the check below does not depend on how many items a new set
    // holds.
    const int items = count(QStringLiteral("SELECT COUNT(*) FROM 项目信息表"));
    d.exec(QStringLiteral("INSERT INTO 系统信息表(Type, No, Value) VALUES('DataKind', 0, 'Memo')"));
    // The Demo text is a condition on the rows of that type. 'No = 1' holds for one of the two
    // Note rows, so one is left, while Memo has no condition and loses its only row.
    d.exec(QStringLiteral("INSERT INTO 系统信息表(Type, No, Value, Demo) VALUES('DataKind', 0, 'Note', 'No = 1')"));
    d.exec(QStringLiteral("INSERT INTO 系统信息表(Type, No, Value) VALUES('Memo', 0, 'a')"));
    d.exec(QStringLiteral("INSERT INTO 系统信息表(Type, No, Value) VALUES('Note', 1, 'b')"));
    d.exec(QStringLiteral("INSERT INTO 系统信息表(Type, No, Value) VALUES('Note', 2, 'c')"));
    d.exec(QStringLiteral("INSERT INTO 系统信息表(Type, No, Value) VALUES('LastCode3', 0, '17')"));
    d.exec(QStringLiteral("INSERT INTO 系统信息表(Type, No, Value) VALUES('LastCode12', 0, '9')"));
    ui.answer(MsgAnswer::Yes);
    // No date is chosen, yet the call succeeds: only the purge by day depends on one.
    ASSERT_TRUE(ClearData(context(std::nullopt), 1, false)) << ui.lastMessage().toStdString();
    for (const QString &t : {QStringLiteral("入库记录表"), QStringLiteral("客户信息表"), QStringLiteral("使用记录表"),
                             QStringLiteral("盘库记录表")})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + t), 0) << t.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目信息表")), items);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Memo'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Note'")), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type = 'LastCode3'")).toString(), QStringLiteral("0"));
    // LastCode12 keeps its 9 while LastCode3 goes from 17 to 0, so the reset must not match every
    // type that begins with LastCode.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type = 'LastCode12'")).toString(), QStringLiteral("9"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Version'")), 1);
}

TEST_F(PurgeTest, ClearingTheUsageLogKeepsTheRunningProgramsRow)
{
    // The row has no end time given, as for a session still running, so it can be recognised only
    // by its ID.
    database().exec(QStringLiteral("INSERT INTO 使用记录表(ID, 用户ID, 开始时间) VALUES(77, 13, '2026-12-14 08:00:00')"));
    ui.answer(MsgAnswer::Yes);
    PurgeContext ctx = context(std::nullopt);
    ctx.keepLogID = 77;
    ASSERT_TRUE(ClearData(ctx, 2, false));
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Question);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 使用记录表")), 1);
    // The count of 1 above makes this single value conclusive: the row left is number 77, and both
    // rows from SetUp are gone.
    EXPECT_EQ(count(QStringLiteral("SELECT ID FROM 使用记录表")), 77);
}

TEST(RecentFilesTest, ListRules)
{
    QTemporaryDir settingsDir;
    // Must come before the settings object is built, because QSettings applies a new path only to
    // objects created afterwards. The directory is declared first so that it outlives the
    // settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    RegistrySettings settings(QStringLiteral("RecentFilesTest"));
    // Entries 0 and 1 stored, 2 missing, 3 set: two are loaded.
    settings.setSetting(QStringLiteral("FileMRU_0"), QStringLiteral("/a.dat"));
    settings.setSetting(QStringLiteral("FileMRU_1"), QStringLiteral("/b.dat"));
    // Lies behind the gap at 2: loading stops at the first missing entry, so this one is not
    // reached.
    settings.setSetting(QStringLiteral("FileMRU_3"), QStringLiteral("/d.dat"));
    RecentFiles list;
    list.apply(settings, QString(), 2);
    EXPECT_EQ(list.paths(), (QStringList{QStringLiteral("/a.dat"), QStringLiteral("/b.dat")}));
    // A set already listed moves to the top (any case); the length stays.
    list.apply(settings, QStringLiteral("/B.DAT"), 1);
    // The new spelling replaces the listed one, so /b.dat becomes /B.DAT instead of appearing
    // twice.
    EXPECT_EQ(list.paths(), (QStringList{QStringLiteral("/B.DAT"), QStringLiteral("/a.dat")}));
    // Captions count from 1, so index 1 carries the mnemonic 2.
    EXPECT_EQ(list.captions().at(1), QStringLiteral("&2 /a.dat"));
    // At most four without "MruItems": the oldest drops off.
    for (const char *p : {"/c.dat", "/e.dat", "/f.dat"})
        list.apply(settings, QString::fromLatin1(p), 1);
    // From B, a the list grows to c, B, a and then e, c, B, a; adding f makes five, and /a.dat at
    // the end is dropped.
    EXPECT_EQ(list.paths(), (QStringList{QStringLiteral("/f.dat"), QStringLiteral("/e.dat"), QStringLiteral("/c.dat"),
                                         QStringLiteral("/B.DAT")}));
    list.apply(settings, QString(), 4);
    // This slot held /d.dat at the start, so the fourth entry of the list has overwritten it.
    EXPECT_EQ(settings.setting(QStringLiteral("FileMRU_3")), QStringLiteral("/B.DAT"));
    settings.setSetting(QStringLiteral("MruItems"), QStringLiteral("2"));
    // The new limit applies to a list already in memory: four entries plus the new one are cut to
    // two in a single call.
    list.apply(settings, QStringLiteral("/g.dat"), 1);
    EXPECT_EQ(list.paths().size(), 2);
}

} // namespace
} // namespace kv
