// The merge of another account set into the open one: every row of the overlapping sets accounted
// for, the goods' totals recomputed from the layers, and all or nothing.
#include "core/NewAccountSet.h"
#include "core/WorkingSettings.h"
#include "maintenance/AccountMerge.h"
#include "maintenance/FileLock.h"
#include "platform/Database.h"
#include "platform/FieldDef.h"
#include "stockcheck/StockVerification.h"
#include "support/TextPrinting.h"
#include "support/TempAccountSet.h"
#include "MergeSets.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <sqlite3.h>

namespace kv::test {
namespace {

class AccountMerge : public TempAccountSet
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempAccountSet::SetUp());
        fillTarget(database());
        source = CreateAccountSet(dir.filePath(QStringLiteral("other.KVD")), kTestPassword);
        fillSource(*source);
    }
    void TearDown() override
    {
        source.reset();
        TempAccountSet::TearDown();
    }
    bool merge() { return merge(database()); }
    bool merge(Database &target)
    {
        MergeRequest request{target, *source, ui, settings, QDateTime(QDate(2024, 6, 1), QTime(9, 0)), {}};
        request.hooks.tableStarted = [this](int step, int count, const QString &shown, const QVector<ImportField> &,
                                            const QStringList &) {
            tables << QStringLiteral("%1/%2 %3").arg(step).arg(count).arg(shown);
        };
        return AutoCombine(request);
    }
    QStringList column(const QString &sql)
    {
        QStringList values;
        QSqlQuery q = database().exec(sql);
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            values << row.join(QLatin1Char(' '));
        }
        return values;
    }
    QString demoOf(const QString &name)
    {
        return database().scalar(QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Type = 'Operator' AND Value = ?"), {name}).toString();
    }

    WorkingSettings settings;
    std::unique_ptr<Database> source;
    QStringList tables;
};

TEST_F(AccountMerge, EveryRowOfBothSetsIsAccountedFor)
{
    ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
    EXPECT_EQ(tables.size(), 10);
    EXPECT_EQ(tables.first(), QStringLiteral("1/10 货品信息表"));
    EXPECT_TRUE(tables.contains(QStringLiteral("5/10 库存数量表"))) << tables.join(u',').toStdString();
    EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("[正在合并数据表10/10].请稍候...")));
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));

    // the open set's goods stay as they were; S9 is T2 under another code and follows it
    EXPECT_EQ(column(QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{QStringLiteral("KIT 果篮"), QStringLiteral("N1 樱桃"), QStringLiteral("T1 苹果"),
                           QStringLiteral("T2 香蕉")}));
    EXPECT_EQ(column(QStringLiteral("SELECT 姓名 FROM 雇员信息表 ORDER BY Emp_ID")),
              (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    EXPECT_EQ(column(QStringLiteral("SELECT 客户名称 FROM 客户信息表 ORDER BY 客户名称")),
              (QStringList{QStringLiteral("华联"), QStringLiteral("新客")}));
    // positions in both sets are added together; the empty position and layer stay behind
    EXPECT_EQ(column(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID "
                                    "ORDER BY 1, 2")),
              (QStringList{QStringLiteral("N1 L 6"), QStringLiteral("T1 L 5"), QStringLiteral("T1 M 1"),
                           QStringLiteral("T2 L 5")}));
    EXPECT_EQ(column(QStringLiteral("SELECT g.货品编码, l.数量, l.单价 FROM 库存序列表 l JOIN 货品信息表 g ON g.ID = l.ID "
                                    "ORDER BY 1, 3, 2")),
              (QStringList{QStringLiteral("N1 6 1.5"), QStringLiteral("T1 3 10"), QStringLiteral("T1 1 20"),
                           QStringLiteral("T1 2 20"), QStringLiteral("T2 4 5"), QStringLiteral("T2 1 8")}));
    EXPECT_EQ(column(QStringLiteral("SELECT k.货品编码, g.货品编码, c.Qty FROM 套件配置表 c JOIN 货品信息表 k ON k.ID = c.CID "
                                    "JOIN 货品信息表 g ON g.ID = c.GID ORDER BY 2")),
              (QStringList{QStringLiteral("KIT N1 2"), QStringLiteral("KIT T1 1")}));
    // the records of both sets, the value-only processing record too
    EXPECT_EQ(column(QStringLiteral("SELECT g.货品编码, r.数量, r.单价, e.姓名, c.客户名称 FROM 入库记录表 r "
                                    "JOIN 货品信息表 g ON g.ID = r.ID JOIN 雇员信息表 e ON e.Emp_ID = r.经办人ID "
                                    "JOIN 客户信息表 c ON c.Cus_ID = r.Sup_ID ORDER BY 1, 3")),
              (QStringList{QStringLiteral("N1 7 1.5 李四 新客"), QStringLiteral("T1 3 10 张三 华联"),
                           QStringLiteral("T1 3 20 张三 华联"), QStringLiteral("T2 4 5 李四 华联"),
                           QStringLiteral("T2 1 8 张三 华联")}));
    EXPECT_EQ(column(QStringLiteral("SELECT g.货品编码, r.数量 FROM 出库记录表 r JOIN 货品信息表 g ON g.ID = r.ID")),
              QStringList{QStringLiteral("N1 1")});
    EXPECT_EQ(column(QStringLiteral("SELECT g.货品编码, r.当前货位, r.目的货位 FROM 调拨记录表 r JOIN 货品信息表 g ON g.ID = r.ID")),
              QStringList{QStringLiteral("T1 L M")});
    EXPECT_EQ(column(QStringLiteral("SELECT g.货品编码, r.数量, r.价值, m.Value FROM 处理记录表 r JOIN 货品信息表 g ON g.ID = r.ID "
                                    "JOIN 系统信息表 m ON m.ID = r.DumpMode_ID")),
              QStringList{QStringLiteral("T1 0 7 盘盈入库")});

    // totals from the layers, and the checks of the stock data clean
    EXPECT_EQ(column(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{QStringLiteral("KIT 0 0"), QStringLiteral("N1 9 1.5"), QStringLiteral("T1 90 15"),
                           QStringLiteral("T2 28 5.6")}));
    for (int check = 1; check <= 5; ++check)
        EXPECT_TRUE(RunVerifyCheck(database(), check).isEmpty()) << "check " << check;
}

