#pragma once
// The posting state: the program-wide variables the posting engine reads and writes, and the context
// every poster is handed (the account set, the working settings it reads, the user service, a clock).
#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "core/WorkingSettings.h"
#include "posting/clsDumpMode.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace kv {

struct PostingState
{
    long EntryMode = 0;          // the kind of the entry window (DocKind)
    long ModifyMode = 0;         // 1: the line replaces the current record of the record view
    bool UndoInProgress = false; // a cancel is running: stock moves run in undo mode
    long SummaryMode = 0;        // the record view's summary mode (kept in step with the main window's
                                 // view); a stock query then sums all positions
    Currency LastStockQty;       // the quantity found by the last stock move
    clsDumpMode CurrentDumpMode; // the mode of the processing line being entered or posted
};

struct PostingContext
{
    Database &db;
    WorkingSettings &settings;
    PostingState &state;
    UserService &ui;
    // The time of postings; tests replace it. Whole seconds, as the account set keeps them.
    std::function<QDateTime()> clock;

    QDateTime now() const
    {
        if (!clock)   // one conversion to local time: each costs a look at the time-zone file
            return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        const QDateTime t = clock();
        const int msec = t.time().msec();
        return msec == 0 ? t : t.addMSecs(-msec);
    }
};

} // namespace kv
