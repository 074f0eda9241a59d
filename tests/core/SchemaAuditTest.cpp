// The layout helpers and the initial rows of a new account set, in the cases that a mistake would hurt
// most: a conversion that fails half-way, exclude patterns that are names and not patterns, what
// emptying an account set keeps, and the formats the column sets hand to the formatter.
#include "core/Schema.h"
#include "core/SchemaHelpers.h"
#include "core/SchemaSeed.h"
#include "core/SchemaViews.h"
#include "platform/Currency.h"
#include "platform/Format.h"
#include "support/StoredDefinitionTail.h"
#include "support/TempAccountSet.h"

#include <QDateTime>

namespace kv {
namespace {

class CoreSchemaAudit : public test::TempAccountSet
{
protected:
    QString build(const QString &table, QString lead, const QString &excludes, bool full = false)
    {
        return BuildSelectSQL(table, lead, excludes, full, *db, ui);
    }
};

// A conversion that fails in its second table leaves the first one as it was: every column keeps
// its type and value, the count is -1 and nothing is shown.
TEST_F(CoreSchemaAudit, CurrencizeRollsBackEveryTableWhenOneColumnCannotBeConverted)
{
    db->createTable("甲表", {FieldDef::longAuto("ID"), FieldDef::of("A", FieldType::Double)});
    // The temporary column name is taken, so this table cannot be converted.
    db->createTable("乙表", {FieldDef::longAuto("ID"), FieldDef::text("Tmp_1", 10),
                             FieldDef::of("B", FieldType::Single)});
    db->exec("INSERT INTO 甲表 (A) VALUES (1.23456789)");
    db->exec("INSERT INTO 乙表 (Tmp_1, B) VALUES ('x', 2.5)");

    EXPECT_EQ(CurrencizeFields(*db, ui), -1);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(db->inTransaction());

    EXPECT_EQ(columnNames("甲表"), (QStringList{"ID", "A"}));
    EXPECT_EQ(db->field("甲表", "A")->type, FieldType::Double);
    EXPECT_DOUBLE_EQ(db->scalar("SELECT A FROM 甲表").toDouble(), 1.23456789);
    EXPECT_EQ(columnNames("乙表"), (QStringList{"ID", "Tmp_1", "B"}));
    EXPECT_EQ(db->field("乙表", "B")->type, FieldType::Single);
    EXPECT_EQ(db->scalar("SELECT Tmp_1 FROM 乙表").toString(), "x");

    // Once the obstacle is gone the next run converts both.
    db->dropField("乙表", "Tmp_1");
    EXPECT_EQ(CurrencizeFields(*db, ui), 2);
    EXPECT_EQ(Currency::fromVariant(db->scalar("SELECT A FROM 甲表")), Currency::fromUnits(12346));
}

// The kept definition of an index over a converted column goes on after its statement with another
// one, as a foreign tool or a crafted file may leave it. The conversion makes the index again from
// its statement alone: it is done, the key holds, and the statement after it never runs.
TEST_F(CoreSchemaAudit, CurrencizeRemakesAnIndexFromItsOwnStatementOnly)
{
    db->createTable("旧价目", {FieldDef::longAuto("ID"), FieldDef::text("名称", 20),
                               FieldDef::of("价格", FieldType::Double)});
    db->createIndex("旧价目", IndexDef{"价格", {"价格"}, true, false});
    db->exec("INSERT INTO 旧价目 (名称, 价格) VALUES ('甲', 0.12345), ('乙', 2.5)");
    db.reset();
    ASSERT_NO_FATAL_FAILURE(test::appendToStoredDefinition(path, QStringLiteral("旧价目_价格"), QStringLiteral("; UPDATE 旧价目 SET 名称 = '改掉了'")));
    db = Database::open(path, {test::kTestPassword});

    EXPECT_EQ(CurrencizeFields(*db, ui), 1);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(db->field("旧价目", "价格")->type, FieldType::Currency);
    EXPECT_EQ(Currency::fromVariant(db->scalar("SELECT 价格 FROM 旧价目 WHERE 名称 = '甲'")), Currency::fromUnits(1234));
    EXPECT_EQ(db->scalar("SELECT group_concat(名称, ',') FROM (SELECT 名称 FROM 旧价目 ORDER BY ID)").toString(),
              QStringLiteral("甲,乙"));
    EXPECT_EQ(db->scalar("SELECT count(*) FROM sqlite_master WHERE name = '旧价目_价格'").toInt(), 1);
    try {
        db->exec("INSERT INTO 旧价目 (名称, 价格) VALUES ('丙', 2.5)");
        ADD_FAILURE() << "the key over the converted column no longer holds";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbErr::DuplicateKey);
    }
}

// A converted column keeps its values for the saved queries that read it, and the register queries
// of the built-in tables go on working.
TEST_F(CoreSchemaAudit, CurrencizeKeepsTheQueriesOverAConvertedTableWorking)
{
    db->createTable("旧价目", {FieldDef::longAuto("ID"), FieldDef::text("名称", 20),
                               FieldDef::of("价格", FieldType::Double)});
    db->createView("旧价目查询", "SELECT \"名称\", \"价格\" FROM \"旧价目\"");
    db->exec("INSERT INTO 旧价目 (名称, 价格) VALUES ('甲', 0.30000000000000004)");

    EXPECT_EQ(CurrencizeFields(*db, ui), 1);
    EXPECT_EQ(columnNames("旧价目"), (QStringList{"ID", "名称", "价格"}));
    EXPECT_EQ(Currency::fromVariant(db->scalar("SELECT 价格 FROM 旧价目查询 WHERE 名称 = '甲'")),
              Currency::fromUnits(3000));
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_NO_THROW(db->exec("SELECT * FROM \"" + RegisterQueryName(kind) + "\"")) << kind;
}

// A key over a converted column stays a key; when the rounding makes two keys equal, the
// conversion fails as a whole and the table keeps its old column and key.
TEST_F(CoreSchemaAudit, CurrencizeKeepsTheIndexesOverAConvertedColumn)
{
    auto duplicateRefused = [&](const QString &sql) {
        try {
            db->exec(sql);
        } catch (const DbError &e) {
            return e.number() == DbErr::DuplicateKey;
        }
        return false;
    };
    db->createTable("价表", {FieldDef::longAuto("ID"), FieldDef::text("名称", 20), FieldDef::of("价", FieldType::Double)});
    IndexDef byPrice;
    byPrice.name = "价表_价";
    byPrice.columns = {"价"};
    byPrice.unique = true;
    db->createIndex("价表", byPrice);
    IndexDef byName;
    byName.name = "价表_名称";
    byName.columns = {"名称"};
    db->createIndex("价表", byName);
    db->exec("INSERT INTO 价表 (名称, 价) VALUES ('甲', 1.5)");

    EXPECT_EQ(CurrencizeFields(*db, ui), 1);
    EXPECT_EQ(db->field("价表", "价")->type, FieldType::Currency);
    EXPECT_TRUE(duplicateRefused("INSERT INTO 价表 (名称, 价) VALUES ('乙', 1.5)"));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = '价表' "
                         "AND sql IS NOT NULL").toInt(), 2);

    // Two prices that differ only beyond the fourth decimal.
    db->createTable("细价表", {FieldDef::longAuto("ID"), FieldDef::of("价", FieldType::Double)});
    byPrice.name = "细价表_价";
    db->createIndex("细价表", byPrice);
    db->exec("INSERT INTO 细价表 (价) VALUES (1.00001)");
    db->exec("INSERT INTO 细价表 (价) VALUES (1.00002)");
    EXPECT_EQ(CurrencizeFields(*db, ui), -1);
    EXPECT_EQ(db->field("细价表", "价")->type, FieldType::Double);
    EXPECT_TRUE(duplicateRefused("INSERT INTO 细价表 (价) VALUES (1.00001)"));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 细价表").toInt(), 2);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CoreSchemaAudit, BuildSelectSqlTreatsOnlyEntriesWithAStarAsPatterns)
{
    const struct
    {
        const char *excludes;
        const char *list;
    } cases[] = {
        // A bracket set is a pattern only together with "*"; letters compare without regard to case.
        {"Emp_ID;[io]trans*", "姓名,MTrans,DTrans"},
        {"Emp_ID;[!io]Trans*", "姓名,ITrans,OTrans"},
        // Without "*" an entry is a column name, even with pattern characters in it.
        {"Emp_ID;?Trans", "姓名,ITrans,OTrans,MTrans,DTrans"},
        {"Emp_ID;[IO]Trans", "姓名,ITrans,OTrans,MTrans,DTrans"},
        // Text from " AS " on is no part of the entry.
        {"emp_id AS 编号;DTRANS as 处理", "姓名,ITrans,OTrans,MTrans"},
        {"*", ""},
        {"", "Emp_ID,姓名,ITrans,OTrans,MTrans,DTrans"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(build("雇员信息表", {}, QString::fromUtf8(c.excludes)), QString::fromUtf8(c.list)) << c.excludes;

    // "#" stands for one digit.
    db->createTable("用户表", {FieldDef::longAuto("ID"), FieldDef::text("甲1", 10), FieldDef::text("甲A", 10),
                               FieldDef::text("甲22", 10)});
    EXPECT_EQ(build("用户表", {}, "ID;甲#*"), "甲A");
    EXPECT_EQ(build("用户表", {}, "ID;*#"), "甲A");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CoreSchemaAudit, BuildSelectSqlKeepsLeadEntriesAsGivenAndAddsNoColumnTwice)
{
    // A lead column in another letter case, and one that an exclude pattern also matches, stays
    // once, where and as it was given.
    QString lead = "itrans AS 经办进货;DTrans";
    EXPECT_EQ(BuildSelectSQL("雇员信息表", lead, "*Trans;Emp_ID", true, *db, ui, true),
              "SELECT 雇员信息表.itrans AS 经办进货,雇员信息表.DTrans,雇员信息表.姓名 FROM 雇员信息表;");
    EXPECT_EQ(lead, "itrans AS 经办进货;DTrans;姓名");

    // Every column excluded and no lead: an empty list and an empty lead argument.
    lead.clear();
    EXPECT_EQ(BuildSelectSQL("客户信息表", lead, "*", false, *db, ui), "");
    EXPECT_EQ(lead, "");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CoreSchemaAudit, AddTableFieldOfAnExistingNameInAnotherCaseAddsNothing)
{
    const QStringList before = columnNames("套件配置表");
    EXPECT_EQ(AddTableField(*db, ui, "套件配置表", "qty", FieldType::Text, -1, 0, 10), 1);
    EXPECT_EQ(columnNames("套件配置表"), before);
    EXPECT_EQ(db->field("套件配置表", "Qty")->type, FieldType::Currency);

    // The component-location column as the options dialog adds it.
    EXPECT_EQ(AddTableField(*db, ui, "套件配置表", "Position", FieldType::Text, -1, 0, 10), 1);
    EXPECT_EQ(columnNames("套件配置表").last(), "Position");
    EXPECT_EQ(db->field("套件配置表", "Position")->size, 10);
    EXPECT_TRUE(FieldExists(db.get(), "套件配置表", "position"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Emptying an account set deletes the rows of every Type a "DataKind" row names. What a new set
// names must take the plans and the stock-check state, and leave the configuration alone.
TEST_F(CoreSchemaAudit, DataKindRowsNameAccountDataOnly)
{
    QStringList kinds;
    QSqlQuery q = db->exec("SELECT Value, Demo FROM 系统信息表 WHERE Type = 'DataKind' ORDER BY ID");
    while (q.next()) {
        kinds.append(q.value(0).toString());
        EXPECT_TRUE(q.value(1).toString().isEmpty()) << q.value(0).toString().toStdString();
    }
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"CheckDate", "CheckID", "CheckMode", "Plans"}));

    db->exec("INSERT INTO 系统信息表 (Type, No, Value) VALUES ('Plans', 0, '一月计划')");
    db->exec("INSERT INTO 系统信息表 (Type, No, Value) VALUES ('CheckMode', 0, '6')");
    db->exec("INSERT INTO 系统信息表 (Type, No, Value) VALUES ('OperMode', 0, '1')");
    const int items = db->scalar("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Item'").toInt();
    for (const QString &kind : kinds)
        db->exec("DELETE FROM 系统信息表 WHERE Type = ?", {kind});

    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 系统信息表 WHERE Type IN ('Plans', 'CheckMode')").toInt(), 0);
    EXPECT_EQ(db->scalar("SELECT Value FROM 系统信息表 WHERE Type = 'OperMode'").toString(), "1");
    EXPECT_EQ(db->scalar("SELECT Value FROM 系统信息表 WHERE Type = 'Version'").toString(), "1.3.6");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 系统信息表 WHERE ID IN (1, 13)").toInt(), 2);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'DumpMode'").toInt(), 2);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Item'").toInt(), items);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'DataKind'").toInt(), 4);
}

