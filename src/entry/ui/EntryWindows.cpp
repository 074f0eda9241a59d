#include "entry/ui/EntryWindows.h"

#include "entry/EntryContext.h"
#include "entry/EntryLaunchers.h"
#include "entry/frmInOut.h"
#include "platform/OneAtATime.h"
#include "platform/DbError.h"
#include "platform/UserService.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QPushButton>

#include <exception>
#include <memory>

namespace kv {

void registerEntryWindows(Workspace &ws, RunEntryWindow run)
{
    for (int i = 0; i <= 4; ++i)
        ws.commands()
            .add(CommandRegistry::memberName(QStringLiteral("mnuSubOperate"), i),
                 [&ws, i, run] { openEntryWindow(ws, i, run); })
            .needsRight(i, 1);
    ws.commands().add(QStringLiteral("mnuSubQuery"), [&ws, run] { openEntryWindow(ws, 5, run); }).needsRight(5, 2);
}

void openEntryWindow(Workspace &ws, int launcherIndex, const RunEntryWindow &runWindow)
{
    const EntryLauncher *launcher = entryLauncher(launcherIndex);
    if (!launcher)
        return;
    // The right is asked again here: the toolbar and shortcuts reach this too. New documents are not
    // entered while the stock records are being edited; the record view's 修改当前登记 still opens its
    // record, as 撤消当前登记 still cancels one, or the command would ask its question and do nothing.
    const bool modifying = ws.posting.ModifyMode == 1;
    const bool allowed = launcherIndex == 5 ? ws.hasRight(5, 2)
                                            : ws.hasRight(launcherIndex, 1) && (!ws.view.StockEditMode || modifying);
    if (!allowed)
        return;
    // The opening lets waiting messages run while the window loads its lists: an entry command clicked
    // meanwhile (a quick double click on a toolbar button, another button right after the first)
    // opened its own window over the one still loading and set the entry kind under it, so that the
    // first window then posted its line as the other kind. The first press has the launcher.
    static bool launching = false;
    const OneAtATime once(launching);
    if (once.refused())
        return;

    UserService &ui = ws.ui();
    // The processing launcher stops at its first failure and shows it; the others pass over a
    // failing step.
    const auto run = [&](auto &&stepFn) {
        if (launcher->reportsFailures) {
            stepFn();
            return;
        }
        try {
            stepFn();
        } catch (const std::exception &) {
        }
    };
    try {
        run([&] { ws.posting.EntryMode = launcher->entryMode; });
        if (launcher->endsSummary)
            run([&] {
                if (ws.view.SummaryMode != 0)
                    if (auto endSummary = ws.services().get<EndSummary>())
                        endSummary();
            });
        if (launcher->recordKind >= 0)
            run([&] {
                if (ws.view.GoodDir != launcher->recordKind)
                    if (auto show = ws.services().get<ShowRecordKind>())
                        show(launcher->recordKind);
            });

        const EntryContext context = ws.entryContext();
        std::unique_ptr<frmInOut> window;
        run([&] {
            window = std::make_unique<frmInOut>(context, QApplication::activeWindow());
            window->Load();
        });
        if (!window)
            return;
        if (launcherIndex == 3 || launcherIndex == 5)
            QApplication::processEvents();
        run([&] { window->setWindowTitle(EntryCaption(*launcher, int(ws.posting.ModifyMode))); });
        if (!launcher->firstButton.isEmpty())
            run([&] { window->cmdCommand.value(0)->setText(launcher->firstButton); });
        if (launcherIndex == 3)
            QApplication::processEvents();
        run([&] {
            if (runWindow)
                runWindow(*window);
            else
                window->exec();
        });
        window.reset();
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        QApplication::processEvents();
    } catch (const std::exception &e) {
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
        QApplication::processEvents();
    }
}

} // namespace kv
