#include "workspace/MainViewState.h"

#include "core/RegistrySettings.h"
#include "core/WindowState.h"
#include "platform/Values.h"
#include "core/WorkingSettings.h"

#include <optional>

namespace kv {

namespace {

QDateTime readDate(const RegistrySettings &store, const QString &key, const QDateTime &def)
{
    const std::optional<QDateTime> date = parseDateRangeText(store.setting(key));
    return date && date->isValid() ? *date : def;
}

} // namespace

QString viewDateText(const QDateTime &date)
{
    return dateRangeText(date);
}

void RestoreViewState(const RegistrySettings &store, const PeriodSettings &periods, MainViewState &state,
                      const QDateTime &now)
{
    const QDateTime today = localDateTime(now.date(), QTime(0, 0));
    state.MainSplitter = StoredNumber(store, ViewStateKey::MainSplitter).value_or(5000.0);
    state.TimeStep = StoredInt(store, ViewStateKey::TimeStep, PeriodDay, 0, 4, 0);
    state.ShowAll = StoredBool(store, ViewStateKey::ShowAll, false);
    state.GoodDir = StoredInt(store, ViewStateKey::GoodDir, 0, 0, 4, 0);
    // A template or kit display without a menu entry would fail every start; it falls back too.
    state.MapMode = StoredInt(store, ViewStateKey::MapMode, 0, 0, 2, 0);
    state.ViewTab = StoredInt(store, ViewStateKey::ViewTab, 2, 0, 2, 2);
    state.BatchMode = StoredInt(store, ViewStateKey::BatchMode, 0, 0, 1, 0);
    state.ViewDates.start = readDate(store, ViewStateKey::StartDate, today);
    state.ViewDates.end = readDate(store, ViewStateKey::EndDate, addLocalDays(today, 1));
    PeriodStart(periods, state.TimeStep, state.ViewDates.start);
}

void SaveViewState(RegistrySettings &store, const MainViewState &state)
{
    store.setSetting(ViewStateKey::MainSplitter, placementNumber(state.MainSplitter));
    store.setSetting(ViewStateKey::TimeStep, QString::number(state.TimeStep));
    store.setSetting(ViewStateKey::GoodDir, QString::number(state.GoodDir));
    store.setSetting(ViewStateKey::MapMode, QString::number(state.MapMode));
    store.setSetting(ViewStateKey::StartDate, viewDateText(state.ViewDates.start));
    store.setSetting(ViewStateKey::EndDate, viewDateText(state.ViewDates.end));
    store.setSetting(ViewStateKey::ShowAll, state.ShowAll ? QStringLiteral("True") : QStringLiteral("False"));
    store.setSetting(ViewStateKey::ViewTab, QString::number(state.ViewTab));
    store.setSetting(ViewStateKey::BatchMode, QString::number(state.BatchMode));
}

void TakeAccountViewState(const WorkingSettings &settings, MainViewState &state)
{
    state.StockViewKind = settings.StockViewKind;
    state.StockEditMode = settings.StockEditMode;
    // Each account set has its own period boundaries: a set opened from the file menu shows the period
    // of its own that holds the date shown before, not a month or a day of the set left behind.
    PeriodStart(PeriodSettingsOf(settings), state.TimeStep, state.ViewDates.start);
}

} // namespace kv