// A new account set holds the lock row, the version and the conversion mark as single rows, and nothing
// at ID 0.
TEST_F(CoreSchemaAudit, LockRowVersionAndConversionMarkAreSingleRows)
{
    EXPECT_EQ(db->scalar("SELECT No FROM 系统信息表 WHERE ID = 1").toInt(), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Version'").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT No FROM 系统信息表 WHERE Type = 'Version'").toInt(), 0);
    EXPECT_EQ(db->scalar("SELECT Value FROM 系统信息表 WHERE Type = 'Currencized'").toString(), "1");
    EXPECT_EQ(db->scalar("SELECT MIN(ID) FROM 系统信息表").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Operator'").toInt(), 1);
    // The empty result the grids are first bound to.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM (SELECT ID FROM 系统信息表 WHERE ID=0)").toInt(), 0);
}

// The formats the column sets store are the ones the shared formatter reads (minutes after hours,
// two decimals for quantities, thousands for amounts), and every Chinese column name gets its own
// look rather than the one of a plain text column.
TEST_F(CoreSchemaAudit, ColumnSetsGiveEveryColumnItsFormatAndAlignment)
{
    auto setId = [&](const char *item) {
        return db->scalar("SELECT ID FROM 系统信息表 WHERE Type = 'Item' AND Value = ? AND Demo = 'Normal'",
                          {QString::fromUtf8(item)});
    };
    auto cell = [&](const char *item, const char *column, const char *field) {
        return db->scalar(QStringLiteral("SELECT %1 FROM 项目信息表 WHERE ID = ? AND 主题 = ?").arg(field),
                          {setId(item), QString::fromUtf8(column)});
    };
    const QDateTime moment(QDate(2024, 3, 1), QTime(10, 5, 7));
    EXPECT_EQ(FormatValue(moment, cell("InItem", "时间", "格式").toString()), "2024-03-01 10:05");
    EXPECT_EQ(FormatValue("2024-03-01 10:05:07", cell("OutItem", "时间", "格式").toString()), "2024-03-01 10:05");
    EXPECT_EQ(FormatValue(moment, cell("SeriesItem", "时标", "格式").toString()), "2024-03-01 10:05");
    EXPECT_EQ(FormatValue(3.5, cell("InItem", "数量", "格式").toString()), "3.50");
    EXPECT_EQ(FormatValue(1234.5, cell("InItem", "总额", "格式").toString()), "1,234.50");
    EXPECT_TRUE(cell("InItem", "货品编码", "格式").isNull());

    const struct
    {
        const char *item;
        const char *column;
        int align;
        int width;
        bool shown;
        int printWidth;   // millimetres, sized for what the column holds
    } looks[] = {
        {"InItem", "货品编码", 0, 1200, true, 18},   {"InItem", "套件", 2, 600, true, 10},
        {"CompareItem", "处理完毕", 2, 600, true, 10}, {"OutItem", "增值税率(‰)", 1, 1000, true, 16},
        {"OutItem", "出库单号", 0, 1000, true, 16},  {"InItem", "时间", 0, 1800, true, 38},
        {"InItem", "数量", 1, 1000, true, 20},       {"InItem", "经办人ID", 0, 600, false, 10},
        {"InItem", "BID", 0, 600, false, 10},        {"OutItem", "总额", 1, 1200, true, 24},
        {"InItem", "单位", 0, 1200, true, 12},
    };
    for (const auto &l : looks) {
        SCOPED_TRACE(std::string(l.item) + " " + l.column);
        EXPECT_EQ(cell(l.item, l.column, "对齐").toInt(), l.align);
        EXPECT_EQ(cell(l.item, l.column, "宽度").toInt(), l.width);
        EXPECT_EQ(cell(l.item, l.column, "PrnWidth").toInt(), l.printWidth);
        EXPECT_EQ(cell(l.item, l.column, "显示").toInt() != 0, l.shown);
    }
}

// The plan tables take rows without a column list, their columns in the order of the layout.
TEST_F(CoreSchemaAudit, PlanTablesTakeRowsWithoutAColumnList)
{
    db->exec("INSERT INTO 计划项目表 VALUES (?, ?, ?)", {5, 7, 2.5});
    db->exec("INSERT INTO 计划差额表 VALUES (?, ?, ?, ?, ?)", {5, 7, 2.5, 1, 1.5});
    db->exec("INSERT INTO 计划差额表 SELECT ID, GID, Amount, 0, Amount FROM 计划项目表");
    EXPECT_EQ(Currency::fromVariant(db->scalar("SELECT Amount FROM 计划项目表 WHERE ID = 5 AND GID = 7")),
              Currency::fromUnits(25000));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 计划差额表 WHERE ID = 5").toInt(), 2);
    EXPECT_EQ(Currency::fromVariant(db->scalar("SELECT SUM(Plan) FROM 计划差额表")), Currency::fromInt(4));
}

} // namespace
} // namespace kv
