#pragma once
// The posting state: the program-wide variables the posting engine reads and writes, and the context
// every poster is handed (the account set, the working settings it reads, the user service, a clock).
#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "posting/clsDumpMode.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace kv {

// The working settings of the account set that the engine reads (loaded with the others).
struct PostingSettings
{
    long OperMode = 0;       // 0 consumption, 1 sales, 2 user scripts
    long CostMode = 0;       // 0 first in first out, 1 last in first out
    long CancelStrict = 0;   // 0 strict control of cancelled stock-ins, else fuzzy
    long ShieldMode = 2;     // 1: goods codes are made by the system
    long TaxRate = 0;        // default tax rate, per mille
    bool AlphaNo = false;    // document numbers are text
    bool MultiPos = false;   // kit components may have positions of their own
    QStringList ActionEXDefs{QString(), QString(), QString(), QString()};
};

struct PostingState
{
    long EntryMode = 0;          // the kind of the entry window (DocKind)
    long ModifyMode = 0;         // 1: the line replaces the current record of the record view
    bool UndoInProgress = false; // a cancel is running: stock moves run in undo mode
    long SummaryMode = 0;        // the record view's summary mode; a stock query then sums positions
    Currency LastStockQty;       // the quantity found by the last stock move
    clsDumpMode CurrentDumpMode; // the mode of the processing line being entered or posted
};

struct PostingContext
{
    Database &db;
    PostingSettings &settings;
    PostingState &state;
    UserService &ui;
    // The time of postings; tests replace it. Whole seconds, as the account set keeps them.
    std::function<QDateTime()> clock;

    QDateTime now() const
    {
        QDateTime t = clock ? clock() : QDateTime::currentDateTime();
        return t.addMSecs(-t.time().msec());
    }
};

} // namespace kv
