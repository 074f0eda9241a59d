// The view state kept in the per-user settings store between runs.
#include "core/RegistrySettings.h"
#include "mainwin/MainViewState.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Checks how view state is written to and read from a settings store that lives in a temporary
// directory. Each test fills the store, through SaveViewState or key by key, then calls
// RestoreViewState on a MainViewState and compares its members. The period settings and a fixed
// current time are passed in, so expected dates do not depend on the clock. The redirection of the
// settings path has to come before the store is created.
class MainwinViewState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // QSettings::setPath does not affect settings objects that already exist, so it runs
        // before the store is built; later, the tests would touch the real user settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        store = std::make_unique<RegistrySettings>();
        periods.MDivider = 1;
        periods.DDivider = 1;
        periods.WDivider = 2;
        periods.TDivider = QTime(0, 0);
    }
    std::unique_ptr<RegistrySettings> reopened()
    {
        // Syncing first writes out pending changes, so the second object reads what was stored and
        // the round trip does not lean on the first object's state.
        store->sync();
        return std::make_unique<RegistrySettings>();
    }

    QTemporaryDir dir;
    std::unique_ptr<RegistrySettings> store;
    PeriodSettings periods;
    const QDateTime now{QDate(2003, 11, 5), QTime(10, 30)};
};

} // namespace

TEST_F(MainwinViewState, FirstStartShowsTodayWithEveryDefault)
{
    MainViewState state;
    state.SummaryMode = 2;   // per-run values are not touched by a restore
    RestoreViewState(*store, periods, state, now);
    // With an empty store the step is 3, a one-day period: 5 November 10:30 gives a range from
    // midnight that day to midnight on the 6th.
    EXPECT_EQ(state.TimeStep, 3);
    EXPECT_EQ(state.ViewDates.start, QDateTime(QDate(2003, 11, 5), QTime(0, 0)));
    EXPECT_EQ(state.ViewDates.end, QDateTime(QDate(2003, 11, 6), QTime(0, 0)));
    EXPECT_FALSE(state.ShowAll);
    EXPECT_EQ(state.GoodDir, 0);
    EXPECT_EQ(state.MapMode, 0);
    EXPECT_EQ(state.ViewTab, 2);
    EXPECT_EQ(state.BatchMode, 0);
    EXPECT_EQ(state.MainSplitter, 5000);
    EXPECT_EQ(state.SummaryMode, 2);
    MainViewState fresh;
    EXPECT_EQ(fresh.SummaryMode, 0);
    EXPECT_EQ(fresh.SortMode, 0);
    EXPECT_TRUE(fresh.ViewFilter[0].isEmpty() && fresh.ViewFilter[1].isEmpty());
}

TEST_F(MainwinViewState, RoundTripThroughTheStore)
{
    MainViewState state;
    state.TimeStep = 4;
    state.ShowAll = true;
    state.GoodDir = 3;
    state.MapMode = 2;
    state.ViewTab = 1;
    state.BatchMode = 1;
    state.MainSplitter = 6210;
    // Step 4 is the user-defined period, so odd times such as 08:15:30 must come back to the
    // second instead of being rounded to a period start.
    state.ViewDates = {QDateTime(QDate(2003, 11, 1), QTime(8, 15, 30)), QDateTime(QDate(2003, 11, 15), QTime(18, 30))};
    SaveViewState(*store, state);
    const auto again = reopened();
    // The raw strings are checked too, because the stored form is a format later runs depend on:
    // the flag is the word True, the splitter a plain decimal.
    EXPECT_EQ(again->setting(QStringLiteral("ShowAll")), QStringLiteral("True"));
    EXPECT_EQ(again->setting(QStringLiteral("MainSplitter")), QStringLiteral("6210"));

    MainViewState restored;
    RestoreViewState(*again, periods, restored, now);
    EXPECT_EQ(restored.TimeStep, 4);
    EXPECT_TRUE(restored.ShowAll);
    EXPECT_EQ(restored.GoodDir, 3);
    EXPECT_EQ(restored.MapMode, 2);
    EXPECT_EQ(restored.ViewTab, 1);
    EXPECT_EQ(restored.BatchMode, 1);
    EXPECT_EQ(restored.MainSplitter, 6210);
    EXPECT_EQ(restored.ViewDates.start, state.ViewDates.start);   // user-defined: not moved
    EXPECT_EQ(restored.ViewDates.end, state.ViewDates.end);
}

