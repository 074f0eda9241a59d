/*
 * Drives the processing modes' page through its own controls with scripted answers, then checks
 * both what the page shows and what the account set holds. Most tests add a mode, edit its
 * attributes, press save and read the mode back by name into a fresh object, so a value seen there
 * was stored and not merely kept by the page. An added mode is stored at once with defaults, while
 * attribute edits and a new name wait for save. Answers are queued before the click that raises
 * the question, because the dialog asks while the click is being handled.
 */
#include "DumpModePageFixture.h"

#include "posting/clsDumpMode.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>

namespace kv::test {
namespace {

using DumpModePageTest = DumpModePageFixture;

TEST_F(DumpModePageTest, AddingShowsTheNewModeWithItsDefaultsAndEditsAreStoredOnlyBySave)
{
    openPage();
    EXPECT_EQ(list(0)->count(), 2);   // the two built-in modes
    addMode(QStringLiteral("  报废 "));
    ASSERT_EQ(list(0)->currentText(), "报废");
    EXPECT_EQ(control<QLineEdit>("txtDumpMode")->text(), "报废");
    // A new mode has no related mode, and without one the box for the related amount stays
    // disabled.
    EXPECT_EQ(list(1)->currentText(), "(无)");
    EXPECT_EQ(list(2)->currentText(), "货品入库");
    EXPECT_EQ(list(3)->currentText(), "平均价格");
    for (const char *box : {"chkRal_0", "chkRal_1", "chkAvPrice", "chkCheckNeeded"})
        EXPECT_FALSE(control<QCheckBox>(box)->isChecked()) << box;
    EXPECT_FALSE(control("chkRal_0")->isEnabled());

    // Choosing a related mode comes first, since it enables chkRal_0. This entry means any mode
    // and is stored as the id -1, whereas no relation is stored as 0.
    pick(1, "任意方式");
    click("chkRal_0");
    click("optRalMain_1");
    click("chkCheckNeeded");
    pick(3, "最近入库价格");
    EXPECT_EQ(storedMode("报废").RalDumpID(), 0);   // nothing stored yet
    click("cmdSave");
    // The boxes are stored inverted: a checked box gives 0 and an unchecked one gives 1. Here
    // chkRal_0 and chkCheckNeeded were clicked, so AmountRalatived and CheckNeeded read 0, while
    // the untouched chkRal_1 leaves UnitRalatived at 1.
    const clsDumpMode m = storedMode("报废");
    EXPECT_EQ(m.RalDumpID(), -1);
    EXPECT_EQ(m.AmountRalatived(), 0);
    EXPECT_EQ(m.UnitRalatived(), 1);
    EXPECT_EQ(m.RalRoles, 1);
    EXPECT_EQ(m.CheckNeeded(), 0);
    EXPECT_EQ(m.DeelPrice(), long(PriceRule::LastIn));
    EXPECT_EQ(m.OperDirection(), 0);
    // Document entry's mode never saw the page's edits.
    EXPECT_EQ(ws->posting.CurrentDumpMode.DumpID, 0);
}

// Each case starts from a newly added mode, so the digits that differ from 11001140 are due to
// that case's edit alone. The first three digits are amount relation, unit relation and RalRoles;
// the fourth is the direction, the fifth the share in the average price, the sixth CheckNeeded and
// the seventh the price rule. For example, goods out turns the fourth digit from 0 to 1, giving
// 11011140.
TEST_F(DumpModePageTest, EditsBecomeTheStoredEightDigitCode)
{
    struct Case
    {
        const char *what;
        // Takes the fixture as a parameter because the table is built before any edit runs; the
        // lambdas capture nothing and reach the controls through its public pick and click.
        std::function<void(DumpModePageTest &)> edit;
        const char *code;
    };
    const QList<Case> cases = {
        {"defaults", [](DumpModePageTest &) {}, "11001140"},
        {"goods out", [](DumpModePageTest &t) { t.pick(2, "货品出库"); }, "11011140"},
        {"zero price", [](DumpModePageTest &t) { t.pick(3, "价格为零"); }, "11001120"},
        {"average", [](DumpModePageTest &t) { t.click("chkAvPrice"); }, "11000140"},
        {"settled", [](DumpModePageTest &t) { t.click("chkCheckNeeded"); }, "11001040"},
        {"related", [](DumpModePageTest &t) {
             // Checking the amount box turns the first digit to 0 and the second option turns the
             // third to 1: 11001140 becomes 01101140. The unit digit stays 1 because its box is
             // not touched.
             t.pick(1, "任意方式");
             t.click("chkRal_0");
             t.click("optRalMain_1");
         }, "01101140"},
        {"out first in first out", [](DumpModePageTest &t) {
             // The direction has to be set before the price: first in first out is refused while
             // the mode still brings goods in.
             t.pick(2, "货品出库");
             t.pick(3, "先进先出");
         }, "11011130"},
    };
    openPage();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A separate name for each case keeps the add from being refused as a duplicate and lets
        // the query below find exactly this case's row.
        const QString name = QStringLiteral("方式%1").arg(++n);
        addMode(name);
        c.edit(*this);
        click("cmdSave");
        // Reads the raw code from the table instead of loading a clsDumpMode, so a matching
        // mistake in writing and reading the digits could not hide.
        EXPECT_EQ(db().scalar("SELECT Demo FROM 系统信息表 WHERE Type='DumpMode' AND Value=?", {name}).toString(),
                  QString::fromLatin1(c.code));
    }
}

TEST_F(DumpModePageTest, TheRulesBetweenAttributesShowOnThePage)
{
    openPage();
    addMode("调整");
    // The order of the steps matters from here on, as each choice limits or resets the ones after
    // it.
    click("chkAvPrice");
    EXPECT_TRUE(control<QCheckBox>("chkAvPrice")->isChecked());
    pick(3, "先进先出");   // refused while goods come in
    EXPECT_EQ(list(3)->currentText(), "平均价格");
    // Goods going out cannot take part in the average price, so the box is both cleared and
    // disabled. Turning the direction back enables it again but does not restore the check.
    pick(2, "货品出库");
    EXPECT_FALSE(control<QCheckBox>("chkAvPrice")->isChecked());
    EXPECT_FALSE(control("chkAvPrice")->isEnabled());
    pick(3, "先进先出");
    EXPECT_EQ(list(3)->currentText(), "先进先出");
    pick(2, "货品入库");
    EXPECT_TRUE(control("chkAvPrice")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>("chkAvPrice")->isChecked());
    click("chkCheckNeeded");
    // A price of zero clears and disables the CheckNeeded box, which was checked just before.
    // Cleared boxes are stored as 1, hence the two ones expected after the save.
    pick(3, "价格为零");
    EXPECT_FALSE(control<QCheckBox>("chkCheckNeeded")->isChecked());
    EXPECT_FALSE(control("chkCheckNeeded")->isEnabled());
    click("cmdSave");
    const clsDumpMode m = storedMode("调整");
    EXPECT_EQ(m.DeelPrice(), long(PriceRule::Zero));
    EXPECT_EQ(m.JoinAverage(), 1);
    EXPECT_EQ(m.CheckNeeded(), 1);
}

TEST_F(DumpModePageTest, DuplicateNamesAreRefusedAlsoWhenAnotherWorkstationJustUsedOne)
{
    openPage();
    addMode("报废");
    addMode("报废");
    EXPECT_EQ(ui.lastMessage(), "对不起!同名处理方式已经存在!");
    // Two built-in modes plus the first 报废; the refused second one adds no line.
    EXPECT_EQ(list(0)->count(), 3);

    // Another workstation adds a mode the page's list does not show.
    OpenOptions options;
    options.password = QStringLiteral("MORDWIX");
    // A second connection to the same account set plays the other workstation. It is closed before
    // the page saves, so only the stored name can cause the refusal, not a lock.
    auto other = Database::open(path, options);
    clsDumpMode theirs;
    theirs.Create(QStringLiteral("外部"));
    theirs.Save(*other, ui, false);
    ASSERT_EQ(theirs.CurrentState(), DumpModeState::Loaded);
    other.reset();

    type("txtDumpMode", "外部");
    ui.answer(MsgAnswer::Yes);
    click("cmdSave");
    // The page's list never showed 外部, so this refusal depends on looking the name up in the
    // account set at the time of saving.
    EXPECT_EQ(ui.lastMessage(), "对不起,指定的新名称与现有处理方式重名!");
    EXPECT_EQ(storedMode("报废").CurrentState(), DumpModeState::Loaded);
    EXPECT_EQ(list(0)->currentText(), "报废");

    // Its own name with blanks is its own entry: refused too.
    type("txtDumpMode", " 报废 ");
    ui.answer(MsgAnswer::Yes);
    click("cmdSave");
    EXPECT_EQ(ui.lastMessage(), "对不起,指定的新名称与现有处理方式重名!");
}

// A new name refused leaves the name box with the focus and the name typed, selected to be typed
// over; typed over, the mode saves under it.
TEST_F(DumpModePageTest, ARefusedNewNameStaysInTheNameBox)
{
    openPage();
    addMode("报废");
    addMode("报损");
    const struct
    {
        const char *typed;
        // Whether the rename question comes up. A name of blanks only is refused before it, while
        // a duplicate is found only after the user has answered Yes.
        bool asked;
        const char *message;
        // The text left in the box is the trimmed name: three blanks become empty, and the leading
        // blank of the second case is gone.
        const char *kept;
    } cases[] = {{"   ", false, "对不起!处理方式的名称不能为空!", ""},
                 {" 报废", true, "对不起,指定的新名称与现有处理方式重名!", "报废"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        type("txtDumpMode", QString::fromUtf8(c.typed));
        ui.clear();
        if (c.asked)
            ui.answer(MsgAnswer::Yes);
        click("cmdSave");
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.lastMessage(), QString::fromUtf8(c.message));
        auto *box = control<QLineEdit>("txtDumpMode");
        EXPECT_EQ(dialog->focusWidget(), box);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.kept));
        // Holds for the empty name too, where both texts are empty.
        EXPECT_EQ(box->selectedText(), box->text());
    }
    type("txtDumpMode", QStringLiteral("报停"));
    ui.answer(MsgAnswer::Yes);
    click("cmdSave");
    EXPECT_EQ(list(0)->currentText(), "报停");
    EXPECT_EQ(storedMode("报停").CurrentState(), DumpModeState::Loaded);
    // The save renamed the existing mode and did not add a second one, so the old name no longer
    // loads.
    EXPECT_EQ(storedMode("报损").CurrentState(), DumpModeState::NotFound);
}

