// The split of an account set against a small set: goods of three categories and one without a
// category, each with a stock-in line, a stock position, a cost layer and a stock-check line.
#include "core/SysValues.h"
#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "maintenance/AccountSplit.h"
#include "maintenance/FileLock.h"
#include "platform/Database.h"
#include "platform/FieldDef.h"
#include "support/TempAccountSet.h"
#include "SetContents.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

namespace kv::test {
namespace {

// Fixture for the split tests. It adds the goods and their rows to the temporary account set of
// the base class, and its helpers read a finished split back by opening the new file with the test
// password. The source set stays open through database() while the splits run.
class AccountSplit : public TempAccountSet
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns from that function alone. The macro makes
        // this one stop as well, before database() is used without a set behind it.
        ASSERT_NO_FATAL_FAILURE(TempAccountSet::SetUp());
        // Code, category, name. N1 carries a null pointer as its category, which is stored as NULL
        // and not as an empty text. The expectations about goods without a category rest on that.
        const char *goods[][3] = {{"A1", "A", "苹果"}, {"A2", "A", "xylophone"}, {"B1", "B", "香蕉"},
                                  {"C1", "C", "樱桃"}, {"N1", nullptr, "无类"}};
        database().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('张三')"));
        // The key has to be read before the next insert, which would replace the last row id.
        const QVariant handler = database().lastInsertRowId();
        database().exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier) VALUES ('华联', 1)"));
        const QVariant supplier = database().lastInsertRowId();
        // Stock-in numbers follow the order of the array: A1 gets 1, A2 gets 2, B1 gets 3, C1 gets
        // 4 and N1 gets 5. The user-field test computes its values from these numbers.
        int number = 1;
        for (const auto &g : goods) {
            database().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES (?, ?, ?, '个')"),
                            {QString::fromUtf8(g[0]), g[1] ? QVariant(QString::fromUtf8(g[1])) : QVariant(),
                             QString::fromUtf8(g[2])});
            const QVariant id = database().lastInsertRowId();
            database().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                           "VALUES (?, ?, 1, 2, 2, '2024-01-02 00:00:00', 'L', ?, ?, 0)"),
                            {id, number++, handler, supplier});
            database().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'L', 1)"), {id});
            database().exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, 1, 2, 2, '2024-01-02 00:00:00')"),
                            {id});
            database().exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量, 实际数量) VALUES (1, ?, 'L', 1, 1)"),
                            {id});
        }
        // Just a path: no file exists here until a test runs a split into it.
        target = dir.filePath(QStringLiteral("part.dat"));
    }

    // Per table, the goods codes its rows belong to, sorted; read from the set at path.
    static QStringList codesIn(const QString &path, const QString &table, const QString &goodsColumn)
    {
        // One entry per row, so a row copied twice would show as a repeated code. The inner join
        // drops rows whose goods are missing, so dangling references need a check of their own.
        return columnIn(path, kTestPassword,
                        QStringLiteral("SELECT g.货品编码 FROM \"%1\" t JOIN 货品信息表 g ON g.ID = t.\"%2\" ORDER BY g.货品编码")
                            .arg(table, goodsColumn));
    }
    static QStringList goodsIn(const QString &path) { return goodsCodesIn(path, kTestPassword); }
    // Hashes the bytes on disk, so a rewrite that changes the file shows up even when queries
    // would still return the same rows.
    QByteArray fileHash(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    QStringList leftovers()
    {
        // The name filter matches files starting with .split in the folder of the set. Such dot
        // files count as hidden on Unix, so without QDir::Hidden the list would be empty whatever
        // was left behind.
        return QDir(dir.path()).entryList({QStringLiteral(".split*")}, QDir::Files | QDir::Hidden);
    }

    QString target;
};