// The goods the other set holds under another code are found by their category, name and model
// however a missing model is stored on either side (the empty text as this program writes it, null
// as earlier builds left it): they follow the open set's goods instead of arriving a second time.
TEST_F(AccountMerge, GoodsWithoutAModelAreFoundWhicheverWayTheMissingModelIsStored)
{
    struct Case
    {
        const char *target, *source;   // nullptr: null
    };
    const Case cases[] = {{"", nullptr}, {nullptr, ""}, {"", ""}, {nullptr, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("open set ") + (c.target ? "''" : "null") + ", other set " + (c.source ? "''" : "null"));
        const QString folder = dir.filePath(QStringLiteral("models%1%2").arg(c.target ? 1 : 0).arg(c.source ? 1 : 0));
        QDir().mkpath(folder);
        std::unique_ptr<Database> target = CreateAccountSet(folder + QStringLiteral("/open.KVD"), kTestPassword);
        fillTarget(*target);
        const auto model = [](const char *m) { return m ? QVariant(QString::fromUtf8(m)) : QVariant(); };
        target->exec(QStringLiteral("UPDATE 货品信息表 SET 型号 = ?"), {model(c.target)});
        source->exec(QStringLiteral("UPDATE 货品信息表 SET 型号 = ?"), {model(c.source)});
        ASSERT_TRUE(merge(*target)) << ui.lastMessage().toStdString();
        QStringList goods;
        QSqlQuery q = target->exec(QStringLiteral("SELECT 货品编码 FROM 货品信息表 ORDER BY 货品编码"));
        while (q.next())
            goods << q.value(0).toString();
        EXPECT_EQ(goods, (QStringList{QStringLiteral("KIT"), QStringLiteral("N1"), QStringLiteral("T1"), QStringLiteral("T2")}));
        // S9's position and layer follow T2
        EXPECT_EQ(target->scalar(QStringLiteral("SELECT s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID "
                                                "WHERE g.货品编码 = 'T2' AND s.货位 = 'L'")).toDouble(),
                  5.0);
    }
}

// Cost layers of the other set that keep no value (null, or an empty text as other tools left it)
// are worth their quantity at their price: they arrive with that value kept, and the goods' totals
// count it, as for layers that kept theirs.
TEST_F(AccountMerge, LayersWithoutAKeptValueArriveWorthTheirQuantityAtTheirPrice)
{
    for (const char *kept : {static_cast<const char *>(nullptr), "", "  "}) {
        SCOPED_TRACE(kept ? std::string("'") + kept + "'" : std::string("null"));
        const QString folder = dir.filePath(QStringLiteral("kept%1").arg(kept ? int(strlen(kept)) + 1 : 0));
        QDir().mkpath(folder);
        std::unique_ptr<Database> target = CreateAccountSet(folder + QStringLiteral("/open.KVD"), kTestPassword);
        fillTarget(*target);
        source->exec(QStringLiteral("UPDATE 库存序列表 SET 总额 = ?"), {kept ? QVariant(QString::fromLatin1(kept)) : QVariant()});
        ASSERT_TRUE(merge(*target)) << ui.lastMessage().toStdString();
        QStringList layers, goods;
        QSqlQuery l = target->exec(QStringLiteral("SELECT g.货品编码, l.数量, l.单价, l.总额 FROM 库存序列表 l "
                                                  "JOIN 货品信息表 g ON g.ID = l.ID ORDER BY 1, 3, 2"));
        while (l.next())
            layers << QStringLiteral("%1 %2 %3 %4").arg(l.value(0).toString(), l.value(1).toString(), l.value(2).toString(),
                                                        l.value(3).toString());
        EXPECT_EQ(layers, (QStringList{QStringLiteral("N1 6 1.5 9"), QStringLiteral("T1 3 10 30"), QStringLiteral("T1 1 20 20"),
                                       QStringLiteral("T1 2 20 40"), QStringLiteral("T2 4 5 20"), QStringLiteral("T2 1 8 8")}));
        QSqlQuery g = target->exec(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码"));
        while (g.next())
            goods << QStringLiteral("%1 %2 %3").arg(g.value(0).toString(), g.value(1).toString(), g.value(2).toString());
        EXPECT_EQ(goods, (QStringList{QStringLiteral("KIT 0 0"), QStringLiteral("N1 9 1.5"), QStringLiteral("T1 90 15"),
                                      QStringLiteral("T2 28 5.6")}));
        for (int check = 1; check <= 5; ++check)
            EXPECT_TRUE(RunVerifyCheck(*target, check).isEmpty()) << "check " << check;
    }
}

// A partner without a name (an empty text, or null as earlier builds stored it) that the other
// set's records name: the records arrive naming that partner, one nameless partner in the open set
// whichever way either set stores the missing name, instead of the whole merge failing.
TEST_F(AccountMerge, RecordsOfAPartnerWithoutANameArriveWithIt)
{
    struct Case
    {
        const char *source;   // nullptr: null
        bool targetHasOne;
        const char *target;
    };
    const Case cases[] = {{"", false, nullptr}, {nullptr, false, nullptr}, {nullptr, true, ""}, {"", true, nullptr}};
    const auto name = [](const char *n) { return n ? QVariant(QString::fromUtf8(n)) : QVariant(); };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        const QString folder = dir.filePath(QStringLiteral("nameless%1").arg(n++));
        QDir().mkpath(folder);
        std::unique_ptr<Database> target = CreateAccountSet(folder + QStringLiteral("/open.KVD"), kTestPassword);
        fillTarget(*target);
        if (c.targetHasOne)
            target->exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier, Customer) VALUES (?, 1, 1)"), {name(c.target)});
        source->exec(QStringLiteral("UPDATE 客户信息表 SET 客户名称 = ? WHERE 客户名称 = '新客' OR 客户名称 = '' OR 客户名称 IS NULL"),
                     {name(c.source)});
        ASSERT_TRUE(merge(*target)) << ui.lastMessage().toStdString();
        EXPECT_EQ(target->scalar(QStringLiteral("SELECT count(*) FROM 客户信息表 WHERE 客户名称 IS NULL OR 客户名称 = ''")).toInt(), 1);
        const QVariant nameless = target->scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称 IS NULL OR 客户名称 = ''"));
        EXPECT_EQ(target->scalar(QStringLiteral("SELECT r.Sup_ID FROM 入库记录表 r JOIN 货品信息表 g ON g.ID = r.ID "
                                                "WHERE g.货品编码 = 'N1'")),
                  nameless);
        EXPECT_EQ(target->scalar(QStringLiteral("SELECT r.Cus_ID FROM 出库记录表 r JOIN 货品信息表 g ON g.ID = r.ID "
                                                "WHERE g.货品编码 = 'N1'")),
                  nameless);
        EXPECT_EQ(target->scalar(QStringLiteral("SELECT count(*) FROM 处理记录表")).toInt(), 1);
    }
}

