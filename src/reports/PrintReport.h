#pragma once
// The one tabular report printer: the records of a recordset as a ruled table with a title,
// subtitle and page number at the head of every page, the operator at the foot, column headings,
// optional group headings and an optional closing text after the last row. It fits the columns to
// the paper (measuring the data in automatic mode), sets several panels side by side when the table
// is narrow, and turns the paper to landscape when the table is too wide for portrait.
#include "reports/ReportLayout.h"

#include <QString>
#include <QVector>

namespace kv {

class Database;
class PrintDevice;
class Recordset;
class UserService;

// What a report needs of the program: the account set (margin settings "Border0".."Border3"), the
// user service (status line, messages), the printer, the operator printed at the foot of every page
// (CurrentUser.Name) and the WrapWidth setting (millimetres).
struct ReportEnv
{
    Database &db;
    UserService &ui;
    PrintDevice &printer;
    QString operatorName;
    int wrapWidth = 0;
};

// Prints rs (re-queried first; the caller's recordset is left at its first record, a clone is
// printed). autoWidths: measure and fit the widths, written back into columns (Width, WordWrap).
// panels: out, the panels across the page (0 when the table did not fit). landscape: in and out,
// set when the paper had to be turned. No record: "对不起!没有可供打印的数据!" and nothing else. Any
// failure is shown as "发生错误: " and its text; the printer document is then thrown away, so
// nothing of the report is printed. Returns true when the report was printed.
bool PrintReport(ReportEnv &env, QVector<PrintColumn> &columns, const QString &title, Recordset &rs,
                 const QString &subtitle, const QString &closingText, const QString &groupField,
                 bool autoWidths, short &panels, bool &landscape);

} // namespace kv
