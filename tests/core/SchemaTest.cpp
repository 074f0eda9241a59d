// A new account set, made by the program, against one table of what the format requires: every
// table with its columns (name, type, size, order), the saved queries with their column names, the
// initial rows of 系统信息表 and the keys the data relies on.
#include "core/Schema.h"
#include "core/SchemaSeed.h"
#include "core/SchemaViews.h"
#include "platform/Recordset.h"
#include "platform/Values.h"
#include "support/FileSizeLimit.h"
#include "support/ImmutableFile.h"
#include "support/TempAccountSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <QSet>
#include <atomic>
#include <optional>
#include <sodium.h>
#include <thread>

namespace kv {
namespace {

using T = FieldType;

struct ColumnExpectation
{
    const char *name;
    FieldType type;
    int size;   // Text columns: bytes; others 0 (not compared)
};

struct TableExpectation
{
    const char *table;
    std::vector<ColumnExpectation> columns;
};

const std::vector<TableExpectation> &expectedTables()
{
    static const std::vector<TableExpectation> tables = {
        {"入库记录表", {{"ID", T::Long, 0}, {"入库单号", T::Long, 0}, {"数量", T::Currency, 0}, {"单价", T::Currency, 0},
                   {"总额", T::Currency, 0}, {"时间", T::Date, 0}, {"货位", T::Text, 20}, {"经办人ID", T::Long, 0},
                   {"Sup_ID", T::Long, 0}, {"BID", T::Byte, 0}}},
        {"出库记录表", {{"ID", T::Long, 0}, {"出库单号", T::Long, 0}, {"数量", T::Currency, 0}, {"单价", T::Currency, 0},
                   {"总额", T::Currency, 0}, {"时间", T::Date, 0}, {"货位", T::Text, 20}, {"经办人ID", T::Long, 0},
                   {"Cus_ID", T::Long, 0}, {"增值税率(‰)", T::Integer, 0}, {"进货价", T::Currency, 0},
                   {"备注", T::Memo, 0}, {"BID", T::Byte, 0}}},
        {"调拨记录表", {{"ID", T::Long, 0}, {"调拨单号", T::Long, 0}, {"数量", T::Currency, 0}, {"时间", T::Date, 0},
                   {"当前货位", T::Text, 20}, {"目的货位", T::Text, 20}, {"经办人ID", T::Long, 0}, {"BID", T::Byte, 0}}},
        {"处理记录表", {{"M_ID", T::Long, 0}, {"ID", T::Long, 0}, {"处理单号", T::Long, 0}, {"货位", T::Text, 20},
                   {"单价", T::Currency, 0}, {"数量", T::Currency, 0}, {"价值", T::Currency, 0},
                   {"相关数量", T::Currency, 0}, {"相关价值", T::Currency, 0}, {"时间", T::Date, 0},
                   {"经办人ID", T::Long, 0}, {"RalUnit_ID", T::Long, 0}, {"DumpMode_ID", T::Long, 0},
                   {"RalRecs_ID", T::Long, 0}, {"备注", T::Memo, 0}, {"BID", T::Byte, 0}}},
        {"当前库存表", {{"ID", T::Long, 0}, {"货位", T::Text, 20}, {"数量", T::Currency, 0}}},
        {"库存序列表", {{"ID", T::Long, 0}, {"数量", T::Currency, 0}, {"单价", T::Currency, 0}, {"总额", T::Currency, 0},
                   {"时标", T::Date, 0}}},
        {"系统信息表", {{"ID", T::Long, 0}, {"Type", T::Text, 50}, {"No", T::Long, 0}, {"Value", T::Text, 255},
                   {"Demo", T::Text, 255}}},
        {"货品信息表", {{"ID", T::Long, 0}, {"货品编码", T::Text, 20}, {"类别", T::Text, 50}, {"名称", T::Text, 50},
                   {"型号", T::Text, 50}, {"单位", T::Text, 10}, {"入库单价", T::Currency, 0},
                   {"出库单价", T::Currency, 0}, {"内部单价", T::Currency, 0}, {"平均单价", T::Currency, 0},
                   {"库存总额", T::Currency, 0}, {"默认货位", T::Text, 20}, {"警戒库存", T::Currency, 0},
                   {"增值税率", T::Integer, 0}, {"访问时间", T::Date, 0}, {"Complex", T::Boolean, 0},
                   {"Sup_ID", T::Long, 0}, {"Cus_ID", T::Long, 0}, {"Ral_ID", T::Long, 0}, {"ITrans_ID", T::Long, 0},
                   {"OTrans_ID", T::Long, 0}, {"MTrans_ID", T::Long, 0}, {"DTrans_ID", T::Long, 0}}},
        {"雇员信息表", {{"Emp_ID", T::Long, 0}, {"姓名", T::Text, 50}, {"ITrans", T::Boolean, 0},
                   {"OTrans", T::Boolean, 0}, {"MTrans", T::Boolean, 0}, {"DTrans", T::Boolean, 0}}},
        {"客户信息表", {{"Cus_ID", T::Long, 0}, {"客户名称", T::Text, 100}, {"Supplier", T::Boolean, 0},
                   {"Customer", T::Boolean, 0}, {"Relative", T::Boolean, 0}}},
        {"盘库记录表", {{"ID", T::Long, 0}, {"Date_ID", T::Long, 0}, {"Goods_ID", T::Long, 0}, {"货位", T::Text, 20},
                   {"登记数量", T::Currency, 0}, {"实际数量", T::Currency, 0}, {"处理完毕", T::Boolean, 0},
                   {"盈亏金额", T::Currency, 0}}},
        {"盘库索引表", {{"ID", T::Long, 0}, {"盘库日期", T::Date, 0}, {"State", T::Boolean, 0}}},
        {"使用记录表", {{"ID", T::Long, 0}, {"用户ID", T::Long, 0}, {"开始时间", T::Date, 0}, {"结束时间", T::Date, 0}}},
        {"项目信息表", {{"ID", T::Long, 0}, {"主题", T::Text, 50}, {"显示", T::Boolean, 0}, {"序号", T::Integer, 0},
                   {"对齐", T::Integer, 0}, {"宽度", T::Integer, 0}, {"格式", T::Text, 50},
                   {"PrnVisible", T::Boolean, 0}, {"PrnOrder", T::Integer, 0}, {"PrnWidth", T::Integer, 0},
                   {"PrnWrap", T::Boolean, 0}}},
        {"套件配置表", {{"CID", T::Long, 0}, {"GID", T::Long, 0}, {"Qty", T::Currency, 0}, {"Price", T::Currency, 0}}},
        {"计划项目表", {{"ID", T::Long, 0}, {"GID", T::Long, 0}, {"Amount", T::Currency, 0}}},
        {"计划差额表", {{"ID", T::Long, 0}, {"GID", T::Long, 0}, {"Amount", T::Currency, 0}, {"Stock", T::Currency, 0},
                   {"Plan", T::Currency, 0}}},
    };
    return tables;
}

const QSet<QString> kAutoIncrement{"处理记录表.M_ID", "系统信息表.ID", "货品信息表.ID", "雇员信息表.Emp_ID",
                                    "客户信息表.Cus_ID", "盘库记录表.ID", "盘库索引表.ID", "使用记录表.ID"};

struct ViewExpectation
{
    const char *view;
    const char *columns;   // ","-separated, in order
};

const std::vector<ViewExpectation> kViews = {
    {"入库登记表", "ID,入库单号,货品编码,类别,名称,型号,单位,套件,数量,BID,单价,总额,时间,经办人ID,经办人,货位,Sup_ID,供货单位"},
    {"出库登记表", "ID,出库单号,货品编码,类别,名称,型号,套件,货位,数量,BID,单位,单价,进货价,总额,时间,经办人ID,领料人,"
              "Cus_ID,领料单位,增值税率(‰),备注"},
    {"调拨登记表", "ID,调拨单号,货品编码,类别,名称,型号,套件,当前货位,数量,BID,单位,经办人ID,经办人,时间,目的货位"},
    {"处理登记表", "M_ID,ID,处理单号,货品编码,类别,名称,型号,套件,货位,BID,单价,数量,待抵/消抵数量,价值,待抵/消抵价值,单位,"
              "经办人ID,经办人,时间,RalUnit_ID,相关单位,DumpMode_ID,处理方式,备注,RalRecs_ID"},
    {"利润核算表", "套件,出库单号,BID,货品编码,类别,名称,型号,货位,数量,单位,单价,进货价,出货价,毛利润,增值税率(‰),增值税,"
              "纯利润,经办人,时间"},
    {"库存数量表", "货品编码,类别,名称,型号,单位,货位,数量,平均单价,价值总额,ID"},
    {"入库序列表", "货品编码,类别,名称,型号,入库数量,单位,单价,时标,入库总额,ID"},
    {"零库存清单", "货品编码,类别,名称,型号,单位,默认货位,入库单价,出库单价,访问时间,ID"},
    {"登录记录表", "ID,用户ID,用户名,开始时间,结束时间"},
};

class CoreSchema : public test::TempAccountSet
{
protected:
    qint64 addGoods(const QString &code, bool kit = false)
    {
        db->exec("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, Complex) VALUES (?, '类', ?, '型', '个', ?)",
                 {code, code, kit ? 1 : 0});
        return db->lastInsertRowId();
    }
    qint64 addEmployee(const QString &name)
    {
        db->exec("INSERT INTO 雇员信息表 (姓名) VALUES (?)", {name});
        return db->lastInsertRowId();
    }
    qint64 addPartner(const QString &name)
    {
        db->exec("INSERT INTO 客户信息表 (客户名称) VALUES (?)", {name});
        return db->lastInsertRowId();
    }
};

TEST_F(CoreSchema, NewAccountSetHoldsEveryBuiltInTableWithItsColumnsInOrder)
{
    QStringList expectedNames;
    for (const TableExpectation &t : expectedTables()) {
        const QString table = QString::fromUtf8(t.table);
        expectedNames.append(table);
        SCOPED_TRACE(table.toStdString());
        ASSERT_TRUE(db->tableExists(table));
        const QList<FieldDef> fields = db->fields(table);
        ASSERT_EQ(fields.size(), qsizetype(t.columns.size()));
        for (size_t i = 0; i < t.columns.size(); ++i) {
            const ColumnExpectation &c = t.columns[i];
            const FieldDef &f = fields.at(qsizetype(i));
            SCOPED_TRACE(c.name);
            EXPECT_EQ(f.name, QString::fromUtf8(c.name));
            EXPECT_EQ(int(f.type), int(c.type));
            if (c.type == T::Text) {
                EXPECT_EQ(f.size, c.size);
            }
            EXPECT_EQ(f.autoIncrement, kAutoIncrement.contains(table + "." + f.name));
        }
    }
    EXPECT_EQ(expectedNames.join(';'), kBuiltInTables);
    // Nothing else is a user table of a new set.
    QStringList tables = db->tables();
    tables.sort();
    expectedNames.sort();
    EXPECT_EQ(tables, expectedNames);
}

TEST_F(CoreSchema, SavedQueriesHaveTheirColumnNamesInOrder)
{
    for (const ViewExpectation &v : kViews) {
        const QString view = QString::fromUtf8(v.view);
        SCOPED_TRACE(view.toStdString());
        ASSERT_TRUE(db->viewExists(view));
        EXPECT_EQ(db->columnNames(view).join(','), QString::fromUtf8(v.columns));
        // Every built-in query runs on an empty set.
        EXPECT_NO_THROW(db->exec("SELECT * FROM \"" + view + "\""));
    }
    for (const QString &q : kBuiltInQueries.split(';'))
        EXPECT_TRUE(q == "盘库登记表" || q == "盘库盈亏表" || db->viewExists(q)) << q.toStdString();
}

TEST_F(CoreSchema, RegisterQueriesTakeUserColumnsAndTheOutPartyWord)
{
    db->addField("出库记录表", FieldDef::text("要料单号", 20));
    db->addField("出库记录表", FieldDef::text("F 2", 20));
    db->dropView(RegisterQueryName(1));
    db->createView(RegisterQueryName(1), RegisterQuerySql(1, {"要料单号", "F 2"}, "提货"), RecordTableName(1));
    db->dropView(kProfitQuery);
    db->createView(kProfitQuery, ProfitQuerySql({"要料单号", "F 2"}), RecordTableName(1));
    EXPECT_EQ(db->columnNames("出库登记表").mid(0, 5).join(','), "ID,出库单号,要料单号,F 2,货品编码");
    EXPECT_TRUE(db->columnNames("出库登记表").contains("提货人"));
    EXPECT_TRUE(db->columnNames("出库登记表").contains("提货单位"));
    EXPECT_FALSE(db->columnNames("出库登记表").contains("领料人"));
    EXPECT_EQ(db->columnNames("利润核算表").mid(0, 4).join(','), "套件,要料单号,F 2,出库单号");
    EXPECT_TRUE(RegisterQuerySql(4).isEmpty());
    EXPECT_TRUE(RegisterQuerySql(-1).isEmpty());
}

TEST_F(CoreSchema, ProfitQueryGivesCurrencyAmountsNotIntegerDivision)
{
    const qint64 goods = addGoods("A01");
    const qint64 emp = addEmployee("张三");
    const qint64 cus = addPartner("甲公司");
    db->exec("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, [增值税率(‰)], 进货价, 备注, BID) "
             "VALUES (?, 1, 2, 10, 20, '2024-03-01 10:00:00', 'A', ?, ?, 170, 7, '3.5,2,7', 0)",
             {goods, emp, cus});
    db->exec("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, [增值税率(‰)], 进货价, BID) "
             "VALUES (?, 2, 1, 10, 10, '2024-03-01 11:00:00', 'A', ?, ?, 0, 4, 0)",
             {goods, emp, cus});

    Recordset rs(*db, "SELECT * FROM 利润核算表 ORDER BY 出库单号");
    ASSERT_EQ(rs.count(), 2);
    rs.moveFirst();
    EXPECT_EQ(rs.currency("出货价"), Currency::fromInt(20));
    EXPECT_EQ(rs.currency("毛利润"), Currency::fromInt(13));
    EXPECT_EQ(rs.currency("增值税"), Currency::fromUnits(18889));
    EXPECT_EQ(rs.currency("纯利润"), Currency::fromUnits(111111));
    EXPECT_EQ(rs.text("经办人"), "张三");
    rs.moveNext();
    EXPECT_EQ(rs.currency("增值税"), Currency());
    EXPECT_EQ(rs.currency("纯利润"), Currency::fromInt(6));

    // The register query of the same rows: the handler and partner under the out-party word.
    Recordset reg(*db, "SELECT * FROM 出库登记表 WHERE 出库单号 = 1");
    ASSERT_EQ(reg.count(), 1);
    reg.moveFirst();
    EXPECT_EQ(reg.text("领料人"), "张三");
    EXPECT_EQ(reg.text("领料单位"), "甲公司");
    EXPECT_EQ(reg.text("备注"), "3.5,2,7");
    EXPECT_FALSE(toBool(reg.value("套件")));
}

TEST_F(CoreSchema, StockQueriesJoinTheirGoodsAndValueTheRows)
{
    const qint64 goods = addGoods("B01");
    db->exec("UPDATE 货品信息表 SET 平均单价 = 3.3333 WHERE ID = ?", {goods});
    db->exec("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '一号库', 3)", {goods});
    db->exec("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, 3, 3.3333, 9.9999, '2024-01-02 00:00:00')",
             {goods});
    const qint64 idle = addGoods("B02");
    addGoods("K01", true);

    Recordset stock(*db, "SELECT * FROM 库存数量表 WHERE 货品编码 = 'B01' ORDER BY 货位");
    ASSERT_EQ(stock.count(), 1);
    stock.moveFirst();
    EXPECT_EQ(stock.currency("价值总额"), Currency::fromUnits(99999));
    EXPECT_EQ(stock.text("货位"), "一号库");

    Recordset layers(*db, "SELECT * FROM 入库序列表 WHERE 货品编码 = 'B01' ORDER BY 时标");
    ASSERT_EQ(layers.count(), 1);
    layers.moveFirst();
    EXPECT_EQ(layers.currency("入库数量"), Currency::fromInt(3));
    EXPECT_EQ(layers.currency("入库总额"), Currency::fromUnits(99999));

    // Goods without stock, kits left out; a row of quantity 0 counts as no stock.
    db->exec("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '二号库', 0)", {idle});
    Recordset zero(*db, "SELECT 货品编码 FROM 零库存清单");
    ASSERT_EQ(zero.count(), 1);
    zero.moveFirst();
    EXPECT_EQ(zero.text("货品编码"), "B02");
}

// The profit of a stock-out line to the last unit, worked by hand: the tax is 毛利润 × rate ÷ (rate +
// 1000) rounded half to even at the fourth decimal, and 纯利润 is 毛利润 less that tax, so a row
// always adds up. At 40 ‰ the share is 毛利润 ÷ 26, which falls on a tie for every odd number of
// 26ths of a unit: 26.1287 gives 1.00495, the even 1.0050 (shown 1.01).
TEST_F(CoreSchema, ProfitRowsAddUpToTheLastUnit)
{
    struct Case
    {
        const char *total;
        const char *cost;
        int rate;
        const char *gross;
        const char *tax;
        const char *net;
    };
    const Case cases[] = {
        {"20", "7", 170, "13", "1.8889", "11.1111"},               // 1.888…: no tie
        {"10.0117", "10", 40, "0.0117", "0.0004", "0.0113"},       // 0.00045: down to the even 0.0004
        {"10.0351", "10", 40, "0.0351", "0.0014", "0.0337"},       // 0.00135: up to the even 0.0014
        {"126.1287", "100", 40, "26.1287", "1.005", "25.1237"},    // 1.00495: up to the even 1.0050
        {"5", "5.0351", 40, "-0.0351", "-0.0014", "-0.0337"},      // a loss: the tax is negative too
        {"3.0001", "3", 1000, "0.0001", "0", "0.0001"},            // 0.00005: down to the even 0
        {"8", "3", 0, "5", "0", "5"},
    };
    const qint64 goods = addGoods("P01");
    const qint64 emp = addEmployee("王五");
    const qint64 cus = addPartner("乙公司");
    int number = 0;
    for (const Case &c : cases) {
        db->exec("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, [增值税率(‰)], 进货价, BID) "
                 "VALUES (?, ?, 1, ?, ?, '2024-03-01 10:00:00', 'A', ?, ?, ?, ?, 0)",
                 {goods, ++number, Currency::parse(QString::fromLatin1(c.total))->toVariant(),
                  Currency::parse(QString::fromLatin1(c.total))->toVariant(), emp, cus, c.rate,
                  Currency::parse(QString::fromLatin1(c.cost))->toVariant()});
        Recordset rs(*db, "SELECT 毛利润, 增值税, 纯利润 FROM 利润核算表 WHERE 出库单号 = ?", {number});
        ASSERT_EQ(rs.count(), 1);
        rs.moveFirst();
        const std::string line = std::string(c.total) + " - " + c.cost + " at " + std::to_string(c.rate);
        EXPECT_EQ(rs.currency("毛利润").toString().toStdString(), c.gross) << line;
        EXPECT_EQ(rs.currency("增值税").toString().toStdString(), c.tax) << line;
        EXPECT_EQ(rs.currency("纯利润").toString().toStdString(), c.net) << line;
    }
}

// The value of a stock row is the product of two amounts, rounded half to even at the fourth
// decimal. Worked by hand: 1.5 × 1.0433 = 1.56495, a tie whose even neighbour is 1.5650 (shown as
// 1.57, where a product taken in floating point, 1.56494999…, gave 1.5649 and so 1.56).
TEST_F(CoreSchema, StockValueIsTheProductOfQuantityAndAveragePriceToTheLastUnit)
{
    struct Case
    {
        const char *quantity;
        const char *price;
        qint64 valueUnits;
    };
    const Case cases[] = {
        {"1.5", "1.0433", 15650},           // 1.56495: tie, up to the even 1.5650
        {"1.5", "1.0633", 15950},           // 1.59495: tie, up to the even 1.5950
        {"3.5", "0.0957", 3350},            // 0.33495: tie, up to the even 0.3350
        {"0.0435", "2.5", 1088},            // 0.10875: tie, up to the even 0.1088
        {"0.0729", "2.5", 1822},            // 0.18225: tie, down to the even 0.1822
        {"-1.5", "1.0433", -15650},         // negative stock: -1.56495 goes to -1.5650
        {"3.3333", "7.7777", 259254},       // 25.92540741: no tie, 25.9254
        {"3", "41152263374.17", 1234567901225100},   // 123456790122.51: twelve figures before the point
        {"0", "12.5", 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString code = QStringLiteral("V%1").arg(++n, 2, 10, QLatin1Char('0'));
        const qint64 goods = addGoods(code);
        db->exec("UPDATE 货品信息表 SET 平均单价 = ? WHERE ID = ?",
                 {Currency::parse(QString::fromLatin1(c.price))->toVariant(), goods});
        db->exec("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '一号库', ?)",
                 {goods, Currency::parse(QString::fromLatin1(c.quantity))->toVariant()});
        Recordset stock(*db, "SELECT 价值总额 FROM 库存数量表 WHERE 货品编码 = ?", {code});
        ASSERT_EQ(stock.count(), 1) << code.toStdString();
        stock.moveFirst();
        EXPECT_EQ(stock.currency("价值总额"), Currency::fromUnits(c.valueUnits))
            << c.quantity << " x " << c.price << " gave " << stock.currency("价值总额").toString().toStdString();
    }
}

TEST_F(CoreSchema, ProcessingLinesAreAddedThroughTheirRegisterQuery)
{
    const qint64 goods = addGoods("C01");
    const qint64 emp = addEmployee("李四");
    const qint64 unit = addPartner("乙厂");
    const qint64 mode = db->scalar("SELECT ID FROM 系统信息表 WHERE Type = 'DumpMode' AND Value = '盘盈入库'").toLongLong();
    Recordset rs(*db, "SELECT * FROM 处理登记表");
    rs.addNew();
    rs.setValue("ID", goods);
    rs.setValue("处理单号", 7);
    rs.setValue("货位", "A");
    rs.setValue("单价", 2.5);
    rs.setValue("数量", 4);
    rs.setValue("价值", 10);
    rs.setValue("时间", "2024-05-01 08:00:00");
    rs.setValue("经办人ID", emp);
    rs.setValue("RalUnit_ID", unit);
    rs.setValue("DumpMode_ID", mode);
    rs.update();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 处理记录表 WHERE 处理单号 = 7").toInt(), 1);
    Recordset view(*db, "SELECT * FROM 处理登记表 WHERE 处理单号 = 7");
    ASSERT_EQ(view.count(), 1);
    view.moveFirst();
    EXPECT_EQ(view.text("处理方式"), "盘盈入库");
    EXPECT_EQ(view.currency("待抵/消抵数量"), Currency());   // starts at 0, not Null
    EXPECT_EQ(view.integer("BID"), 0);
}

TEST_F(CoreSchema, SeedRowsOfTheSystemTable)
{
    auto value = [&](const QString &sql) { return db->scalar(sql); };
    EXPECT_EQ(value("SELECT Value FROM 系统信息表 WHERE Type = 'Version'").toString(), "1.3.6");
    EXPECT_EQ(value("SELECT COUNT(*) FROM 系统信息表 WHERE ID = 1").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM 系统信息表 WHERE ID = 0").toInt(), 0);
    EXPECT_EQ(value("SELECT Type FROM 系统信息表 WHERE ID = 13").toString(), "Operator");
    EXPECT_EQ(value("SELECT Value FROM 系统信息表 WHERE ID = 13").toString(), kSeniorAdminName);
    EXPECT_EQ(value("SELECT No FROM 系统信息表 WHERE ID = 13").toInt(), 0);
    // The administrator has no rights row: the built-in account holds every right without one.
    EXPECT_EQ(value("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'UPrivate' AND No = 13").toInt(), 0);

    // The initial password is stored only in its protected form.
    const QString demo = value("SELECT Demo FROM 系统信息表 WHERE ID = 13").toString();
    ASSERT_FALSE(demo.isEmpty());
    EXPECT_EQ(demo.at(0), QChar(0x0001));
    EXPECT_FALSE(demo.contains("Qorup"));
    ASSERT_GE(sodium_init(), 0);
    const QByteArray digest = demo.mid(1).toLatin1();
    EXPECT_EQ(crypto_pwhash_str_verify(digest.constData(), "Qorup", 5), 0);
    EXPECT_NE(crypto_pwhash_str_verify(digest.constData(), "qorup", 5), 0);

    // The built-in processing modes of the stock check: system modes, gain in and loss out.
    const QString gain = value("SELECT Demo FROM 系统信息表 WHERE Type = 'DumpMode' AND Value = '盘盈入库'").toString();
    const QString loss = value("SELECT Demo FROM 系统信息表 WHERE Type = 'DumpMode' AND Value = '盘亏出库'").toString();
    ASSERT_EQ(gain.size(), 8);
    ASSERT_EQ(loss.size(), 8);
    EXPECT_EQ(gain.at(3), '0');
    EXPECT_EQ(loss.at(3), '1');
    EXPECT_NE(gain.at(6), '0');   // priced by the poster, never asked
    EXPECT_NE(loss.at(6), '0');
    EXPECT_EQ(gain.at(7), '1');
    EXPECT_EQ(loss.at(7), '1');

    EXPECT_EQ(value("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'DataKind' AND Value = 'Plans'").toInt(), 1);
}

TEST_F(CoreSchema, EveryViewItemHasSixLayoutsWhoseColumnsItsViewShows)
{
    QMap<QString, QStringList> viewColumns;
    for (const ViewExpectation &v : kViews)
        viewColumns[QString::fromUtf8(v.view)] = QString::fromUtf8(v.columns).split(',');
    const QMap<QString, QStringList> itemViews{
        {"InItem", viewColumns["入库登记表"]},     {"OutItem", viewColumns["出库登记表"]},
        {"MoveItem", viewColumns["调拨登记表"]},   {"DumpItem", viewColumns["处理登记表"]},
        {"GainItem", viewColumns["利润核算表"]},   {"StoreItem", viewColumns["库存数量表"]},
        {"SeriesItem", viewColumns["入库序列表"]},
        {"CheckItem", QString("ID,货品编码,类别,名称,型号,货位,登记数量,实际数量,单位").split(',')},
        {"CompareItem", QString("ID,货品编码,类别,名称,型号,货位,盈亏数量,单位,处理完毕,盈亏金额").split(',')},
        {"ITabItem", viewColumns["入库登记表"]},   {"OTabItem", viewColumns["出库登记表"]},
        {"MTabItem", viewColumns["调拨登记表"]},   {"DTabItem", viewColumns["处理登记表"]},
    };
    const QStringList layouts{"Normal", "Good", "Position", "KindGroup", "NameGroup", "TypeGroup"};
    for (auto it = itemViews.begin(); it != itemViews.end(); ++it) {
        const bool bill = it.key().contains("Tab");
        for (const QString &layout : bill ? QStringList{"Normal"} : layouts) {
            SCOPED_TRACE((it.key() + " " + layout).toStdString());
            const QVariant id = db->scalar("SELECT ID FROM 系统信息表 WHERE Type = 'Item' AND Value = ? AND Demo = ?",
                                           {it.key(), layout});
            ASSERT_TRUE(id.isValid() && !id.isNull());
            QSqlQuery q = db->exec("SELECT 主题, 显示, 宽度 FROM 项目信息表 WHERE ID = ? ORDER BY 序号", {id});
            int shown = 0;
            QSet<QString> seen;
            while (q.next()) {
                const QString caption = q.value(0).toString();
                EXPECT_TRUE(it.value().contains(caption)) << caption.toStdString();
                EXPECT_FALSE(seen.contains(caption)) << caption.toStdString();
                seen.insert(caption);
                EXPECT_GE(q.value(2).toInt(), 1);
                shown += q.value(1).toInt() != 0;
            }
            EXPECT_GT(shown, 0);
        }
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Item'").toInt(), 9 * 6 + 4);
}

TEST_F(CoreSchema, UniqueKeysRefuseDuplicatesWithoutRegardToCase)
{
    const qint64 goods = addGoods("D01");
    auto duplicate = [&](const QString &sql, const QVariantList &params) {
        try {
            db->exec(sql, params);
        } catch (const DbError &e) {
            return e.number() == DbErr::DuplicateKey;
        }
        return false;
    };
    EXPECT_TRUE(duplicate("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号) VALUES ('d01', 'x', 'y', 'z')", {}));
    EXPECT_TRUE(duplicate("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号) VALUES ('D02', '类', 'D01', '型')", {}));
    addEmployee("王五");
    EXPECT_TRUE(duplicate("INSERT INTO 雇员信息表 (姓名) VALUES ('王五')", {}));
    addPartner("Acme");
    EXPECT_TRUE(duplicate("INSERT INTO 客户信息表 (客户名称) VALUES ('ACME')", {}));
    db->exec("INSERT INTO 套件配置表 (CID, GID, Qty) VALUES (1, ?, 1)", {goods});
    EXPECT_TRUE(duplicate("INSERT INTO 套件配置表 (CID, GID, Qty) VALUES (1, ?, 2)", {goods}));
    db->exec("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'Ab', 1)", {goods});
    EXPECT_TRUE(duplicate("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'aB', 1)", {goods}));
    EXPECT_FALSE(duplicate("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'Ac', 1)", {goods}));
}

TEST_F(CoreSchema, PostingAndPeriodQueriesUseAnIndex)
{
    const QStringList queries{
        "SELECT * FROM 入库记录表 WHERE 时间 BETWEEN '2024-01-01 00:00:00' AND '2024-02-01 00:00:00'",
        "SELECT * FROM 出库记录表 WHERE ID = 5",
        "SELECT * FROM 调拨记录表 WHERE 时间 >= '2024-01-01 00:00:00'",
        "SELECT * FROM 处理记录表 WHERE ID = 5",
        "SELECT * FROM 当前库存表 WHERE ID = 5 AND 货位 = 'A'",
        "SELECT * FROM 库存序列表 WHERE ID = 5 ORDER BY 时标",
        "SELECT * FROM 系统信息表 WHERE Type = 'LastCode0'",
        // The record view reads the register query of a period.
        "SELECT * FROM 入库登记表 WHERE 时间 BETWEEN '2024-01-01 00:00:00' AND '2024-02-01 00:00:00'",
        "SELECT * FROM 利润核算表 WHERE 时间 BETWEEN '2024-01-01 00:00:00' AND '2024-02-01 00:00:00'",
        "SELECT * FROM 库存数量表 WHERE ID = 5",
    };
    for (const QString &sql : queries) {
        QSqlQuery plan = db->exec("EXPLAIN QUERY PLAN " + sql);
        QString detail;
        while (plan.next())
            detail += plan.value(3).toString() + "\n";
        EXPECT_TRUE(detail.contains("INDEX")) << sql.toStdString() << "\n" << detail.toStdString();
    }
}

TEST(CoreSchemaNames, BuiltInTablesAreKnownWithoutRegardToCase)
{
    EXPECT_TRUE(IsBuiltInTable("货品信息表"));
    EXPECT_EQ(BuiltInTableSchema("计划差额表")->fields.size(), 5);
    EXPECT_FALSE(IsBuiltInTable("用户表1"));
    EXPECT_EQ(kBuiltInTables.split(';').size(), 17);
    EXPECT_EQ(kBuiltInQueries.split(';').size(), 11);
}

TEST(CoreNewAccountSet, RefusesAnExistingFileAndLeavesItAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("storage.dat");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    EXPECT_THROW(CreateAccountSet(path, test::kTestPassword), DbError);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));

    const QString fresh = dir.filePath("new.KVD");
    EXPECT_TRUE(CreateAccountSetIfMissing(fresh, test::kTestPassword));
    EXPECT_FALSE(CreateAccountSetIfMissing(fresh, test::kTestPassword));
    auto db = Database::open(fresh, {test::kTestPassword});
    EXPECT_EQ(db->scalar("SELECT Value FROM 系统信息表 WHERE Type = 'Version'").toString(), "1.3.6");
}

TEST(CoreNewAccountSet, ASecondFirstStartWaitsForTheSetBeingMade)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("storage.dat");
    // Another program is making the set: it holds the lock and the file is not there yet.
    QLockFile other(path + QStringLiteral(".making"));
    ASSERT_TRUE(other.tryLock(0));
    std::atomic<int> made{-1};
    std::thread second([&] {
        try {
            made = CreateAccountSetIfMissing(path, test::kTestPassword) ? 1 : 0;
        } catch (...) {
            made = 2;
        }
    });
    QThread::msleep(300);
    EXPECT_EQ(made.load(), -1);   // waiting, not opening a file that is not whole
    CreateAccountSet(path, test::kTestPassword).reset();
    other.unlock();
    second.join();
    EXPECT_EQ(made.load(), 0);   // found made, left alone
    auto db = Database::open(path, {test::kTestPassword});
    EXPECT_EQ(db->scalar("SELECT Value FROM 系统信息表 WHERE Type = 'Version'").toString(), "1.3.6");
}

TEST(CoreNewAccountSet, ANewSetAppearsWholeUnderItsNameAndNothingElseStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("storage.dat");
    ASSERT_TRUE(CreateAccountSetIfMissing(path, test::kTestPassword));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("storage.dat")});
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

// A disk that fills up while the new set is being made: the making is reported, and no file of
// it, whole or in part, stays in the folder; with room again the same set is made whole.
TEST(CoreNewAccountSet, ASetMadeOnAFullDiskLeavesNoFileBehind)
{
    for (const rlim_t room : {rlim_t(4096), rlim_t(64 * 1024), rlim_t(160 * 1024)}) {
        SCOPED_TRACE(room);
        QTemporaryDir dir;
        const QString path = dir.filePath("storage.dat");
        {
            test::FileSizeLimit full(room);
            ASSERT_TRUE(full.ok());
            EXPECT_THROW(CreateAccountSetIfMissing(path, test::kTestPassword), DbError);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        ASSERT_TRUE(CreateAccountSetIfMissing(path, test::kTestPassword));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("storage.dat")});
        auto db = Database::open(path, {test::kTestPassword});
        EXPECT_EQ(db->scalar("SELECT Value FROM 系统信息表 WHERE Type = 'Version'").toString(), "1.3.6");
    }
}

