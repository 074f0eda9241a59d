#pragma once
// What the main window's print, count and list commands work out before anything is shown or
// printed: the print columns of a column set (and the fitted widths written back), the titles of the
// stock reports, the heading and closing texts of a document's bill, the brief of a document and the
// statements of the lists. Pure engine: the commands in reports/ui ask, show and print.
#include "reports/ReportLayout.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kv {

class Database;
class Recordset;

// --- the print columns of a column set ---

// The printed columns of one column set (a 系统信息表 row of Type 'Item' by layout and view item), in
// PrnOrder, with the rows they came from so that the fitted widths go back to the same rows.
struct PrintColumnSet
{
    QVector<PrintColumn> columns;
    QVector<qint64> rows;   // the 项目信息表 row of each column
    qint64 id = 0;          // the column set (项目信息表.ID)
};

// Raises DbError: no column set of that layout and item (3021), no printed column in it (3021), a
// database error. An account set whose 项目信息表 has no PrnWrap gives every column WordWrap false;
// a 格式 of Null or the text "Null" gives no format.
PrintColumnSet LoadPrintColumns(Database &db, const QString &layout, const QString &item);
// Writes each column's Width into PrnWidth of its row, in one transaction. Raises DbError.
void StorePrintWidths(Database &db, const PrintColumnSet &set);

// --- the stock report ---

struct StockReportTitle
{
    QString item;        // the view item of the printed column set
    QString layout;      // "Normal", "KindGroup", "NameGroup", "TypeGroup"
    QString title;       // 库存数量细目表 …
    bool datedByCheck = false;   // the subtitle is the check's date (else now, or none)
    bool hasSubtitle = true;
};
// By StockViewKind (0, 1, 2 or 6, 3) and SummaryMode (0..3); false for any other pair.
bool StockReportTitleOf(int stockViewKind, int summaryMode, StockReportTitle &out);
// A subtitle date: "YYYY年MM月DD日hh时mm分".
QString StockReportDate(const QDateTime &date);
// The date of the check whose ID is given (盘库索引表.盘库日期); invalid when there is none.
QDateTime StockCheckDate(Database &db, int checkId);

// --- documents of the record view ---

// What a document kind 0..3 of the record view prints, counts and lists; nullptr for any other kind.
struct DocumentKind
{
    int kind;
    const char16_t *billTitle;      // 入库单据 …
    const char16_t *billItem;       // the column set of the bill (layout "Normal")
    const char16_t *numberField;    // 入库单号 …
    const char16_t *recordTable;    // 入库记录表 …
    const char16_t *registerQuery;  // 入库登记表 …
    const char16_t *extraField;     // printed before the bill's date; empty for none
    const char16_t *summedField;     // the bill's total; empty for a count only
};
const DocumentKind *DocumentKindOf(int goodDir);

// Whether the kind's record table holds its document numbers as text: AlphaNo as this workstation
// read it, unless the table's own column says otherwise (another workstation converted the numbers
// since). The numbers are bound and shown in that form.
bool DocumentNumbersAsText(Database &db, const DocumentKind &kind, bool alphaNo);

// The document number as the record tables store it: text when numbers may hold letters (alphaNo),
// a whole number otherwise (the value of a text that is no number counts from its leading digits);
// Null, which no line matches, for a line without a number.
QVariant StoredDocumentNumber(const QVariant &value, bool alphaNo);
// The number as headings write it: as stored with alphaNo, else seven digits with leading zeros.
QString DocumentNumberText(const QVariant &number, bool alphaNo);

// The out-party word ("领料" or "提货") that names the handling and partner columns of 出库登记表 now:
// the word this workstation read, unless another workstation has since changed the application mode
// and the register names its columns with the other word. Raises DbError.
QString OutPartyWord(Database &db, const QString &operModeWord);

// The texts around a document's bill, from its lines (at least one) in the register query.
struct BillTexts
{
    QString subtitle;
    QString closing;
};
// operModeWord names the handling and partner columns of a stock-out bill ("领料" or "提货"). A Null
// amount counts as 0. Raises DbError for a field the lines lack, std::overflow_error for a total
// beyond the largest amount.
BillTexts DocumentBillTexts(const DocumentKind &kind, Recordset &lines, const QVariant &number, bool alphaNo,
                            const QString &operModeWord, const QDate &today);

// The brief of a document: its line count and totals in its record table (kit lines counted).
// Raises DbError (3021 when no line holds the number), and std::overflow_error for a total beyond
// the largest amount.
QString DocumentBrief(Database &db, const DocumentKind &kind, const QVariant &number, bool alphaNo);
// The statement of the brief's detail list (old dialect, the number written as a literal of its
// stored type) over the record grid's fields.
QString DocumentLinesStatement(const DocumentKind &kind, const QStringList &gridFields, const QVariant &number,
                               bool alphaNo);

// The statements of the two stock lists (old dialect, for the query road).
QString WarningListStatement();
QString ZeroStockStatement();

} // namespace kv