// A processing record whose mode has no name names no row of the open set's settings, though
// many of them hold no value: the merge fails for it rather than tie the record to one of them.
TEST_F(AccountMerge, AProcessingModeWithoutANameNamesNoSettingsRow)
{
    source->exec(QStringLiteral("UPDATE 系统信息表 SET Value = '' WHERE Type = 'DumpMode' AND Value = '盘盈入库'"));
    database().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', 1, NULL, '1111')"));
    const QStringList before = contentsOf(database());
    EXPECT_FALSE(merge());
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("合并数据表时发生错误或被用户中断.合并失败!"))) << ui.lastMessage().toStdString();
    EXPECT_EQ(differences(before, contentsOf(database())), "");
}

// Goods kept without a code are told apart by their category, name and model. One the open set has
// no twin of arrives with its stock, layers and records. Two of them are two goods, and a record
// without a code cannot say which it means: the merge took the second for the first, left it out
// and gave the first its stock, layers and records, and said it succeeded. It now names the field
// and leaves the open set as it was, as it does when the open set keeps such goods of its own.
TEST_F(AccountMerge, GoodsWithoutACodeAreNeverTakenForOneAnother)
{
    const auto codeless = [](Database &db, const QString &name, double quantity) {
        SetFiller f{db};
        const qint64 id = f.add(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES (NULL, 'X', ?, '个')"), {name});
        f.stock(id, QStringLiteral("L"), quantity);
        f.layer(id, quantity, 2);
        const qint64 handler = db.scalar(QStringLiteral("SELECT min(Emp_ID) FROM 雇员信息表")).toLongLong();
        const qint64 partner = db.scalar(QStringLiteral("SELECT min(Cus_ID) FROM 客户信息表")).toLongLong();
        f.stockIn(id, 90 + int(quantity), quantity, 2, handler, partner);
    };
    const auto freshTarget = [this](const QString &name) {
        QDir().mkpath(dir.filePath(name));
        std::unique_ptr<Database> target = CreateAccountSet(dir.filePath(name + QStringLiteral("/open.KVD")), kTestPassword);
        fillTarget(*target);
        return target;
    };
    const auto positions = [](Database &db) {
        QStringList rows;
        QSqlQuery q = db.exec(QStringLiteral("SELECT g.名称, s.数量, (SELECT count(*) FROM 库存序列表 l WHERE l.ID = g.ID), "
                                             "(SELECT count(*) FROM 入库记录表 r WHERE r.ID = g.ID) "
                                             "FROM 货品信息表 g JOIN 当前库存表 s ON s.ID = g.ID WHERE g.货品编码 IS NULL ORDER BY g.名称"));
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                   q.value(3).toString());
        return rows;
    };
    QStringList errors;
    const auto mergeInto = [&](Database &target) {
        ui.clear();
        errors.clear();
        MergeRequest request{target, *source, ui, settings, QDateTime(QDate(2024, 6, 1), QTime(9, 0)), {}};
        request.hooks.import.showErrors = [&errors](const QStringList &items) { errors = items; };
        ui.answer(MsgAnswer::Yes);   // the error list, when there is one
        return AutoCombine(request);
    };

    codeless(*source, QStringLiteral("甲"), 2);
    {
        SCOPED_TRACE("one without a code in the other set");
        std::unique_ptr<Database> target = freshTarget(QStringLiteral("one"));
        ASSERT_TRUE(mergeInto(*target)) << ui.lastMessage().toStdString();
        EXPECT_EQ(positions(*target), QStringList{QStringLiteral("甲 2 1 1")});
    }
    {
        SCOPED_TRACE("one in each set");
        std::unique_ptr<Database> target = freshTarget(QStringLiteral("each"));
        codeless(*target, QStringLiteral("丙"), 7);
        const QStringList before = contentsOf(*target);
        EXPECT_FALSE(mergeInto(*target));
        EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("合并数据表时发生错误或被用户中断.合并失败!"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(errors.value(0).section(QLatin1Char('\t'), 1), QStringLiteral("字段[货品编码]无值,相关表[货品信息表]中无值的记录不止一条.\t[]"))
            << errors.join(u'|').toStdString();
        EXPECT_EQ(differences(before, contentsOf(*target)), "");
        EXPECT_EQ(positions(*target), QStringList{QStringLiteral("丙 7 1 1")});
    }
    codeless(*source, QStringLiteral("乙"), 3);
    {
        SCOPED_TRACE("two in the other set");
        std::unique_ptr<Database> target = freshTarget(QStringLiteral("two"));
        const QStringList before = contentsOf(*target);
        EXPECT_FALSE(mergeInto(*target));
        EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("合并数据表时发生错误或被用户中断.合并失败!"))) << ui.lastMessage().toStdString();
        EXPECT_TRUE(errors.value(0).contains(QStringLiteral("无值的记录不止一条"))) << errors.join(u'|').toStdString();
        EXPECT_EQ(differences(before, contentsOf(*target)), "");
    }
}