// A name 新增 refuses leaves the mode shown as it was, with the edits not saved yet: the lists answer
// as before and 保存 stores those edits into that mode, not into nothing.
TEST_F(DumpModePageTest, ARefusedAddLeavesTheModeShownWithItsEditsToSave)
{
    openPage();
    addMode("报废");
    addMode("返修");
    ASSERT_EQ(list(0)->currentText(), "返修");
    // Two edits left unsaved on purpose, so that the refused add below has something to lose.
    click("chkCheckNeeded");
    pick(2, "货品出库");
    ui.clear();
    addMode("报废");
    EXPECT_EQ(ui.lastMessage(), "对不起!同名处理方式已经存在!");
    EXPECT_EQ(list(0)->currentText(), "返修");
    EXPECT_EQ(control<QLineEdit>("txtDumpMode")->text(), "返修");
    EXPECT_TRUE(control<QCheckBox>("chkCheckNeeded")->isChecked());
    EXPECT_EQ(list(2)->currentText(), "货品出库");

    ui.clear();
    // Accepted without a message only if the mode behind the page still goes out; had the refused
    // add reset it to the default direction, this price rule would be turned down.
    pick(3, "先进先出");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    click("cmdSave");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(list(0)->currentText(), "返修");
    const clsDumpMode saved = storedMode("返修");
    EXPECT_EQ(saved.CheckNeeded(), 0);
    EXPECT_EQ(saved.OperDirection(), 1);
    EXPECT_EQ(saved.DeelPrice(), long(PriceRule::Fifo));
    // The mode whose name was typed again keeps its defaults, which shows that the edits did not
    // land in it.
    const clsDumpMode other = storedMode("报废");
    EXPECT_EQ(other.CheckNeeded(), 1);
    EXPECT_EQ(other.OperDirection(), 0);
}

