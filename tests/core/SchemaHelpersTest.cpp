// The helpers on table definitions: the Currency conversion, appending a column, building a column
// list or SELECT, testing for a column, and the readers of the working settings.
#include "core/SchemaHelpers.h"
#include "core/WorkingSettings.h"
#include "platform/Currency.h"
#include "support/TempAccountSet.h"

namespace kv {
namespace {

// Runs the table definition helpers against a new account set and checks three things after each
// call: the return value, what the database then holds, and what reached the user through ui.
// BuildSelectSQL also writes its lead argument back, so the tests reset that string between calls.
// The steps inside a test build on each other, as columns and rows added early are read by later
// checks. The last two suites need no account set, because they test functions that work from
// their arguments alone.
class CoreSchemaHelpers : public test::TempAccountSet {};

TEST_F(CoreSchemaHelpers, BuildSelectSqlOfEmployeesAsTheWindowsUseIt)
{
    // 电话 is in neither the leads nor the excludes, so it stands for a column added later, which
    // has to turn up behind the lead entries.
    ASSERT_EQ(AddTableField(*db, ui, "雇员信息表", "电话", FieldType::Text, -1, 0, 20), 1);
    const QString leads = "姓名;ITrans AS 经办进货;OTrans AS 经办出货;MTrans AS 经办调拨;DTrans AS 经办处理";

    QString lead = leads;
    // The true after ui puts the table name before each column, while an alias stays as given.
    EXPECT_EQ(BuildSelectSQL("雇员信息表", lead, "Emp_ID", true, *db, ui, true, {}),
              "SELECT 雇员信息表.姓名,雇员信息表.ITrans AS 经办进货,雇员信息表.OTrans AS 经办出货,"
              "雇员信息表.MTrans AS 经办调拨,雇员信息表.DTrans AS 经办处理,雇员信息表.电话 FROM 雇员信息表;");
    EXPECT_EQ(lead, leads + ";电话");

    lead = leads;
    // Without the full flag only the bare column list comes back, but lead is still extended by
    // the column that was appended.
    EXPECT_EQ(BuildSelectSQL("雇员信息表", lead, "Emp_ID", false, *db, ui),
              "姓名,ITrans AS 经办进货,OTrans AS 经办出货,MTrans AS 经办调拨,DTrans AS 经办处理,电话");
    EXPECT_EQ(lead, leads + ";电话");

    lead.clear();
    // "*Trans" takes out ITrans, OTrans, MTrans and DTrans, and Emp_ID goes by name, which leaves
    // 姓名 and 电话. The last argument becomes the WHERE clause.
    EXPECT_EQ(BuildSelectSQL("雇员信息表", lead, "Emp_ID;*Trans", true, *db, ui, false, "姓名 = 'x'"),
              "SELECT 姓名,电话 FROM 雇员信息表 WHERE 姓名 = 'x';");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CoreSchemaHelpers, BuildSelectSqlExcludesByNameAndPatternWithoutRegardToCase)
{
    db->exec("SELECT 1");
    QString lead;
    // "*_id" drops the seven columns from Sup_ID to DTrans_ID. The key ID has no underscore and
    // needs its own entry, so 15 of the 23 columns remain.
    const QString list = BuildSelectSQL("货品信息表", lead, "*_id;id", false, *db, ui);
    EXPECT_EQ(list, "货品编码,类别,名称,型号,单位,入库单价,出库单价,内部单价,平均单价,库存总额,默认货位,警戒库存,增值税率,访问时间,"
                    "Complex");

    db->createTable("用户表1", {FieldDef::longAuto("ID"), FieldDef::text("甲", 10), FieldDef::text("乙", 10)});
    lead.clear();
    EXPECT_EQ(BuildSelectSQL("用户表1", lead, "ID", true, *db, ui), "SELECT 甲,乙 FROM 用户表1;");
    EXPECT_EQ(lead, "甲;乙");

    lead.clear();
    // An unknown table gives an empty string and one warning, not an exception.
    EXPECT_EQ(BuildSelectSQL("没有的表", lead, "", true, *db, ui), "");
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
}

TEST_F(CoreSchemaHelpers, AddTableFieldAppendsOnceAndReportsFailures)
{
    const int before = int(db->fields("入库记录表").size());
    EXPECT_EQ(AddTableField(*db, ui, "入库记录表", "采办合同号", FieldType::Text), 1);
    EXPECT_EQ(columnNames("入库记录表").size(), before + 1);
    EXPECT_EQ(columnNames("入库记录表").last(), "采办合同号");
    EXPECT_EQ(db->field("入库记录表", "采办合同号")->size, 255);   // the engine's default size

    // A name already present counts as success even when another type is asked for, so a result of
    // 1 does not prove that the column has the requested type.
    EXPECT_EQ(AddTableField(*db, ui, "入库记录表", "采办合同号", FieldType::Long), 1);
    EXPECT_EQ(db->field("入库记录表", "采办合同号")->type, FieldType::Text);
    EXPECT_TRUE(ui.messages.isEmpty());

    // The register query over the table still works after the change.
    EXPECT_NO_THROW(db->exec("SELECT * FROM 入库登记表"));

    // A column at a position, and an auto-increment key of a new user table.
    EXPECT_EQ(AddTableField(*db, ui, "入库记录表", "tmp_Field", FieldType::Text, 1, 0, 12), 1);
    // Positions count from 0, so position 1 is directly behind ID.
    EXPECT_EQ(columnNames("入库记录表").at(1), "tmp_Field");
    db->createTable("用户表2", {FieldDef::text("名称", 20)});
    EXPECT_EQ(AddTableField(*db, ui, "用户表2", "ID", FieldType::Long, -1, kAutoIncrementAttribute), 1);
    EXPECT_TRUE(db->field("用户表2", "ID")->autoIncrement);

    // Failure is a return of 0 plus a warning that ends with the error number.
    EXPECT_EQ(AddTableField(*db, ui, "没有的表", "X", FieldType::Long), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.lastMessage().endsWith("\n\n错误:[3011]")) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
}

// A text column whose name holds "%" and a digit, as a share or a rate may be named, is added like
// any other: rows are written and read back, and a text too long for it is refused by its size.
TEST_F(CoreSchemaHelpers, AddTableFieldTakesATextColumnNamedWithAPercentSign)
{
    // QString::arg reads %1 and %2 as place markers, so a name pasted into a statement template
    // before a further arg call would be torn apart.
    for (const QString &name : {QStringLiteral("占比%1"), QStringLiteral("折扣%2"), QStringLiteral("率%1%2")}) {
        SCOPED_TRACE(name.toStdString());
        ui.clear();
        EXPECT_EQ(AddTableField(*db, ui, "入库记录表", name, FieldType::Text, -1, 0, 10), 1);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        // Unquoted, SQLite would read the % as its modulo operator.
        const QString column = u'"' + name + u'"';
        // Sizes count bytes, two for each of these characters: five fill the 10 exactly, and the
        // six in the update below make 12.
        EXPECT_NO_THROW(db->exec("INSERT INTO 入库记录表(ID, 入库单号, " + column + ") VALUES(1, 1, ?)",
                                 {QStringLiteral("一二三四五")}));
        EXPECT_EQ(db->scalar("SELECT " + column + " FROM 入库记录表 WHERE " + column + " IS NOT NULL").toString(),
                  QStringLiteral("一二三四五"));
        try {
            db->exec("UPDATE 入库记录表 SET " + column + " = ?", {QStringLiteral("一二三四五六")});
            ADD_FAILURE() << "a text of 12 bytes went into a column of 10";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), DbErr::ValueTooLong) << e.message().toStdString();
        }
        db->exec("DELETE FROM 入库记录表");
    }
}