// The folder of the first set cannot take it (missing, or nobody may write in it): the start is
// refused with the words of a file that cannot be made, not those of a file another program is
// using, and nothing is left behind.
TEST(CoreNewAccountSet, AFolderThatCannotTakeTheFirstSetIsNotTakenForOneInUse)
{
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("只读 文件夹"));
    ASSERT_TRUE(QDir().mkpath(locked));
    test::ImmutableFile unchangeable(locked);
    if (!unchangeable.ok())
        GTEST_SKIP() << "the file system has no immutable flag";
    const struct
    {
        const char *name;
        QString path;
    } cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("没有/storage.dat"))},
        {"folder nobody may write in", QDir(locked).filePath(QStringLiteral("storage.dat"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            CreateAccountSetIfMissing(c.path, test::kTestPassword);
            ADD_FAILURE() << "made";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), DbErr::CannotOpenFile) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("使用中"))) << e.message().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(c.path));
    }
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A new set made over an old one whose program ended unclean: the old set's write-ahead log still
// lies beside it. That log belongs to the old file; SQLite would read it into the new set under the
// same name. The new set takes the name only once nothing of the old one lies beside it; where the
// log cannot be taken away, the new set is not made and the old one stays whole with its log.
TEST(CoreNewAccountSet, ANewSetOverAnOldOneNeverReadsTheOldOnesLog)
{
    for (const bool logRemovable : {true, false}) {
        SCOPED_TRACE(logRemovable ? "log removable" : "log cannot be removed");
        QTemporaryDir dir;
        const QString path = dir.filePath("storage.dat");
        {
            // The old set as a power cut leaves it: its file and its log copied while a program
            // had written to it and not yet written the log back.
            const QString live = dir.filePath("live.dat");
            auto old = CreateAccountSet(live, test::kTestPassword);
            ASSERT_EQ(old->journalMode(), JournalMode::WriteAhead);
            old->exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号) VALUES('旧01', '五金', '旧货品', 'M1')"));
            ASSERT_GT(QFileInfo(live + "-wal").size(), 0);
            ASSERT_TRUE(QFile::copy(live, path));
            ASSERT_TRUE(QFile::copy(live + "-wal", path + "-wal"));
        }
        QFile::remove(dir.filePath("live.dat"));
        std::optional<test::ImmutableFile> pinned;
        if (!logRemovable) {
            pinned.emplace(path + "-wal");
            if (!pinned->ok())
                GTEST_SKIP() << "the file system has no immutable flag";
        }
        bool made = true;
        try {
            CreateAccountSetInPlace(path, test::kTestPassword);
        } catch (const DbError &e) {
            made = false;
            EXPECT_EQ(e.number(), DbErr::CannotOpenFile) << e.message().toStdString();
        }
        EXPECT_EQ(made, logRemovable);
        pinned.reset();
        auto db = Database::open(path, {test::kTestPassword});
        EXPECT_TRUE(db->integrityCheck());
        // A set reported made holds no goods; the old one, not replaced, still has the goods its log
        // held.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE 货品编码 = '旧01'")).toInt(),
                  made ? 0 : 1);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type = 'Version'")).toString(), "1.3.6");
        db.reset();
        // No working copy stays behind.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(QStringLiteral(".new-"))) << name.toStdString();
    }
}

// A new set made over a set reached through a link (one in the data folder to the set on a shared
// drive): the new set takes the place of the file the link leads to, and the link still leads there,
// as every other replacement of a whole set does.
TEST(CoreNewAccountSet, ANewSetOverALinkTakesThePlaceOfTheFileItLeadsTo)
{
    QTemporaryDir shared, home;
    const QString real = shared.filePath("公司帐套.KVD");
    {
        auto old = CreateAccountSet(real, test::kTestPassword);
        old->exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号) VALUES('旧01', '五金', '旧货品', 'M1')"));
    }
    const QString link = home.filePath("storage.dat");
    ASSERT_TRUE(QFile::link(real, link));

    CreateAccountSetInPlace(link, test::kTestPassword);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
    auto db = Database::open(real, {test::kTestPassword});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type = 'Version'")).toString(), "1.3.6");
    db.reset();
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("storage.dat")});
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("公司帐套.KVD")});
}

} // namespace
} // namespace kv
