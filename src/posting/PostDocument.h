#pragma once
// The one door through which a document line reaches the stock: clock check, confirmation, one
// transaction under the writer lock, the poster of the kind (or the cancel, or a modification as
// cancel plus posting), the last document number, commit and view refresh or rollback, and the one
// message of the result. Also the writer lock that every writing command takes.
#include "posting/PostingServices.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv {

class Database;
class UserService;
struct PostingContext;

// What the dispatcher reaches outside the engine. Every member may be left empty: no views to
// refresh (a cancel then has no record to cancel), no registration window (result 2 is only
// reported: so a caller whose user may not register goods leaves it empty), no clock check.
struct PostingHosts
{
    PostingViews *views = nullptr;
    GoodsRegistrationHost *registration = nullptr;
    // LastUseTime: the end of the newest usage record; a clock more than 0.005 day behind it is wrong.
    std::function<QDateTime()> lastUseTime;
};

// Takes the writer lock inside the caller's open transaction by rewriting the lock row (ID 1) of
// 系统信息表; it is held until the transaction ends. Another workstation's lock is waited for within
// the database's bound. False when not obtained, after showing the error's text (unless quiet).
bool LockSysRecord(Database &db, UserService &ui, bool quiet = false);

// What PostDocument did: its PostResult (the outcome reads as that number) and the record it wrote
// or removed, for the windows that show records to refresh themselves.
struct PostOutcome
{
    PostOutcome(int code = 0, PostedRecord record = {}) : result(code), posted(std::move(record)) {}

    int result = 0;
    PostedRecord posted;

    operator int() const { return result; }
};

// Posts one line of the kind EntryMode (0 to 3, 5 registration, 6 stock query), cancels the record
// view's current record (UndoInProgress, kind GoodDir) or replaces it (ModifyMode 1). Answers the
// PostResult after showing its message: 0 done, −1 declined by the user (nothing posted, no message),
// with the record posted or cancelled when it is 0.
// sLastCode receives the posted number when it differed, and the setting "LastCode" of the kind with it (a
// cancel leaves both as they are).
PostOutcome PostDocument(PostingContext &ctx, const PostingHosts &hosts, QStringList &sTexts, QStringList &sValues,
                         QString &sLastCode, const QStringList &sExValues = {}, const QString &sUserText = {});

} // namespace kv
