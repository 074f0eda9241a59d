/*
 * Carries out menu choices by running a chain of small steps over the shared MainViewState and
 * then reloading the view concerned. A change of kind marks the menu, ends editing, saves the old
 * column widths and drops the old data before the new kind goes into the state, because the reload
 * takes its settings from there. The kind and batch commands stop at the first step that reports a
 * failure, while the filter commands swallow failures and carry on. A command that gets past its
 * opening checks and its steps ends with the privateControl hook, and an unset hook is skipped.
 */
#include "mainwin/ViewCommands.h"

#include "core/CheckSettings.h"
#include "core/CurrentDB.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "mainwin/MainViewState.h"
#include "mainwin/MainViews.h"
#include "mainwin/MenuTree.h"
#include "platform/DbError.h"
#include "platform/UserService.h"

#include <exception>

namespace kv {

namespace {

bool passedOver(int number)
{
    return number == 91 || number == 3420;
}

// Read as the opening of the account set reads it, so a switch of the stock view never changes the
// date of a check that an older program or another workstation stored in another form.
QDateTime checkDateFrom(const QString &text)
{
    const std::optional<QDateTime> d = SettingDateValue(text);
    // Text that gives no valid date falls back to the zero date, so the caller gets a usable value
    // in either case.
    if (d && d->isValid())
        return *d;
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));   // the zero date
}

} // namespace

ViewCommands::ViewCommands(MainViews &views, CurrentDB &currentDB, WorkingSettings &settings,
                           UserService &ui, ViewCommandHooks hooks)
    : m_views(views), m_currentDB(currentDB), m_settings(settings), m_ui(ui), m_hooks(std::move(hooks))
{
}