// A blank or cancelled name adds nothing; a name that differs from a mode's only in letter case is that
// mode's name and is refused.
TEST_F(DumpModePageTest, BlankCancelledOrCaseOnlyDifferentNamesAddNothing)
{
    openPage();
    addMode("Scrap");
    ASSERT_EQ(list(0)->count(), 3);
    // Counts the rows in the account set, since an unchanged list alone would not prove that
    // nothing was written.
    const auto storedModes = [this] { return db().scalar("SELECT count(*) FROM 系统信息表 WHERE Type='DumpMode'").toInt(); };
    const int stored = storedModes();
    // Taken before the attempts, because the related modes' list also gains an entry for an added
    // mode and must keep its length here.
    const QStringList related = [this] {
        QStringList all;
        for (int i = 0; i < list(1)->count(); ++i)
            all << list(1)->itemText(i);
        return all;
    }();
    ui.clear();
    addMode("   ");
    // No value stands for a cancelled name box, as opposed to the blank text answered just above.
    // Neither brings up a message.
    ui.answerInput(std::nullopt);
    click("cmdAdd");
    EXPECT_TRUE(ui.messages.isEmpty());
    addMode("SCRAP");
    EXPECT_EQ(ui.lastMessage(), "对不起!同名处理方式已经存在!");
    EXPECT_EQ(list(0)->count(), 3);
    EXPECT_EQ(list(0)->currentText(), "Scrap");
    EXPECT_EQ(list(1)->count(), related.size());
    EXPECT_EQ(storedModes(), stored);
}