TEST_F(MainwinViewState, StartDateMovesToItsPeriodStart)
{
    // Step 1 is the month, and with MDivider 1 and a midnight divider the stored 17 November 09:00
    // moves back to 1 November 00:00.
    store->setSetting(QStringLiteral("TimeStep"), QStringLiteral("1"));
    store->setSetting(QStringLiteral("StartDate"), QStringLiteral("2003-11-17 09:00:00"));
    MainViewState state;
    RestoreViewState(*store, periods, state, now);
    EXPECT_EQ(state.ViewDates.start, QDateTime(QDate(2003, 11, 1), QTime(0, 0)));
}

TEST_F(MainwinViewState, DamagedValuesFallBack)
{
    struct Case { const char *key; const char *stored; int MainViewState::*member; int expected; };
    // The fallback differs by key. Out of range, GoodDir (0 to 4), MapMode and BatchMode give 0,
    // while ViewTab gives 2. TimeStep has two: a number out of range gives 0, but text that is no
    // number gives the default 3.
    const Case cases[] = {
        {"GoodDir", "7", &MainViewState::GoodDir, 0},
        {"GoodDir", "-1", &MainViewState::GoodDir, 0},
        {"GoodDir", "abc", &MainViewState::GoodDir, 0},
        {"GoodDir", "4", &MainViewState::GoodDir, 4},
        {"ViewTab", "5", &MainViewState::ViewTab, 2},
        {"ViewTab", "-1", &MainViewState::ViewTab, 2},
        {"ViewTab", "0", &MainViewState::ViewTab, 0},
        {"TimeStep", "9", &MainViewState::TimeStep, 0},
        {"TimeStep", "-1", &MainViewState::TimeStep, 0},
        {"TimeStep", "x", &MainViewState::TimeStep, 3},
        {"MapMode", "3", &MainViewState::MapMode, 0},
        {"MapMode", "-2", &MainViewState::MapMode, 0},
        {"MapMode", "1", &MainViewState::MapMode, 1},
        {"BatchMode", "2", &MainViewState::BatchMode, 0},
        {"BatchMode", "1", &MainViewState::BatchMode, 1},
    };
    for (const Case &c : cases) {
        store->setSetting(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        MainViewState state;
        RestoreViewState(*store, periods, state, now);
        EXPECT_EQ(state.*(c.member), c.expected) << c.key << '=' << c.stored;
        // Removing the key returns the store to empty, so a damaged value cannot affect the next
        // case.
        store->remove(RegistrySettings::settingsSection(), QString::fromLatin1(c.key));
    }
    // Numbers count as true when they are not zero, so -1 and 2 both set the flag; a word that is
    // neither true nor false leaves it off.
    const struct { const char *stored; bool expected; } flags[] = {
        {"True", true}, {"false", false}, {"-1", true}, {"0", false}, {"2", true}, {"junk", false}};
    for (const auto &f : flags) {
        store->setSetting(QStringLiteral("ShowAll"), QString::fromLatin1(f.stored));
        MainViewState state;
        RestoreViewState(*store, periods, state, now);
        EXPECT_EQ(state.ShowAll, f.expected) << f.stored;
    }
    // No TimeStep is stored at this point, so the default day applies and the unreadable date
    // gives way to the start of the current day.
    store->setSetting(QStringLiteral("StartDate"), QStringLiteral("no date"));
    store->setSetting(QStringLiteral("MainSplitter"), QStringLiteral("wide"));
    MainViewState state;
    RestoreViewState(*store, periods, state, now);
    EXPECT_EQ(state.ViewDates.start, QDateTime(QDate(2003, 11, 5), QTime(0, 0)));
    EXPECT_EQ(state.MainSplitter, 5000);
}
