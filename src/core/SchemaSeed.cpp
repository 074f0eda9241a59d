#include "core/SchemaSeed.h"

#include "core/Schema.h"
#include "core/SystemPasswords.h"
#include "core/SysInfoTable.h"

namespace kv {

namespace {

QStringList split(const char *csv)
{
    return QString::fromUtf8(csv).split(QLatin1Char(','));
}

// The columns of each view item in the order of its query ("Normal"), then the columns of its three
// summaries, as the view SQL of the summaries selects them.
struct ViewItemSeed
{
    const char *item;
    const char *normal;
    const char *kindGroup;
    const char *nameGroup;
    const char *typeGroup;
};

const ViewItemSeed kViewItems[] = {
    {"InItem",
     "ID,入库单号,货品编码,类别,名称,型号,单位,套件,数量,BID,单价,总额,时间,经办人ID,经办人,货位,Sup_ID,供货单位",
     "类别,数量,总额", "类别,名称,单位,数量,总额", "类别,名称,型号,单位,数量,总额"},
    {"OutItem",
     "ID,出库单号,货品编码,类别,名称,型号,套件,货位,数量,BID,单位,单价,进货价,总额,时间,经办人ID,领料人,Cus_ID,"
     "领料单位,增值税率(‰),备注",
     "类别,数量,总额", "类别,名称,单位,数量,总额", "类别,名称,型号,单位,数量,总额"},
    {"MoveItem",
     "ID,调拨单号,货品编码,类别,名称,型号,套件,当前货位,数量,BID,单位,经办人ID,经办人,时间,目的货位",
     "类别,数量", "类别,名称,单位,数量", "类别,名称,型号,单位,数量"},
    {"DumpItem",
     "M_ID,ID,处理单号,货品编码,类别,名称,型号,套件,货位,BID,单价,数量,待抵/消抵数量,价值,待抵/消抵价值,单位,经办人ID,"
     "经办人,时间,RalUnit_ID,相关单位,DumpMode_ID,处理方式,备注,RalRecs_ID",
     "类别,处理方式,数量,待抵/消抵数量,价值,待抵/消抵价值",
     "类别,名称,处理方式,单位,数量,待抵/消抵数量,价值,待抵/消抵价值",
     "类别,名称,型号,处理方式,单位,数量,待抵/消抵数量,价值,待抵/消抵价值"},
    {"GainItem",
     "套件,出库单号,BID,货品编码,类别,名称,型号,货位,数量,单位,单价,进货价,出货价,毛利润,增值税率(‰),增值税,纯利润,"
     "经办人,时间",
     "类别,数量,进货价,出货价,毛利润,增值税,纯利润", "类别,名称,数量,单位,进货价,出货价,毛利润,增值税,纯利润",
     "类别,名称,型号,数量,单位,进货价,出货价,毛利润,增值税,纯利润"},
    {"StoreItem", "货品编码,类别,名称,型号,单位,货位,数量,平均单价,价值总额,ID", "类别,数量,价值总额",
     "类别,名称,单位,数量,价值总额", "类别,名称,型号,单位,数量,价值总额"},
    {"SeriesItem", "货品编码,类别,名称,型号,入库数量,单位,单价,时标,入库总额,ID", "类别,入库数量,入库总额",
     "类别,名称,单位,入库数量,入库总额", "类别,名称,型号,单位,入库数量,入库总额"},
    {"CheckItem", "ID,货品编码,类别,名称,型号,货位,登记数量,实际数量,单位", "类别,登记数量,实际数量",
     "类别,名称,登记数量,实际数量,单位", "类别,名称,型号,登记数量,实际数量,单位"},
    {"CompareItem", "ID,货品编码,类别,名称,型号,货位,盈亏数量,单位,处理完毕,盈亏金额", "类别,盈亏数量,盈亏金额",
     "类别,名称,盈亏数量,盈亏金额,单位", "类别,名称,型号,盈亏数量,盈亏金额,单位"},
};

const struct { const char *item; const char *columns; } kBillItems[] = {
    {"ITabItem", "货品编码,名称,型号,单位,数量,单价,总额"},
    {"OTabItem", "货品编码,名称,型号,单位,数量,单价,总额"},
    {"MTabItem", "货品编码,名称,型号,单位,数量,当前货位,目的货位"},
    {"DTabItem", "货品编码,名称,型号,单位,数量,单价,价值,处理方式"},
};

// The goods view puts the goods' name first, the location/time view the location and the time.
QStringList movedToFront(const QStringList &columns, const QStringList &front)
{
    QStringList result;
    for (const QString &c : front)
        if (columns.contains(c))
            result.append(c);
    for (const QString &c : columns)
        if (!result.contains(c))
            result.append(c);
    return result;
}

struct ColumnLook
{
    bool shown = true;
    int align = 0;      // 0 left, 1 right, 2 centre
    int width = 1200;   // twips
    QString format;     // empty: none (stored as Null)
};

ColumnLook lookOf(const QString &name)
{
    static const QStringList quantities{"数量", "入库数量", "登记数量", "实际数量", "盈亏数量", "待抵/消抵数量"};
    static const QStringList amounts{"单价", "总额", "进货价", "出货价", "毛利润", "增值税", "纯利润", "价值",
                                     "待抵/消抵价值", "价值总额", "平均单价", "入库总额", "盈亏金额"};
    ColumnLook look;
    if (name == QLatin1String("BID") || name.endsWith(QLatin1String("ID"))) {
        look.shown = false;
        look.width = 600;
    } else if (name == QStringLiteral("套件") || name == QStringLiteral("处理完毕")) {
        look.align = 2;
        look.width = 600;
    } else if (quantities.contains(name)) {
        look.align = 1;
        look.width = 1000;
        look.format = QStringLiteral("0.00");
    } else if (amounts.contains(name)) {
        look.align = 1;
        look.width = 1200;
        look.format = QStringLiteral("#,##0.00");
    } else if (name == QStringLiteral("增值税率(‰)")) {
        look.align = 1;
        look.width = 1000;
    } else if (name == QStringLiteral("时间") || name == QStringLiteral("时标")) {
        look.width = 1800;
        look.format = QStringLiteral("YYYY-MM-DD HH:MM");
    } else if (name.endsWith(QStringLiteral("单号"))) {
        look.width = 1000;
    }
    return look;
}

// Report widths in millimetres, sized for what the column holds at the report's 12 points (a date
// with its time, an amount up to 99,999.99, a quantity up to 9,999.99 and a unit of two characters
// each on one line), so that the columns a record view prints at first fit across landscape A4
// (267 mm between the margins).
int printWidthOf(const QString &name, const ColumnLook &look)
{
    if (name == QStringLiteral("时间") || name == QStringLiteral("时标"))
        return 38;
    if (look.width == 600)
        return 10;   // the flags and the hidden keys
    if (look.format == QStringLiteral("#,##0.00"))
        return 24;   // amounts
    if (look.format == QStringLiteral("0.00"))
        return 20;   // quantities
    if (look.align == 1 || name.endsWith(QStringLiteral("单号")))
        return 16;   // the tax rate and document numbers
    if (name == QStringLiteral("单位"))
        return 12;
    return 18;
}

// A record view shows more columns than a page holds; its plain layouts print the columns a
// period report needs and leave the others to the report titles of the options window, so that the
// first report of a new account set fits the paper. Summary layouts print what they show.
bool printedAtFirst(const ColumnSetSeed &set, const QString &name)
{
    static const QStringList recordItems{"InItem", "OutItem", "MoveItem", "DumpItem", "GainItem"};
    static const QStringList plainLayouts{"Normal", "Good", "Position"};
    if (!recordItems.contains(set.item) || !plainLayouts.contains(set.layout))
        return true;
    static const QStringList secondary{"类别", "套件", "增值税率(‰)", "备注", "待抵/消抵数量", "待抵/消抵价值"};
    if (secondary.contains(name))
        return false;
    // The profit view's prices and profits take the room of its location, handler and goods code, the
    // processing view's prices and values that of its goods code: name and model tell the goods.
    if (set.item == QStringLiteral("GainItem"))
        return name != QStringLiteral("货位") && name != QStringLiteral("经办人") && name != QStringLiteral("货品编码");
    return !(set.item == QStringLiteral("DumpItem") && name == QStringLiteral("货品编码"));
}

void insertColumnSet(Database &db, const ColumnSetSeed &set)
{
    const qint64 id = sysInfoRows(db)
                          .insert({{QStringLiteral("Type"), QStringLiteral("Item")},
                                   {QStringLiteral("No"), 0},
                                   {QStringLiteral("Value"), set.item},
                                   {QStringLiteral("Demo"), set.layout}})
                          .toLongLong();
    int order = 0;
    for (const QString &name : set.columns) {
        const ColumnLook look = lookOf(name);
        const bool printed = look.shown && printedAtFirst(set, name);
        db.exec(QStringLiteral("INSERT INTO \"项目信息表\" (\"ID\", \"主题\", \"显示\", \"序号\", \"对齐\", \"宽度\", "
                               "\"格式\", \"PrnVisible\", \"PrnOrder\", \"PrnWidth\", \"PrnWrap\") "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                {id, name, look.shown ? 1 : 0, order, look.align, look.width,
                 look.format.isEmpty() ? QVariant() : QVariant(look.format), printed ? 1 : 0, order,
                 printWidthOf(name, look)});
        ++order;
    }
}

void insertSysRow(Database &db, const QVariant &id, const QString &type, int no, const QVariant &value,
                  const QVariant &demo = {})
{
    sysInfoRows(db).insert({{QStringLiteral("ID"), id},
                            {QStringLiteral("Type"), type},
                            {QStringLiteral("No"), no},
                            {QStringLiteral("Value"), value},
                            {QStringLiteral("Demo"), demo}});
}

} // namespace

QList<ColumnSetSeed> ColumnSetSeeds()
{
    QList<ColumnSetSeed> sets;
    for (const ViewItemSeed &v : kViewItems) {
        const QString item = QString::fromUtf8(v.item);
        const QStringList normal = split(v.normal);
        sets.append({item, QStringLiteral("Normal"), normal});
        sets.append({item, QStringLiteral("Good"), movedToFront(normal, {"名称", "型号", "类别", "单位"})});
        sets.append({item, QStringLiteral("Position"),
                     movedToFront(normal, {"货位", "当前货位", "目的货位", "时间", "时标"})});
        sets.append({item, QStringLiteral("KindGroup"), split(v.kindGroup)});
        sets.append({item, QStringLiteral("NameGroup"), split(v.nameGroup)});
        sets.append({item, QStringLiteral("TypeGroup"), split(v.typeGroup)});
    }
    for (const auto &b : kBillItems)
        sets.append({QString::fromUtf8(b.item), QStringLiteral("Normal"), split(b.columns)});
    return sets;
}

void SeedSystemRows(Database &db)
{
    // The writer lock first and the senior administrator at its fixed ID; every other row takes the
    // next free ID, so no row ever has ID 0.
    insertSysRow(db, kLockRowId, QStringLiteral("SysLock"), 0, QVariant());
    insertSysRow(db, kSeniorAdminId, QStringLiteral("Operator"), 0, kSeniorAdminName,
                 ProtectInitialPassword(SeniorAdminInitialPassword()));
    const QVariant next;   // Null: the counter assigns the ID

    insertSysRow(db, next, QStringLiteral("Version"), 0, kCurrentFormatVersion);
    // The tables are made with Currency columns already, so the one-time conversion has nothing to do.
    insertSysRow(db, next, QStringLiteral("Currencized"), 0, QStringLiteral("1"));

    // The stock check posts its gains and losses under these two built-in modes: goods in priced at
    // the average price, goods out priced at the consumed cost layers; neither settles money.
    insertSysRow(db, next, QStringLiteral("DumpMode"), 0, QStringLiteral("盘盈入库"), QStringLiteral("11001041"));
    insertSysRow(db, next, QStringLiteral("DumpMode"), 0, QStringLiteral("盘亏出库"), QStringLiteral("11011031"));

    // Rows that hold account data rather than configuration: emptying the account set removes them.
    // The stock-check state goes with the stock checks it names.
    for (const char *kind : {"Plans", "CheckMode", "CheckID", "CheckDate"})
        insertSysRow(db, next, QStringLiteral("DataKind"), 0, QString::fromUtf8(kind));

    for (const ColumnSetSeed &set : ColumnSetSeeds())
        insertColumnSet(db, set);
}

} // namespace kv
