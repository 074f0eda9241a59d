// The grid events of the main window: the cancel window, kit lines and rights behind the cancel,
// modify and delete commands, across empty, summary and each kind of view; the gain-and-loss mark;
// the columns that take an edit.
#include "mainwin/GridEvents.h"
#include "mainwin/MainViewState.h"
#include "platform/DbError.h"
#include "support/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace kv;

namespace {

// Gives a local time; text that does not fit the pattern yields an invalid QDateTime.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A current row of the given fields; none: the view is empty.
RowField row(const QMap<QString, QVariant> &fields, bool empty = false)
{
    // Imitates a data row by its errors: 3021 for any field when there is no current row, 3265 for
    // a field that does not exist. A field present with a null value is returned as it is, so
    // tests can tell missing from null.
    return [fields, empty](const QString &name) -> QVariant {
        if (empty)
            throw DbError(3021, QStringLiteral("无当前记录。"));
        if (!fields.contains(name))
            throw DbError(3265, QStringLiteral("在集合中找不到项目。"));
        return fields.value(name);
    };
}

// Only category 1 grants anything: entry opens indexes up to 3, remove opens index 5 on its own.
// rights(false) therefore still holds the delete right.
RightTest rights(bool entry, bool remove = true)
{
    return [entry, remove](int index, int category) {
        if (category != 1)
            return false;
        if (index == 5)
            return remove;
        return entry && index <= 3;
    };
}

} // namespace

// Seconds are ignored and minute marks are counted. From 09:00:59 to 09:11:58 is under 11 minutes
// but passes 11 marks, while a single second from 09:00:59 to 09:01:00 counts as 1, and midnight
// makes no difference.
TEST(MainwinGridEvents, MinutesAreBoundariesCrossed)
{
    EXPECT_EQ(MinutesCrossed(at("2026-12-14 09:00:59"), at("2026-12-14 09:11:58")), 11);
    EXPECT_EQ(MinutesCrossed(at("2026-12-14 09:00:01"), at("2026-12-14 09:10:59")), 10);
    EXPECT_EQ(MinutesCrossed(at("2026-12-14 09:00:59"), at("2026-12-14 09:01:00")), 1);
    EXPECT_EQ(MinutesCrossed(at("2026-12-13 23:59:30"), at("2026-12-14 00:00:10")), 1);
}

// The window is 10 minutes inclusive, counted in marks crossed: 10 is allowed, 11 is refused. The
// first two cases last 10:58 and 10:59, yet the second starts just before a mark and falls
// outside.
TEST(MainwinGridEvents, CancelWindowInsideAndOutside)
{
    MainViewState s;
    const auto decide = [&](const char *time, const char *now) {
        return DecideRecordReposition(s, 10, rights(true), row({{"BID", QVariant()}, {"时间", at(time)}}), at(now));
    };
    CancelCommands c = decide("2026-12-14 09:00:01", "2026-12-14 09:10:59");
    EXPECT_TRUE(c.cancel && c.modify && c.remove);
    c = decide("2026-12-14 09:00:59", "2026-12-14 09:11:58");
    EXPECT_FALSE(c.cancel || c.modify || c.remove);
    // A record that is merely too old disables the commands without a message.
    EXPECT_TRUE(c.warning.isEmpty());

    // The time as the account set holds it: text, or a date serial in old data.
    const struct { QVariant stored; const char *now; bool allowed; } stored[] = {
        {QStringLiteral("2026-12-14 09:00:01"), "2026-12-14 09:10:59", true},
        {QStringLiteral("2026-12-14 09:00:59"), "2026-12-14 09:11:58", false},
        {46370.375, "2026-12-14 09:10:00", true},     // 2026-12-14 09:00
        {46370.375, "2026-12-14 09:11:00", false},
        {QStringLiteral("不是时间"), "2026-12-14 09:00:00", false},
    };
    // In the date serial, .375 of a day is 09:00, so 09:10 crosses 10 marks and passes while 09:11
    // crosses 11 and fails. Text that is no time counts as not allowed and gives no warning
    // either.
    for (const auto &t : stored) {
        c = DecideRecordReposition(s, 10, rights(true), row({{"BID", 0}, {"时间", t.stored}}), at(t.now));
        EXPECT_EQ(c.cancel, t.allowed) << t.stored.toString().toStdString();
        EXPECT_TRUE(c.warning.isEmpty());
    }
}

