#pragma once
// The print-template interpreter: runs a bill template (COMMAND;argument;... lines with variables,
// IF/DO blocks and record commands) into the spool file "Report.tld" and, when the template has run
// to its end and the closing question (if any) is answered Yes, hands the spool to the player.
// A template that fails or stops prints nothing; both spool files are removed after every run.
#include "script/TemplateRecords.h"

#include <QString>
#include <functional>

namespace kv {

class Database;
class UserService;

struct TemplateRunContext
{
    Database *db = nullptr;          // the open account set (null: queries fail)
    UserService *ui = nullptr;
    QString spoolFolder;             // where "Report.tld" and "Schedule.tld" are written
    QString userName;                // the logged-in user
    QString quantityFormat;          // QuantityFormat of the account set
    bool noneSchedule = false;       // bills are printed onto pre-printed forms
    BillSettings bill;
    // Plays the finished report spool on the printer.
    std::function<void(const QString &spoolPath)> play;
    // A DO loop that never reaches its EXITDO is stopped after this many passes (counted per loop
    // from its DO: an inner loop's passes start again at every pass of the outer one).
    int maxLoopPasses = 100000;
};

// How a run ended.
enum class TemplateOutcome { Printed, Declined, Stopped, Failed, Missing };

// Runs the template at templatePath for the bill text (its first ";" field is the bill number).
TemplateOutcome RunPrintTemplate(const QString &templatePath, const QString &billText, TemplateRunContext &context);

// The template file of a document kind 0–3 ("Import.tld", "Export.tld", "BTrans.tld", "DTrans.tld");
// "" for any other kind.
QString billTemplateName(int kind);

// The record table whose fields the bill of a kind reads ("入库记录表" …).
QString billRecordTable(int kind);

} // namespace kv