// A set of an older format keeps its records without the batch column, and the merge takes such
// sets on either side: the other set's lines arrive as plain lines (batch 0), as the record views read
// them, and an open set of that format takes the other set's lines without their batch. The merge
// failed at the first record table for the column it took for granted.
TEST_F(AccountMerge, RecordsOfAnOlderFormatWithoutBatchNumbersArrive)
{
    const auto withoutBatch = [](Database &db) {
        for (const char *table : {"入库记录表", "出库记录表", "调拨记录表", "处理记录表"})
            db.dropField(QString::fromUtf8(table), QStringLiteral("BID"));
        db.exec(QStringLiteral("UPDATE 系统信息表 SET Value = '1.3.0' WHERE Type = 'Version'"));
    };
    const auto records = [](Database &db, bool batch) {
        QStringList rows;
        for (const char *table : {"入库记录表", "出库记录表", "调拨记录表", "处理记录表"}) {
            QSqlQuery q = db.exec(QStringLiteral("SELECT g.货品编码, r.数量, %1 FROM %2 r JOIN 货品信息表 g ON g.ID = r.ID "
                                                 "ORDER BY 1, 2")
                                      .arg(batch ? QStringLiteral("r.BID") : QStringLiteral("'-'"), QString::fromUtf8(table)));
            while (q.next())
                rows << QString::fromUtf8(table).left(2) + QLatin1Char(' ') + q.value(0).toString() + QLatin1Char(' ')
                            + q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
        }
        return rows;
    };
    const QStringList merged{"入库 N1 7 0", "入库 T1 3 0", "入库 T1 3 0", "入库 T2 1 0", "入库 T2 4 0",
                             "出库 N1 1 0", "调拨 T1 1 0", "处理 T1 0 0"};
    {
        SCOPED_TRACE("the other set of the older format");
        std::unique_ptr<Database> target = CreateAccountSet(dir.filePath(QStringLiteral("current.KVD")), kTestPassword);
        fillTarget(*target);
        withoutBatch(*source);
        ASSERT_TRUE(merge(*target)) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
        EXPECT_EQ(records(*target, true), merged);
    }
    {
        SCOPED_TRACE("the open set of the older format");
        source.reset();
        source = CreateAccountSet(dir.filePath(QStringLiteral("other2.KVD")), kTestPassword);
        fillSource(*source);
        withoutBatch(database());
        ui.clear();
        ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
        QStringList plain = merged;
        plain.replaceInStrings(QRegularExpression(QStringLiteral(" 0$")), QStringLiteral(" -"));
        EXPECT_EQ(records(database(), false), plain);
    }
}

// Kit components kept at locations of their own (the option of separate component locations on in
// both sets) arrive with their locations; the merged kit lines lost them, and a kit issued from the
// open set then took those components from the location of the line. A set without the option
// gives its components none.
TEST_F(AccountMerge, KitComponentsKeepTheirOwnLocations)
{
    const auto kitLines = [](Database &db) {
        QStringList rows;
        QSqlQuery q = db.exec(QStringLiteral("SELECT k.货品编码, g.货品编码, c.Position FROM 套件配置表 c "
                                             "JOIN 货品信息表 k ON k.ID = c.CID JOIN 货品信息表 g ON g.ID = c.GID ORDER BY 2"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ')
                        + (q.value(2).isNull() ? QStringLiteral("-") : q.value(2).toString());
        return rows;
    };
    database().addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
    database().exec(QStringLiteral("UPDATE 套件配置表 SET Position = '一号库'"));
    {
        SCOPED_TRACE("the other set without the option");
        std::unique_ptr<Database> target = CreateAccountSet(dir.filePath(QStringLiteral("own.KVD")), kTestPassword);
        fillTarget(*target);
        target->addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
        target->exec(QStringLiteral("UPDATE 套件配置表 SET Position = '一号库'"));
        ASSERT_TRUE(merge(*target)) << ui.lastMessage().toStdString();
        EXPECT_EQ(kitLines(*target), (QStringList{QStringLiteral("KIT N1 -"), QStringLiteral("KIT T1 一号库")}));
    }
    source->addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
    source->exec(QStringLiteral("UPDATE 套件配置表 SET Position = '冷库'"));
    ui.clear();
    ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
    EXPECT_EQ(kitLines(database()), (QStringList{QStringLiteral("KIT N1 冷库"), QStringLiteral("KIT T1 一号库")}));
}

// Goods known by their code alone (no category, name or model) are no twin of other such goods: the
// other set's Z9 arrives as goods of its own with its stock. The merge took it for the open set's
// Q1, which describes nothing either, and gave Q1 its stock, layers and records.
TEST_F(AccountMerge, GoodsDescribedByNothingAreNoTwinsOfOneAnother)
{
    const auto bare = [](Database &db, const QString &code, double quantity) {
        SetFiller f{db};
        const qint64 id = f.add(QStringLiteral("INSERT INTO 货品信息表 (货品编码) VALUES (?)"), {code});
        f.stock(id, QStringLiteral("L"), quantity);
        f.layer(id, quantity, 3);
    };
    bare(database(), QStringLiteral("Q1"), 1);
    bare(*source, QStringLiteral("Z9"), 4);
    ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT g.货品编码, s.数量, g.库存总额 FROM 货品信息表 g JOIN 当前库存表 s ON s.ID = g.ID "
                                    "WHERE g.名称 IS NULL ORDER BY 1")),
              (QStringList{QStringLiteral("Q1 1 3"), QStringLiteral("Z9 4 12")}));
}

TEST_F(AccountMerge, TheOtherSetsAccountsStayBehind)
{
    const QStringList accountsBefore = column(QStringLiteral("SELECT Type, No, Value, Demo FROM 系统信息表 "
                                                             "WHERE Type IN ('Operator','Group','UPrivate','GPrivate','GRelation') ORDER BY ID"));
    ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT Type, No, Value, Demo FROM 系统信息表 "
                                    "WHERE Type IN ('Operator','Group','UPrivate','GPrivate','GRelation') ORDER BY ID")),
              accountsBefore);
    EXPECT_TRUE(demoOf(QStringLiteral("alice")).isEmpty());
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT count(*) FROM 系统信息表 WHERE Demo LIKE '%pw%' OR Demo = 'theirs'")).toInt(), 0);
}

