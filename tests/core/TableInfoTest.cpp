// The table dictionary that browsing, queries, import, split and merge read, and the list of the
// account set's own tables.
#include "CoreDataFixture.h"

#include "core/NewAccountSet.h"
#include "core/SchemaHelpers.h"
#include "core/TableInfo.h"

namespace kv::test {
namespace {

// Asks GetTableInfo for the descriptors of tables and checks their names, keys, relations and the
// SELECT text that lists the columns. The helper info() supplies the fixture's db, settings and
// ui, so a test steers the result by adding columns or tables to db and by filling
// settings.ActionEXDefs before it asks. Many of the statements are also run through execLegacy,
// because a text can look right and still name a column that does not exist. The last test passes
// other account sets as the source of the columns.
class CoreTableInfo : public CoreDataFixture
{
protected:
    // A null source means that the columns are read from db. The criteria become the WHERE part of
    // the SELECT, and nameOnly leaves the SELECT, relations and core columns empty.
    TableInfo info(const QString &table, bool nameOnly = false, const QString &criteria = {}, Database *source = nullptr)
    {
        return GetTableInfo(table, nameOnly, source, criteria, *db, settings, ui);
    }
};

// Packs a relation into one line so that whole lists compare as text, for example
// 货品编码/G_ID>货品信息表.ID,货品编码. A trailing ! marks a relation that is not enabled, a trailing ? one
// whose key or lookup index is already set. The expected texts have neither, so a fresh descriptor
// must be enabled and unresolved.
QString relationText(const TableRelation &r)
{
    return QStringLiteral("%1/%2>%3.%4,%5").arg(r.Caption, r.Alias, r.RelTable, r.RelKey, r.RelField)
           + (r.Enabled ? QString() : QStringLiteral("!")) + (r.ResolvedKey || r.LookupIndex ? QStringLiteral("?") : QString());
}

TEST_F(CoreTableInfo, DescriptorsOfTheBuiltInTables)
{
    // In keys, | separates the unique keys and ; the columns of one key: 货品编码|类别;名称;型号 means the
    // first column alone, or the other three together. Relations are separated by | as well, so
    // their order counts.
    struct Case { const char *table, *view, *core, *keys, *relations, *quantity; };
    const Case cases[] = {
        {"客户信息表", "客户信息表", "客户名称", "客户名称", "", ""},
        {"雇员信息表", "雇员信息表", "姓名", "姓名", "", ""},
        {"货品信息表", "货品信息表", "货品编码;类别;名称;型号;单位;加权价", "货品编码|类别;名称;型号", "", ""},
        {"当前库存表", "库存数量表", "货品编码;数量;货位", "货品编码;货位", "货品编码/G_ID>货品信息表.ID,货品编码", "数量"},
        {"库存序列表", "入库序列表", "货品编码;数量;单价;总额;时标", "", "货品编码/G_ID>货品信息表.ID,货品编码", "数量"},
        {"入库记录表", "入库登记表", "BID;入库单号;货品编码;数量;单价;总额;货位;经办人;供货单位;时间", "",
         "货品编码/G_ID>货品信息表.ID,货品编码|经办人/M_ID>雇员信息表.Emp_ID,姓名|供货单位/C_ID>客户信息表.Cus_ID,客户名称", "数量"},
        {"出库记录表", "出库登记表", "BID;出库单号;货品编码;数量;货位;单价;总额;成本;经办人;提货单位;增值税率;时间", "",
         "货品编码/G_ID>货品信息表.ID,货品编码|经办人/M_ID>雇员信息表.Emp_ID,姓名|提货单位/C_ID>客户信息表.Cus_ID,客户名称", "数量"},
        {"调拨记录表", "调拨登记表", "BID;调拨单号;货品编码;数量;当前货位;目的货位;经办人;时间", "",
         "货品编码/G_ID>货品信息表.ID,货品编码|经办人/M_ID>雇员信息表.Emp_ID,姓名", "数量"},
        {"处理记录表", "处理登记表",
         "BID;处理单号;货品编码;货位;单价;数量;待抵/消抵数量;价值;待抵/消抵价值;经办人;相关单位;处理方式;时间", "",
         "货品编码/G_ID>货品信息表.ID,货品编码|经办人/M_ID>雇员信息表.Emp_ID,姓名|相关单位/C_ID>客户信息表.Cus_ID,客户名称|"
         "处理方式/D_ID>系统信息表.ID,Value", "数量"},
        {"套件配置表", "套件配置表", "套件编码;货品编码;数量;单价", "套件编码;货品编码",
         "货品编码/GID>货品信息表.ID,货品编码|套件编码/CID>货品信息表.ID,货品编码", "数量"},
    };
    for (const Case &c : cases) {
        const QString table = QString::fromUtf8(c.table);
        const TableInfo d = info(table);
        SCOPED_TRACE(c.table);
        EXPECT_EQ(d.TableName, table);
        EXPECT_EQ(d.ViewName, QString::fromUtf8(c.view));
        EXPECT_EQ(d.CoreColumns, QString::fromUtf8(c.core));
        EXPECT_EQ(d.UniqueKeys.join(u'|'), QString::fromUtf8(c.keys));
        QStringList relations;
        for (const TableRelation &r : d.Relations)
            relations << relationText(r);
        EXPECT_EQ(relations.join(u'|'), QString::fromUtf8(c.relations));
        EXPECT_EQ(d.QuantityField, QString::fromUtf8(c.quantity));
        // The closing semicolon is part of the text, so criteria have to go in before it.
        EXPECT_TRUE(d.SelectSql.endsWith(u';'));
        // Every SELECT runs (in the old dialect it is written in) on the account set.
        EXPECT_NO_THROW(db->execLegacy(d.SelectSql)) << d.SelectSql.toStdString();
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CoreTableInfo, TablesWithoutDescriptor)
{
    // Besides built-in tables without a descriptor and a name that exists nowhere, the list has
    // 入库登记表, the view name of 入库记录表: the lookup goes by table, not by view.
    for (const char *name : {"系统信息表", "盘库记录表", "盘库索引表", "使用记录表", "项目信息表", "计划项目表", "计划差额表",
                             "没有这张表", "入库登记表"}) {
        const TableInfo d = info(QString::fromUtf8(name));
        EXPECT_TRUE(d.TableName.isEmpty() && d.ViewName.isEmpty() && d.SelectSql.isEmpty() && d.CoreColumns.isEmpty()
                    && d.UniqueKeys.isEmpty() && d.Relations.isEmpty() && d.QuantityField.isEmpty())
            << name;
    }
}

TEST_F(CoreTableInfo, SelectTextsAndCriteria)
{
    EXPECT_EQ(info(QStringLiteral("当前库存表"), false, QStringLiteral("数量>0")).SelectSql,
              QStringLiteral("SELECT 当前库存表.ID AS G_ID, 货品信息表.货品编码, 当前库存表.数量, 当前库存表.货位 FROM 当前库存表 "
                             "INNER JOIN 货品信息表 ON 当前库存表.ID = 货品信息表.ID WHERE 数量>0;"));
    EXPECT_TRUE(info(QStringLiteral("入库记录表")).SelectSql.contains(
        QStringLiteral("客户信息表.客户名称 AS 供货单位 FROM ((货品信息表 INNER JOIN")));

    // User columns of the record table follow its last own column, without a blank after the comma.
    db->addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("F"), 10));
    db->addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("G"), 10));
    // Entry 0 belongs to 入库记录表 and entry 1 to 出库记录表. Semicolons separate the definitions and the
    // part before the first comma is the column name, so this text yields F and G. Both were added
    // to the table first, since the SELECT that names them is run below.
    settings.ActionEXDefs = {QStringLiteral("F,,0;G,,1"), QString(), QString(), QString()};
    const TableInfo in = info(QStringLiteral("入库记录表"));
    EXPECT_TRUE(in.SelectSql.contains(QStringLiteral("客户信息表.客户名称 AS 供货单位,入库记录表.F,入库记录表.G FROM ((")));
    EXPECT_NO_THROW(db->execLegacy(in.SelectSql));
    // A user column whose name is not a plain word is bracketed.
    db->addField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("批 号"), 10));
    settings.ActionEXDefs[1] = QStringLiteral("批 号,,0");
    const TableInfo out = info(QStringLiteral("出库记录表"));
    EXPECT_TRUE(out.SelectSql.contains(QStringLiteral("AS 增值税率,出库记录表.[批 号] FROM"))) << out.SelectSql.toStdString();
    EXPECT_NO_THROW(db->execLegacy(out.SelectSql));

    // Master tables: the lead columns, then every other column but the excluded ones, in table order.
    db->addField(QStringLiteral("客户信息表"), FieldDef::text(QStringLiteral("电话"), 20));
    EXPECT_EQ(info(QStringLiteral("客户信息表")).SelectSql,
              QStringLiteral("SELECT 客户信息表.客户名称,客户信息表.Supplier AS 供货客户,客户信息表.Customer AS 提货客户,"
                             "客户信息表.Relative AS 相关客户,客户信息表.电话 FROM 客户信息表;"));
    const QString goods = info(QStringLiteral("货品信息表"), false, QStringLiteral("类别='五金'")).SelectSql;
    EXPECT_TRUE(goods.startsWith(QStringLiteral("SELECT 货品信息表.货品编码,货品信息表.类别,")));
    EXPECT_TRUE(goods.endsWith(QStringLiteral(",货品信息表.增值税率,货品信息表.访问时间,货品信息表.Complex FROM 货品信息表 "
                                              "WHERE 类别='五金';")))
        << goods.toStdString();
    EXPECT_FALSE(goods.contains(QStringLiteral("_ID")));

    // Name only.
    const TableInfo named = info(QStringLiteral("入库记录表"), true, QStringLiteral("数量>0"));
    EXPECT_EQ(named.ViewName, QStringLiteral("入库登记表"));
    EXPECT_TRUE(named.SelectSql.isEmpty() && named.Relations.isEmpty() && named.CoreColumns.isEmpty());
}