// One step of the kind commands: 91 and 3420 are passed over, any other failure is shown and ends
// the command.
template<typename F> bool ViewCommands::step(F &&f)
{
    try {
        f();
        return true;
    } catch (const DbError &e) {
        // A passed-over number counts as success: the rest of f is lost, but the command goes on
        // to its next step. This test needs the DbError handler, since a plain std::exception
        // carries no number.
        if (passedOver(e.number()))
            return true;
        m_ui.message(e.message(), MsgIcon::Warning);
    } catch (const std::exception &e) {
        m_ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    return false;
}

void ViewCommands::reloadRecordView()
{
    MainViewState &s = m_views.state();
    // Slot 0 of the per-view arrays belongs to the record view and slot 1 to the stock view.
    // Period and sorting come from the state unchanged, so a command alters only the setting it
    // wrote there.
    m_views.LoadRecordView(s.TimeStep, s.SortColumn[0], s.ViewDates);
}

void ViewCommands::reloadStockView()
{
    m_views.LoadStockView(m_views.state().SortColumn[1]);
}

void ViewCommands::mnuDir_Click(int index)
{
    MainViewState &s = m_views.state();
    // Choosing the kind already shown ends here, before any hook or reload runs.
    if (index < 0 || index > 4 || index == s.GoodDir)
        return;
    // Every item gets a call, so the old mark goes as the new one comes: with index 3, items 0, 1,
    // 2 and 4 are cleared and 3 is set.
    if (!step([&] {
            for (int i = 0; i < 5; ++i)
                if (m_hooks.setChecked)
                    m_hooks.setChecked(menuArrayName(QStringLiteral("mnuDir"), i), i == index);
        }))
        return;
    if (!step([&] {
            s.RateEditMode = false;
            if (m_hooks.dottedBorder)
                m_hooks.dottedBorder(0);
        }))
        return;
    // Must come before dropView, which discards the column layout these widths belong to.
    if (!step([&] { m_views.SaveColumnWidths(0); }))
        return;
    if (!step([&] {
            if (m_hooks.dropView)
                m_hooks.dropView(0);
        }))
        return;
    // Set only after the steps above have passed. If one of them fails, GoodDir keeps the old
    // kind, so the same choice is not turned away by the check at the top when it is made again.
    s.GoodDir = index;
    if (!step([&] { reloadRecordView(); }))
        return;
    step([&] {
        if (m_hooks.privateControl)
            m_hooks.privateControl(false);
    });
}

void ViewCommands::mnuCheck_Click(int index)
{
    MainViewState &s = m_views.state();
    if (index < 0 || index > 3)
        return;
    const QString name = menuArrayName(QStringLiteral("mnuCheck"), index);
    // The menu mark decides here, not StockViewKind. Without an isChecked hook the command always
    // goes on, even for the kind already shown.
    if (m_hooks.isChecked && m_hooks.isChecked(name))
        return;
    if (!step([&] {
            s.StockEditMode = false;
            if (m_hooks.dottedBorder)
                m_hooks.dottedBorder(1);
        }))
        return;
    if (!step([&] {
            for (int i = 0; i < 4; ++i)
                if (m_hooks.setChecked)
                    m_hooks.setChecked(menuArrayName(QStringLiteral("mnuCheck"), i), i == index);
        }))
        return;
    if (!step([&] { m_views.SaveColumnWidths(1); }))
        return;
    if (!step([&] {
            if (m_hooks.dropView)
                m_hooks.dropView(1);
        }))
        return;
    s.StockViewKind = index;
    // A check started or ended at another workstation is followed here.
    if (!step([&] {
            // This return leaves only the lambda: step still gives true, and the reload below runs
            // with the check settings as they were.
            if (!m_currentDB.isOpen())
                return;
            m_settings.CheckID = int(StoredCheckID(m_currentDB.get(), m_ui));
            m_settings.CheckDate = checkDateFrom(GetSysValue(QStringLiteral("CheckDate"), QStringLiteral("0"), m_currentDB, m_ui));
        }))
        return;
    if (!step([&] { reloadStockView(); }))
        return;
    step([&] {
        if (m_hooks.privateControl)
            m_hooks.privateControl(false);
    });
}

void ViewCommands::mnuBatchMode_Click(int index)
{
    MainViewState &s = m_views.state();
    // The record kind stays the same here, so the command goes from the menu marks straight to the
    // reload, without saving widths or dropping the view.
    if (index < 0 || index > 1 || index == s.BatchMode)
        return;
    if (!step([&] {
            for (int i = 0; i < 2; ++i)
                if (m_hooks.setChecked)
                    m_hooks.setChecked(menuArrayName(QStringLiteral("mnuBatchMode"), i), i == index);
        }))
        return;
    s.BatchMode = index;
    if (!step([&] { reloadRecordView(); }))
        return;
    step([&] {
        if (m_hooks.privateControl)
            m_hooks.privateControl(false);
    });
}

void ViewCommands::mnuSubFilter_Click(int index)
{
    try {
        if (m_hooks.showFilter)
            m_hooks.showFilter(index);
    } catch (const std::exception &) {
    }
    // A separate try block, so the rights pass runs even when the filter window throws.
    try {
        if (m_hooks.privateControl)
            m_hooks.privateControl(false);
    } catch (const std::exception &) {
    }
}

void ViewCommands::mnuRecover_Click(int index)
{
    MainViewState &s = m_views.state();
    // Drops the failure without a message, so a record view that fails to reload keeps neither the
    // stock view nor the rights pass from its turn.
    const auto quiet = [](auto &&f) {
        try {
            f();
        } catch (const std::exception &) {
        }
    };
    switch (index) {
    case 0:
        s.ViewFilter[0].clear();
        quiet([&] { reloadRecordView(); });
        break;
    case 1:
        s.ViewFilter[1].clear();
        quiet([&] { reloadStockView(); });
        break;
    // Only a view that had a filter is read again: with just ViewFilter[1] set, the stock view
    // reloads and the record view is left alone. Cases 0 and 1 reload even when their filter was
    // already empty.
    case 2:
        if (!s.ViewFilter[0].isEmpty()) {
            s.ViewFilter[0].clear();
            quiet([&] { reloadRecordView(); });
        }
        if (!s.ViewFilter[1].isEmpty()) {
            s.ViewFilter[1].clear();
            quiet([&] { reloadStockView(); });
        }
        break;
    default:
        break;
    }
    quiet([&] {
        if (m_hooks.privateControl)
            m_hooks.privateControl(false);
    });
}

} // namespace kv