TEST_F(AccountMerge, AFailureInTheLastTableLeavesTheOpenSetAsItWas)
{
    // a processing record of a mode the open set does not know cannot be merged
    SetFiller f{*source};
    const qint64 n1 = source->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = 'N1'")).toLongLong();
    const qint64 li = source->scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表 WHERE 姓名 = '李四'")).toLongLong();
    const qint64 other = source->scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称 = '新客'")).toLongLong();
    f.processing(n1, 2, 1, 1.5, li, other, f.processingMode(QStringLiteral("报废")));

    const QStringList before = contentsOf(database());
    ui.answer(MsgAnswer::No);   // not the list of errors
    EXPECT_FALSE(merge());
    EXPECT_EQ(tables.last(), QStringLiteral("10/10 处理登记表"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("合并数据表时发生错误或被用户中断.合并失败!\r\n[处理登记表]\r\n\r\n错误:[1000]"));
    EXPECT_EQ(differences(before, contentsOf(database())), "");
}

TEST_F(AccountMerge, ASetThatCannotBeWrittenIsLeftAsItWas)
{
    struct Case
    {
        const char *name;
        bool readOnly;
        // Prepares the open set's connection; may hand back another connection that holds the set.
        std::function<std::unique_ptr<Database>(Database &target, Database &source, const QString &path)> block;
        const char *message;     // the start of the last message
        const char *lastTable;   // the table whose run failed; "" when none began
    };
    const Case cases[] = {
        // the goods, partners, stock and layers fit, the stock-in lines of the other set do not
        {"a full disk: the file cannot grow", false,
         [](Database &target, Database &source, const QString &) {
             SetFiller f{source};
             const QVariant n1 = source.scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = 'N1'"));
             for (int number = 10; number < 400; ++number)
                 f.stockIn(n1.toLongLong(), number, 1, 1.5, 1, 1);
             const int pages = target.scalar(QStringLiteral("PRAGMA page_count")).toInt();
             target.scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
             return std::unique_ptr<Database>();
         },
         "合并数据表时发生错误或被用户中断.合并失败!", "7/10 入库登记表"},
        {"another connection is writing", false,
         [](Database &, Database &, const QString &path) {
             OpenOptions o;
             o.password = kTestPassword;
             std::unique_ptr<Database> other = Database::open(path, o);
             other->exec(QStringLiteral("BEGIN IMMEDIATE"));
             return other;
         },
         "不能更新;当前被另一个用户锁定。", ""},
        {"the set is open read-only", true, [](Database &, Database &, const QString &) { return std::unique_ptr<Database>(); },
         "不能更新。数据库或对象为只读。", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = contentsOf(database());
        OpenOptions options;
        options.password = kTestPassword;
        options.readOnly = c.readOnly;
        options.lockWait = std::chrono::milliseconds(50);
        std::unique_ptr<Database> target = Database::open(path, options);
        std::unique_ptr<Database> holder = c.block(*target, *source, path);
        const QStringList sourceBefore = contentsOf(*source);
        ui.messages.clear();
        tables.clear();
        ui.answer(MsgAnswer::No);   // not the list of errors
        EXPECT_FALSE(merge(*target));
        EXPECT_EQ(tables.isEmpty() ? QString() : tables.last(), QString::fromUtf8(c.lastTable));
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_TRUE(ui.lastMessage().startsWith(QString::fromUtf8(c.message))) << ui.lastMessage().toStdString();
        EXPECT_NE(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
        EXPECT_EQ(target->transactionDepth(), 0);
        holder.reset();
        target.reset();
        EXPECT_EQ(differences(before, contentsOf(database())), "");
        EXPECT_EQ(differences(sourceBefore, contentsOf(*source)), "");
    }
    // and the set takes the merge once it can be written
    tables.clear();
    ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码 = 'T1'")).toString(),
              QStringLiteral("90"));
}

TEST_F(AccountMerge, TimesAndAmountsArriveToTheSecondAndTheLastDecimal)
{
    // the other set's lines at a time of day, with amounts of four decimals
    source->exec(QStringLiteral("UPDATE 入库记录表 SET 时间 = '2024-01-02 13:45:59', 单价 = 20.0001, 总额 = 60.0003 "
                                "WHERE 入库单号 = 1"));
    source->exec(QStringLiteral("UPDATE 库存序列表 SET 时标 = '2024-01-02 13:45:59', 单价 = 20.0001, 总额 = 40.0002 "
                                "WHERE 数量 = 2"));
    source->exec(QStringLiteral("UPDATE 出库记录表 SET 时间 = '2024-01-03 23:59:59', 单价 = 3.1416, 总额 = 3.1416, 进货价 = 1.4999"));
    ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT r.时间, r.单价, r.总额 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID = r.ID "
                                    "WHERE g.货品编码 = 'T1' ORDER BY r.时间")),
              (QStringList{QStringLiteral("2024-01-02 00:00:00 10 30"), QStringLiteral("2024-01-02 13:45:59 20.0001 60.0003")}));
    EXPECT_EQ(column(QStringLiteral("SELECT 时标, 数量, 单价, 总额 FROM 库存序列表 l JOIN 货品信息表 g ON g.ID = l.ID "
                                    "WHERE g.货品编码 = 'T1' ORDER BY 时标, 数量")),
              (QStringList{QStringLiteral("2024-01-02 00:00:00 1 20 20"), QStringLiteral("2024-01-02 00:00:00 3 10 30"),
                           QStringLiteral("2024-01-02 13:45:59 2 20.0001 40.0002")}));
    EXPECT_EQ(column(QStringLiteral("SELECT 时间, 单价, 总额, 进货价 FROM 出库记录表")),
              QStringList{QStringLiteral("2024-01-03 23:59:59 3.1416 3.1416 1.4999")});
    // T1: 3 at 10, 1 at 20 and 2 at 20.0001 make 90.0002 for 6, 15.0000333.. an item
    EXPECT_EQ(column(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码 = 'T1'")),
              QStringList{QStringLiteral("90.0002 15")});
}