// Plain TEST without the fixture: the condition is built from the choice alone and needs no
// account set.
TEST(AccountSplitCondition, BuiltFromTheThreeTabs)
{
    // A choice lists categories, goods codes and free conditions, then the reverse flag. The
    // resulting condition describes what is to be deleted, so a normal choice is wrapped in NOT
    // and a reversed one is used as it stands.
    struct Case { SplitChoice choice; const char *condition; };
    // The parts are joined with OR and each free condition gets its own parentheses, so an OR
    // inside one cannot change the grouping. A quote in a code is doubled: O'Neil becomes
    // 'O''Neil'.
    const Case cases[] = {
        {{}, ""},
        {{{QStringLiteral("A"), QStringLiteral("B")}, {}, {QStringLiteral("名称 LIKE 'X*'")}, false},
         "(NOT ((类别 IN ('A','B')) OR ((名称 LIKE 'X*'))))"},
        {{{}, {QStringLiteral("O'Neil")}, {}, true}, "(货品编码 IN ('O''Neil'))"},
        {{{}, {}, {QStringLiteral("a = 1"), QStringLiteral("b = 2")}, true}, "((a = 1) OR (b = 2))"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BuildSplitCondition(c.choice), QString::fromUtf8(c.condition));
}

TEST_F(AccountSplit, KeepsOnlyTheChosenGoodsWithTheirRows)
{
    struct Case
    {
        const char *name;
        SplitChoice choice;
        // False deletes the unchosen goods themselves; true leaves every goods item in the new set
        // and removes just the rows that belong to the unchosen ones.
        bool keepGoods;
        QStringList goods;   // left in the new set
        QStringList rows;    // goods whose lines, stock, layers and check lines are left
    };
    const QStringList all{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"), QStringLiteral("C1"),
                          QStringLiteral("N1")};
    // N1 shows the effect of NULL. With A and B chosen, its category test gives NULL, and NOT NULL
    // is still NULL, so the delete condition is not true and N1 stays, reversed or not. In the
    // case with C1 and 'x*' the code and name are tested instead; neither is NULL, the OR is
    // false, NOT makes it true, and N1 goes.
    const Case cases[] = {
        {"categories A and B (no category stays)", {{QStringLiteral("A"), QStringLiteral("B")}, {}, {}, false}, false,
         {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"), QStringLiteral("N1")},
         {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"), QStringLiteral("N1")}},
        {"the same reversed", {{QStringLiteral("A"), QStringLiteral("B")}, {}, {}, true}, false,
         {QStringLiteral("C1"), QStringLiteral("N1")}, {QStringLiteral("C1"), QStringLiteral("N1")}},
        {"goods kept", {{QStringLiteral("A")}, {}, {}, false}, true, all,
         {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("N1")}},
        {"codes and a condition", {{}, {QStringLiteral("C1")}, {QStringLiteral("名称 LIKE 'x*'")}, false}, false,
         {QStringLiteral("A2"), QStringLiteral("C1")}, {QStringLiteral("A2"), QStringLiteral("C1")}},
        {"nothing chosen: a full copy", {}, false, all, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a target, so the file of the previous case cannot satisfy the
        // checks.
        QFile::remove(target);
        const QByteArray before = fileHash(path);
        SplitAccountSet(database(), target, BuildSplitCondition(c.choice), c.keepGoods);
        // Goods and rows are compared separately because keepGoods makes them differ: with
        // category A chosen and goods kept, all five goods remain but B1 and C1 have no rows.
        EXPECT_EQ(goodsIn(target), c.goods);
        EXPECT_EQ(codesIn(target, QStringLiteral("入库记录表"), QStringLiteral("ID")), c.rows);
        EXPECT_EQ(codesIn(target, QStringLiteral("当前库存表"), QStringLiteral("ID")), c.rows);
        EXPECT_EQ(codesIn(target, QStringLiteral("库存序列表"), QStringLiteral("ID")), c.rows);
        EXPECT_EQ(codesIn(target, QStringLiteral("盘库记录表"), QStringLiteral("Goods_ID")), c.rows);
        // the open set is only read
        EXPECT_EQ(fileHash(path), before);
        // Counted through the open connection as well, which must still see all five stock-in
        // lines.
        EXPECT_EQ(database().scalar(QStringLiteral("SELECT count(*) FROM 入库记录表")).toInt(), 5);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

// Goods kept in the new set without any of their stock or layers hold no stock value there, as
// goods whose stock was all issued (their average price stays); the goods keeping their rows keep
// their value.
TEST_F(AccountSplit, GoodsKeptWithoutTheirStockHoldNoStockValue)
{
    // Gives every goods item a total of 2 at an average price of 2, which agrees with its single
    // layer of 1 at 2. The five totals add up to 10.
    database().exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额 = 2, 平均单价 = 2"));
    const struct
    {
        const char *name;
        bool reverse;
        // Code, average price, stock total. With category A chosen, B1 loses its stock and reads
        // B1|2|0: the price stays and the total drops to 0. N1 has no category, so it keeps its
        // rows and its 2 in both cases.
        QStringList totals;
    } cases[] = {
        {"category A", false, {"A1|2|2", "A2|2|2", "B1|2|0", "C1|2|0", "N1|2|2"}},
        {"all but category A", true, {"A1|2|0", "A2|2|0", "B1|2|2", "C1|2|2", "N1|2|2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        SplitAccountSet(database(), target, BuildSplitCondition({{QStringLiteral("A")}, {}, {}, c.reverse}), true);
        // The casts to INTEGER give text such as 2 instead of 2.0, so the rows compare as plain
        // strings.
        EXPECT_EQ(columnIn(target, kTestPassword,
                           QStringLiteral("SELECT 货品编码 || '|' || CAST(平均单价 AS INTEGER) || '|' || CAST(库存总额 AS INTEGER) FROM 货品信息表 ORDER BY 货品编码")),
                  c.totals);
        // Zeroing the totals must happen in the copy: the open set still sums to 5 times 2.
        EXPECT_EQ(database().scalar(QStringLiteral("SELECT sum(库存总额) FROM 货品信息表")).toInt(), 10);
    }
}

// Kits and plans name goods by their keys. A goods item left out of the new set while a kit or a plan
// kept there names it stays as a goods item (without its rows), as 保留冗余货品 keeps goods: the kit
// keeps its components and the plan its items, where they named goods that were gone, and posting
// the kit failed. A kit that is itself left out goes with its own lines.
TEST_F(AccountSplit, GoodsThatKeptKitsAndPlansNameStayAndNoKitOrPlanNamesMissingGoods)
{
    // Kit A1 of A2 and B1; kit C1 of A2; a plan item naming A2.
    database().exec(QStringLiteral("UPDATE 货品信息表 SET Complex = 1, 库存总额 = 2 WHERE 货品编码 IN ('A1', 'C1')"));
    database().exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额 = 2"));
    // Looks keys up by goods code, so the kit and plan rows do not depend on which ids the inserts
    // produced.
    const auto id = [&](const char *code) {
        return database().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = ?"), {QString::fromLatin1(code)});
    };
    // CID is the kit and GID the component: A1 takes 2 of A2 and 1 of B1, C1 takes 4 of A2.
    database().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, 2, 1), (?, ?, 1, 3), (?, ?, 4, 1)"),
                    {id("A1"), id("A2"), id("A1"), id("B1"), id("C1"), id("A2")});
    database().exec(QStringLiteral("INSERT INTO 计划项目表 (ID, GID, Amount) VALUES (1, ?, 6)"), {id("A2")});
    // With category A chosen, B1 and C1 are unchosen. Kit A1 stays and names B1, so B1 remains
    // with a total of 0 and no rows, while C1 goes with its line. With category B chosen, both
    // kits go, yet the plan item still names A2, so A2 remains as A2|0. In the reversed case C1
    // alone is deleted, and nothing kept refers to it.
    const struct
    {
        const char *name;
        SplitChoice choice;
        QStringList goods;     // left in the new set, with their stock value
        QStringList rows;      // goods whose lines are left
        QStringList kitLines;  // kit code, component code, quantity
        QStringList planItems;
    } cases[] = {
        {"category A: kit A1 keeps its component B1", {{QStringLiteral("A")}, {}, {}, false},
         {QStringLiteral("A1|2"), QStringLiteral("A2|2"), QStringLiteral("B1|0"), QStringLiteral("N1|2")},
         {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("N1")},
         {QStringLiteral("A1|A2|2"), QStringLiteral("A1|B1|1")},
         {QStringLiteral("A2|6")}},
        {"category B: the plan keeps A2, the kits go", {{QStringLiteral("B")}, {}, {}, false},
         {QStringLiteral("A2|0"), QStringLiteral("B1|2"), QStringLiteral("N1|2")},
         {QStringLiteral("B1"), QStringLiteral("N1")},
         {},
         {QStringLiteral("A2|6")}},
        {"all but category C: kit C1 goes with its line", {{QStringLiteral("C")}, {}, {}, true},
         {QStringLiteral("A1|2"), QStringLiteral("A2|2"), QStringLiteral("B1|2"), QStringLiteral("N1|2")},
         {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"), QStringLiteral("N1")},
         {QStringLiteral("A1|A2|2"), QStringLiteral("A1|B1|1")},
         {QStringLiteral("A2|6")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        // keepGoods is false, so an unchosen goods item can remain here solely because a kept kit
        // or plan names it.
        SplitAccountSet(database(), target, BuildSplitCondition(c.choice), false);
        EXPECT_EQ(columnIn(target, kTestPassword,
                           QStringLiteral("SELECT 货品编码 || '|' || CAST(库存总额 AS INTEGER) FROM 货品信息表 ORDER BY 货品编码")),
                  c.goods);
        EXPECT_EQ(codesIn(target, QStringLiteral("入库记录表"), QStringLiteral("ID")), c.rows);
        EXPECT_EQ(codesIn(target, QStringLiteral("当前库存表"), QStringLiteral("ID")), c.rows);
        // Both joins are inner, so a line with a missing kit or component would silently vanish
        // from this result. The counts of unmatched keys further down catch that.
        EXPECT_EQ(columnIn(target, kTestPassword,
                           QStringLiteral("SELECT k.货品编码 || '|' || g.货品编码 || '|' || CAST(t.Qty AS INTEGER) FROM 套件配置表 t "
                                          "JOIN 货品信息表 k ON k.ID = t.CID JOIN 货品信息表 g ON g.ID = t.GID "
                                          "ORDER BY k.货品编码, g.货品编码")),
                  c.kitLines);
        EXPECT_EQ(columnIn(target, kTestPassword,
                           QStringLiteral("SELECT g.货品编码 || '|' || CAST(p.Amount AS INTEGER) FROM 计划项目表 p "
                                          "JOIN 货品信息表 g ON g.ID = p.GID ORDER BY g.货品编码")),
                  c.planItems);
        // No line of a kit or a plan names goods the new set does not hold.
        EXPECT_EQ(columnIn(target, kTestPassword,
                           QStringLiteral("SELECT count(*) FROM 套件配置表 WHERE CID NOT IN (SELECT ID FROM 货品信息表) "
                                          "OR GID NOT IN (SELECT ID FROM 货品信息表)")),
                  QStringList{QStringLiteral("0")});
        EXPECT_EQ(columnIn(target, kTestPassword,
                           QStringLiteral("SELECT count(*) FROM 计划项目表 WHERE GID NOT IN (SELECT ID FROM 货品信息表)")),
                  QStringList{QStringLiteral("0")});
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    }
    // The open set is only read.
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT count(*) FROM 套件配置表")).toInt(), 3);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 5);
}

TEST_F(AccountSplit, UserFieldsAndUserTablesGoWithTheKeptGoods)
{
    // The stock-in lines carry 批号, 重量 and 合格, the goods 产地; the user table 维修记录 has two
    // rows. The register view of the stock-in lines lists the user fields.
    database().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("批号"), 20));
    // Currency values are tested with four decimals, so a copy that rounded to cents would show.
    database().addField(QStringLiteral("入库记录表"), FieldDef::of(QStringLiteral("重量"), FieldType::Currency));
    database().addField(QStringLiteral("入库记录表"), FieldDef::of(QStringLiteral("合格"), FieldType::Boolean));
    database().addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("产地"), 20));
    WorkingSettings settings;
    settings.ActionEXDefs = QStringList{QStringLiteral("批号,,0;重量,,0;合格,,0"), QString(), QString(), QString()};
    // The definition goes into the system table as well as into the settings object. The rebuild
    // below is given the settings, while the check on the new set reads the stored row. The fields
    // have to exist before the view that lists them is rebuilt.
    ASSERT_TRUE(SetSysValue(QStringLiteral("ActionEX0"), settings.ActionEXDefs.at(0), database(), ui));
    RebuildRegisterQueries(0, database(), settings);
    database().exec(QStringLiteral("UPDATE 入库记录表 SET 批号 = '甲-' || 入库单号, 重量 = 入库单号 + 0.1234, 合格 = 入库单号 % 2"));
    // Number 2 belongs to A2, which the split keeps, so NULL user fields are carried across as
    // well as filled ones.
    database().exec(QStringLiteral("UPDATE 入库记录表 SET 批号 = NULL, 重量 = NULL, 合格 = NULL WHERE 入库单号 = 2"));
    database().exec(QStringLiteral("UPDATE 货品信息表 SET 产地 = '云南' WHERE 类别 = 'A'"));
    // This table has no goods column, so the choice of category A cannot thin it and both rows are
    // expected in the new set.
    database().createTable(QStringLiteral("维修记录"), {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("内容"), 40),
                                                       FieldDef::of(QStringLiteral("费用"), FieldType::Currency),
                                                       FieldDef::of(QStringLiteral("日期"), FieldType::Date)});
    database().exec(QStringLiteral("INSERT INTO 维修记录 (内容, 费用, 日期) VALUES ('换轴承', 12.5, '2024-02-03 00:00:00'), (NULL, NULL, NULL)"));

    SplitAccountSet(database(), target, BuildSplitCondition({{QStringLiteral("A")}, {}, {}, false}), false);
    // Reads through the register view of the new set, not the table, so the view must have come
    // across with its user columns. coalesce is needed because joining text with NULL gives NULL
    // and would lose the whole row's text.
    EXPECT_EQ(columnIn(target, kTestPassword,
                       QStringLiteral("SELECT 货品编码 || ' ' || coalesce(批号, '-') || ' ' || coalesce(重量, '-') || ' ' || coalesce(合格, '-') "
                                      "FROM 入库登记表 ORDER BY 货品编码")),
              (QStringList{QStringLiteral("A1 甲-1 1.1234 1"), QStringLiteral("A2 - - -"), QStringLiteral("N1 甲-5 5.1234 1")}));
    EXPECT_EQ(columnIn(target, kTestPassword, QStringLiteral("SELECT 货品编码 || ' ' || coalesce(产地, '-') FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{QStringLiteral("A1 云南"), QStringLiteral("A2 云南"), QStringLiteral("N1 -")}));
    EXPECT_EQ(columnIn(target, kTestPassword, QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type = 'ActionEX0'")),
              QStringList{QStringLiteral("批号,,0;重量,,0;合格,,0")});
    EXPECT_EQ(columnIn(target, kTestPassword,
                       QStringLiteral("SELECT ID || ' ' || coalesce(内容, '-') || ' ' || coalesce(费用, '-') || ' ' || coalesce(日期, '-') FROM 维修记录 ORDER BY ID")),
              (QStringList{QStringLiteral("1 换轴承 12.5 2024-02-03 00:00:00"), QStringLiteral("2 - - -")}));
}

// The refusals must come before anything is written: the open set keeps its bytes after three
// attempts, and a locked target keeps its old content.
TEST_F(AccountSplit, NeverReplacesTheOpenSetOrOneInUse)
{
    const QByteArray before = fileHash(path);
    EXPECT_THROW(SplitAccountSet(database(), path, QString(), false), DbError);
    // filePath does not clean the ./ away, so this names the open set by a different string.
    // Comparing path texts would not recognise it, nor the link below.
    EXPECT_THROW(SplitAccountSet(database(), dir.filePath(QStringLiteral("./storage.dat")), QString(), false), DbError);
    QFile::link(path, dir.filePath(QStringLiteral("alias.dat")));
    EXPECT_THROW(SplitAccountSet(database(), dir.filePath(QStringLiteral("alias.dat")), QString(), false), DbError);
    EXPECT_EQ(fileHash(path), before);

    // a set another program has open keeps its file
    SplitAccountSet(database(), target, QString(), false);
    const QByteArray old = fileHash(target);
    {
        // another program: a process of its own holding the set's lock shared
        QProcess other;
        // -s takes a shared lock. -o closes the lock's descriptor before the command runs, so the
        // shell and its sleep do not hold it, and killing flock itself is enough to release the
        // lock.
        other.start(QStringLiteral("flock"), {QStringLiteral("-s"), QStringLiteral("-o"), AccountSetLock::lockFilePath(target), QStringLiteral("-c"),
                                              QStringLiteral("echo locked; sleep 30")});
        // The word "locked" is printed once the lock is held, so waiting for output ensures the
        // split below really meets a locked set.
        ASSERT_TRUE(other.waitForReadyRead(10000));
        // A try block instead of EXPECT_THROW, because the message is compared too: some other
        // DbError would not prove that the lock was the reason.
        try {
            SplitAccountSet(database(), target, BuildSplitCondition({{QStringLiteral("A")}, {}, {}, false}), false);
            ADD_FAILURE() << "replaced a set in use";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), setInUseText());
        }
        EXPECT_EQ(fileHash(target), old);
        other.kill();
        // The lock is released when the process has ended, so the next split must not start before
        // that.
        other.waitForFinished();
    }
    // free again, it is replaced
    SplitAccountSet(database(), target, BuildSplitCondition({{QStringLiteral("A")}, {}, {}, false}), false);
    // A1, A2 and N1: the thinned set has replaced the full copy of five.
    EXPECT_EQ(goodsIn(target).size(), 3);
}

TEST_F(AccountSplit, AFailedDeletionLeavesTheOldTargetAndNoCopy)
{
    // A full copy first, so there is an old target whose bytes can be compared after the failure.
    SplitAccountSet(database(), target, QString(), false);
    const QByteArray old = fileHash(target);
    SplitChoice choice;
    // No table has this field, so the condition is well formed text that fails once the deletion
    // runs it.
    choice.conditions << QStringLiteral("没有的字段 = 1");
    EXPECT_THROW(SplitAccountSet(database(), target, BuildSplitCondition(choice), false), SplitCleanupError);
    EXPECT_EQ(fileHash(target), old);
    EXPECT_TRUE(leftovers().isEmpty());

    // a condition is the user's: it cannot reach past the user-SQL rules
    choice.conditions = {QStringLiteral("1 = 1) OR (SELECT count(*) FROM 系统信息表 WHERE Demo IS NOT NULL) > 0 OR (1 = 1")};
    QFile::remove(target);
    // Either a DbError or a finished split is accepted here. What counts is the state afterwards:
    // five goods in the open set and no working copy left.
    try {
        SplitAccountSet(database(), target, BuildSplitCondition(choice), false);
    } catch (const DbError &) {
    }
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 5);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(AccountSplit, AFailureHalfWayLeavesEverySetAsItWas)
{
    struct Case
    {
        const char *name;
        // Written out directly for the first two cases, in the user's notation with # around the
        // date, since they need fields that exist in some of the thinned tables and not in others.
        QString condition;
        QString target;
        const char *lastTable;   // the last table the thinning reached, "" when it never began
    };
    // A folder bearing the name of the target file. The subfolder inside keeps it from being
    // empty, so it cannot simply be replaced by a file.
    const QString folder = dir.filePath(QStringLiteral("folder.dat"));
    QDir(dir.path()).mkpath(QStringLiteral("folder.dat/inside"));
    // The cases fail at different depths. The two conditions break part-way, at the first table
    // lacking the field; the folder case gets as far as the goods table; the missing folder stops
    // the split before any table is reported.
    const Case cases[] = {
        // the register views have 时间, the stock positions do not
        {"by date", QStringLiteral("(NOT (时间 < #2024-01-03#))"), target, "库存数量表"},
        // the stock-in, stock-out lines have 货位, the transfers do not
        {"by location", QStringLiteral("(NOT (货位 = 'L'))"), target, "调拨登记表"},
        {"the target is a folder in use", BuildSplitCondition({{QStringLiteral("A")}, {}, {}, false}), folder,
         "货品信息表"},
        {"the target's folder is missing", QString(), dir.filePath(QStringLiteral("none/part.dat")), ""},
    };
    // Made once and not removed between the cases: each split below must fail and leave this full
    // copy in place.
    SplitAccountSet(database(), target, QString(), false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray openBefore = fileHash(path);
        const QByteArray targetBefore = fileHash(target);
        QStringList stages;
        // The callback collects every status text, so the last one tells which table was being
        // worked on when the split failed.
        EXPECT_THROW(SplitAccountSet(database(), c.target, c.condition, false,
                                     [&stages](const QString &status) { stages << status; }),
                     DbError);
        // An empty name means no table is expected, and last() must not be called on a list that
        // may be empty.
        if (*c.lastTable) {
            EXPECT_EQ(stages.last(), QStringLiteral("正在处理数据表[%1]..").arg(QString::fromUtf8(c.lastTable)));
        }
        EXPECT_EQ(fileHash(path), openBefore);
        // Checked in the cases with another target too: the existing copy must not change there
        // either.
        EXPECT_EQ(fileHash(target), targetBefore);
        EXPECT_EQ(goodsIn(target).size(), 5);
        EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("inside")});
        // The split must not create the missing folder on its way to failing.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none"))));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(database().scalar(QStringLiteral("SELECT count(*) FROM 入库记录表")).toInt(), 5);
    }
}

} // namespace
} // namespace kv::test
