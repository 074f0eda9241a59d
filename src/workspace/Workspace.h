#pragma once
// The workspace: the one owner of the open account set and of the program-wide state every window
// works with — the working settings, the posting state, the main views' state, the logged-in user,
// the document-script engines, the user service and the clock. Windows take their posting and entry
// contexts from here instead of assembling them, register their commands and window services here
// instead of being wired through the main window, and listen here for what changed:
//
//   accountSetOpened   another account set is open (grids reload, caches drop)
//   accountSetClosing  the account set is about to close or be replaced (backup, restore and merge
//                      emit it while grids still hold the database: let go of it now)
//   settingsChanged    the working settings were read again or changed
//   userChanged        another user logged in (rights change)
//   recordsChanged     a document was posted, cancelled or modified: its kind and the row key of
//                      its record row (an invalid key: rows of that kind changed, none in particular)
//
// The application owns one workspace; a test makes its own with a scripted user service.
#include "core/CoreState.h"
#include "core/WorkingSettings.h"
#include "posting/PostingState.h"
#include "script/ScriptHost.h"
#include "workspace/CommandRegistry.h"
#include "workspace/MainViewState.h"
#include "workspace/WindowServices.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

namespace kv {

class PostingViews;
class UserService;
class clsPrivate;
struct EntryContext;
struct UsersState;

// What the main window offers the windows that work on its views: the title of the processing
// records of a period (step 0 to 3 and a date in it), as the record view names it; leaving summary
// mode; showing another record kind (0 to 4) in the record view, as its menu command does.
KV_WINDOW_SERVICE(ProcessingTitle, QString(int step, const QDateTime &date));
KV_WINDOW_SERVICE(EndSummary, void());
KV_WINDOW_SERVICE(ShowRecordKind, void(int kind));
// Showing another stock-view kind (0 to 3) as its menu command does; the main window's rights pass
// (frmMain.PrivateControl) after a change of the view state.
KV_WINDOW_SERVICE(ShowStockKind, void(int kind));
KV_WINDOW_SERVICE(ApplyRights, void(bool enhanced));

class Workspace : public QObject
{
    Q_OBJECT
public:
    explicit Workspace(UserService &ui, QObject *parent = nullptr);
    ~Workspace() override;

    UserService &ui() const { return m_ui; }

    // --- the program-wide state ---
    CoreState core;             // the open account set and what opening it found out
    WorkingSettings settings;   // the account set's working settings
    PostingState posting;       // EntryMode, ModifyMode, SummaryMode … of the run
    MainViewState view;         // what the main window's two views show
    std::unique_ptr<UsersState> users;   // the logged-in user and the password of the last login
    ScriptHost scripts;         // the document-script engines; none installed: no document has a script
    // The clock of the program (tests set it); empty: the system's.
    std::function<QDateTime()> now;
    QDateTime clock() const { return now ? now() : QDateTime::currentDateTime(); }

    // The logged-in user, nullptr when nobody is logged in.
    const clsPrivate *currentUser() const;
    // Whether the logged-in user holds a right; without a user nobody does.
    bool hasRight(int index, int category) const;
    // Whether the logged-in user may see any kind of the stock view; from a user who may not, the
    // main window takes the stock grid away, and nothing else shows its rows either.
    bool maySeeStockView() const;

    // --- registries ---
    CommandRegistry &commands() { return *m_commands; }
    const CommandRegistry &commands() const { return *m_commands; }
    WindowServices &services() { return *m_services; }
    const WindowServices &services() const { return *m_services; }

    // The main window's views as the posting engine sees them, while a main window shows them;
    // nullptr otherwise (posting then refreshes nothing). The main window sets and clears it.
    PostingViews *postingViews = nullptr;

    // --- contexts: every window takes these instead of assembling its own ---
    // The posting context over the open account set (DbError when none is open).
    PostingContext postingContext();
    // The entry window's context: account set, user service, settings, posting state, current user,
    // script engines, the main views, the clock check and the window services it opens.
    EntryContext entryContext();

signals:
    void accountSetOpened();
    void accountSetClosing();
    void settingsChanged();
    void userChanged();
    void recordsChanged(int kind, const QVariant &key);

private:
    UserService &m_ui;
    std::unique_ptr<CommandRegistry> m_commands;
    std::unique_ptr<WindowServices> m_services;
};

} // namespace kv
