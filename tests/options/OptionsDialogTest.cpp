#include "OptionsFixture.h"

#include "core/Periods.h"
#include "core/SchemaHelpers.h"
#include "core/ViewSql.h"
#include "options/Options.h"
#include "support/ImmutableFile.h"
#include "support/Rows.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <functional>

namespace kv::test {
namespace {

using Step = std::function<void(OptionsFixture &)>;

// The using declarations make these helpers public. The lambdas in Case call them through an
// OptionsDialog reference, and a test body, which belongs to a class derived from this one, could
// not reach protected members through such a reference.
class OptionsDialog : public OptionsFixture
{
public:
    using OptionsFixture::choose;
    using OptionsFixture::click;
    using OptionsFixture::tab;
    using OptionsFixture::type;
};

// One row of the table below: a single edit on one page and the text the save must leave under one
// key.
struct Case
{
    // Goes into SCOPED_TRACE, so a failing row is named in the output.
    const char *what;
    int tab;
    std::function<void(OptionsDialog &)> act;
    const char *key;
    // Compared as text and not as a value, because the keys differ in form: a ticked box is "-1"
    // under AutoBackup but "True" under AutoReport.
    const char *expected;
};

// All rows run on one account set, so what a row saved is still there for the rows after it. A
// click toggles a check box, so a second row clicking the same box would turn it back and expect
// the opposite value.
TEST_F(OptionsDialog, EachControlStoresItsKeyInItsForm)
{
    // List entries are stored as numbers, not as list indexes. Month and day are index + 1, so
    // entry 2 gives "3". The week list begins with Monday while the stored number counts from
    // Sunday = 1, that is (index + 1) % 7 + 1: entry 5 gives 7 and entry 6 gives 1. A wrap width
    // that is too small, empty or no number is stored as 10, and 12.5 loses its fraction. The
    // "roll kept" row edits nothing, which shows that a save also writes keys whose control was
    // left alone.
    const QList<Case> cases = {
        {"backup on", 0, [](OptionsDialog &t) { t.click("chkBackUp_0"); }, "AutoBackup", "-1"},
        {"confirm on", 0, [](OptionsDialog &t) { t.click("chkBackUp_2"); }, "AffirmNeeded", "-1"},
        {"LIFO", 0, [](OptionsDialog &t) { t.choose("cboCost", 1); }, "CostMode", "1"},
        {"admin limit trimmed", 0, [](OptionsDialog &t) { t.type("txtTimeLimit_0", " 45 "); }, "ManTimeLimit", "45"},
        {"operator limit", 0, [](OptionsDialog &t) { t.type("txtTimeLimit_1", "7"); }, "OperTimeLimit", "7"},
        {"no gains posted", 1, [](OptionsDialog &t) { t.click("chkCheck_0"); }, "AutoUpdate0", "0"},
        {"lenient cancel", 1, [](OptionsDialog &t) { t.click("optCancel_1"); }, "CancelStrict", "1"},
        {"no shield", 1, [](OptionsDialog &t) { t.click("optShieldMode_0"); }, "ShieldMode", "0"},
        {"customer unlocked", 1, [](OptionsDialog &t) { t.click("chkShield_1"); }, "CustShield", "0"},
        {"no smart fill", 1, [](OptionsDialog &t) { t.click("chkIME_3"); }, "AutoFeed", "0"},
        {"no capitals", 1, [](OptionsDialog &t) { t.click("chkIME_1"); }, "AutoCapital", "0"},
        {"schedule", 4, [](OptionsDialog &t) { t.click("chkSchedule"); }, "NoneSchedule", "True"},
        {"auto report", 4, [](OptionsDialog &t) { t.click("chkAutoReport"); }, "AutoReport", "True"},
        {"roll kept", 4, [](OptionsDialog &) {}, "AutoRoll", "True"},
        {"wrap 5", 4, [](OptionsDialog &t) { t.type("txtWrapWidth", "5"); }, "WrapWidth", "10"},
        {"wrap empty", 4, [](OptionsDialog &t) { t.type("txtWrapWidth", ""); }, "WrapWidth", "10"},
        {"wrap text", 4, [](OptionsDialog &t) { t.type("txtWrapWidth", "abc"); }, "WrapWidth", "10"},
        {"wrap 12.5", 4, [](OptionsDialog &t) { t.type("txtWrapWidth", "12.5"); }, "WrapWidth", "12"},
        {"top border", 4, [](OptionsDialog &t) { t.type("txtBorder_0", " 20 "); }, "Border0", "20"},
        {"right border", 4, [](OptionsDialog &t) { t.type("txtBorder_3", "7.5"); }, "Border3", "7.5"},
        {"March", 4, [](OptionsDialog &t) { t.choose("cboRange_0", 2); }, "MDivider", "3"},
        {"Sunday", 4, [](OptionsDialog &t) { t.choose("cboRange_1", 6); }, "WDivider", "1"},
        {"Saturday", 4, [](OptionsDialog &t) { t.choose("cboRange_1", 5); }, "WDivider", "7"},
        {"day 28", 4, [](OptionsDialog &t) { t.choose("cboRange_2", 27); }, "DDivider", "28"},
        {"time padded", 4, [](OptionsDialog &t) { t.type("txtRange", "8:30"); }, "TDivider", "08:30"},
        {"decimals", 4, [](OptionsDialog &t) { t.choose("cboDecimals", 3); }, "Decimals", "3"},
        {"trade mode", 0, [](OptionsDialog &t) { t.click("optAppliance_1"); }, "OperMode", "1"},
    };
    // The dialog is destroyed at the end of each round, so every row begins with controls filled
    // anew from the settings.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Read again from the set, so that the dialog starts from what the rows before have
        // stored.
        LoadAccountSettings(db(), ui, ws->settings);
        open();
        tab(c.tab);
        c.act(*this);
        click("cmdApply");
        // 应用 saves and keeps the dialog open; 确定 would have closed it.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(stored(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
        dialog.reset();
    }
}

// A costing method stored as other builds wrote its number: the dialog shows the method the set
// costs with, and a save that does not touch it leaves that method.
TEST_F(OptionsDialog, ACostingMethodStoredAsAnotherNumberTextIsShownAndKept)
{
    // The text in the set and the method it must be read as. Blanks, a fraction of zero and an
    // exponent still name a whole number: " 1 ", "1.0" and "1e0" are all method 1.
    const QList<std::pair<const char *, int>> cases = {{"1", 1}, {"1.0", 1}, {" 1 ", 1}, {"1e0", 1}, {"0.0", 0}, {"0", 0}};
    for (const auto &[text, method] : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(SetSysValue("CostMode", QString::fromLatin1(text), db(), ui));
        LoadAccountSettings(db(), ui, ws->settings);
        // Checks the reading first; if it were wrong, the dialog's list would be compared with a
        // method the set does not use.
        ASSERT_EQ(ws->settings.CostMode, method);
        open();
        EXPECT_EQ(control<QComboBox>("cboCost")->currentIndex(), method);
        tab(1);
        // An unrelated change, so that the save has something to do while the costing list stays
        // untouched.
        click("chkIME_3");
        click("cmdOK");
        EXPECT_FALSE(dialog->isVisible());
        // The method is kept but its text becomes the plain number: "1.0" is stored as "1" and
        // "0.0" as "0".
        EXPECT_EQ(stored("CostMode"), QString::number(method));
        EXPECT_EQ(ws->settings.CostMode, method);
        dialog.reset();
    }
}

// Follows the same values through a whole round: from the controls to the working settings and the
// column formats, then from the set into fresh settings, and from those back into the controls and
// through a second save.
TEST_F(OptionsDialog, SavedValuesTakeEffectAndAreShownAgain)
{
    // Has to be connected before the save, since a spy records only the signals sent after it was
    // made.
    QSignalSpy changed(ws.get(), &Workspace::settingsChanged);
    open();
    tab(1);
    click("chkIME_3");
    tab(4);
    choose("cboDecimals", 3);
    choose("cboRange_1", 6);
    type("txtWrapWidth", "30");
    click("chkAutoReport");
    click("cmdOK");
    EXPECT_FALSE(dialog->isVisible());
    // Five controls were changed, yet the listeners are told once for the whole save.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(ws->settings.AutoFeed);
    EXPECT_EQ(ws->settings.Decimals, 3);
    EXPECT_EQ(ws->settings.QuantityFormat, "0.000");
    EXPECT_EQ(ws->settings.WDivider, 1);
    // Every quantity column takes the new format, the others keep theirs.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 项目信息表 WHERE substr(主题, -2)='数量' AND coalesce(格式,'')<>'0.000'").toInt(), 0);
    // Keeps the zero count above from passing merely because there are no quantity columns at all.
    EXPECT_GT(db().scalar("SELECT count(*) FROM 项目信息表 WHERE substr(主题, -2)='数量'").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 项目信息表 WHERE 格式='0.000' AND substr(主题, -2)<>'数量'").toInt(), 0);

    // A new account-set opening reads the report options back, so the next save keeps them.
    WorkingSettings reread;
    // Read into new settings and not into ws->settings, which already hold the values in memory
    // and would hide a key that was never written or is not read back.
    LoadAccountSettings(db(), ui, reread);
    EXPECT_TRUE(reread.AutoReport);
    EXPECT_EQ(reread.WrapWidth, 30);
    ws->settings = reread;
    open();
    EXPECT_TRUE(control<QCheckBox>("chkAutoReport")->isChecked());
    EXPECT_EQ(control<QLineEdit>("txtWrapWidth")->text(), "30");
    EXPECT_EQ(control<QComboBox>("cboDecimals")->currentIndex(), 3);
    EXPECT_EQ(control<QComboBox>("cboRange_1")->currentIndex(), 6);
    // Nothing is edited this time. The save writes from the controls, so a control that was not
    // filled from the settings would overwrite the stored value here.
    click("cmdApply");
    EXPECT_EQ(stored("AutoReport"), "True");
    EXPECT_EQ(stored("WrapWidth"), "30");
}

// A new account set stores no wrap width, and its reports are fitted without one (0). The options
// show that value, not the least the dialog stores (10), which printed nothing like what it said.
TEST_F(OptionsDialog, ASetThatNeverStoredAWrapWidthShowsTheOneItsReportsUse)
{
    // The test rests on the key being absent; with a stored width the box would simply show that
    // one.
    ASSERT_EQ(stored("WrapWidth"), "<none>");
    WorkingSettings opened;
    LoadAccountSettings(db(), ui, opened);
    ws->settings = opened;
    open();
    tab(4);
    EXPECT_EQ(control<QLineEdit>("txtWrapWidth")->text(), "0");
}

// The save rewrites the quantity formats only when Decimals changes.
TEST_F(OptionsDialog, AnUnchangedDecimalsLeavesTheColumnFormatsAlone)
{
    // A mark that differs from the format of two decimals the set uses, 0.00, so a needless
    // rewrite would be seen.
    db().exec("UPDATE 项目信息表 SET 格式='#' WHERE substr(主题, -2)='数量'");
    open();
    click("cmdApply");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 项目信息表 WHERE substr(主题, -2)='数量' AND 格式<>'#'").toInt(), 0);
}

// A divider or quantity style that another tool or a hand edit stored outside what the dialog's lists
// offer (a month beginning on the 30th, a week day 9, six decimals) is what the set keeps using: the
// dialog opened and closed with OK over other changes leaves it as it was, the periods and the
// quantity columns with it, and an entry the user then picks is stored as any other.
TEST_F(OptionsDialog, AStoredChoiceNoListOffersIsKeptUntilTheUserPicksOne)
{
    // A key with a value that has no entry in its list, and the entry picked later to replace it.
    struct Stored
    {
        const char *key;
        const char *value;
        const char *list;
        int picked;               // an entry the user chooses afterwards
        const char *pickedValue;  // what that stores
    };
    // The picked entries follow the same counting as ordinary choices: day entry 14 stores 15,
    // month entry 11 stores 12, week entry 4 stores (4 + 1) % 7 + 1 = 6, and a decimals entry
    // stores its own index.
    const Stored cases[] = {
        {"DDivider", "30", "cboRange_2", 14, "15"}, {"DDivider", "31", "cboRange_2", 27, "28"},
        {"DDivider", "0", "cboRange_2", 0, "1"},    {"MDivider", "13", "cboRange_0", 2, "3"},
        {"MDivider", "0", "cboRange_0", 11, "12"},  {"WDivider", "9", "cboRange_1", 6, "1"},
        {"WDivider", "0", "cboRange_1", 0, "2"},    {"WDivider", "-3", "cboRange_1", 4, "6"},
        {"Decimals", "6", "cboDecimals", 3, "3"},
    };
    // The formats of the quantity columns in a fixed order, so that two snapshots can be compared
    // row by row. A missing format becomes the text <null> and so stays distinct from an empty
    // one.
    const auto formats = [this] {
        QSqlQuery q = db().exec("SELECT COALESCE(格式, '<null>') FROM 项目信息表 WHERE substr(主题, -2)='数量' ORDER BY rowid");
        return rowTexts(q);
    };
    for (const Stored &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        const QString key = QString::fromLatin1(c.key);
        ASSERT_TRUE(SetSysValue(key, QString::fromLatin1(c.value), db(), ui));
        // Brings the columns in line with the six decimals just stored; a save that fell back to a
        // format from the list would then show up in formats().
        if (key == u"Decimals")
            db().exec("UPDATE 项目信息表 SET 格式='0.000000' WHERE substr(主题, -2)='数量'");
        LoadAccountSettings(db(), ui, ws->settings);
        // Taken after loading, so the test compares with whatever the program makes of an odd
        // value and needs no assumption about how it is read.
        const WorkingSettings before = ws->settings;
        const QStringList formatsBefore = formats();
        // The view is tried with three kinds of period, since a divider that changed unnoticed
        // might move the start of one kind and not of another.
        for (const int kind : {PeriodYear, PeriodMonth, PeriodWeek}) {
            SCOPED_TRACE(kind);
            ws->view.TimeStep = kind;
            ws->view.ViewDates.start = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
            PeriodStart(PeriodSettingsOf(ws->settings), kind, ws->view.ViewDates.start);
            // Read after PeriodStart has run with the stored dividers. A save that changed a
            // divider and realigned the view would give another start than this.
            const QDateTime start = ws->view.ViewDates.start;
            open();
            tab(1);
            click("chkIME_3");
            click("cmdOK");
            ASSERT_FALSE(dialog->isVisible()) << ui.lastMessage().toStdString();
            // The stored text itself must survive, not just a number near it: "-3" stays "-3".
            EXPECT_EQ(stored(key), QString::fromLatin1(c.value));
            EXPECT_EQ(ws->settings.MDivider, before.MDivider);
            EXPECT_EQ(ws->settings.WDivider, before.WDivider);
            EXPECT_EQ(ws->settings.DDivider, before.DDivider);
            EXPECT_EQ(ws->settings.Decimals, before.Decimals);
            EXPECT_EQ(ws->settings.QuantityFormat, before.QuantityFormat);
            EXPECT_EQ(formats(), formatsBefore);
            EXPECT_EQ(ws->view.ViewDates.start, start);
            dialog.reset();
        }
        // With the value proven to be kept, the user now picks an entry, and from here on it is
        // handled like any other choice.
        open();
        tab(4);
        choose(QString::fromLatin1(c.list), c.picked);
        click("cmdOK");
        ASSERT_FALSE(dialog->isVisible()) << ui.lastMessage().toStdString();
        EXPECT_EQ(stored(key), QString::fromLatin1(c.pickedValue));
        dialog.reset();
        // Removes the key so that the next row meets the other dividers as never stored. Otherwise
        // the 28 picked in one row would still be in force while another key is tested.
        db().exec("DELETE FROM 系统信息表 WHERE Type=?", {key});
        LoadAccountSettings(db(), ui, ws->settings);
    }
}

// Each round pairs one bad text with a valid change on another page. The valid change must not get
// through, which shows that a refused value stops the whole save.
TEST_F(OptionsDialog, BadNumbersFailTheSaveAndChangeNothing)
{
    const QList<std::pair<const char *, const char *>> bad = {
        {"txtTimeLimit_0", "abc"}, {"txtTimeLimit_1", ""}, {"txtBorder_2", "x"}, {"txtRange", "25:00"}};
    for (const auto &[name, text] : bad) {
        SCOPED_TRACE(name);
        const QString feedBefore = stored("AutoFeed");
        open();
        tab(1);
        click("chkIME_3");
        // The two time limits are on page 0, the border and the time of day on page 4. The page is
        // brought forward before typing because pages not in front are disabled.
        tab(QString::fromLatin1(name).startsWith("txtTimeLimit") ? 0 : 4);
        type(name, text);
        ui.clear();
        click("cmdOK");
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.first().text, kInvalidNumber);
        EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
        EXPECT_EQ(stored("AutoFeed"), feedBefore);
        // Holds in all four rounds, since no round may save the cleared box.
        EXPECT_TRUE(ws->settings.AutoFeed);
        dialog.reset();
    }
}

// A value refused as typed is shown where it was typed: 应用 pressed on another page brings the
// box's page forward with the box focused and its text kept, and the corrected value then saves.
TEST_F(OptionsDialog, ARefusedValueIsShownInItsBoxOnItsPage)
{
    // The edit is made on page, and 应用 is pressed while from is in front. kept is the text left in
    // the box after the refusal: " 3x " comes back trimmed as "3x", but it is not replaced by the
    // old value.
    const struct
    {
        int from;
        const char *box;
        const char *bad;
        const char *kept;
        int page;
        const char *good;
        const char *key;
        const char *stored;
    } cases[] = {{4, "txtTimeLimit_0", " 3x ", "3x", 0, "45", "ManTimeLimit", "45"},
                 {1, "txtTimeLimit_1", "", "", 0, "12", "OperTimeLimit", "12"},
                 {0, "txtBorder_3", "x", "x", 4, "20", "Border3", "20"},
                 {0, "txtRange", "25:00", "25:00", 4, "8:30", "TDivider", "08:30"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        open();
        tab(c.page);
        type(c.box, QString::fromUtf8(c.bad));
        tab(c.from);
        ui.clear();
        click("cmdApply");
        // Exactly one message; the refusal is not followed by a second one about the failed save.
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.lastMessage(), kInvalidNumber);
        auto *tabs = control<QTabWidget>(QStringLiteral("tbsOptions"));
        EXPECT_EQ(tabs->currentIndex(), c.page);
        auto *box = control<QLineEdit>(QString::fromLatin1(c.box));
        EXPECT_EQ(dialog->focusWidget(), box);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.kept));
        // The page was disabled while another was in front, so showing it must also make its box
        // usable again.
        EXPECT_TRUE(box->isEnabled());