TEST_F(CoreTableInfo, UserTables)
{
    EXPECT_TRUE(GetExtendTables(*db, ui).isEmpty());
    db->createTable(QStringLiteral("Orders"), {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("名字"), 20)});
    db->createTable(QStringLiteral("价格表"), {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::of(QStringLiteral("价"), FieldType::Currency)});
    QStringList user = GetExtendTables(*db, ui);
    // Sorting makes the check independent of the order of the list; by character code Orders comes
    // before 价格表.
    user.sort();
    EXPECT_EQ(user, (QStringList{"Orders", "价格表"}));

    // Matched without regard to case, and named as the caller wrote it.
    const TableInfo d = info(QStringLiteral("orders"), false, QStringLiteral("名字 Like 'a*'"));
    EXPECT_EQ(d.TableName, QStringLiteral("orders"));
    EXPECT_EQ(d.ViewName, QStringLiteral("orders"));
    // ID is left out, which leaves 名字 as the one column. The * wildcard belongs to the old
    // dialect, hence execLegacy below.
    EXPECT_EQ(d.SelectSql, QStringLiteral("SELECT orders.名字 FROM orders WHERE 名字 Like 'a*';"));
    EXPECT_TRUE(d.CoreColumns.isEmpty() && d.UniqueKeys.isEmpty() && d.Relations.isEmpty() && d.QuantityField.isEmpty());
    EXPECT_NO_THROW(db->execLegacy(d.SelectSql));
}