// The cancel window counts the minutes that really passed: in the night the clocks skip an hour, a
// record posted at 01:55 is 7 minutes old at 03:02, not 67, and a time stored inside the skipped hour
// (by a workstation elsewhere or an import) is read as the clock before the change would show it.
TEST(MainwinGridEvents, TheHourSkippedInSpringCountsNoMinutes)
{
    // Has to be set before any time is converted, because both utc() and the reading of the stored
    // text depend on the local zone.
    const kv::test::LocalTimeZone zone("Europe/Berlin");
    MainViewState s;
    // The present moment is built from UTC, which has no gap. On this date local clocks jump from
    // 02:00 to 03:00 at 01:00 UTC, so utc(1, 2) is 03:02.
    const auto utc = [](int h, int m) {
        return QDateTime(QDate(2024, 3, 31), QTime(h, m), Qt::UTC).toLocalTime();
    };
    // In UTC, 01:55 is 00:55 and now is 01:02, 7 minutes later; 01:50 to 03:05 is 15 minutes and
    // too old. The stored 02:30 is read with the offset before the change, 01:30 UTC, which makes
    // it 5 minutes old at 03:35 and 15 at 03:45.
    const struct { const char *stored; QDateTime now; bool allowed; const char *what; } cases[] = {
        {"2024-03-31 01:55:00", utc(1, 2), true, "posted 01:55, now 03:02"},
        {"2024-03-31 01:50:00", utc(1, 5), false, "posted 01:50, now 03:05"},
        {"2024-03-31 02:30:00", utc(1, 35), true, "stored 02:30, now 03:35"},
        {"2024-03-31 02:30:00", utc(1, 45), false, "stored 02:30, now 03:45"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CancelCommands d = DecideRecordReposition(
            s, 10, rights(true), row({{"BID", 0}, {"时间", QString::fromLatin1(c.stored)}}), c.now);
        EXPECT_EQ(d.cancel, c.allowed);
        EXPECT_TRUE(d.warning.isEmpty());
    }
}

// All rows are 5 minutes old and the rights are complete, so BID alone decides: null and 0 are
// ordinary lines, any other number tried here blocks cancel and delete.
TEST(MainwinGridEvents, KitLinesCannotBeCancelled)
{
    MainViewState s;
    const QDateTime now = at("2026-12-14 09:05:00");
    const QDateTime time = at("2026-12-14 09:00:00");
    struct Case
    {
        QVariant bid;
        bool allowed;
    };
    const Case cases[] = {{QVariant(), true}, {0, true}, {1, false}, {27, false}};
    for (const Case &k : cases) {
        const CancelCommands c = DecideRecordReposition(s, 10, rights(true), row({{"BID", k.bid}, {"时间", time}}), now);
        EXPECT_EQ(c.cancel, k.allowed) << k.bid.toString().toStdString();
        EXPECT_EQ(c.remove, k.allowed);
        EXPECT_TRUE(c.warning.isEmpty());
    }
}

// The same row, young enough and with full rights, is judged under each kind, so the differences
// come from the kind. Kind 3 can be cancelled and deleted but not modified; kind 4 allows nothing.
TEST(MainwinGridEvents, RepositionAcrossKindsEmptyAndSummaryViews)
{
    const QDateTime now = at("2026-12-14 09:05:00");
    const RowField current = row({{"BID", 0}, {"时间", at("2026-12-14 09:00:00")}});
    struct Case
    {
        int kind;
        bool cancel, modify, remove;
    };
    const Case cases[] = {{0, true, true, true}, {1, true, true, true}, {2, true, true, true},
                          {3, true, false, true}, {4, false, false, false}};
    for (const Case &k : cases) {
        MainViewState s;
        s.GoodDir = k.kind;
        const CancelCommands c = DecideRecordReposition(s, 10, rights(true), current, now);
        EXPECT_EQ(c.cancel, k.cancel) << k.kind;
        EXPECT_EQ(c.modify, k.modify) << k.kind;
        EXPECT_EQ(c.remove, k.remove) << k.kind;
        EXPECT_TRUE(c.warning.isEmpty());

        // Summary rows are no records: everything off, whatever the row holds.
        s.SummaryMode = 2;
        // The row would pass on its own, so the refusal can come only from the summary mode.
        const CancelCommands sum = DecideRecordReposition(s, 10, rights(true), current, now);
        EXPECT_FALSE(sum.cancel || sum.modify || sum.remove) << k.kind;

        // An empty view: off, no message.
        s.SummaryMode = 0;
        // Reading any field of this row throws 3021, which has to end as all commands off and not
        // as a warning.
        const CancelCommands empty = DecideRecordReposition(s, 10, rights(true), row({}, true), now);
        EXPECT_FALSE(empty.cancel || empty.modify || empty.remove);
        EXPECT_TRUE(empty.warning.isEmpty());
    }
}

// Deleting needs the entry rights as well: rights(false) grants index 5, yet remove is off. In the
// other direction, losing only the delete right leaves cancel and modify on.
TEST(MainwinGridEvents, RightsDecideCancelAndDelete)
{
    MainViewState s;
    const QDateTime now = at("2026-12-14 09:05:00");
    const RowField current = row({{"BID", 0}, {"时间", at("2026-12-14 09:00:00")}});
    CancelCommands c = DecideRecordReposition(s, 10, rights(false), current, now);
    EXPECT_FALSE(c.cancel || c.modify || c.remove);
    c = DecideRecordReposition(s, 10, rights(true, false), current, now);
    EXPECT_TRUE(c.cancel && c.modify);
    EXPECT_FALSE(c.remove);
}

// Error 3265 for the absent BID and a null time both just disable the commands. Error 3001 does so
// too, but its text is passed on in warning.
TEST(MainwinGridEvents, MissingFieldsAndNullTimeAreSilentOtherFailuresAreShown)
{
    MainViewState s;
    const QDateTime now = at("2026-12-14 09:05:00");
    CancelCommands c = DecideRecordReposition(s, 10, rights(true), row({{"时间", at("2026-12-14 09:00:00")}}), now);
    EXPECT_FALSE(c.cancel);
    EXPECT_TRUE(c.warning.isEmpty());
    c = DecideRecordReposition(s, 10, rights(true), row({{"BID", 0}, {"时间", QVariant()}}), now);
    EXPECT_FALSE(c.cancel);
    EXPECT_TRUE(c.warning.isEmpty());
    const RowField broken = [](const QString &) -> QVariant { throw DbError(3001, QStringLiteral("参数无效。")); };
    c = DecideRecordReposition(s, 10, rights(true), broken, now);
    EXPECT_FALSE(c.cancel);
    EXPECT_EQ(c.warning, QStringLiteral("参数无效。"));
}

// The mark applies only with kind 3 and the edit mode both on. Its caption offers the opposite of
// the row's state: a finished row offers to be marked unfinished, and matching that single row is
// off.
TEST(MainwinGridEvents, GainLossMarkFollowsTheRow)
{
    MainViewState s;
    s.StockViewKind = 3;
    EXPECT_FALSE(DecideStockReposition(s, row({{"处理完毕", true}})).apply);   // edit mode off
    s.StockEditMode = true;
    GainLossCommands g = DecideStockReposition(s, row({{"处理完毕", true}}));
    EXPECT_TRUE(g.apply && g.markVisible);
    EXPECT_EQ(g.markCaption, QStringLiteral("标记为未处理(&D)"));
    EXPECT_FALSE(g.matchOneEnabled);
    // False, null and 0 all count as not done.
    for (const QVariant &v : {QVariant(false), QVariant(), QVariant(0)}) {
        g = DecideStockReposition(s, row({{"处理完毕", v}}));
        EXPECT_EQ(g.markCaption, QStringLiteral("标记为已处理(&D)"));
        EXPECT_TRUE(g.matchOneEnabled);
    }
    // On an empty view apply stays true, so the mark and the single match are actively switched
    // off and do not keep the state of the previous row.
    g = DecideStockReposition(s, row({}, true));
    EXPECT_TRUE(g.apply);
    EXPECT_FALSE(g.markVisible || g.matchOneEnabled);
    EXPECT_TRUE(g.matchAllTouched);
    EXPECT_TRUE(g.warning.isEmpty());

    s.StockViewKind = 2;
    EXPECT_FALSE(DecideStockReposition(s, row({{"处理完毕", true}})).apply);
}

// The done mark as older builds, other tools and spreadsheet imports leave it.
TEST(MainwinGridEvents, GainLossMarkReadsEveryStoredForm)
{
    MainViewState s;
    s.StockViewKind = 3;
    s.StockEditMode = true;
    // Any non-zero number counts as done, shown by -1 and 1. Text is compared without regard to
    // surrounding blanks or case, and empty text means not done.
    const std::pair<QVariant, bool> cases[] = {
        {QVariant(-1), true},
        {QVariant(1), true},
        {QVariant(QStringLiteral("True")), true},
        {QVariant(QStringLiteral(" true ")), true},
        {QVariant(QStringLiteral("是")), true},
        {QVariant(QStringLiteral("-1")), true},
        {QVariant(QStringLiteral("False")), false},
        {QVariant(QStringLiteral("否")), false},
        {QVariant(QStringLiteral("0")), false},
        {QVariant(QString()), false},
    };
    for (const auto &[stored, done] : cases) {
        const GainLossCommands g = DecideStockReposition(s, row({{QStringLiteral("处理完毕"), stored}}));
        EXPECT_EQ(g.markCaption, done ? QStringLiteral("标记为未处理(&D)") : QStringLiteral("标记为已处理(&D)"))
            << stored.toString().toStdString();
        // Matching a single row is offered exactly when the row is not done, so the flag must be
        // the reverse of the stored mark.
        EXPECT_EQ(g.matchOneEnabled, !done) << stored.toString().toStdString();
    }
}

// Taking an edit and looking editable are separate answers: 货位 in grid 1 looks editable but takes
// no edit. The grid matters as much as the caption, since 数量 is editable in grid 1 and not in grid
// 0.
TEST(MainwinGridEvents, EditableColumnsAndTheirLook)
{
    struct Case
    {
        int grid;
        const char *caption;
        bool edit, look;
    };
    const Case cases[] = {
        {0, "增值税率(‰)", true, true}, {0, "数量", false, false},   {1, "数量", true, true},
        {1, "实际数量", true, true},     {1, "入库数量", true, true}, {1, "盈亏金额", true, true},
        {1, "货位", false, true},        {1, "货品编码", false, false}, {1, "增值税率(‰)", false, false},
    };
    for (const Case &k : cases) {
        const QString caption = QString::fromUtf8(k.caption);
        EXPECT_EQ(ColumnTakesEdit(k.grid, caption), k.edit) << k.caption;
        EXPECT_EQ(ColumnLooksEditable(k.grid, caption), k.look) << k.caption;
    }
    MainViewState s;
    // An empty optional means that the editor's look is to be left alone, which differs from
    // false, the answer that sets the plain look.
    EXPECT_FALSE(EditorLookAfterMove(s, 1, 2, 1, "货位").has_value());   // edit mode off
    s.StockEditMode = true;
    // The two numbers after the grid are compared as columns: 2 and 1 differ, so the look is
    // decided again from the caption, while an equal pair gives no answer.
    EXPECT_EQ(EditorLookAfterMove(s, 1, 2, 1, "货位"), std::optional<bool>(true));
    EXPECT_EQ(EditorLookAfterMove(s, 1, 3, 2, "货品编码"), std::optional<bool>(false));
    EXPECT_FALSE(EditorLookAfterMove(s, 1, 2, 2, "货位").has_value());   // only the row moved
    // Grid 0 gets no answer with the stock edit mode on, although ColumnLooksEditable() is true
    // for this column.
    EXPECT_FALSE(EditorLookAfterMove(s, 0, 2, 1, "增值税率(‰)").has_value());
}