        // Typed without choosing the page first, because the refusal has already brought it
        // forward.
        type(c.box, QString::fromUtf8(c.good));
        ui.clear();
        click("cmdApply");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(stored(c.key), QString::fromUtf8(c.stored));
        dialog.reset();
    }
}

// A start account set that is not made (the question answered No, or a path where no file can be
// made) leaves the user in the path box on its page, the path kept, with the dialog open.
TEST_F(OptionsDialog, AStartPathWhoseSetIsNotMadeIsShownInItsBox)
{
    // A folder under the very name the set is to have, so making a file there fails even after a
    // Yes.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken")));
    const struct
    {
        const char *path;   // under the test folder
        MsgAnswer answer;
        // The message that follows the question, or nullptr where a No ends the matter and no
        // further text is checked.
        const char *message;
    } cases[] = {{"none/new.dat", MsgAnswer::No, nullptr},
                 {"taken", MsgAnswer::Yes, "对不起!无法创建数据库,可能是无权访问指定的路径."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QString typed = dir.filePath(QString::fromUtf8(c.path));
        open();
        click("optDataPath_1");
        type("txtDataAddress", typed);
        // Leaves the path's page before saving; page 0 being in front afterwards is then the
        // dialog's doing.
        tab(4);
        ui.clear();
        ui.answer(c.answer);
        click("cmdOK");
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.first().text, kAskCreate);
        if (c.message) {
            EXPECT_EQ(ui.lastMessage(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(control<QTabWidget>(QStringLiteral("tbsOptions"))->currentIndex(), 0);
        auto *box = control<QLineEdit>(QStringLiteral("txtDataAddress"));
        EXPECT_EQ(dialog->focusWidget(), box);
        EXPECT_EQ(box->text(), typed);
        EXPECT_EQ(storeValue("DataPath"), "<none>");
        dialog.reset();
    }
}

TEST_F(OptionsDialog, AFailureInsideTheSaveRollsBackTheAccountSetAndTheWorkingCopies)
{
    // The store refuses the week divider, well after the other settings were written.
    db().exec("CREATE TRIGGER refuse_week BEFORE UPDATE ON 系统信息表 WHEN NEW.Type='WDivider' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Writing a setting may update a row or add one, depending on whether the key was stored
    // before. A trigger for each way makes the refusal certain.
    db().exec("CREATE TRIGGER refuse_week_new BEFORE INSERT ON 系统信息表 WHEN NEW.Type='WDivider' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QString feed = stored("AutoFeed");
    const QString limit = stored("ManTimeLimit");
    const QDateTime start = ws->view.ViewDates.start;
    open();
    tab(0);
    // The edits reach different places: the mode renames columns and titles, the decimals change
    // formats, the others are plain settings. A rollback that missed one of these would leave a
    // trace checked below.
    click("optAppliance_1");
    type("txtTimeLimit_0", "99");
    tab(1);
    click("chkIME_3");
    tab(4);
    choose("cboRange_1", 6);
    choose("cboDecimals", 4);
    click("cmdOK");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(stored("AutoFeed"), feed);
    EXPECT_EQ(stored("ManTimeLimit"), limit);
    EXPECT_EQ(stored("OperMode"), "<none>");
    // The new mode would have retitled the party columns to 提货人, so a count of 0 shows that the
    // titles went back together with the settings.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 项目信息表 WHERE 主题='提货人'").toInt(), 0);
    EXPECT_TRUE(ws->settings.AutoFeed);
    // The working copies are in memory, where a rollback of the database does not reach, so they
    // are checked apart from the stored values.
    EXPECT_EQ(ws->settings.ManTimeLimit, 30);
    EXPECT_EQ(ws->settings.OperMode, 0);
    EXPECT_EQ(ws->settings.OperModeWord, "领料");
    EXPECT_EQ(ws->settings.Decimals, 2);
    EXPECT_EQ(ws->view.ViewDates.start, start);
    // The settings store lies outside the transaction of the account set and must not have been
    // written before that succeeded.
    EXPECT_EQ(storeValue("AppMode"), "<none>");
}

TEST_F(OptionsDialog, AnotherWritersLockFailsTheSaveWithItsMessage)
{
    OpenOptions second;
    second.password = QStringLiteral("MORDWIX");
    // A second connection to the same file, standing for another user at work.
    auto other = Database::open(path, second);
    // Left open during the save, so that the dialog cannot get the lock it needs for writing.
    other->beginTrans();
    open();
    tab(1);
    click("chkIME_3");
    click("cmdApply");
    other->rollback();
    EXPECT_TRUE(ui.messages.size() >= 1);
    EXPECT_EQ(ui.lastMessage(), kCannotLock);
    EXPECT_EQ(stored("AutoFeed"), "<none>");
}

// Walks through both answers to the question in one dialog: a No keeps it open with the path still
// typed, so the second 确定 asks again without new input.
TEST_F(OptionsDialog, TheStartAccountSetIsStoredOnlyWithASuccessfulSave)
{
    // The folder other is not made by the test, so making the set has to provide the folder too.
    const QString target = dir.filePath("other/new.dat");
    open();
    EXPECT_FALSE(control("txtDataAddress")->isEnabled());
    click("optDataPath_1");
    EXPECT_TRUE(control("txtDataAddress")->isEnabled());
    EXPECT_TRUE(control("cmdRemote")->isEnabled());
    type("txtDataAddress", target);

    // No: nothing is made and nothing stored.
    ui.answer(MsgAnswer::No);
    click("cmdOK");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ui.lastMessage(), kAskCreate);
    EXPECT_EQ(storeValue("AppMode"), "<none>");
    EXPECT_EQ(storeValue("DataPath"), "<none>");
    EXPECT_FALSE(QFileInfo::exists(target));

    // Yes: a usable account set is made there and both values are stored.
    ui.answer(MsgAnswer::Yes);
    click("cmdOK");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(storeValue("AppMode"), "1");
    EXPECT_EQ(storeValue("DataPath"), target);
    EXPECT_EQ(db().path(), path);   // the open account set stays open
    OpenOptions o;
    o.password = QStringLiteral("MORDWIX");
    // That the file exists would not be enough; opening it with the password shows that it is a
    // usable account set.
    EXPECT_NO_THROW(Database::open(target, o));

    open();
    // The new dialog takes the choice and the path from the settings store, as AppMode "1" and the
    // stored DataPath.
    EXPECT_TRUE(control<QAbstractButton>("optDataPath_1")->isChecked());
    EXPECT_EQ(control<QLineEdit>("txtDataAddress")->text(), target);
}

// A path typed relative to where the program happens to run names a file there; the next start may
// run elsewhere, so the file's full path is what is stored, for a set made by the save and for one
// that was there already.
TEST_F(OptionsDialog, ARelativeStartPathIsStoredAsTheFullPathOfItsFile)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("here")));
    { CreateAccountSet(dir.filePath("here/old.dat"), QStringLiteral("MORDWIX")).reset(); }
    // The current folder belongs to the whole process. The guard puts it back even if an assertion
    // leaves the test early; otherwise later tests would resolve relative paths elsewhere.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    // typed is entered as it stands, file is what it must come to, and asked tells whether the set
    // has to be made. "./here/../here/old.dat" comes to here/old.dat, which exists, so no question
    // is put; the blanks around fresh.dat are dropped.
    const struct
    {
        const char *typed;
        const char *file;
        bool asked;
    } cases[] = {{"here/new.dat", "here/new.dat", true},
                 {"./here/../here/old.dat", "here/old.dat", false},
                 {"  fresh.dat ", "fresh.dat", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        open();
        click("optDataPath_1");
        type("txtDataAddress", QString::fromUtf8(c.typed));
        if (c.asked)
            ui.answer(MsgAnswer::Yes);
        click("cmdOK");
        EXPECT_FALSE(dialog->isVisible()) << ui.lastMessage().toStdString();
        // Works both ways: a missing question fails the rows that make a set, and a question fails
        // the row whose set is there already.
        EXPECT_EQ(!ui.messages.isEmpty() && ui.messages.first().text == kAskCreate, c.asked);
        const QString full = QDir(dir.path()).absoluteFilePath(QString::fromUtf8(c.file));
        EXPECT_TRUE(QFileInfo(full).isFile());
        EXPECT_EQ(storeValue("DataPath"), full);
        dialog.reset();
    }
}

// A settings store that cannot be written: the start choice is not stored, and the dialog says so
// and stays open instead of closing as if it were saved.
TEST_F(OptionsDialog, AStartChoiceTheSettingsStoreCannotTakeIsSaidAndKeepsTheDialogOpen)
{
    // The set is made beforehand, so no question about creating it comes up and the message
    // checked below is about the settings store.
    const QString target = dir.filePath("other.dat");
    { CreateAccountSet(target, QStringLiteral("MORDWIX")).reset(); }
    const QString storeFile = RegistrySettings(ws->core.AppRegKey).fileName();
    ImmutableFile locked(storeFile);
    // Without a file that truly refuses writing, the save would succeed and the test would prove
    // nothing.
    if (!locked.ok())
        GTEST_SKIP() << "the file system here cannot make a file immutable";
    open();
    click("optDataPath_1");
    type("txtDataAddress", target);
    click("cmdOK");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!无法写入设置文件,下次启动时打开的帐套未能保存.\n") + storeFile);
    EXPECT_EQ(ui.messages.value(ui.messages.size() - 1).icon, MsgIcon::Warning);
    dialog.reset();
    EXPECT_EQ(storeValue("AppMode"), "<none>");
    EXPECT_EQ(storeValue("DataPath"), "<none>");
}

// The set for the next start is made during the save and has to disappear again when the save
// fails, or a file nobody chose to keep would stay behind.
TEST_F(OptionsDialog, AFailedSaveLeavesTheStartChoiceAndRemovesTheFileItMade)
{
    db().exec("CREATE TRIGGER refuse_feed BEFORE UPDATE ON 系统信息表 WHEN NEW.Type='AutoFeed' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Covers a set in which AutoFeed has no row yet. The test does not touch that box; the save
    // writes the key all the same and fails on it.
    db().exec("CREATE TRIGGER refuse_feed_new BEFORE INSERT ON 系统信息表 WHEN NEW.Type='AutoFeed' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QString target = dir.filePath("made.dat");
    open();
    click("optDataPath_1");
    type("txtDataAddress", target);
    ui.answer(MsgAnswer::Yes);
    click("cmdOK");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(storeValue("AppMode"), "<none>");
    EXPECT_EQ(storeValue("DataPath"), "<none>");
    // The Yes allowed the file to be made, so its absence here is the work of the failed save.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(OptionsDialog, ShieldingGoodsInformationForcesFilteringOn)
{
    // Set in memory only, which is enough because the dialog fills its controls from the working
    // settings.
    ws->settings.AutoFilt = false;
    ws->settings.ShieldMode = 0;
    open();
    tab(1);
    auto *filter = control<QCheckBox>("chkIME_2");
    EXPECT_FALSE(filter->isChecked());
    // With this shield mode filtering is not a free choice, so the box is ticked and locked.
    click("optShieldMode_2");
    EXPECT_TRUE(filter->isChecked());
    EXPECT_FALSE(filter->isEnabled());
    // Leaving the mode gives back the user's own setting, unticked, and not just the use of the
    // box.
    click("optShieldMode_0");
    EXPECT_TRUE(filter->isEnabled());
    EXPECT_FALSE(filter->isChecked());
    click("optShieldMode_2");
    click("cmdApply");
    // A locked box is saved too, with the forced value.
    EXPECT_EQ(stored("AutoFilt"), "-1");
}

TEST_F(OptionsDialog, ApplicationModeRenamesTheOutPartyWordsFromTheProgramsDefinitions)
{
    // A user column of the out-register holds the word; it keeps its name.
    db().addField("出库记录表", FieldDef::text("领料备注", 20));
    // Makes the new field known as a user column, so that the rebuild below includes it in the
    // register. Its name begins with the mode's word: replacing 领料 as plain text throughout the
    // register would turn it into 提货备注.
    SetSysValue("ActionEX1", "领料备注,,", db(), ui);
    LoadAccountSettings(db(), ui, ws->settings);
    RebuildRegisterQueries(1, db(), ws->settings);
    open();
    click("optAppliance_1");
    click("cmdApply");
    QStringList columns = db().columnNames("出库登记表");
    EXPECT_TRUE(columns.contains("提货人")) << columns.join(',').toStdString();
    EXPECT_TRUE(columns.contains("提货单位"));
    EXPECT_TRUE(columns.contains("领料备注"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 项目信息表 WHERE 主题 IN ('领料人','领料单位')").toInt(), 0);
    EXPECT_GT(db().scalar("SELECT count(*) FROM 项目信息表 WHERE 主题 IN ('提货人','提货单位')").toInt(), 0);
    EXPECT_EQ(ws->settings.OperModeWord, "提货");

    // A later rebuild of the views keeps the word.
    RebuildRegisterQueries(1, db(), ws->settings);
    // The renamed columns must come from the stored mode, not from a one-time change of the view
    // that the next rebuild would undo.
    EXPECT_TRUE(db().columnNames("出库登记表").contains("提货人"));

    // Mode 2 uses the same word as mode 1, so the stored number changes while the column names
    // stay.
    click("optAppliance_2");
    click("cmdApply");
    EXPECT_EQ(stored("OperMode"), "2");
    EXPECT_TRUE(db().columnNames("出库登记表").contains("提货人"));
    // The way back restores 领料 and again passes over the user column.
    click("optAppliance_0");
    click("cmdApply");
    columns = db().columnNames("出库登记表");
    EXPECT_TRUE(columns.contains("领料人"));
    EXPECT_TRUE(columns.contains("领料备注"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 项目信息表 WHERE 主题 IN ('提货人','提货单位')").toInt(), 0);
}

// An older account set whose stock-out records hold a user field named as the other mode's party
// column: the change of mode would show the field under the party's title, so it is refused with
// the name, and the mode, the register and the column titles stay as they were.
TEST_F(OptionsDialog, AModeWhosePartyColumnAUserFieldHoldsIsRefused)
{
    db().addField("出库记录表", FieldDef::text("提货单位", 20));
    // Makes the added field a user column, so the register already shows a 提货单位 before the mode is
    // changed.
    SetSysValue("ActionEX1", "提货单位,,0", db(), ui);
    LoadAccountSettings(db(), ui, ws->settings);
    RebuildRegisterQueries(1, db(), ws->settings);
    open();
    click("optAppliance_1");
    ui.clear();
    click("cmdApply");
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.lastMessage().contains("提货单位")) << ui.lastMessage().toStdString();
    EXPECT_EQ(stored("OperMode"), "<none>");
    EXPECT_EQ(ws->settings.OperModeWord, "领料");
    const QStringList columns = db().columnNames("出库登记表");
    EXPECT_TRUE(columns.contains("领料单位")) << columns.join(',').toStdString();
    // Just the user's own column; a second one of that name would mean the party column had been
    // renamed after all.
    EXPECT_EQ(columns.count("提货单位"), 1);
    EXPECT_GT(db().scalar("SELECT count(*) FROM 项目信息表 WHERE 主题 = '领料单位'").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 项目信息表 WHERE 主题 = '提货单位'").toInt(), 0);
}

// Positions can be given up only by dropping the column with its contents, hence the question.
// Turning them on adds the column.
TEST_F(OptionsDialog, KitPositionsAreDroppedOnlyAfterAYes)
{
    const QString kit = QStringLiteral("套件配置表");
    ASSERT_FALSE(FieldExists(&db(), kit, "Position"));
    open();
    tab(4);
    click("chkMultiPos");
    click("cmdApply");
    EXPECT_TRUE(FieldExists(&db(), kit, "Position"));
    EXPECT_TRUE(ws->settings.MultiPos);
    // A row with a position in it, to show that a No keeps the contents and that a Yes takes the
    // column but not the row.
    db().exec("INSERT INTO 套件配置表 (CID, GID, Qty, Position) VALUES (1, 2, 1, 'A1')");

    click("chkMultiPos");
    ui.answer(MsgAnswer::No);
    click("cmdApply");
    EXPECT_EQ(ui.lastMessage(), kAskDropPositions);
    EXPECT_TRUE(FieldExists(&db(), kit, "Position"));
    EXPECT_EQ(db().scalar("SELECT Position FROM 套件配置表").toString(), "A1");

    // No new click is needed: after the No the box is still cleared, so the next 应用 puts the same
    // question again.
    ui.answer(MsgAnswer::Yes);
    click("cmdApply");
    EXPECT_FALSE(FieldExists(&db(), kit, "Position"));
    EXPECT_FALSE(ws->settings.MultiPos);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 套件配置表").toInt(), 1);
}

// Starts on the last page, so the first step also shows that the walk goes round to page 0.
TEST_F(OptionsDialog, CtrlTabWalksTheTabsForwardOnly)
{
    open();
    auto *tabs = control<QTabWidget>("tbsOptions");
    tab(4);
    QWidget *focus = control("txtWrapWidth");
    // The key is sent to a box inside the page, as when a user is typing there, and must still
    // reach the tabs.
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(tabs->widget(0)->isEnabled());
    // Only the page in front is enabled, so the keyboard has to switch pages over just as a click
    // on a tab does.
    EXPECT_FALSE(tabs->widget(4)->isEnabled());
    QWidget *first = control("txtTimeLimit_0");
    first->setFocus();
    // Qt reports Tab with Shift as Backtab, so this is Ctrl+Shift+Tab, and it must not move to
    // another page.
    QTest::keyClick(first, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    QTest::keyClick(first, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
}

// 应用 makes its changes final; 取消 drops what was changed after it.
TEST_F(OptionsDialog, CancelKeepsWhatApplyStored)
{
    open();
    tab(1);
    click("chkIME_3");
    click("cmdApply");
    // Changed after the save and never applied, so AutoFormat keeps the "-1" that 应用 wrote.
    click("chkIME_4");
    click("cmdCancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored("AutoFeed"), "0");
    EXPECT_EQ(stored("AutoFormat"), "-1");
}

} // namespace
} // namespace kv::test
