/*
 * Describes the built-in tables as data and creates them in a database. Small helpers make the
 * column and index definitions, and one function strings these into a list of tables. The list is
 * made at the first request and then shared: the lookups by name search it, and the creation of a
 * new set walks it in order. A change to a definition therefore reaches all of them at once, but
 * it alters no table that already exists.
 */
#include "core/Schema.h"

namespace kv {

namespace {

using T = FieldType;

// Sets no default, unlike zero(). The size matters for Text columns, and the other types here
// leave it at 0.
FieldDef col(const QString &name, FieldType type, int size = 0)
{
    return FieldDef::of(name, type, size);
}

// Columns that rows are added to without naming them (flags, counters, amounts that start at
// nothing) get 0, as the tables of the old format did; a Null there would drop the row from views
// that filter on it (套件=False) or spoil sums.
FieldDef zero(const QString &name, FieldType type)
{
    // The same whole 0 serves the Currency, Long, Integer, Byte and Boolean columns below.
    FieldDef f = FieldDef::of(name, type);
    f.defaultValue = 0;
    return f;
}

// For tables that number their own rows. Where ID is a plain Long instead, as in 入库记录表, the writer
// has to supply it.
FieldDef autoKey(const QString &name) { return FieldDef::longAuto(name); }

// The name joins table and columns, so ID and 货位 of 当前库存表 give 当前库存表_ID_货位. The table has to be
// part of it because index names in SQLite are shared by the whole database, and several tables
// here have an index over ID.
IndexDef index(const QString &table, const QStringList &columns, bool unique = false)
{
    IndexDef ix;
    ix.name = table + QLatin1Char('_') + columns.join(QLatin1Char('_'));
    ix.columns = columns;
    ix.unique = unique;
    return ix;
}

// Sizes of the Text columns, in bytes of the Simplified-Chinese code page.
constexpr int kCodeSize = 20;        // goods codes
// A common Chinese character takes two bytes in that code page, so 50 bytes hold 25 of them.
constexpr int kNameSize = 50;        // categories, names, models, employees
constexpr int kPartnerSize = 100;    // partner names
constexpr int kUnitSize = 10;
constexpr int kPositionSize = 20;    // locations
constexpr int kSysTextSize = 255;    // 系统信息表.Value and Demo

QList<TableSchema> buildSchemas()
{
    QList<TableSchema> s;

    const QString in = QStringLiteral("入库记录表");
    // None of the three indexes is unique: many rows may share an ID or a 入库单号.
    s.append({in,
              {col("ID", T::Long), col("入库单号", T::Long), col("数量", T::Currency),
               col("单价", T::Currency), col("总额", T::Currency), col("时间", T::Date),
               col("货位", T::Text, kPositionSize), zero("经办人ID", T::Long), zero("Sup_ID", T::Long),
               zero("BID", T::Byte)},
              {index(in, {"时间"}), index(in, {"ID"}), index(in, {"入库单号"})}});

    const QString out = QStringLiteral("出库记录表");
    // The name 增值税率(‰) holds parentheses and a sign, so a statement has to quote it; the goods
    // table has a plain 增值税率 beside it.
    s.append({out,
              {col("ID", T::Long), col("出库单号", T::Long), col("数量", T::Currency),
               col("单价", T::Currency), col("总额", T::Currency), col("时间", T::Date),
               col("货位", T::Text, kPositionSize), zero("经办人ID", T::Long), zero("Cus_ID", T::Long),
               zero("增值税率(‰)", T::Integer), zero("进货价", T::Currency), col("备注", T::Memo),
               zero("BID", T::Byte)},
              {index(out, {"时间"}), index(out, {"ID"}), index(out, {"出库单号"})}});

    const QString move = QStringLiteral("调拨记录表");
    // Each row names two locations, 当前货位 and 目的货位, and has no price or value column, unlike the
    // other three record tables.
    s.append({move,
              {col("ID", T::Long), col("调拨单号", T::Long), col("数量", T::Currency),
               col("时间", T::Date), col("当前货位", T::Text, kPositionSize),
               col("目的货位", T::Text, kPositionSize), zero("经办人ID", T::Long), zero("BID", T::Byte)},
              {index(move, {"时间"}), index(move, {"ID"}), index(move, {"调拨单号"})}});

    const QString dump = QStringLiteral("处理记录表");
    // ID may repeat here, so M_ID identifies the single row. RalRecs_ID gets no default 0, unlike
    // RalUnit_ID and DumpMode_ID.
    s.append({dump,
              {autoKey("M_ID"), col("ID", T::Long), col("处理单号", T::Long),
               col("货位", T::Text, kPositionSize), col("单价", T::Currency), col("数量", T::Currency),
               col("价值", T::Currency), zero("相关数量", T::Currency), zero("相关价值", T::Currency),
               col("时间", T::Date), zero("经办人ID", T::Long), zero("RalUnit_ID", T::Long),
               zero("DumpMode_ID", T::Long), col("RalRecs_ID", T::Long), col("备注", T::Memo),
               zero("BID", T::Byte)},
              {index(dump, {"时间"}), index(dump, {"ID"}), index(dump, {"处理单号"}),
               index(dump, {"RalRecs_ID"})}});

    // One row per goods item and location; the text collation makes the key ignore letter case.
    const QString stock = QStringLiteral("当前库存表");
    // The unique pair refuses a second row for the same item and location, so a writer has to
    // change 数量 in the row that is there.
    s.append({stock,
              {col("ID", T::Long), col("货位", T::Text, kPositionSize), col("数量", T::Currency)},
              {index(stock, {"ID", "货位"}, true)}});

    const QString layers = QStringLiteral("库存序列表");
    // With 时标 second in the index, the rows of one ID can be read in time order without a sort. It
    // is not unique, so two rows may carry the same time.
    s.append({layers,
              {col("ID", T::Long), col("数量", T::Currency), col("单价", T::Currency),
               col("总额", T::Currency), col("时标", T::Date)},
              {index(layers, {"ID", "时标"})}});

    const QString sys = kSysTable;
    // kLockRowId and kSeniorAdminId are values of this ID. Creating the table adds no rows, so
    // whoever fills it must give those rows exactly these numbers.
    s.append({sys,
              {autoKey("ID"), col("Type", T::Text, kNameSize), zero("No", T::Long),
               col("Value", T::Text, kSysTextSize), col("Demo", T::Text, kSysTextSize)},
              {index(sys, {"Type", "No"})}});

    const QString goods = QStringLiteral("货品信息表");
    // Two keys hold: 货品编码 alone, and 类别, 名称 and 型号 together. 单位 is in neither, so two items that
    // differ only in code and unit are refused.
    s.append({goods,
              {autoKey("ID"), col("货品编码", T::Text, kCodeSize), col("类别", T::Text, kNameSize),
               col("名称", T::Text, kNameSize), col("型号", T::Text, kNameSize),
               col("单位", T::Text, kUnitSize), zero("入库单价", T::Currency),
               zero("出库单价", T::Currency), zero("内部单价", T::Currency),
               zero("平均单价", T::Currency), zero("库存总额", T::Currency),
               col("默认货位", T::Text, kPositionSize), zero("警戒库存", T::Currency),
               zero("增值税率", T::Integer), col("访问时间", T::Date), zero("Complex", T::Boolean),
               zero("Sup_ID", T::Long), zero("Cus_ID", T::Long), zero("Ral_ID", T::Long),
               zero("ITrans_ID", T::Long), zero("OTrans_ID", T::Long), zero("MTrans_ID", T::Long),
               zero("DTrans_ID", T::Long)},
              {index(goods, {"货品编码"}, true), index(goods, {"类别", "名称", "型号"}, true)}});

    const QString emp = QStringLiteral("雇员信息表");
    s.append({emp,
              {autoKey("Emp_ID"), col("姓名", T::Text, kNameSize), zero("ITrans", T::Boolean),
               zero("OTrans", T::Boolean), zero("MTrans", T::Boolean), zero("DTrans", T::Boolean)},
              {index(emp, {"姓名"}, true)}});

    const QString cus = QStringLiteral("客户信息表");
    // Three separate flags instead of one kind let a single row be both Supplier and Customer,
    // which the unique 客户名称 makes necessary.
    s.append({cus,
              {autoKey("Cus_ID"), col("客户名称", T::Text, kPartnerSize), zero("Supplier", T::Boolean),
               zero("Customer", T::Boolean), zero("Relative", T::Boolean)},
              {index(cus, {"客户名称"}, true)}});

    const QString checkLines = QStringLiteral("盘库记录表");
    // 登记数量, 实际数量 and 盈亏金额 get no default, so a figure not yet entered stays distinct from a real
    // 0.
    s.append({checkLines,
              {autoKey("ID"), col("Date_ID", T::Long), col("Goods_ID", T::Long),
               col("货位", T::Text, kPositionSize), col("登记数量", T::Currency),
               col("实际数量", T::Currency), zero("处理完毕", T::Boolean), col("盈亏金额", T::Currency)},
              {index(checkLines, {"Date_ID"}), index(checkLines, {"Goods_ID"})}});

    const QString checks = QStringLiteral("盘库索引表");
    // The empty last list means no indexes; the creation then makes the table alone.
    s.append({checks, {autoKey("ID"), col("盘库日期", T::Date), zero("State", T::Boolean)}, {}});

    const QString usage = QStringLiteral("使用记录表");
    s.append({usage,
              {autoKey("ID"), col("用户ID", T::Long), col("开始时间", T::Date), col("结束时间", T::Date)},
              {index(usage, {"用户ID"})}});

    const QString items = QStringLiteral("项目信息表");
    // ID is not unique, so many rows can belong to one ID. 显示, 序号 and 宽度 have their own print
    // counterparts in PrnVisible, PrnOrder and PrnWidth, so either set can change without the
    // other.
    s.append({items,
              {col("ID", T::Long), col("主题", T::Text, kNameSize), zero("显示", T::Boolean),
               zero("序号", T::Integer), zero("对齐", T::Integer), zero("宽度", T::Integer),
               col("格式", T::Text, kNameSize), zero("PrnVisible", T::Boolean),
               zero("PrnOrder", T::Integer), zero("PrnWidth", T::Integer), zero("PrnWrap", T::Boolean)},
              {index(items, {"ID"})}});

    const QString kits = QStringLiteral("套件配置表");
    // A GID stands at most once under a CID, and more of it is a larger Qty. The second index
    // serves searches by GID alone, which the first cannot help because it begins with CID.
    s.append({kits,
              {col("CID", T::Long), col("GID", T::Long), zero("Qty", T::Currency),
               zero("Price", T::Currency)},
              {index(kits, {"CID", "GID"}, true), index(kits, {"GID"})}});

    const QString planItems = QStringLiteral("计划项目表");
    s.append({planItems,
              {col("ID", T::Long), col("GID", T::Long), zero("Amount", T::Currency)},
              {index(planItems, {"ID"})}});

    const QString planNeeds = QStringLiteral("计划差额表");
    // Not unique over ID and GID, so a writer that wants one row per pair has to see to it.
    s.append({planNeeds,
              {col("ID", T::Long), col("GID", T::Long), zero("Amount", T::Currency),
               zero("Stock", T::Currency), zero("Plan", T::Currency)},
              {index(planNeeds, {"ID"})}});

    return s;
}

} // namespace

// The static list is built once, safely even when threads race for the first call, and is not
// changed afterwards. References and pointers into it therefore stay valid until the program ends.
const QList<TableSchema> &BuiltInTableSchemas()
{
    static const QList<TableSchema> schemas = buildSchemas();
    return schemas;
}

// The result points into the shared list: the caller must not delete it and has to test for
// nullptr before use.
const TableSchema *BuiltInTableSchema(const QString &name)
{
    for (const TableSchema &t : BuiltInTableSchemas())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

bool IsBuiltInTable(const QString &name)
{
    return BuiltInTableSchema(name) != nullptr;
}

// Opens no transaction of its own: an error at a later table leaves the loop at once, so a caller
// that wants all tables or none has to put a transaction around the call.
void CreateBuiltInTables(Database &db)
{
    for (const TableSchema &t : BuiltInTableSchemas()) {
        // The table comes first because an index can only be made over columns that exist.
        db.createTable(t.name, t.fields);
        for (const IndexDef &ix : t.indexes)
            db.createIndex(t.name, ix);
    }
}

} // namespace kv
