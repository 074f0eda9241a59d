#pragma once
// The record commands of print templates: the bill variables (STYLE;BILL), the printed columns of a
// recordset variable's rows (PRNINFO), running totals (ACCUMINFO), printing rows into the spool
// (RECSPRN), record expressions ("[数量]*[单价]") and format chains ("0.00,@@@@@@@@").
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class SpoolWriter;
class TemplateVariables;

// What the bill variables are made from.
struct BillSettings
{
    bool alphaNo = false;         // document numbers may hold letters
    bool supportBatch = false;    // the record table of the kind has a "BID" field
    // The number of the document whose bill is printed, whole; none: the first ";" field of the
    // bill text. A number with letters may hold a ";" (RK;07), which the bill text would cut.
    std::optional<QString> number = std::nullopt;
};

// Each returns 1 on success and 0 after a failure it has shown (PrintRecordRows: the rows printed,
// or -1). fields are a command line's parts, padded by the caller.
int SetBillStyle(TemplateVariables &vars, QString &style, const QString &billText, const BillSettings &bill);
int PrintRecordInfo(TemplateVariables &vars, QStringList &fields, const QString &templateLine,
                    const QString &fontLine, bool quiet);
int AccumRecordInfo(TemplateVariables &vars, QStringList &fields, bool quiet);
int PrintRecordRows(TemplateVariables &vars, QStringList &fields, QString &fontLine, SpoolWriter &spool);
// Replaces the [field] references of text by the current record's values, then computes the text
// when it holds + - * / and otherwise joins it into one literal.
int EvalRecordExpression(TemplateVariables &vars, int recordsetIndex, QString &text, bool quiet);
int ApplyFormatChain(QString &value, const QString &formats, bool quiet, TemplateVariables &vars);

} // namespace kv
