/*
 * Builds, for one table name, a descriptor from which the table can be shown, queried or imported
 * into. GetTableInfo first tries describeBuiltIn, which takes the master tables from a short list
 * and the stock, record and kit tables from fixed SELECTs; a name it refuses is looked up among
 * the user tables of GetExtendTables. The parts of a descriptor must agree: a relation's Alias is
 * a column its SELECT returns, and the SELECT ends in a semicolon, which the step that adds
 * criteria relies on. A DbError ends here as a message, so callers must expect empty fields.
 */
#include "core/TableInfo.h"

#include "core/Schema.h"
#include "core/SchemaHelpers.h"
#include "platform/Database.h"
#include "platform/UserService.h"

#include <QCoreApplication>

namespace kv {

namespace {

const QString kGoods = QStringLiteral("货品信息表");

// The five arguments are all strings, so a swap still compiles: shown column, key column of the
// SELECT, then the table looked up, its key and its text field.
TableRelation relation(const QString &caption, const QString &alias, const QString &relTable,
                       const QString &relKey, const QString &relField)
{
    TableRelation r;
    r.Enabled = true;
    r.Caption = caption;
    r.RelTable = relTable;
    r.RelField = relField;
    r.RelKey = relKey;
    r.Alias = alias;
    return r;
}

// The default alias fits the SELECTs that return the goods key AS G_ID; the kit table returns its
// two goods keys as GID and CID and passes those.
TableRelation goodsRelation(const QString &caption = QStringLiteral("货品编码"),
                            const QString &alias = QStringLiteral("G_ID"))
{
    return relation(caption, alias, kGoods, QStringLiteral("ID"), QStringLiteral("货品编码"));
}

TableRelation handlerRelation()
{
    return relation(QStringLiteral("经办人"), QStringLiteral("M_ID"), QStringLiteral("雇员信息表"),
                    QStringLiteral("Emp_ID"), QStringLiteral("姓名"));
}

TableRelation partnerRelation(const QString &caption)
{
    return relation(caption, QStringLiteral("C_ID"), QStringLiteral("客户信息表"), QStringLiteral("Cus_ID"),
                    QStringLiteral("客户名称"));
}

// The user columns of record kind 0..3 as the SELECT lists them after its own columns.
QString userColumnsPart(const WorkingSettings &settings, int kind, const QString &table)
{
    QString part;
    // Each name brings its own leading comma, so the result fits straight after the last fixed
    // column and an empty list adds nothing: 批号 of 入库记录表 becomes ,入库记录表.批号.
    for (const QString &name : ActionExColumn(settings, kind, 0)) {
        // A definition without a name has no column, as in the register query.
        if (name.isEmpty())
            continue;
        // A name that is not a plain word would end the column reference early: bracket it.
        bool plain = !name.isEmpty() && !name.at(0).isDigit();
        for (const QChar c : name)
            plain = plain && (c == u'_' || c.isLetterOrNumber());
        // 备注 1 becomes [备注 1] because of its space. A name holding ] goes in unchanged, so one
        // that is already bracketed is not bracketed twice.
        part += u',' + table + u'.' + (plain || name.contains(u']') ? name : u'[' + name + u']');
    }
    return part;
}

// Fills the descriptor of a built-in table; false when the name has none. The SELECT of a master
// table is built from the columns of db.
bool describeBuiltIn(TableInfo &info, const QString &name, bool nameOnly, Database &db,
                     const WorkingSettings &settings, UserService &ui)
{
    struct Master { const char *table; const char *lead; const char *exclude; };
    static const Master masters[] = {
        {"客户信息表", "客户名称;Supplier AS 供货客户;Customer AS 提货客户;Relative AS 相关客户", "Cus_ID"},
        {"雇员信息表", "姓名;ITrans AS 经办进货;OTrans AS 经办出货;MTrans AS 经办调拨;DTrans AS 经办处理", "Emp_ID"},
        {"货品信息表", "货品编码;类别;名称;型号;单位;入库单价;出库单价;内部单价;库存总额;默认货位;警戒库存;平均单价;增值税率",
         "*_ID;ID"},
    };
    for (const Master &m : masters) {
        if (name != QString::fromUtf8(m.table))
            continue;
        // Both names are set before the database is read, so they survive when BuildSelectSQL
        // raises DbError.
        info.TableName = name;
        info.ViewName = name;
        if (nameOnly)
            return true;
        if (name == QStringLiteral("客户信息表")) {
            info.CoreColumns = QStringLiteral("客户名称");
            info.UniqueKeys = {QStringLiteral("客户名称")};
        } else if (name == QStringLiteral("雇员信息表")) {
            info.CoreColumns = QStringLiteral("姓名");
            info.UniqueKeys = {QStringLiteral("姓名")};
        } else {
            info.CoreColumns = QStringLiteral("货品编码;类别;名称;型号;单位;加权价");
            info.UniqueKeys = {QStringLiteral("货品编码"), QStringLiteral("类别;名称;型号")};
        }
        QString lead = QString::fromUtf8(m.lead);
        // Assigned last: if the SELECT cannot be built, the core columns and keys are already in
        // place.
        info.SelectSql = BuildSelectSQL(name, lead, QString::fromUtf8(m.exclude), true, db, ui, true);
        return true;
    }

    if (name == QStringLiteral("当前库存表")) {
        info.ViewName = QStringLiteral("库存数量表");
        if (!nameOnly) {
            info.SelectSql = QStringLiteral("SELECT 当前库存表.ID AS G_ID, 货品信息表.货品编码, 当前库存表.数量, 当前库存表.货位 FROM 当前库存表 INNER JOIN 货品信息表 ON 当前库存表.ID = 货品信息表.ID;");
            info.CoreColumns = QStringLiteral("货品编码;数量;货位");
            // The same goods may lie in several locations, so only code and location together
            // identify a row.
            info.UniqueKeys = {QStringLiteral("货品编码;货位")};
            info.Relations = {goodsRelation()};
            info.QuantityField = QStringLiteral("数量");
        }
    } else if (name == QStringLiteral("库存序列表")) {
        info.ViewName = QStringLiteral("入库序列表");
        if (!nameOnly) {
            // UniqueKeys stays empty here and for the four record tables: the descriptor names no
            // columns that tell two of their rows apart.
            info.SelectSql = QStringLiteral("SELECT 库存序列表.ID AS G_ID, 货品信息表.货品编码, 库存序列表.数量, 库存序列表.单价,库存序列表.总额, 库存序列表.时标 FROM 库存序列表 INNER JOIN 货品信息表 ON 库存序列表.ID = 货品信息表.ID;");
            info.CoreColumns = QStringLiteral("货品编码;数量;单价;总额;时标");
            info.Relations = {goodsRelation()};
            info.QuantityField = QStringLiteral("数量");
        }
    } else if (name == QStringLiteral("入库记录表")) {
        info.ViewName = QStringLiteral("入库登记表");
        if (!nameOnly) {
            // The kind passed to userColumnsPart must belong to the record table (0 here, up to 3
            // for 处理记录表), since it picks the user columns. The inner joins leave out a record
            // whose goods, handler or partner row is missing.
            info.SelectSql = QStringLiteral("SELECT 入库记录表.BID, 入库记录表.入库单号, 入库记录表.ID AS G_ID, 货品信息表.货品编码, 入库记录表.数量, 入库记录表.单价, 入库记录表.总额, 入库记录表.时间, 入库记录表.经办人ID AS M_ID, 雇员信息表.姓名 AS 经办人, 入库记录表.货位, 入库记录表.Sup_ID AS C_ID, 客户信息表.客户名称 AS 供货单位") + userColumnsPart(settings, 0, name) + QStringLiteral(" FROM ((货品信息表 INNER JOIN 入库记录表 ON 货品信息表.ID = 入库记录表.ID) INNER JOIN 雇员信息表 ON 入库记录表.经办人ID = 雇员信息表.Emp_ID) INNER JOIN 客户信息表 ON 入库记录表.Sup_ID = 客户信息表.Cus_ID;");
            info.CoreColumns = QStringLiteral("BID;入库单号;货品编码;数量;单价;总额;货位;经办人;供货单位;时间");
            info.Relations = {goodsRelation(), handlerRelation(), partnerRelation(QStringLiteral("供货单位"))};
            info.QuantityField = QStringLiteral("数量");
        }
    } else if (name == QStringLiteral("出库记录表")) {
        info.ViewName = QStringLiteral("出库登记表");
        if (!nameOnly) {
            // The rate column is bracketed because its name contains parentheses; the alias gives
            // it the plain name that CoreColumns uses.
            info.SelectSql = QStringLiteral("SELECT 出库记录表.BID,出库记录表.ID AS G_ID, 出库记录表.出库单号, 货品信息表.货品编码, 出库记录表.货位, 出库记录表.数量, 出库记录表.单价, 出库记录表.总额, 出库记录表.进货价 AS 成本, 出库记录表.时间, 出库记录表.经办人ID AS M_ID, 雇员信息表.姓名 AS 经办人, 出库记录表.Cus_ID AS C_ID, 客户信息表.客户名称 AS 提货单位, 出库记录表.[增值税率(‰)] AS 增值税率") + userColumnsPart(settings, 1, name) + QStringLiteral(" FROM ((货品信息表 INNER JOIN 出库记录表 ON 货品信息表.ID = 出库记录表.ID) INNER JOIN 客户信息表 ON 出库记录表.Cus_ID = 客户信息表.Cus_ID) INNER JOIN 雇员信息表 ON 出库记录表.经办人ID = 雇员信息表.Emp_ID;");
            info.CoreColumns = QStringLiteral("BID;出库单号;货品编码;数量;货位;单价;总额;成本;经办人;提货单位;增值税率;时间");
            info.Relations = {goodsRelation(), handlerRelation(), partnerRelation(QStringLiteral("提货单位"))};
            info.QuantityField = QStringLiteral("数量");
        }
    } else if (name == QStringLiteral("调拨记录表")) {
        info.ViewName = QStringLiteral("调拨登记表");
        if (!nameOnly) {
            // A transfer has two locations and no partner, so there is no C_ID column and no
            // partner relation.
            info.SelectSql = QStringLiteral("SELECT 调拨记录表.BID,调拨记录表.ID AS G_ID, 调拨记录表.调拨单号, 货品信息表.货品编码, 调拨记录表.数量, 调拨记录表.当前货位, 调拨记录表.目的货位, 调拨记录表.经办人ID AS M_ID, 雇员信息表.姓名 AS 经办人, 调拨记录表.时间") + userColumnsPart(settings, 2, name) + QStringLiteral(" FROM (货品信息表 INNER JOIN 调拨记录表 ON 货品信息表.ID = 调拨记录表.ID) INNER JOIN 雇员信息表 ON 调拨记录表.经办人ID = 雇员信息表.Emp_ID;");
            info.CoreColumns = QStringLiteral("BID;调拨单号;货品编码;数量;当前货位;目的货位;经办人;时间");
            info.Relations = {goodsRelation(), handlerRelation()};
            info.QuantityField = QStringLiteral("数量");
        }
    } else if (name == QStringLiteral("处理记录表")) {
        info.ViewName = QStringLiteral("处理登记表");
        if (!nameOnly) {
            // Each join but the last is wrapped in parentheses, so a further join must wrap the
            // whole existing FROM part.
            info.SelectSql = QStringLiteral("SELECT 处理记录表.BID, 处理记录表.ID AS G_ID, 处理记录表.处理单号, 货品信息表.货品编码, 处理记录表.货位, 处理记录表.单价, 处理记录表.数量, 处理记录表.相关数量 AS [待抵/消抵数量], 处理记录表.价值, 处理记录表.相关价值 AS [待抵/消抵价值], 处理记录表.经办人ID AS M_ID, 雇员信息表.姓名 AS 经办人, 处理记录表.时间, 处理记录表.RalUnit_ID AS C_ID, 客户信息表.客户名称 AS 相关单位, 处理记录表.DumpMode_ID AS D_ID, 系统信息表.Value AS 处理方式") + userColumnsPart(settings, 3, name) + QStringLiteral(" FROM (((货品信息表 INNER JOIN 处理记录表 ON 货品信息表.ID = 处理记录表.ID) INNER JOIN 雇员信息表 ON 处理记录表.经办人ID = 雇员信息表.Emp_ID) INNER JOIN 系统信息表 ON 处理记录表.DumpMode_ID = 系统信息表.ID) INNER JOIN 客户信息表 ON 处理记录表.RalUnit_ID = 客户信息表.Cus_ID;");
            info.CoreColumns = QStringLiteral(
                "BID;处理单号;货品编码;货位;单价;数量;待抵/消抵数量;价值;待抵/消抵价值;经办人;相关单位;处理方式;时间");
            info.Relations = {goodsRelation(), handlerRelation(), partnerRelation(QStringLiteral("相关单位")),
                              relation(QStringLiteral("处理方式"), QStringLiteral("D_ID"), kSysTable,
                                       QStringLiteral("ID"), QStringLiteral("Value"))};
            info.QuantityField = QStringLiteral("数量");
        }
    } else if (name == QStringLiteral("套件配置表")) {
        info.ViewName = name;
        if (!nameOnly) {
            // The goods table is joined twice: under the alias 套件信息表 it gives the code of the kit
            // (CID), under its own name that of the component (GID). Both relations therefore look
            // up the same table through different keys.
            info.SelectSql = QStringLiteral("SELECT 套件配置表.CID, 套件配置表.GID, 套件信息表.货品编码 AS 套件编码, 货品信息表.货品编码, 套件配置表.Qty AS 数量, 套件配置表.Price AS 单价 FROM (套件配置表 INNER JOIN 货品信息表 AS 套件信息表 ON 套件配置表.CID = 套件信息表.ID) INNER JOIN 货品信息表 ON 套件配置表.GID = 货品信息表.ID;");
            info.CoreColumns = QStringLiteral("套件编码;货品编码;数量;单价");
            info.UniqueKeys = {QStringLiteral("套件编码;货品编码")};
            info.Relations = {goodsRelation(QStringLiteral("货品编码"), QStringLiteral("GID")),
                              goodsRelation(QStringLiteral("套件编码"), QStringLiteral("CID"))};
            info.QuantityField = QStringLiteral("数量");
        }
    } else {
        // Nothing has been written to info yet, so the caller can go on to fill it from a user
        // table.
        return false;
    }
    info.TableName = name;
    return true;
}

} // namespace

TableInfo GetTableInfo(const QString &tableName, bool nameOnly, Database *source, const QString &criteria,
                       Database &current, const WorkingSettings &settings, UserService &ui)
{
    TableInfo info;
    Database &db = source ? *source : current;
    try {
        if (!describeBuiltIn(info, tableName, nameOnly, db, settings, ui)) {
            // The names come from current even when source is given; source supplies only the
            // columns. GetExtendTables shows its own errors and returns an empty list, so a
            // failure there leaves the descriptor empty without a second message here.
            for (const QString &userTable : GetExtendTables(current, ui)) {
                if (userTable.compare(tableName, Qt::CaseInsensitive) != 0)
                    continue;
                info.TableName = tableName;
                info.ViewName = tableName;
                if (!nameOnly) {
                    QString lead;
                    info.SelectSql = BuildSelectSQL(tableName, lead, QStringLiteral("ID"), true, db, ui, true);
                }
                break;
            }
        }
        if (!info.ViewName.isEmpty() && !criteria.isEmpty() && !info.SelectSql.isEmpty()) {
            // Takes off the closing semicolon so the condition can follow: with the criteria
            // 当前库存表.数量>0 the text ends in WHERE 当前库存表.数量>0;. This works because the fixed SELECTs
            // have no WHERE of their own. With nameOnly the SELECT is empty and the criteria are
            // ignored.
            info.SelectSql.chop(1);
            info.SelectSql += QStringLiteral(" WHERE ") + criteria + u';';
        }
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        // Lets waiting events, such as repaints, be handled before the caller goes on, so other
        // event handlers can run inside this call.
        QCoreApplication::processEvents();
    }
    return info;
}

// The error is not passed on, so a caller cannot tell a failed read from an account set without
// user tables.
QStringList GetExtendTables(Database &db, UserService &ui)
{
    try {
        QStringList tables;
        // Database::tables() leaves out the objects of the system, as the old engine's attribute did.
        for (const QString &name : db.tables())
            if (!IsBuiltInTable(name))
                tables << name;
        return tables;
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning, MsgButtons::Ok, MsgAnswer::Ok, QStringLiteral("获取扩展表"));
        return {};
    }
}

} // namespace kv
