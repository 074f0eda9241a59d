// The command registry: a command runs only while registered with a handler, its right held and its
// rule true; the window services hand out what was provided and nothing else.
#include "entry/EntryContext.h"
#include "platform/ScriptedUserService.h"
#include "support/TempAccountSet.h"
#include "workspace/Workspace.h"

#include <QTemporaryDir>

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace kv::test {

namespace {

// Declares a service type for these tests, with a signature of its own: text in, text out. The
// type itself is the key under which a handler is provided, asked for and fetched.
KV_WINDOW_SERVICE(EchoService, QString(const QString &text));

} // namespace

TEST(WorkspaceCommands, RunsOnlyWhatIsRegisteredAllowedAndEnabled)
{
    // The checker below holds this set by reference, so a right inserted later counts at the next
    // run without registering anything again.
    QSet<QPair<int, int>> held{{9, 0}};
    CommandRegistry registry([&held](int index, int category) { return held.contains({index, category}); });
    QStringList ran;
    bool open = false;
    registry.add(QStringLiteral("mnuFree"), [&] { ran << QStringLiteral("free"); });
    registry.add(QStringLiteral("mnuHeld"), [&] { ran << QStringLiteral("held"); }).needsRight(9, 0);
    registry.add(QStringLiteral("mnuNotHeld"), [&] { ran << QStringLiteral("notHeld"); }).needsRight(10, 0);
    registry.add(QStringLiteral("mnuRuled"), [&] { ran << QStringLiteral("ruled"); }).enabledWhen([&] { return open; });
    // An empty handler leaves the name with nothing to run, so it is refused just like the
    // unregistered mnuUnknown.
    registry.add(QStringLiteral("mnuEmpty"), {});

    struct Case
    {
        const char *name;
        bool allowed;
    } cases[] = {{"mnuFree", true}, {"mnuHeld", true}, {"mnuNotHeld", false}, {"mnuRuled", false},
                 {"mnuEmpty", false}, {"mnuUnknown", false}};
    for (const Case &c : cases) {
        // Both calls must give the same answer: what `allowed` reports is what `run` then does,
        // and `run` returns false for a refused command.
        EXPECT_EQ(registry.allowed(QString::fromLatin1(c.name)), c.allowed) << c.name;
        EXPECT_EQ(registry.run(QString::fromLatin1(c.name)), c.allowed) << c.name;
    }
    // The handlers write to this list themselves, so it shows that a refused run did not reach its
    // handler, which the return value alone would not prove.
    EXPECT_EQ(ran, QStringList({"free", "held"}));

    // Rights and rules are asked at each run, not at registration.
    open = true;
    held.insert({10, 0});
    EXPECT_TRUE(registry.run(QStringLiteral("mnuRuled")));
    EXPECT_TRUE(registry.run(QStringLiteral("mnuNotHeld")));
    // mnuFree ran once above, so its single "free" in the final list shows that the run after
    // removal did nothing.
    registry.remove(QStringLiteral("mnuFree"));
    EXPECT_FALSE(registry.run(QStringLiteral("mnuFree")));
    EXPECT_EQ(ran, QStringList({"free", "held", "ruled", "notHeld"}));
}

TEST(WorkspaceCommands, ArraysRegisterEachMemberWithItsIndex)
{
    CommandRegistry registry;
    QList<int> ran;
    // The spy counts only signals emitted after it is attached, so it has to come before addArray.
    QSignalSpy added(&registry, &CommandRegistry::commandAdded);
    // Both bounds are included: 2 to 4 makes three commands, each announced by its own signal. The
    // handler gets the index from the name, not the position in the array, so mnuInfoMan_4 passes
    // 4.
    registry.addArray(QStringLiteral("mnuInfoMan"), 2, 4, [&](int i) { ran << i; });
    EXPECT_EQ(added.count(), 3);
    EXPECT_EQ(registry.names(), QStringList({"mnuInfoMan_2", "mnuInfoMan_3", "mnuInfoMan_4"}));
    registry.run(QStringLiteral("mnuInfoMan_4"));
    registry.run(QStringLiteral("mnuInfoMan_2"));
    EXPECT_FALSE(registry.run(QStringLiteral("mnuInfoMan_0")));
    EXPECT_EQ(ran, QList<int>({4, 2}));
}

TEST(WorkspaceCommands, WithoutAUserNoRightIsHeld)
{
    ScriptedUserService ui;
    Workspace ws(ui);
    bool ran = false;
    // No user is set on this workspace, so even a right at index 0, category 0 counts as not held
    // and the command is refused.
    ws.commands().add(QStringLiteral("mnuX"), [&] { ran = true; }).needsRight(0, 0);
    EXPECT_FALSE(ws.hasRight(0, 0));
    EXPECT_FALSE(ws.commands().run(QStringLiteral("mnuX")));
    EXPECT_FALSE(ran);
}

TEST(WorkspaceServices, HandsOutWhatWasProvidedUntilWithdrawn)
{
    WindowServices services;
    EXPECT_FALSE(services.has<EchoService>());
    EXPECT_FALSE(services.get<EchoService>());
    services.provide<EchoService>([](const QString &text) { return text + text; });
    ASSERT_TRUE(services.has<EchoService>());
    EXPECT_EQ(services.get<EchoService>()(QStringLiteral("ab")), QStringLiteral("abab"));
    // Another service of the same signature is another service.
    EXPECT_FALSE(services.has<ShowVerify>());
    // Providing an empty function withdraws the service: `has` is false again, as before the first
    // `provide`.
    services.provide<EchoService>({});
    EXPECT_FALSE(services.has<EchoService>());
}

TEST(WorkspaceContexts, ContextsWorkOnTheWorkspaceStateAndItsServices)
{
    ScriptedUserService ui;
    Workspace ws(ui);
    // Without an account set there is nothing to post to.
    EXPECT_ANY_THROW(ws.postingContext());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ws.core.CurrentDB.replace(CreateAccountSet(dir.filePath(QStringLiteral("storage.dat")), kTestPassword));
    // The half second is there to tell the two clocks apart: posting sees 10:00:00.000, while the
    // entry context's clock keeps 10:00:00.500.
    const QDateTime fixed(QDate(2024, 3, 1), QTime(10, 0, 0, 500));
    ws.now = [fixed] { return fixed; };
    ws.core.LastUseTime = fixed.addDays(-1);

    PostingContext posting = ws.postingContext();
    // Addresses are compared, not values, because a context must work on the workspace's own
    // objects; a copy could be equal and still lose changes.
    EXPECT_EQ(&posting.db, &ws.core.CurrentDB.get());
    EXPECT_EQ(&posting.state, &ws.posting);
    EXPECT_EQ(&posting.settings, &ws.settings);
    EXPECT_EQ(posting.now(), fixed.addMSecs(-500));

    QStringList calls;
    ws.services().provide<ShowRefers>([&](const QVariant &goods, const QVariant &party, const QString &disabled,
                                          bool byName, int info, int tab) {
        // The three strings are filled in by one call, so a % sign inside one of them is not taken
        // for a place marker. The bool is written as 1 or 0.
        calls << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(goods.toString(), party.toString(), disabled).arg(byName).arg(info).arg(tab);
    });
    ws.services().provide<ProcessingTitle>([](int step, const QDateTime &) { return QStringLiteral("step %1").arg(step); });
    // The factory yields a null engine, yet hasEngine is expected to be true below, so that check
    // does not depend on a working engine.
    ScriptHost engines([] { return std::unique_ptr<ActionScript>(); });
    ws.scripts = engines;

    EntryContext entry = ws.entryContext();
    EXPECT_EQ(&entry.db, &ws.core.CurrentDB.get());
    EXPECT_EQ(&entry.posting, &ws.posting);
    EXPECT_EQ(entry.CurrentUser, nullptr);
    ASSERT_NE(entry.scripts, nullptr);
    EXPECT_TRUE(entry.scripts->hasEngine());
    EXPECT_EQ(entry.lastUseTime(), fixed.addDays(-1));
    EXPECT_EQ(entry.clock(), fixed);
    ASSERT_TRUE(entry.processingTitle);
    EXPECT_EQ(entry.processingTitle(2, fixed), QStringLiteral("step 2"));
    ASSERT_TRUE(entry.showRefers);
    // Only goods and party are given here; the provided service still receives six values, the
    // other four arriving as Goods, 1, 0 and 2.
    entry.showRefers(QStringLiteral("A01"), QStringLiteral("甲"));
    EXPECT_EQ(calls, QStringList({"A01|甲|Goods|1|0|2"}));
    // A window nobody provides is no command of the entry window.
    EXPECT_FALSE(entry.showShortage);
}

} // namespace kv::test