TEST_F(CoreSchemaHelpers, CurrencizeMovesDoubleColumnsLastAndKeepsZeroRows)
{
    db->createTable("旧表", {FieldDef::longAuto("ID"), FieldDef::of("A", FieldType::Double),
                             FieldDef::of("B", FieldType::Single), FieldDef::text("C", 10)});
    // Both values are ties at the fourth decimal: 1.23455 is 12345.5 units and becomes 12346, and
    // -0.00015 is -1.5 units and becomes -2.
    db->exec("INSERT INTO 旧表 (A, B, C) VALUES (1.23455, 2.5, 'x')");
    db->exec("INSERT INTO 旧表 (A, B, C) VALUES (NULL, -0.00015, 'y')");
    db->exec("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, 'A', 0)");
    db->exec("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (1, 0, 2, 0, '2024-01-01 00:00:00')");

    // The result counts converted columns, not tables: A and B make 2.
    EXPECT_EQ(CurrencizeFields(*db, ui), 2);
    EXPECT_EQ(columnNames("旧表"), (QStringList{"ID", "C", "A", "B"}));
    EXPECT_EQ(db->field("旧表", "A")->type, FieldType::Currency);
    EXPECT_EQ(db->field("旧表", "B")->type, FieldType::Currency);
    EXPECT_EQ(Currency::fromVariant(db->scalar("SELECT A FROM 旧表 WHERE C = 'x'")), Currency::fromUnits(12346));
    EXPECT_EQ(Currency::fromVariant(db->scalar("SELECT B FROM 旧表 WHERE C = 'x'")), Currency::fromUnits(25000));
    EXPECT_TRUE(db->scalar("SELECT A FROM 旧表 WHERE C = 'y'").isNull());
    EXPECT_EQ(Currency::fromVariant(db->scalar("SELECT B FROM 旧表 WHERE C = 'y'")), Currency::fromUnits(-2));

    // Rows of quantity 0 are made by the posting engine on purpose and stay.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 当前库存表").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 库存序列表").toInt(), 1);

    // No Double or Single column is left, so a second run returns 0, which is distinct from the -1
    // of a failed conversion.
    EXPECT_EQ(CurrencizeFields(*db, ui), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CoreSchemaHelpers, FieldExistsOnTablesOnly)
{
    EXPECT_TRUE(FieldExists(db.get(), "入库记录表", "BID"));
    EXPECT_TRUE(FieldExists(db.get(), "入库记录表", "bid"));
    EXPECT_FALSE(FieldExists(db.get(), "入库登记表", "经办人"));   // a saved query's column
    EXPECT_FALSE(FieldExists(db.get(), "套件配置表", "Position"));
    EXPECT_FALSE(FieldExists(db.get(), "没有的表", "ID"));
    // A null database is answered with false, so callers may ask before a set is open.
    EXPECT_FALSE(FieldExists(nullptr, "入库记录表", "BID"));
}

TEST(CoreActionExColumn, PartsOfTheUserFieldDefinitions)
{
    WorkingSettings ws;
    // The list index is the kind. Within an entry ";" separates the definitions and "," the parts
    // of one.
    ws.ActionEXDefs = {"", "要料单号,型号,1;备注2", "", "甲,乙"};
    struct Case
    {
        int kind;
        int column;
        QStringList expected;
    };
    // A part that a definition lacks gives an empty string, one for each definition: 备注2 has only
    // part 0, so {1, 1} yields 型号 and "". An empty entry or a kind outside the list gives an empty
    // list instead.
    const Case cases[] = {
        {1, 0, {"要料单号", "备注2"}}, {1, 1, {"型号", ""}}, {1, 2, {"1", ""}}, {1, 5, {"", ""}},
        {1, -1, {"", ""}},           {0, 0, {}},          {4, 0, {}},        {-1, 0, {}},
        {3, 1, {"乙"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActionExColumn(ws, c.kind, c.column), c.expected) << c.kind << "/" << c.column;
    EXPECT_TRUE(ActionExColumn(WorkingSettings{}, 1, 0).isEmpty());
}

TEST(CoreCurrentItemDemo, LayoutByMapAndSummaryMode)
{
    // The map chooses the layout only while summary is 0. Summaries 1 to 3 override it, as {2, 0}
    // and {2, 2} both give NameGroup, and a value out of range gives an empty name.
    const struct { int summary; int map; const char *layout; } cases[] = {
        {0, 0, "Normal"}, {0, 1, "Good"}, {0, 2, "Position"}, {0, 3, ""},   {0, -1, ""},
        {1, 2, "KindGroup"}, {2, 0, "NameGroup"}, {2, 2, "NameGroup"}, {3, 1, "TypeGroup"}, {4, 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CurrentItemDemo(c.summary, c.map), QString::fromUtf8(c.layout)) << c.summary << "/" << c.map;
}

} // namespace
} // namespace kv
