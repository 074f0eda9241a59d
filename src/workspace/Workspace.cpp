/*
 * Builds the contexts through which windows reach the open account set, the settings and the
 * logged-in user. A context mixes pointers handed over when it is made with callbacks that ask the
 * workspace again at each call. Those callbacks hold a bare this, so a context must not be used
 * once its workspace is destroyed.
 */
#include "workspace/Workspace.h"

#include "entry/EntryContext.h"
#include "platform/UserService.h"
#include "posting/CancelRecord.h"
#include "posting/PostingServices.h"
#include "users/UsersState.h"

namespace kv {

Workspace::Workspace(UserService &ui, QObject *parent) : QObject(parent), m_ui(ui)
{
    AccountContext context;
    // The address of the owning pointer, not of the database it holds now, so a database opened
    // later is reached too.
    context.db = &core.CurrentDB;
    context.ui = &m_ui;
    context.isCurrentVersion = [this] { return core.IsCurrentVersion; };
    users = std::make_unique<UsersState>(context);
    m_commands = std::make_unique<CommandRegistry>([this](int index, int category) { return hasRight(index, category); },
                                                   this);
    m_services = std::make_unique<WindowServices>(this);
}

Workspace::~Workspace() = default;

const clsPrivate *Workspace::currentUser() const
{
    return users ? users->CurrentUser.get() : nullptr;
}

bool Workspace::hasRight(int index, int category) const
{
    const clsPrivate *user = currentUser();
    return user && user->prvValue(index, category);
}

bool Workspace::maySeeStockView() const
{
    const clsPrivate *user = currentUser();
    return user && !user->HideRight();
}

PostingContext Workspace::postingContext()
{
    return PostingContext{core.CurrentDB.get(), settings, posting, m_ui, [this] { return clock(); }};
}

EntryContext Workspace::entryContext()
{
    EntryContext context{core.CurrentDB.get(), m_ui, settings, posting};
    // Fixed at this moment: after another login, a new context is needed to get the new user.
    context.CurrentUser = currentUser();
    context.scripts = &scripts;
    context.views = postingViews;
    context.lastUseTime = [this] { return core.LastUseTime; };
    context.clock = [this] { return clock(); };
    context.recordsChanged = [this](int kind, const QVariant &key) { emit recordsChanged(kind, key); };
    // A record being modified is read from the record view's current row, for the kind that view
    // shows.
    context.LoadRecordInfo = [this](GoodInfLine &line) {
        // Looked up at each call, unlike context.views above, because the main window may have set
        // or cleared postingViews since.
        Recordset *records = postingViews ? postingViews->recordView() : nullptr;
        if (!records)
            return false;
        PostingContext ctx = postingContext();
        QDateTime time;
        QString remark;
        Currency cost;
        long goodsId = 0;
        // Time, remark, cost and goodsId only complete the argument list; their results are
        // dropped.
        return LoadRecordInfo(ctx, *records, postingViews->goodDir(), line.sTexts, line.sValues, time, remark, cost,
                              goodsId, &line.sExValues);
    };
    // A service registered after this point reaches only contexts made later.
    if (auto title = m_services->get<ProcessingTitle>())
        context.processingTitle = title;
    if (auto refers = m_services->get<ShowRefers>())
        context.showRefers = [refers](const QString &goods, const QString &party) {
            refers(goods, party, QStringLiteral("Goods"), true, 0, 2);
        };
    if (auto shortage = m_services->get<ShowShortage>())
        context.showShortage = [shortage](const QString &goods, Currency quantity) { shortage(goods, quantity); };
    return context;
}

} // namespace kv
