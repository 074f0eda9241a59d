#pragma once
// What one document entry window works with: the open account set, the user service, the working
// settings, the posting state (EntryMode, ModifyMode, the main window's SummaryMode and
// CurrentDumpMode), the current user, the document-script engines, and the reader of the record
// view's current record for a modification. Nested entry windows get a copy.
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "posting/GoodInfLine.h"
#include "posting/PostingState.h"

#include <functional>

namespace kv {

class clsPrivate;
class ScriptHost;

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
    std::function<bool(GoodInfLine &line)> LoadRecordInfo;
};

} // namespace kv
