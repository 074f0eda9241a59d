// The stored forms of window places and column widths, without windows.
#include "core/WindowState.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Every expected rectangle below follows from these two. At 15 twips to the pixel, 1024 x 768
// pixels give the 15360 x 11520 of the screen. The left and top of kCurrent differ from the
// centred place, so a result shows whether the window was centred or left where it was.
const QRect kCurrent(1500, 1200, 6000, 4500);   // twips
const QSize kScreen(15360, 11520);              // 1024 x 768 pixels

TEST(CorePlacementText, NothingStoredCentresAtTheCurrentSizeAndKeepsTheState)
{
    // Centring uses only the current size: (15360 - 6000) / 2 = 4680 and (11520 - 4500) / 2 =
    // 3510. The current left and top, 1500 and 1200, play no part. The arguments after the screen
    // are the default place, the default state and the keep-size flag.
    const PlacementTarget t = restorePlacement({}, kCurrent, kScreen, {}, {}, false);
    EXPECT_EQ(t.geometry, QRect(4680, 3510, 6000, 4500));
    EXPECT_EQ(t.state, PlacementTarget::State::Keep);
    const PlacementTarget withState = restorePlacement({}, kCurrent, kScreen, {}, QStringLiteral("Max"), false);
    EXPECT_EQ(withState.state, PlacementTarget::State::Max);
}

TEST(CorePlacementText, RestoringAppliesEachPartThatHasAValue)
{
    struct Case { const char *stored; QRect expected; PlacementTarget::State state; };
    // Each part is judged alone, and one without a usable value leaves the current value in force.
    // Zero counts as no value, so "0;0;0;0" gives kCurrent. "12abc" reads as its leading 12, while
    // "abc" gives nothing. A negative left is valid, a negative width is not. A half goes to the
    // even number, so 1000.5 becomes 1000, and 6000.6 becomes 6001. The state ignores letter case,
    // and "Minimized" asks for no change. Text made of separators alone keeps the current place,
    // whereas wholly empty text centres the window.
    const Case cases[] = {
        {"100;200;;;Normal", QRect(100, 200, 6000, 4500), PlacementTarget::State::Normal},
        {"-2000;300;6000;4000;Max", QRect(-2000, 300, 6000, 4000), PlacementTarget::State::Max},
        {"100;200;7000;5000;max", QRect(100, 200, 7000, 5000), PlacementTarget::State::Max},
        {"100;200;7000;5000;Minimized", QRect(100, 200, 7000, 5000), PlacementTarget::State::Keep},
        {"100;200", QRect(100, 200, 6000, 4500), PlacementTarget::State::Keep},
        {"0;0;0;0;Normal", kCurrent, PlacementTarget::State::Normal},
        {"abc;12abc;-5;x", QRect(1500, 12, 6000, 4500), PlacementTarget::State::Keep},
        {"1000.5;2000.4;6000.6;;", QRect(1000, 2000, 6001, 4500), PlacementTarget::State::Keep},
        {";;;;", kCurrent, PlacementTarget::State::Keep},
    };
    for (const Case &c : cases) {
        const PlacementTarget t = restorePlacement(QString::fromUtf8(c.stored), kCurrent, kScreen, {}, {}, false);
        EXPECT_EQ(t.geometry, c.expected) << c.stored;
        EXPECT_EQ(t.state, c.state) << c.stored;
    }
}

