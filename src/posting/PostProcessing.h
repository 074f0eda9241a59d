#pragma once
// The poster of processing lines (kind 3): goods in or out under the mode held in
// CurrentDumpMode, priced by the mode's rule, offsetting a related main record, and written as one
// 处理记录表 row. Runs inside the caller's transaction under the writer lock; never shows a message.
#include <QString>
#include <QStringList>

namespace kv {

class Recordset;
struct PostingContext;

// Posts the line and answers its PostResult (0 posted; 13, 14, 15 for the related record; 18 for a
// kit; a stock move's code; 9 a value too long; 1 any other failure). sValues(2) and (3) receive the
// price and value the rule gave. The row is added through recordView when given (the record view
// showing 处理登记表 ungrouped), otherwise through the register view directly.
int PostProcessing(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                   const QString &sUserText, Recordset *recordView = nullptr);

} // namespace kv