TEST_F(DumpModePageTest, RenameShowsTheNewNameInBothListsAndNoKeepsTheOld)
{
    openPage();
    addMode("报废");
    type("txtDumpMode", "报损");
    ui.answer(MsgAnswer::Yes);
    click("cmdSave");
    EXPECT_EQ(list(0)->currentText(), "报损");
    // The related modes' list offers the user's modes as well, so a rename has to replace the
    // entry there too; findText gives -1 for a text it does not find.
    EXPECT_GE(list(1)->findText("报损"), 0);
    EXPECT_EQ(list(1)->findText("报废"), -1);
    EXPECT_EQ(storedMode("报损").CurrentState(), DumpModeState::Loaded);

    click("chkCheckNeeded");
    type("txtDumpMode", "另名");
    // No refuses only the new name. The box goes back to the stored name, and the other edit is
    // still saved, so CheckNeeded reads 0 below.
    ui.answer(MsgAnswer::No);
    click("cmdSave");
    EXPECT_EQ(control<QLineEdit>("txtDumpMode")->text(), "报损");
    EXPECT_EQ(storedMode("报损").CheckNeeded(), 0);
}

// A new name as long as the name column holds is stored whole; one byte longer is refused, and the
// lists keep showing the name the account set still has.
TEST_F(DumpModePageTest, RenameToTheLongestNameAndOneByteBeyond)
{
    // The limit counts bytes, not characters: 127 characters of two bytes each plus one for the
    // letter make 255.
    const QString longest = QString(127, QChar(0x4fee)) + QLatin1Char('A');   // 255 bytes
    const QString beyond = QString(128, QChar(0x4fee));                       // 256 bytes
    openPage();
    addMode("报废");
    type("txtDumpMode", longest);
    ui.answer(MsgAnswer::Yes);
    click("cmdSave");
    // The single message is the rename question itself; a refusal would have added a second one.
    EXPECT_TRUE(ui.messages.size() == 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(list(0)->currentText(), longest);
    EXPECT_EQ(storedMode(longest).CurrentState(), DumpModeState::Loaded);

    ui.clear();
    type("txtDumpMode", beyond);
    ui.answer(MsgAnswer::Yes);
    click("cmdSave");
    ASSERT_FALSE(ui.messages.isEmpty());
    // Yes was answered, so the name fails only when it is stored. The mode must stay loadable
    // under its old name, and neither list may already show the new one.
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(storedMode(longest).CurrentState(), DumpModeState::Loaded);
    EXPECT_EQ(list(0)->findText(beyond), -1);
    EXPECT_EQ(list(1)->findText(beyond), -1);
    EXPECT_EQ(list(0)->currentText(), longest);
    EXPECT_GE(list(1)->findText(longest), 0);

    // A mode that records use may not turn its direction: renamed in the same save, it keeps its name.
    db().exec("INSERT INTO 处理记录表 (ID, 处理单号, DumpMode_ID) VALUES (1, 1, ?)", {qlonglong(storedMode(longest).DumpID)});
    // The name and the direction change in one save, so the refused direction has to hold back the
    // name as well, even though the name alone would be free.
    ui.clear();
    type("txtDumpMode", "报损");
    pick(2, "货品出库");
    ui.answer(MsgAnswer::Yes);
    click("cmdSave");
    EXPECT_EQ(ui.lastMessage(), "对不起!不能改变指定处理方式的货品方向或相关处理,尚有记录采用该种方式.");
    EXPECT_EQ(storedMode(longest).CurrentState(), DumpModeState::Loaded);
    EXPECT_EQ(list(0)->findText("报损"), -1);
    EXPECT_EQ(list(1)->findText("报损"), -1);
    EXPECT_EQ(control<QLineEdit>("txtDumpMode")->text(), longest);
}

TEST_F(DumpModePageTest, ChoosingAnotherModeDropsUnsavedEdits)
{
    openPage();
    addMode("报废");
    click("chkCheckNeeded");
    // Leaving the mode and coming back loads it from the account set again. The click had checked
    // the box, and the stored 1 shows it unchecked.
    pick(0, "盘盈入库");
    pick(0, "报废");
    EXPECT_FALSE(control<QCheckBox>("chkCheckNeeded")->isChecked());
    EXPECT_EQ(storedMode("报废").CheckNeeded(), 1);
}

// Only the price rule stays open to change among the controls checked here; the average price box
// is fixed along with the name, relation and direction.
TEST_F(DumpModePageTest, BuiltInModesKeepNameRelationAndDirection)
{
    openPage();
    pick(0, "盘盈入库");
    EXPECT_FALSE(control("txtDumpMode")->isEnabled());
    EXPECT_FALSE(control("cmdDel")->isEnabled());
    EXPECT_FALSE(list(1)->isEnabled());
    EXPECT_FALSE(list(2)->isEnabled());
    EXPECT_FALSE(control("chkAvPrice")->isEnabled());
    EXPECT_TRUE(list(3)->isEnabled());
}

TEST_F(DumpModePageTest, DeletingTheLastUserModeAndAllModesLeavesOnlyAdd)
{
    // The modes are removed before the page opens, since it fills its lists on opening. With no
    // mode to show, even the list of modes is disabled.
    db().exec("DELETE FROM 系统信息表 WHERE Type='DumpMode'");
    openPage();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(list(i)->isEnabled());
    EXPECT_FALSE(control("cmdSave")->isEnabled());
    EXPECT_FALSE(control("txtDumpMode")->isEnabled());
    addMode("报废");
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(list(i)->isEnabled());
    // Answers the question asked before a delete. Removing the only mode takes the page back to
    // the empty state it opened in.
    ui.answer(MsgAnswer::Yes);
    click("cmdDel");
    EXPECT_EQ(list(0)->count(), 0);
    EXPECT_FALSE(list(0)->isEnabled());
    EXPECT_EQ(storedMode("报废").CurrentState(), DumpModeState::NotFound);
}

// A new mode the account set refuses to store (another workstation is writing, or the name is longer
// than a mode's name can be) leaves the page on the mode it shows: the next edits and 保存 belong to
// that mode, and the refused mode is not written after all.
TEST_F(DumpModePageTest, AnAddTheAccountSetRefusedLeavesThePageOnTheModeItShows)
{
    const QString tooLong = QString(200, QChar(0x4fee));   // 400 bytes
    for (const bool otherWriter : {true, false}) {
        SCOPED_TRACE(otherWriter ? "another workstation writing" : "name too long");
        // The second pass needs a newly opened page, but the account set is the same one, so 退货
        // may already be there and is added only when the list lacks it.
        dialog.reset();
        openPage();
        if (list(0)->findText("退货") < 0)
            addMode("退货");
        pick(0, "退货");
        // Read anew in each pass because the click below toggles the box: the first pass turns the
        // stored 1 into 0, the second turns it back into 1.
        const long checkNeeded = storedMode("退货").CheckNeeded();
        const int modes = db().scalar("SELECT count(*) FROM 系统信息表 WHERE Type='DumpMode'").toInt();
        const QString refused = otherWriter ? QStringLiteral("返修") : tooLong;

        OpenOptions options;
        options.password = QStringLiteral("MORDWIX");
        auto other = Database::open(path, options);
        // The open transaction makes the add fail as it would while another workstation writes. It
        // is rolled back before the page saves, so that the later save can succeed.
        if (otherWriter)
            other->beginTrans();
        ui.clear();
        addMode(refused);
        if (otherWriter)
            other->rollback();
        other.reset();
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_EQ(list(0)->findText(refused), -1);
        EXPECT_EQ(list(0)->currentText(), "退货");

        ui.clear();
        click("chkCheckNeeded");
        click("cmdSave");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        // An unchanged count shows that the save updated the mode on display and did not write the
        // refused one belatedly.
        EXPECT_EQ(db().scalar("SELECT count(*) FROM 系统信息表 WHERE Type='DumpMode'").toInt(), modes);
        EXPECT_NE(storedMode("退货").CheckNeeded(), checkNeeded);
        EXPECT_EQ(control<QLineEdit>("txtDumpMode")->text(), "退货");
    }
}

} // namespace
} // namespace kv::test