// Amounts of a hundred thousand million and more need more than fifteen digits for their four
// decimals; they arrive as the other set holds them and are not cut to fifteen digits (the total
// of the line came over three cents off).
TEST_F(AccountMerge, LargeAmountsArriveToTheLastDecimal)
{
    source->exec(QStringLiteral("UPDATE 入库记录表 SET 单价 = 123456789012.3456, 总额 = 12345678901234.5678 WHERE 入库单号 = 1"));
    const QStringList sent = [this] {
        QStringList rows;
        QSqlQuery q = source->exec(QStringLiteral("SELECT 单价, 总额 FROM 入库记录表 WHERE 入库单号 = 1"));
        while (q.next())
            rows << q.value(0).toString() + u' ' + q.value(1).toString();
        return rows;
    }();
    ASSERT_EQ(sent, QStringList{QStringLiteral("123456789012.3456 12345678901234.568")});
    ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT r.单价, r.总额 FROM 入库记录表 r WHERE r.单价 > 1e11")), sent);
}

TEST_F(AccountMerge, UserFieldsBothSetsHaveBringTheirValues)
{
    // 批号 in both sets, 颜色 only in the open one
    for (Database *set : {&database(), source.get()})
        set->addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("批号"), 10));
    database().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("颜色"), 10));
    settings.ActionEXDefs = QStringList{QStringLiteral("批号,,0;颜色,,0"), QString(), QString(), QString()};
    source->exec(QStringLiteral("UPDATE 入库记录表 SET 批号 = 'B-' || 入库单号"));
    database().exec(QStringLiteral("UPDATE 入库记录表 SET 批号 = 'T-' || 入库单号, 颜色 = '红'"));
    ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT g.货品编码, r.单价, r.批号, coalesce(r.颜色, '-') FROM 入库记录表 r "
                                    "JOIN 货品信息表 g ON g.ID = r.ID ORDER BY 1, 2")),
              (QStringList{QStringLiteral("N1 1.5 B-3 -"), QStringLiteral("T1 10 T-1 红"), QStringLiteral("T1 20 B-1 -"),
                           QStringLiteral("T2 5 B-2 -"), QStringLiteral("T2 8 T-2 红")}));
}

TEST_F(AccountMerge, UserFieldsOfEveryTypeArriveInTheirOwnColumns)
{
    // The same user fields in both sets, of every type, each with an empty value on one line; 颜色
    // only in the open set, 产地 only in the other one; 编号 a text there and a number here, 标记 the
    // other way round. The goods carry 产地 and 保质期 in both sets. An empty number or yes/no of the
    // other set is added up as the merge adds numbers, to 0; an empty date or text stays empty.
    const QString stockIn = QStringLiteral("入库记录表");
    const QList<FieldDef> common{FieldDef::text(QStringLiteral("备注"), 40), FieldDef::of(QStringLiteral("重量"), FieldType::Currency),
                                 FieldDef::of(QStringLiteral("到期"), FieldType::Date), FieldDef::of(QStringLiteral("合格"), FieldType::Boolean),
                                 FieldDef::of(QStringLiteral("件数"), FieldType::Long)};
    for (Database *set : {&database(), source.get()}) {
        for (const FieldDef &f : common)
            set->addField(stockIn, f);
        set->addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("产地"), 20));
        set->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("保质期"), FieldType::Date));
    }
    database().addField(stockIn, FieldDef::text(QStringLiteral("颜色"), 10));
    database().addField(stockIn, FieldDef::of(QStringLiteral("编号"), FieldType::Long));
    database().addField(stockIn, FieldDef::text(QStringLiteral("标记"), 10));
    source->addField(stockIn, FieldDef::text(QStringLiteral("产地"), 10));
    source->addField(stockIn, FieldDef::text(QStringLiteral("编号"), 10));
    source->addField(stockIn, FieldDef::of(QStringLiteral("标记"), FieldType::Long));
    settings.ActionEXDefs = QStringList{QStringLiteral("备注,,0;重量,,0;到期,,0;合格,,0;件数,,0;颜色,,0;编号,,0;标记,,0"),
                                        QString(), QString(), QString()};
    source->exec(QStringLiteral("UPDATE 入库记录表 SET 备注 = '上海浦东''东方''', 重量 = 2.5, 到期 = '2024-03-05 00:00:00', 合格 = 1, "
                                "件数 = 12, 产地 = '江苏', 编号 = '12', 标记 = 5 WHERE 入库单号 = 1"));
    source->exec(QStringLiteral("UPDATE 入库记录表 SET 备注 = '', 重量 = 12.3456, 到期 = '2025-12-31 23:59:59', 合格 = 0, "
                                "件数 = 0, 编号 = ' 7 ', 标记 = 0 WHERE 入库单号 = 2"));
    source->exec(QStringLiteral("UPDATE 货品信息表 SET 产地 = '云南', 保质期 = '2024-08-01 00:00:00' WHERE 货品编码 = 'N1'"));
    database().exec(QStringLiteral("UPDATE 入库记录表 SET 备注 = '本地', 重量 = 1, 颜色 = '红'"));
    ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT g.货品编码, r.单价, coalesce(r.备注, '-'), coalesce(r.重量, '-'), coalesce(r.到期, '-'), coalesce(r.合格, '-'), "
                  "coalesce(r.件数, '-'), coalesce(r.颜色, '-'), coalesce(r.编号, '-'), coalesce(r.标记, '-') "
                  "FROM 入库记录表 r JOIN 货品信息表 g ON g.ID = r.ID ORDER BY 1, 2")),
              (QStringList{QStringLiteral("N1 1.5 - 0 - 0 0 - 0 -"),
                           QStringLiteral("T1 10 本地 1 - - - 红 - -"),
                           QStringLiteral("T1 20 上海浦东'东方' 2.5 2024-03-05 00:00:00 1 12 - 12 5"),
                           QStringLiteral("T2 5 - 12.3456 2025-12-31 23:59:59 0 0 - 7 0"),
                           QStringLiteral("T2 8 本地 1 - - - 红 - -")}));
    EXPECT_EQ(column(QStringLiteral("SELECT 货品编码, coalesce(产地, '-'), coalesce(保质期, '-') FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{QStringLiteral("KIT - -"), QStringLiteral("N1 云南 2024-08-01 00:00:00"), QStringLiteral("T1 - -"),
                           QStringLiteral("T2 - -")}));
}

