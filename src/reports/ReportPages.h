#pragma once
// Laying out and printing the pages of a tabular report once its geometry and column widths are
// fixed: head, foot, panels of ruled rows, group headings, the closing text, and rows or closing
// texts that go on in the next panel or on the next page.
#include "reports/ReportLayout.h"

#include <QString>
#include <QVector>

namespace kv {

class PrintDevice;
class Recordset;
class UserService;

struct ReportPagesInput
{
    PrintDevice &printer;
    UserService &ui;
    Recordset &records;                    // positioned at its first record
    const QVector<PrintColumn> &columns;   // fitted widths
    QString title, subtitle, closingText, groupField, operatorName;
    PageGeometry page;
    int panels = 1;
    double panelWidth = 0;
    bool landscape = false;
};

// Prints every page; the document is left open for the caller to end. Raises ReportError,
// DbError or PrintDeviceError.
void PrintReportPages(const ReportPagesInput &in);

// A field's value as a cell shows it before its format: texts as stored, numbers in their general
// form (every digit up to fifteen, no exponent for amounts, an amount of four decimals for a
// floating sum beside it), Null as the empty text.
QString cellText(const Recordset &records, const QString &field);

// The fixed texts of every page.
QString pageNumberText(int page);            // "第 3 页"
QString operatorText(const QString &name);   // "操作员:" and the name

} // namespace kv
