#pragma once
// The SQL of the register queries (rewritten when the user columns of a record table change) and the
// SELECT statements of the main window's two grids, built from the view state. Statements are in
// SQLite's dialect: names come from the schema and the program's own texts, dates are written from
// typed values, and the user's filter is adapted from the old dialect.
#include <QDateTime>
#include <QString>

namespace kv {

class Database;
struct WorkingSettings;

// The period shown by the record view. For the period kinds year, month, week and day the builder
// sets `end` to `start` plus one such unit; a user-defined range keeps both.
struct ViewDates
{
    QDateTime start;
    QDateTime end;
};

// Rewrites the saved query of record kind 0..3 (入库登记表, 出库登记表, 调拨登记表, 处理登记表) with the
// kind's user columns after the document number, and for kind 1 also 利润核算表, in one transaction.
// The queries must exist. Raises DbError (a missing query, a user column the table lacks, a read-only
// account set); nothing is changed then.
void RebuildRegisterQueries(int kind, Database &db, const WorkingSettings &settings);

// The SELECT of the record view: kind 0..3 the register query of that kind, 4 the profit query;
// summaryMode 0 single rows, 1..3 sums by 类别 / 类别,名称,单位 / 类别,名称,型号,单位; sortMode 0..3 the
// sort column alone or after 类别 / 类别,名称 / 类别,名称,型号. The period covers start <= 时间 < end.
// sortOrder: an empty text becomes "ASC". The filter (old dialect) names columns of the rows shown:
// in a summary it applies to the summed rows. A filter that is no criterion raises
// DbError(SyntaxError); one naming a column the view lacks fails when the statement is opened. A summed
// column may be named by its name or by the expression behind it (SUM(入库登记表.数量)). In a summary a
// sort column that is neither grouped nor summed raises DbError(3122). An unknown kind or summary mode gives an empty text.
QString BuildDocumentViewSQL(Database &db, int kind, int timeStep, ViewDates &dates, int summaryMode,
                             int sortMode, const QString &sortField, QString &sortOrder,
                             const QString &filter, bool showAll, bool batchMode);

// The row keys (rowid) of the record table in the order of the record view's detail rows as
// BuildDocumentViewSQL gives them with the row key sorted last: every key the view shows, and also
// those of rows its joins, kit criterion or filter leave out. `dates` as that builder handed them
// back. Empty when the sort column is not a column of the record table shown under its own name, or
// when a goods prefix sorts first.
QString BuildDocumentKeySQL(Database &db, int kind, const ViewDates &dates, int sortMode, const QString &sortField,
                            const QString &sortOrder, bool showAll);
// The rows of BuildDocumentKeySQL (the record table's rows of the period) with the view's money
// column under its own name, for the totals when every one of those rows shows in the view. Empty
// when the money column is not a column of the record table shown under its own name; an empty
// money column gives the rows alone.
QString BuildDocumentKeyTotalsSQL(Database &db, int kind, const ViewDates &dates, const QString &moneyField,
                                  bool showAll);

// The SELECT of the stock view: kind 0 库存数量表, 1 入库序列表, 2 (and any kind that is 2 modulo 4,
// the running check's 6) 盘库登记表, 3 盘库盈亏表; summary, sort, order and filter as above. An unknown
// kind or a summary mode above 3 gives an empty text.
QString BuildStockViewSQL(int kind, int summaryMode, int sortMode, const QString &sortField,
                          QString &sortOrder, const QString &filter);

} // namespace kv