TEST(CorePlacementText, DefaultPlaceStateAndKeepSize)
{
    // With nothing stored, the default place is read by the same five-part rules, including its
    // state, and takes the place of centring.
    const PlacementTarget def =
        restorePlacement({}, kCurrent, kScreen, QStringLiteral("1000;1000;8000;5000;Max"), {}, false);
    EXPECT_EQ(def.geometry, QRect(1000, 1000, 8000, 5000));
    EXPECT_EQ(def.state, PlacementTarget::State::Max);
    // The default state fills in a missing fifth part only; a stored state (even an empty one) wins.
    struct StateCase { const char *stored; const char *defPlace; PlacementTarget::State state; };
    // The pair to compare is "100;200;7000;5000", which has no fifth part and takes the default
    // Normal, and the same text with a final semicolon, whose fifth part exists but is empty and
    // gives Keep. A default place that carries its own state also wins over the default state.
    const StateCase stateCases[] = {
        {"100;200;7000;5000;Max", "", PlacementTarget::State::Max},
        {"100;200;7000;5000", "", PlacementTarget::State::Normal},
        {"100;200", "", PlacementTarget::State::Normal},
        {"100;200;7000;5000;", "", PlacementTarget::State::Keep},
        {"", "1000;1000;8000;5000;Max", PlacementTarget::State::Max},
        {"", "1000;1000;8000;5000", PlacementTarget::State::Normal},
    };
    for (const StateCase &c : stateCases) {
        const PlacementTarget t = restorePlacement(QString::fromUtf8(c.stored), kCurrent, kScreen,
                                                   QString::fromUtf8(c.defPlace), QStringLiteral("Normal"), false);
        EXPECT_EQ(t.state, c.state) << c.stored << " / " << c.defPlace;
    }
    // The last argument keeps the current size. The stored 100;200 still moves the window, but the
    // stored 7000 x 5000 is ignored.
    const PlacementTarget keep =
        restorePlacement(QStringLiteral("100;200;7000;5000;Normal"), kCurrent, kScreen, {}, {}, true);
    EXPECT_EQ(keep.geometry, QRect(100, 200, 6000, 4500));
}

TEST(CorePlacementText, SavingWritesTheFiveParts)
{
    const QRect g(100, 200, 6000, 4000);
    EXPECT_EQ(savePlacement({}, g, WindowShowState::Normal), QStringLiteral("100;200;6000;4000;Normal"));
    // Saving a maximized window changes only the state. The four stored numbers stay, and the
    // rectangle 1, 2, 3, 4 passed in is not written, so the normal place survives for a later
    // restore.
    EXPECT_EQ(savePlacement(QStringLiteral("100;200;6000;4000;Normal"), QRect(1, 2, 3, 4), WindowShowState::Maximized),
              QStringLiteral("100;200;6000;4000;Max"));
    // A minimized window with nothing stored writes five empty parts. Read back, as in the last
    // restoring case above, they keep the current place and state.
    EXPECT_EQ(savePlacement({}, g, WindowShowState::Minimized), QStringLiteral(";;;;"));
    // Text after the fifth part is carried over unchanged, so a rewrite must not cut the list to
    // five.
    EXPECT_EQ(savePlacement(QStringLiteral("1;2;3;4;Max;extra"), QRect(-15, 30, 600, 450), WindowShowState::Normal),
              QStringLiteral("-15;30;600;450;Normal;extra"));
    // Stored text that is too short is padded with empty parts, so that the state lands in fifth
    // position.
    EXPECT_EQ(savePlacement(QStringLiteral("1;2"), g, WindowShowState::Maximized), QStringLiteral("1;2;;;Max"));
}

TEST(CorePlacementText, NumbersAreWrittenAsSinglePrecisionText)
{
    EXPECT_EQ(placementNumber(1200), QStringLiteral("1200"));
    EXPECT_EQ(placementNumber(-2000), QStringLiteral("-2000"));
    EXPECT_EQ(placementNumber(12.5), QStringLiteral("12.5"));
    // An inch has 1440 twips, so 96 dots per inch give 15 twips to the pixel and 192 give 7.5.
    // That is why the same 80 pixels are 1200 twips in one check below and 600 in the other.
    EXPECT_EQ(twipsPerPixel(96), 15.0);
    EXPECT_EQ(pixelsToTwips(80, 96), 1200);
    EXPECT_EQ(twipsToPixels(1200, 96), 80);
    EXPECT_EQ(pixelsToTwips(80, 192), 600);
}