TEST_F(AccountMerge, AUserFieldValueTheOpenSetsTypeCannotHoldRefusesTheMergeWhole)
{
    // 件数 a text in the other set, a number here: a line whose text is no number names its field and
    // value, and nothing is merged.
    source->addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("件数"), 10));
    database().addField(QStringLiteral("入库记录表"), FieldDef::of(QStringLiteral("件数"), FieldType::Long));
    settings.ActionEXDefs = QStringList{QStringLiteral("件数,,0"), QString(), QString(), QString()};
    source->exec(QStringLiteral("UPDATE 入库记录表 SET 件数 = CASE 入库单号 WHEN 2 THEN '十二' ELSE '3' END"));
    const QStringList before = contentsOf(database());
    EXPECT_FALSE(merge());
    EXPECT_EQ(differences(before, contentsOf(database())), "");
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("[入库登记表]"))) << ui.lastMessage().toStdString();
}

TEST_F(AccountMerge, RefusedWhileAnotherProgramHasTheSetOpen)
{
    const QStringList before = contentsOf(database());
    QProcess other;
    other.start(QStringLiteral("flock"), {QStringLiteral("-s"), QStringLiteral("-o"), AccountSetLock::lockFilePath(path),
                                          QStringLiteral("-c"), QStringLiteral("echo locked; sleep 30")});
    ASSERT_TRUE(other.waitForReadyRead(10000));
    EXPECT_FALSE(merge());
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!其他用户正在使用数据库,操作无法完成!"));
    EXPECT_TRUE(tables.isEmpty());
    other.kill();
    other.waitForFinished();
    EXPECT_EQ(differences(before, contentsOf(database())), "");
}

// The set opened here through a link (another name of the same file) and by the other program where
// it lies, or the other way round: the merge sees the other program all the same and is refused.
TEST_F(AccountMerge, RefusedWhileAnotherProgramHasTheSetOpenUnderAnotherName)
{
    const QString alias = dir.filePath(QStringLiteral("别名.KVD"));
    ASSERT_TRUE(QFile::link(path, alias));
    const QStringList before = contentsOf(database());
    for (const bool otherByLink : {false, true}) {
        SCOPED_TRACE(otherByLink ? "the other program opened the link" : "this program opened the link");
        OpenOptions options;
        options.password = kTestPassword;
        std::unique_ptr<Database> here = Database::open(otherByLink ? path : alias, options);
        QProcess other;
        other.start(QStringLiteral("flock"), {QStringLiteral("-s"), QStringLiteral("-o"),
                                              AccountSetLock::lockFilePath(otherByLink ? alias : path), QStringLiteral("-c"),
                                              QStringLiteral("echo locked; sleep 30")});
        ASSERT_TRUE(other.waitForReadyRead(10000));
        ui.clear();
        EXPECT_FALSE(merge(*here));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!其他用户正在使用数据库,操作无法完成!"));
        other.kill();
        other.waitForFinished();
        here.reset();
        EXPECT_EQ(differences(before, contentsOf(database())), "");
    }
}

TEST_F(AccountMerge, TotalsComeFromTheLayers)
{
    struct Case { const char *code; QList<std::pair<double, double>> layers; const char *total; const char *average; };
    const Case cases[] = {
        {"P1", {{2, 10}, {3, 20}}, "80", "16"},
        {"P2", {}, "0", "0"},
        {"P3", {{2, 10}, {-2, 15}}, "-10", "0"},
        {"P4", {{3, 1}}, "3", "1"},
        {"P5", {{3, 0.1}, {0, 0}}, "0.3", "0.1"},
        // each layer's value is an amount, as its posting kept it: 1.5 at 0.3333 is worth 0.5000,
        // so two such layers hold 1.0000, not the 0.9999 of the unrounded products added up
        {"P6", {{1.5, 0.3333}, {1.5, 0.3333}}, "1", "0.3333"},
        {"P7", {{2.5, 0.0003}, {2.5, 0.0003}, {2.5, 0.0003}}, "0.0024", "3e-04"},
    };
    SetFiller f{database()};
    for (const Case &c : cases) {
        const qint64 id = f.goods(QString::fromLatin1(c.code), QStringLiteral("P"), QString::fromLatin1(c.code));
        for (const auto &[qty, price] : c.layers)
            f.layer(id, qty, price);
    }
    ASSERT_TRUE(RecalcGoodsTotals(database(), ui));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(column(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码 = '%1'").arg(QString::fromLatin1(c.code))),
                  QStringList{QString::fromLatin1(c.total) + u' ' + QString::fromLatin1(c.average)});
    }
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
}

// A layer is worth the value its delivery kept, which its issue costs: a total the user corrected
// (3000 at 3.33 for 10000.00) stays, with a layer of 1 at 3.33 10003.33 for 3001, 3.3333 apiece;
// a layer without a kept value is worth its price times its quantity.
TEST_F(AccountMerge, ALayerIsWorthTheValueItsDeliveryKept)
{
    SetFiller f{database()};
    const qint64 corrected = f.goods(QStringLiteral("Q1"), QStringLiteral("Q"), QStringLiteral("Q1"));
    const qint64 unvalued = f.goods(QStringLiteral("Q2"), QStringLiteral("Q"), QStringLiteral("Q2"));
    const QString layer = QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, ?, ?, ?, '2024-01-02 00:00:00')");
    database().exec(layer, {corrected, 3000, 3.33, 10000});
    database().exec(layer, {corrected, 1, 3.33, 3.33});
    database().exec(layer, {unvalued, 4, 2.5, QVariant()});
    ASSERT_TRUE(RecalcGoodsTotals(database(), ui));
    EXPECT_EQ(column(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码 IN ('Q1', 'Q2') ORDER BY 1")),
              (QStringList{QStringLiteral("Q1 10003.33 3.3333"), QStringLiteral("Q2 10 2.5")}));
}

