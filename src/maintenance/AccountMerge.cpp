#include "maintenance/AccountMerge.h"

#include "core/AccountVersion.h"
#include "core/StatusLine.h"
#include "core/DocKind.h"
#include "core/GoodsTable.h"
#include "core/SchemaViews.h"
#include "core/TableInfo.h"
#include "core/WorkingSettings.h"
#include "maintenance/FileLock.h"
#include "maintenance/ImportSources.h"
#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/DbError.h"
#include "platform/FieldDef.h"
#include "platform/UserService.h"
#include "posting/PostDocument.h"

#include <QHash>
#include <QSqlQuery>

#include <optional>

namespace kv {

namespace {

const QString kGoods = QStringLiteral("货品信息表");

void reportWithNumber(UserService &ui, const DbError &e)
{
    ui.message(e.message() + QStringLiteral("\r\n\r\n错误:[") + QString::number(e.number()) + QLatin1Char(']'),
               MsgIcon::Warning);
}

// Source rows whose goods-code columns are read as the target's codes.
class RecodedRows : public ImportRows
{
public:
    RecodedRows(std::unique_ptr<ImportRows> rows, QVector<int> columns, const QHash<QString, QString> &codes)
        : m_rows(std::move(rows)), m_columns(std::move(columns)), m_codes(codes)
    {
    }
    int count() const override { return m_rows->count(); }
    bool next(QVector<QVariant> &values) override
    {
        if (!m_rows->next(values))
            return false;
        for (int c : m_columns) {
            if (c < 0 || c >= values.size() || values[c].isNull())
                continue;
            const auto it = m_codes.constFind(values[c].toString().toLower());
            if (it != m_codes.constEnd())
                values[c] = *it;
        }
        return true;
    }

private:
    std::unique_ptr<ImportRows> m_rows;
    QVector<int> m_columns;
    const QHash<QString, QString> &m_codes;
};

// Source cost layers whose kept value (总额) is missing, as sets of earlier builds and other tools
// left them: such a layer is worth its quantity at its price, and arrives with that value kept, so
// the goods' totals and what issuing it costs are that value instead of nothing.
class LayerValueRows : public ImportRows
{
public:
    LayerValueRows(ImportRows &rows, int quantity, int price, int value)
        : m_rows(rows), m_quantity(quantity), m_price(price), m_value(value)
    {
    }
    int count() const override { return m_rows.count(); }
    bool next(QVector<QVariant> &values) override
    {
        if (!m_rows.next(values))
            return false;
        if (m_value < values.size()) {
            const QVariant kept = values[m_value];
            if (kept.isNull() || kept.toString().trimmed().isEmpty())
                values[m_value] = (Currency::fromVariant(values.value(m_quantity)) * Currency::fromVariant(values.value(m_price)))
                                      .toString();
        }
        return true;
    }

private:
    ImportRows &m_rows;
    int m_quantity, m_price, m_value;
};

// Source goods that the target holds under another code: the same category, name and model (compared
// as the engine's key check does, a missing value matching a missing one) while their own code is
// not in the target. Their rows are merged onto the target's goods instead of failing for the code.
QHash<QString, QString> goodsCodeMap(Database &target, Database &source)
{
    QHash<QString, QString> map;
    QSqlQuery goods = source.exec(QStringLiteral("SELECT 货品编码, 类别, 名称, 型号 FROM 货品信息表"));
    while (goods.next()) {
        const QString code = goods.value(0).toString();
        if (code.isEmpty()
            || target.scalar(QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE 货品编码 = ?"), {code}).toInt() > 0)
            continue;
        // Goods known by their code alone have no description to be met by: they would be taken for
        // the first goods of the open set that describes nothing either.
        const auto missing = [](const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); };
        if (missing(goods.value(1)) && missing(goods.value(2)) && missing(goods.value(3)))
            continue;
        // The lookup the postings use: a missing text, null in some sets and the empty text in
        // others, meets either.
        const std::optional<QVariantList> existing =
            goodsRowByDescription(target, goods.value(1), goods.value(2), goods.value(3), {QStringLiteral("货品编码")});
        if (existing && !existing->value(0).isNull())
            map.insert(code.toLower(), existing->value(0).toString());
    }
    return map;
}

// The user-column definitions of the open set's records, each kept only where the other set's record
// table has a column of that name.
WorkingSettings userColumnsIn(Database &source, const WorkingSettings &settings)
{
    WorkingSettings kept;
    for (int kind = 0; kind < settings.ActionEXDefs.size(); ++kind) {
        QStringList columns;
        if (isRecordKind(kind)) {
            for (const FieldDef &f : source.fields(RecordTableName(kind)))
                columns << f.name;
        }
        QStringList items;
        for (const QString &item : settings.ActionEXDefs.at(kind).split(QLatin1Char(';'))) {
            const QString name = item.section(QLatin1Char(','), 0, 0).trimmed();
            if (!name.isEmpty() && columns.contains(name, Qt::CaseInsensitive))
                items << item;
        }
        kept.ActionEXDefs << items.join(QLatin1Char(';'));
    }
    return kept;
}

ImportOptions mergeOptions(int expAction, bool noneZero)
{
    ImportOptions o;
    o.errAction = 0;
    o.expAction = expAction;
    o.noneZero = noneZero;
    return o;
}

} // namespace

QList<MergeStep> MergeSteps()
{
    // Records already in the open set win (conflict action 1), except that a stock position both sets
    // hold is added together. Quantity-0 rows of the records and kit lines are data (value-only
    // processing records), so the zero filter only leaves out empty stock positions and cost layers.
    const auto step = [](const char *table, ImportOptions options, QStringList accumulate = {}) {
        return MergeStep{QString::fromUtf8(table), options, accumulate};
    };
    return {
        step("货品信息表", mergeOptions(1, true)),
        step("客户信息表", mergeOptions(1, true)),
        step("雇员信息表", mergeOptions(1, true)),
        step("套件配置表", mergeOptions(1, false)),
        step("当前库存表", mergeOptions(2, true), {QStringLiteral("数量")}),
        step("库存序列表", mergeOptions(1, true)),
        step("入库记录表", mergeOptions(1, false)),
        step("出库记录表", mergeOptions(1, false)),
        step("调拨记录表", mergeOptions(1, false)),
        step("处理记录表", mergeOptions(1, false)),
    };
}

bool IsMergeableVersion(Database &source, UserService &ui)
{
    return CheckAccountVersion(source, ui).accepted();
}

bool CombineTable(MergeRequest &req, const MergeStep &step, const QHash<QString, QString> &codeMap, int index, int count)
{
    try {
        // The source's view is read with those of the open set's user columns that the other set's
        // table has too: a column it lacks takes its default, one it has brings its values along.
        const WorkingSettings sourceColumnsOnly = userColumnsIn(req.source, req.settings);
        // A set of an older format, which the merge accepts, keeps its records without the batch
        // column: its lines arrive as plain lines (the column's default, batch 0).
        const TableInfo sourceInfo = ImportTableInfo(req.source, step.table, sourceColumnsOnly, req.ui);
        const TableInfo targetInfo = GetTableInfo(step.table, true, nullptr, QString(), req.target, req.settings, req.ui);
        if (sourceInfo.ViewName.isEmpty() || targetInfo.ViewName.isEmpty())
            throw DbError(1000, QStringLiteral("非法的数据表名称!"));
        ImportTableMap target = BuildImportFields(req.target, step.table, req.settings, req.ui, req.now);
        const QString sourceSql = ImportViewSql(sourceInfo);
        QStringList sourceColumns;
        {
            detail::Statement shape(req.source.handle(), sourceSql + QStringLiteral(" LIMIT 0"));
            for (int i = 0; i < shape.columnCount(); ++i)
                sourceColumns << shape.columnName(i);
        }
        // Every target field with a source column of its name is imported from it; the others get
        // their defaults. The alias columns of the relations are not fields: their names are found
        // again by the lookups.
        for (ImportField &f : target.fields) {
            f.SourceFields.clear();
            f.Selected = f.Mandatory;
            for (int c = 0; c < sourceColumns.size(); ++c)
                if (sourceColumns[c].compare(f.Name, Qt::CaseInsensitive) == 0) {
                    f.Selected = true;
                    f.SourceFields = QString::number(c);
                    break;
                }
        }
        QVector<int> codeColumns;
        for (int c = 0; c < sourceColumns.size(); ++c)
            for (const TableRelation &r : sourceInfo.Relations)
                if (r.RelTable == kGoods && r.Caption.compare(sourceColumns[c], Qt::CaseInsensitive) == 0)
                    codeColumns << c;
        if (step.table == kGoods)
            for (int c = 0; c < sourceColumns.size(); ++c)
                if (sourceColumns[c] == u"货品编码")
                    codeColumns << c;
        if (req.hooks.tableStarted)
            req.hooks.tableStarted(index, count, targetInfo.ViewName, target.fields, sourceColumns);

        RecodedRows recoded(QueryImportRows(req.source, sourceSql), codeColumns, codeMap);
        const int quantity = sourceColumns.indexOf(QStringLiteral("数量"));
        const int price = sourceColumns.indexOf(QStringLiteral("单价"));
        const int value = sourceColumns.indexOf(QStringLiteral("总额"));
        std::optional<LayerValueRows> valued;
        if (step.table == u"库存序列表" && quantity >= 0 && price >= 0 && value >= 0)
            valued.emplace(recoded, quantity, price, value);
        ImportRows &rows = valued ? static_cast<ImportRows &>(*valued) : recoded;
        ImportRequest run{req.target, req.ui, req.settings, target.table, target.fields, target.uniqueKeys, rows,
                          step.options, true, req.hooks.import, step.accumulate};
        return ImportTable(run).result == 1;
    } catch (const DbError &e) {
        reportWithNumber(req.ui, e);
        return false;
    }
}

bool RecalcGoodsTotals(Database &db, UserService &ui)
{
    ui.setWaitCursor(true);
    ShowStatus(ui, QStringLiteral("正在核算统计信息."), true);
    try {
        // The totals of each goods item's own layers. A layer's value is the value its posting
        // kept (总额), which is what issuing the layer costs: a delivery whose total the user
        // corrected (3000 at 3.33 for 10000.00) is worth that total, not its price times its
        // quantity. A layer without a kept value is worth the product of two amounts, itself an
        // amount of four decimals: the unrounded products added up put the goods a unit off the
        // value of its layers (two layers of 1.5 at 0.3333 hold 1.0000, not 0.9999).
        struct Totals { Currency amount, value; };
        QHash<qint64, Totals> layers;
        {
            QSqlQuery q = db.exec(QStringLiteral("SELECT ID, 数量, 单价, 总额 FROM 库存序列表"));
            while (q.next()) {
                const Currency quantity = Currency::fromVariant(q.value(1));
                Totals &t = layers[q.value(0).toLongLong()];
                t.amount += quantity;
                t.value += q.value(3).isNull() ? quantity * Currency::fromVariant(q.value(2)) : Currency::fromVariant(q.value(3));
            }
        }
        // Every goods item, those without a layer included (their totals are 0).
        QList<std::tuple<qint64, Currency, Currency>> updates;
        {
            QSqlQuery goods = db.exec(QStringLiteral("SELECT ID FROM 货品信息表 ORDER BY ID"));
            while (goods.next()) {
                const qint64 id = goods.value(0).toLongLong();
                Currency average, value;
                if (const auto found = layers.constFind(id); found != layers.constEnd()) {
                    value = found->value;
                    if (!found->amount.isZero())
                        average = Currency::fromDouble(value.toDouble() / found->amount.toDouble());
                }
                updates.append({id, average, value});
            }
        }
        for (const auto &[id, average, value] : updates)
            db.exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价 = ?, 库存总额 = ? WHERE ID = ?"),
                    {average.toVariant(), value.toVariant(), id});
    } catch (const DbError &e) {
        ui.setWaitCursor(false);
        ui.message(e.message(), MsgIcon::Warning);
        ShowStatus(ui, QString(), false);
        return false;
    } catch (const std::exception &e) {
        ui.setWaitCursor(false);
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
        ShowStatus(ui, QString(), false);
        return false;
    }
    ShowStatus(ui, QString(), false);
    ui.setWaitCursor(false);
    return true;
}

bool AutoCombine(MergeRequest &req)
{
    UserService &ui = req.ui;
    // The merge needs the set to itself: no other program may have it open meanwhile.
    const std::unique_ptr<AccountSetLock> lock = AccountSetLock::exclusive(req.target.path());
    if (!lock) {
        ui.message(setInUseText(), MsgIcon::Warning);
        return false;
    }
    if (req.hooks.locked)
        req.hooks.locked();
    bool committed = false;
    try {
        Transaction merge(req.target);
        if (!LockSysRecord(req.target, ui))
            return false;
        // One consistent reading of the other set, whatever another program writes to it meanwhile.
        Transaction snapshot(req.source);
        const QHash<QString, QString> codeMap = goodsCodeMap(req.target, req.source);
        const QList<MergeStep> steps = MergeSteps();
        for (int i = 0; i < steps.size(); ++i) {
            const QString shown = GetTableInfo(steps[i].table, true, nullptr, QString(), req.target, req.settings, ui).ViewName;
            ShowStatus(ui, QStringLiteral("[正在合并数据表%1/%2].").arg(i + 1).arg(steps.size()), true);
            if (!CombineTable(req, steps[i], codeMap, i + 1, int(steps.size())))
                throw DbError(1000, QStringLiteral("合并数据表时发生错误或被用户中断.合并失败!\r\n[") + shown + QLatin1Char(']'));
        }
        if (!RecalcGoodsTotals(req.target, ui))
            throw DbError(1000, QStringLiteral("统计过程出现错误!"));
        merge.commit();
        committed = true;
    } catch (const DbError &e) {
        ShowStatus(ui, QString(), false);
        reportWithNumber(ui, e);
    } catch (const std::exception &e) {
        ShowStatus(ui, QString(), false);
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    ui.setWaitCursor(false);
    if (committed)
        ui.message(QStringLiteral("恭喜!数据库顺利合并成功!"), MsgIcon::Information);
    return committed;
}

} // namespace kv