TEST(CoreColumnWidthText, MatchingFindsCaptionsInOrderAndAppendsNewOnes)
{
    ColumnWidthList list = ColumnWidthList::parse(QStringLiteral("名称=2000;单价=900"));
    // match returns one index into entries for each caption asked for, in the order asked. A
    // caption not found is appended with the default width, so the result here is 2 for the new
    // one and 0 for the stored one. An entry nobody asked for stays in the list and is written
    // back.
    const QList<int> m = list.match({QStringLiteral("编码"), QStringLiteral("名称")}, 800);
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(list.entries[m[0]].width, 800);
    EXPECT_EQ(list.entries[m[1]].width, 2000);
    EXPECT_EQ(list.toString(), QStringLiteral("名称=2000;单价=900;编码=800"));
}

TEST(CoreColumnWidthText, DuplicateCaptionsMatchTheirEntriesInTurnAndCaseIsIgnored)
{
    ColumnWidthList list = ColumnWidthList::parse(QStringLiteral("A=100;Price=900;A=300"));
    // An entry already given to one column is not given to another. The first "a" takes entry 0,
    // so the later "A" goes on to entry 2 and both keep their own widths, 100 and 300.
    const QList<int> m = list.match({QStringLiteral("a"), QStringLiteral("PRICE"), QStringLiteral("A")}, 800);
    EXPECT_EQ(m, (QList<int>{0, 1, 2}));
}

TEST(CoreColumnWidthText, DamagedEntriesReadAsZeroAndAreWrittenAtLeastFifty)
{
    // Damaged entries are not dropped, so the positions of the others hold. "B" has no "=" and
    // still becomes a caption, and "=40" is an entry with an empty caption.
    ColumnWidthList list = ColumnWidthList::parse(QStringLiteral("A=abc;B;C=1200.6;D=7=8;=40"));
    ASSERT_EQ(list.entries.size(), 5);
    EXPECT_EQ(list.entries[0].width, 0);
    EXPECT_EQ(list.entries[1].width, 0);
    EXPECT_EQ(list.entries[2].width, 1201);
    // The width follows the last "=", as the value is written.
    EXPECT_EQ(list.entries[3].caption, QStringLiteral("D=7"));
    EXPECT_EQ(list.entries[3].width, 8);
    // The minimum of 50 is applied on writing only. The entry read as 8 above still holds 8 in
    // memory and is written as 50, like the 40 of the last entry.
    EXPECT_EQ(list.toString(), QStringLiteral("A=50;B=50;C=1201;D=7=50;=50"));
}

TEST(CoreCompactPath, ReplacesLeadingFoldersUntilThePathFits)
{
    // The limit is passed by reference. A value of -1 asks for the default, and the call writes
    // the limit it used, 36, back into the variable.
    int len = -1;
    // The path shrinks from 50 characters to 39 with the first folder replaced and to 34 with the
    // second. That fits into 36, so "Data" is left alone.
    EXPECT_EQ(CompactPath(QStringLiteral("C:\\Program Files\\Storage\\Data\\Year2003\\storage.dat"), len),
              QStringLiteral("C:\\..\\..\\Data\\Year2003\\storage.dat"));
    EXPECT_EQ(len, 36);
    len = 36;
    const QString shortPath = QStringLiteral("C:\\Data\\storage.dat");
    EXPECT_EQ(CompactPath(shortPath, len), shortPath);
    // The name has 51 characters, more than the limit, but there is no folder to replace, so it
    // comes back whole.
    const QString noFolder = QStringLiteral("a_very_long_file_name_without_any_folder_at_all.dat");
    EXPECT_EQ(CompactPath(noFolder, len), noFolder);
    len = 20;
    // With forward slashes the first name after the root stays, as the drive does in the other
    // form. Two replacements bring 36 characters down to 28. That is still over 20, but only the
    // last folder is left.
    EXPECT_EQ(CompactPath(QStringLiteral("/home/user/accounts/2003/storage.dat"), len),
              QStringLiteral("/home/../../2003/storage.dat"));
    // The last folder name always stays, even past the limit.
    len = 10;
    EXPECT_EQ(CompactPath(QStringLiteral("C:\\aaaa\\bbbb\\cccc\\file.dat"), len), QStringLiteral("C:\\..\\..\\cccc\\file.dat"));
}

} // namespace
