#pragma once
// What one document entry window works with: the open account set, the user service, the working
// settings, the posting state (EntryMode, ModifyMode, the main window's SummaryMode and
// CurrentDumpMode), the current user, the document-script engines, and the reader of the record
// view's current record for a modification. Nested entry windows get a copy.
#include "core/WorkingSettings.h"
#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "posting/GoodInfLine.h"
#include "posting/PostingState.h"

#include <QDateTime>
#include <QVariant>

#include <functional>

namespace kv {

class clsPrivate;
class ScriptHost;
class PostingViews;
class RegistrySettings;

struct EntryContext
{
    Database &db;
    UserService &ui;
    WorkingSettings &settings;
    PostingState &posting;
    // The logged-in user; without one every right is refused.
    const clsPrivate *CurrentUser = nullptr;
    // Without a host (or a host without engine) no document has a script.
    const ScriptHost *scripts = nullptr;
    // LoadRecordInfo of the main window's record view: fills the line's eight texts, its values and
    // its user-field values (sExValues) from the current record; false when there is none.
    std::function<bool(GoodInfLine &line)> LoadRecordInfo{};

    // What posting a line reaches outside the window: the main window's views and heartbeat (none:
    // nothing to refresh), the end of the newest usage record for the clock check (none: no
    // check) and the clock of the postings (none: the system clock).
    PostingViews *views = nullptr;
    std::function<QDateTime()> lastUseTime{};
    std::function<QDateTime()> clock{};
    // The per-user settings stores of the related-processing search: the program's own (AppRegKey)
    // and the program folder's; nullptr: the program's stores.
    RegistrySettings *appSettings = nullptr;
    RegistrySettings *folderSettings = nullptr;
    // The title of the processing records of a period (step 0 to 3 and a date in it), as the record
    // view names it; none: the search shows no title.
    std::function<QString(int step, const QDateTime &date)> processingTitle{};
    // The goods picker with a search text: the chosen code, empty when closed without a choice.
    // None: the program's picker over 货品信息表.
    std::function<QString(const QString &search)> trackGoods{};
    // The reference-information window for goods and party (by name) and the shortage list for
    // goods and quantity; none: the command does nothing.
    std::function<void(const QString &goods, const QString &party)> showRefers{};
    std::function<void(const QString &goods, Currency quantity)> showShortage{};
    // Told of every record a line of this window posted or cancelled (kind 0 to 3 and the row key
    // of its record row), for the other windows that show records; none: nobody is told.
    std::function<void(int kind, const QVariant &key)> recordsChanged{};

    // The posting context of this window's lines.
    PostingContext postingContext() const { return PostingContext{db, settings, posting, ui, clock}; }
};

} // namespace kv