TEST_F(CoreTableInfo, NamesThatAreNotPlainWordsAreBracketedSoTheSelectRuns)
{
    // The customization window accepts blanks and brackets in the names of free columns and user
    // tables; the SELECT of their descriptors must still be one the import, the merge and the query
    // builder can run.
    ASSERT_EQ(AddTableField(*db, ui, QStringLiteral("货品信息表"), QStringLiteral("产地 (省)"), FieldType::Text, -1, 0, 20), 1);
    const qlonglong goods = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("钉"));
    // This statement goes to exec with the name in double quotes, while the descriptor's text has
    // square brackets and goes through execLegacy.
    db->exec(QStringLiteral("UPDATE 货品信息表 SET \"产地 (省)\" = '浙江' WHERE ID = ?"), {goods});
    const TableInfo g = info(QStringLiteral("货品信息表"), false, QStringLiteral("货品编码='A01'"));
    EXPECT_TRUE(g.SelectSql.contains(QStringLiteral("货品信息表.[产地 (省)] FROM 货品信息表 WHERE"))) << g.SelectSql.toStdString();
    QSqlQuery q = db->execLegacy(g.SelectSql);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("产地 (省)")).toString(), QStringLiteral("浙江"));
    EXPECT_EQ(q.value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));

    // The table name has a blank, one column has round brackets and the other is a plain word.
    // Bracketing is decided name by name, so 备注 stays bare in the SELECT below.
    db->createTable(QStringLiteral("来源 记录"), {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("说明(内部)"), 20),
                                                FieldDef::text(QStringLiteral("备注"), 20)});
    db->exec(QStringLiteral("INSERT INTO \"来源 记录\" (\"说明(内部)\", 备注) VALUES ('甲', 'x')"));
    const TableInfo u = info(QStringLiteral("来源 记录"));
    EXPECT_EQ(u.SelectSql, QStringLiteral("SELECT [来源 记录].[说明(内部)],[来源 记录].备注 FROM [来源 记录];"));
    EXPECT_EQ(legacyRows(u.SelectSql), QStringList{QStringLiteral("甲|x")});
    // The list alone, and the lead argument, stay the columns' names: the windows show them.
    QString lead;
    // The lead text goes in empty and comes back with the names joined by semicolons, while the
    // returned list joins them by commas. Neither has a table prefix or square brackets, and ID,
    // named as excluded, is in neither.
    EXPECT_EQ(BuildSelectSQL(QStringLiteral("来源 记录"), lead, QStringLiteral("ID"), false, *db, ui),
              QStringLiteral("说明(内部),备注"));
    EXPECT_EQ(lead, QStringLiteral("说明(内部);备注"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CoreTableInfo, SourceAccountSet)
{
    // Import and merge read the columns of the set they read from; user tables stay those of the open set.
    QTemporaryDir other;
    // The directory is declared before the databases, so it is destroyed after the objects that
    // use its files.
    auto source = CreateAccountSet(other.filePath(QStringLiteral("source.dat")), kTestPassword);
    source->addField(QStringLiteral("雇员信息表"), FieldDef::text(QStringLiteral("电话"), 20));
    source->createTable(QStringLiteral("OnlyThere"), {FieldDef::longAuto(QStringLiteral("ID"))});
    EXPECT_TRUE(info(QStringLiteral("雇员信息表"), false, {}, source.get()).SelectSql.contains(QStringLiteral("雇员信息表.电话")));
    EXPECT_FALSE(info(QStringLiteral("雇员信息表")).SelectSql.contains(QStringLiteral("电话")));
    // The source has this table, but user tables are looked up in db, where it is missing, so the
    // descriptor stays empty.
    EXPECT_TRUE(info(QStringLiteral("OnlyThere"), false, {}, source.get()).TableName.isEmpty());

    // A source without the table: the failure is shown and the names filled so far come back.
    auto bare = Database::create(other.filePath(QStringLiteral("bare.dat")), kTestPassword);
    // The bare set comes from Database::create and lacks 客户信息表, unlike a set from
    // CreateAccountSet. Clearing ui makes the count below cover this one request.
    ui.clear();
    const TableInfo d = info(QStringLiteral("客户信息表"), false, QStringLiteral("Supplier<>0"), bare.get());
    // The view name does not depend on the source's columns, so it survives the failure; the
    // SELECT does, and not even the criteria are left in it.
    EXPECT_EQ(d.ViewName, QStringLiteral("客户信息表"));
    EXPECT_TRUE(d.SelectSql.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
}

} // namespace
} // namespace kv::test