// Merging a set whose goods, partners and employees are all in the open set already: each row meets
// its twin and is passed over, and that costs the same for every row however many rows there are.
// The work is counted in the database's own steps: twice the rows twice the work, give or take the
// fixed work of a merge, not four times.
TEST_F(AccountMerge, RowsMetAgainCostTheSameHoweverManyThereAre)
{
    const auto stepsToMerge = [this](int rows) -> qint64 {
        const QString folder = dir.filePath(QStringLiteral("size%1").arg(rows));
        QDir().mkpath(folder);
        std::unique_ptr<Database> target = CreateAccountSet(folder + QStringLiteral("/open.KVD"), kTestPassword);
        std::unique_ptr<Database> other = CreateAccountSet(folder + QStringLiteral("/other.KVD"), kTestPassword);
        for (Database *db : {target.get(), other.get()}) {
            Transaction filling(*db);
            SetFiller f{*db};
            for (int i = 0; i < rows; ++i) {
                f.goods(QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("K"), QStringLiteral("货品%1").arg(i));
                f.partner(QStringLiteral("单位%1").arg(i));
                f.employee(QStringLiteral("职员%1").arg(i));
            }
            filling.commit();
        }
        qint64 steps = 0;
        sqlite3_trace_v2(
            target->handle(), SQLITE_TRACE_PROFILE,
            [](unsigned, void *counter, void *statement, void *) {
                *static_cast<qint64 *>(counter) += sqlite3_stmt_status(static_cast<sqlite3_stmt *>(statement),
                                                                       SQLITE_STMTSTATUS_VM_STEP, 1);
                return 0;
            },
            &steps);
        MergeRequest request{*target, *other, ui, settings, QDateTime(QDate(2024, 6, 1), QTime(9, 0)), {}};
        EXPECT_TRUE(AutoCombine(request)) << ui.lastMessage().toStdString();
        sqlite3_trace_v2(target->handle(), 0, nullptr, nullptr);
        EXPECT_EQ(target->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toInt(), rows);
        return steps;
    };
    const qint64 small = stepsToMerge(100), middle = stepsToMerge(200), large = stepsToMerge(400);
    const double growth = double(large - middle) / double(middle - small);
    EXPECT_LT(growth, 3.0) << small << " " << middle << " " << large;
}

// The lines of one bill and the layers of one goods item bought in the same second arrive in the
// order they were made in, whatever order the goods were made in: the bill's lines keep their order,
// and the layer issued first (the older by time, then the one made first) is the same layer in
// both sets.
TEST_F(AccountMerge, RowsOfTheSameMomentArriveInTheOrderTheyWereMade)
{
    SetFiller f{*source};
    const qint64 handler = f.employee(QStringLiteral("王二"));
    const qint64 partner = f.partner(QStringLiteral("老店"));
    // made in the order X, Y, Z: a bill lists Z, Y, X
    const qint64 x = f.goods(QStringLiteral("OX"), QStringLiteral("O"), QStringLiteral("甲"));
    const qint64 y = f.goods(QStringLiteral("OY"), QStringLiteral("O"), QStringLiteral("乙"));
    const qint64 z = f.goods(QStringLiteral("OZ"), QStringLiteral("O"), QStringLiteral("丙"));
    for (const qint64 id : {z, y, x})
        f.stockIn(id, 9, 1, 5, handler, partner);
    // Z bought twice in the same second, at 30 and then at 10; X at 7 before them, Y at 8 later
    const QString layer = QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, 1, ?, ?, ?)");
    source->exec(layer, {y, 8, 8, QStringLiteral("2024-02-01 09:00:00")});
    source->exec(layer, {z, 30, 30, QStringLiteral("2024-01-05 10:00:00")});
    source->exec(layer, {x, 7, 7, QStringLiteral("2024-01-05 10:00:00")});
    source->exec(layer, {z, 10, 10, QStringLiteral("2024-01-05 10:00:00")});
    ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT g.货品编码 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID = r.ID "
                                    "WHERE r.入库单号 = 9 ORDER BY r.rowid")),
              (QStringList{QStringLiteral("OZ"), QStringLiteral("OY"), QStringLiteral("OX")}));
    // the order in which issues take the layers: time, then the order they were made in
    EXPECT_EQ(column(QStringLiteral("SELECT g.货品编码, l.单价 FROM 库存序列表 l JOIN 货品信息表 g ON g.ID = l.ID "
                                    "WHERE g.货品编码 LIKE 'O*' ORDER BY l.时标, l.rowid")),
              (QStringList{QStringLiteral("OZ 30"), QStringLiteral("OX 7"), QStringLiteral("OZ 10"), QStringLiteral("OY 8")}));
}

// A processing record arrives with the open set's processing mode of its name, not with a plan or a
// user of that name which the open set made before the mode.
TEST_F(AccountMerge, AProcessingRecordMeetsTheModeOfItsNameNotAPlanOrAUser)
{
    SetFiller mine{database()};
    mine.account(QStringLiteral("Plans"), QStringLiteral("报损"), QString());
    mine.account(QStringLiteral("Operator"), QStringLiteral("赠送"), QString());
    const qint64 loss = mine.processingMode(QStringLiteral("报损"));
    const qint64 gift = mine.processingMode(QStringLiteral("赠送"));
    SetFiller other{*source};
    const qint64 handler = other.employee(QStringLiteral("王二"));
    const qint64 partner = other.partner(QStringLiteral("老店"));
    const qint64 goods = other.goods(QStringLiteral("PM"), QStringLiteral("P"), QStringLiteral("处理品"));
    other.processing(goods, 7, 1, 10, handler, partner, other.processingMode(QStringLiteral("报损")));
    other.processing(goods, 8, 1, 10, handler, partner, other.processingMode(QStringLiteral("赠送")));
    ASSERT_TRUE(merge()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT 处理单号, DumpMode_ID FROM 处理记录表 WHERE 处理单号 IN (7, 8) ORDER BY 处理单号")),
              (QStringList{QStringLiteral("7 %1").arg(loss), QStringLiteral("8 %1").arg(gift)}));
}

} // namespace
} // namespace kv::test
