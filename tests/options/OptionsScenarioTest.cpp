// The general pages of 系统选项 worked through as a user does: every control changed and saved, the
// saved values read back by a new opening of the account set and shown again, the dialog's keys, the
// period start that follows new dividers, and the browse button of the start account set.
#include "OptionsFixture.h"

#include "core/Periods.h"
#include "options/BillNoStyle.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FileDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRadioButton>

namespace kv::test {
namespace {

// Drives the options dialog through its own controls and checks each result in up to three places:
// the stored rows, the working settings in memory, and a newly opened dialog. The three small
// readers return what a control shows, while the base fixture supplies opening, clicking and
// typing. A test first brings the settings and view to a known state, then opens the dialog,
// changes controls, and saves with Apply or OK. Answers to questions and handlers for modal
// windows have to be queued before the click that raises them, since that click does not return
// until the window is closed.
class OptionsScenario : public OptionsFixture
{
public:
    using OptionsFixture::choose;
    using OptionsFixture::type;

protected:
    // QAbstractButton is the common base of check boxes and radio buttons, so one reader serves
    // both kinds.
    bool checked(const QString &name) { return control<QAbstractButton>(name)->isChecked(); }
    QString text(const QString &name) { return control<QLineEdit>(name)->text(); }
    // Counted from 0, unlike the stored dividers: December is index 11 here and 12 in the store.
    int index(const QString &name) { return control<QComboBox>(name)->currentIndex(); }
};

// A click on a check box only toggles it, so the expected forms depend on the state a fresh
// account set starts in. The backup boxes start clear and end as -1, while the check, shield and
// IME boxes start ticked and end as 0.
TEST_F(OptionsScenario, EveryGeneralSettingSavedIsReadBackByTheNextOpeningAndShownAgain)
{
    open();
    tab(0);
    click("optAppliance_2");
    choose("cboCost", 1);
    type("txtTimeLimit_0", "45");
    type("txtTimeLimit_1", "7");
    for (const char *box : {"chkBackUp_0", "chkBackUp_1", "chkBackUp_2"})
        click(box);
    tab(1);
    click("chkCheck_0");
    click("chkCheck_1");
    click("optCancel_1");
    click("optShieldMode_1");
    click("chkShield_0");
    click("chkShield_1");
    for (int i = 0; i < 6; ++i)
        click(QStringLiteral("chkIME_%1").arg(i));
    tab(4);
    click("chkSchedule");
    click("chkAutoReport");
    type("txtWrapWidth", "25");
    choose("cboDecimals", 4);
    for (int i = 0; i < 4; ++i)
        type(QStringLiteral("txtBorder_%1").arg(i), QString::number(11 + i));
    // The month and day lists begin at January and the 1st, so index 11 is stored as 12 and index
    // 14 as 15. The weekday list begins at Monday but is stored on another count: index 4, Friday,
    // becomes 6.
    choose("cboRange_0", 11);   // December
    choose("cboRange_1", 4);    // Friday
    choose("cboRange_2", 14);   // the 15th
    // Typed without the leading zero on purpose: the store, and later the reopened box, must both
    // give 06:05.
    type("txtRange", "6:05");
    click("cmdOK");
    // The dialog closes only on a successful save, so a failure stops the test here and prints the
    // last message shown to the user.
    ASSERT_FALSE(dialog->isVisible()) << ui.lastMessage().toStdString();

    // The stored forms, each key in its own.
    const QList<std::pair<const char *, const char *>> forms = {
        {"OperMode", "2"},      {"CostMode", "1"},      {"ManTimeLimit", "45"}, {"OperTimeLimit", "7"},
        {"AutoBackup", "-1"},   {"AutoCompress", "-1"}, {"AffirmNeeded", "-1"}, {"AutoUpdate0", "0"},
        {"AutoUpdate1", "0"},   {"CancelStrict", "1"},  {"ShieldMode", "1"},    {"OperShield", "0"},
        {"CustShield", "0"},    {"AutoIME", "0"},       {"AutoCapital", "0"},   {"AutoFilt", "0"},
        {"AutoFeed", "0"},      {"AutoFormat", "0"},    {"AutoSize", "0"},      {"AutoRoll", "True"},
        {"NoneSchedule", "True"}, {"AutoReport", "True"}, {"WrapWidth", "25"},  {"Decimals", "4"},
        {"Border0", "11"},      {"Border1", "12"},      {"Border2", "13"},      {"Border3", "14"},
        {"MDivider", "12"},     {"WDivider", "6"},      {"DDivider", "15"},     {"TDivider", "06:05"},
    };
    // EXPECT rather than ASSERT, so one run reports every key that differs. AutoRoll is in the
    // list though no step above touches it; it must come out as True all the same.
    for (const auto &[key, form] : forms)
        EXPECT_EQ(stored(QString::fromLatin1(key)), QString::fromLatin1(form)) << key;

    // The working copies the save assigned are what an opening of the account set reads.
    const WorkingSettings &s = ws->settings;
    WorkingSettings r;
    // Cleared first, so the check after loading sees only complaints raised by the load itself.
    ui.clear();
    LoadAccountSettings(db(), ui, r);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(s.OperMode, 2);
    EXPECT_EQ(s.OperModeWord, "提货");
    EXPECT_EQ(s.ManTimeLimit, 45);
    EXPECT_EQ(s.OperTimeLimit, 7);
    // Derived from Decimals rather than typed: index 4 gives four places after the point.
    EXPECT_EQ(s.QuantityFormat, "0.0000");
    EXPECT_EQ(s.TDivider, QTime(6, 5));
    // Lists the compared members by hand, so a new setting is not covered until it is added here.
    // AlphaNo and MultiPos are included although this test does not change them.
    const auto same = [](const WorkingSettings &a) {
        return std::make_tuple(a.OperMode, a.CostMode, a.ManTimeLimit, a.OperTimeLimit, a.AutoBackup, a.AutoCompress,
                               a.AffirmNeeded, a.AutoUpdate[0], a.AutoUpdate[1], a.CancelStrict, a.ShieldMode,
                               a.OperShield, a.CustShield, a.AutoIME, a.AutoCapital, a.AutoFilt, a.AutoFeed,
                               a.AutoFormat, a.AutoSize, a.AutoRoll, a.NoneSchedule, a.AutoReport, a.WrapWidth,
                               a.Decimals, a.QuantityFormat, a.MDivider, a.WDivider, a.DDivider, a.TDivider,
                               a.OperModeWord, a.AlphaNo, a.MultiPos);
    };
    // Compares what the save put in memory with what a load makes of the stored rows. A failure
    // says only that they differ, not which member; the single checks above help to narrow it
    // down.
    EXPECT_TRUE(same(s) == same(r));

    // Opened again, the dialog shows every value.
    dialog.reset();
    // Replaces the saved copy with the loaded one, so the reopened dialog is filled from values
    // that went through the store.
    ws->settings = r;
    open();
    EXPECT_TRUE(checked("optAppliance_2"));
    EXPECT_EQ(index("cboCost"), 1);
    EXPECT_EQ(text("txtTimeLimit_0"), "45");
    EXPECT_EQ(text("txtTimeLimit_1"), "7");
    for (const char *box : {"chkBackUp_0", "chkBackUp_1", "chkBackUp_2"})
        EXPECT_TRUE(checked(box)) << box;
    for (const char *box : {"chkCheck_0", "chkCheck_1", "chkShield_0", "chkShield_1"})
        EXPECT_FALSE(checked(box)) << box;
    EXPECT_TRUE(checked("optCancel_1"));
    EXPECT_TRUE(checked("optShieldMode_1"));
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(checked(QStringLiteral("chkIME_%1").arg(i))) << i;
    tab(1);
    EXPECT_TRUE(control("chkIME_2")->isEnabled());
    EXPECT_TRUE(checked("chkSchedule"));
    EXPECT_TRUE(checked("chkAutoReport"));
    EXPECT_TRUE(checked("chkAutoRoll"));
    EXPECT_EQ(text("txtWrapWidth"), "25");
    EXPECT_EQ(index("cboDecimals"), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text(QStringLiteral("txtBorder_%1").arg(i)), QString::number(11 + i));
    EXPECT_EQ(index("cboRange_0"), 11);
    EXPECT_EQ(index("cboRange_1"), 4);
    EXPECT_EQ(index("cboRange_2"), 14);
    EXPECT_EQ(text("txtRange"), "06:05");

    // Saved again unchanged, nothing moves.
    ui.clear();
    // Catches a value that drifts with each round of showing and saving. Friday, for instance,
    // must go from 6 to index 4 and back to 6.
    click("cmdApply");
    for (const auto &[key, form] : forms)
        EXPECT_EQ(stored(QString::fromLatin1(key)), QString::fromLatin1(form)) << key;
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(OptionsScenario, TimeLimitsWithDecimalsAreStoredAsTypedAndTakenRounded)
{
    struct Case
    {
        const char *typed, *stored;
        int taken;
    };
    // Halves go to the even neighbour: 12.5 is taken as 12 but 13.5 as 14. The stored text keeps
    // the fraction yet drops outer spaces and a useless zero, so 20.0 is stored as 20.
    const QList<Case> cases = {{"12.5", "12.5", 12}, {"13.5", "13.5", 14}, {" 0 ", "0", 0}, {"20.0", "20", 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        open();
        type("txtTimeLimit_1", QString::fromLatin1(c.typed));
        click("cmdApply");
        EXPECT_EQ(stored("OperTimeLimit"), QString::fromLatin1(c.stored));
        EXPECT_EQ(ws->settings.OperTimeLimit, c.taken);
        // The box keeps the user's own writing apart from outer spaces: it still shows 20.0 where
        // the store holds 20.
        EXPECT_EQ(text("txtTimeLimit_1"), QString::fromLatin1(c.typed).trimmed());
        // The next opening reads the same whole number, without a complaint.
        WorkingSettings r;
        ui.clear();
        LoadAccountSettings(db(), ui, r);
        // The store holds 12.5, so loading has to round the same way as saving did, or the limit
        // would change at the next opening.
        EXPECT_EQ(r.OperTimeLimit, c.taken);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        dialog.reset();
    }
}

TEST_F(OptionsScenario, EnterSavesAndClosesEscClosesWithoutSaving)
{
    open();
    tab(4);
    type("txtWrapWidth", "40");
    QTest::keyClick(control("txtWrapWidth"), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    // Expects no stored value at all, so this half must run before the one that saves WrapWidth.
    EXPECT_EQ(stored("WrapWidth"), "<none>");

    open();
    tab(4);
    type("txtWrapWidth", "40");
    QTest::keyClick(control("txtWrapWidth"), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored("WrapWidth"), "40");
    EXPECT_EQ(ws->settings.WrapWidth, 40);

    // A value that does not convert keeps the dialog open under Enter too.
    open();
    type("txtTimeLimit_0", "x");
    QTest::keyClick(control("txtTimeLimit_0"), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ui.lastMessage(), kInvalidNumber);
}

TEST_F(OptionsScenario, TheCurrentPeriodStartFollowsTheNewDividers)
{
    struct Case
    {
        const char *what;
        int kind;
        // Protected members cannot be reached through a base class reference from the test's
        // derived class. The public using-declarations in the fixture are what let these lambdas
        // call choose and type on t.
        std::function<void(OptionsScenario &)> act;
        QDateTime expected;
    };
    // Wednesday 16 December 2026, 10:00.
    const QDateTime shown(QDate(2026, 12, 16), QTime(10, 0));
    // The expected start is the latest boundary not after the shown moment. The 16th is a
    // Wednesday, so a week from Thursday began on the 10th, not the 17th, and a month from the
    // 20th began on 20 November.
    const QList<Case> cases = {
        {"week from Sunday", PeriodWeek, [](OptionsScenario &t) { t.choose("cboRange_1", 6); },
         QDateTime(QDate(2026, 12, 13), QTime(0, 0))},
        {"week from Thursday", PeriodWeek, [](OptionsScenario &t) { t.choose("cboRange_1", 3); },
         QDateTime(QDate(2026, 12, 10), QTime(0, 0))},
        {"month from the 20th", PeriodMonth, [](OptionsScenario &t) { t.choose("cboRange_2", 19); },
         QDateTime(QDate(2026, 11, 20), QTime(0, 0))},
        {"year from April", PeriodYear, [](OptionsScenario &t) { t.choose("cboRange_0", 3); },
         QDateTime(QDate(2026, 4, 1), QTime(0, 0))},
        {"day from 08:30", PeriodDay, [](OptionsScenario &t) { t.type("txtRange", "8:30"); },
         QDateTime(QDate(2026, 12, 16), QTime(8, 30))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left its dividers in memory and only its rows were deleted, so the
        // settings are loaded anew before the dialog opens.
        LoadAccountSettings(db(), ui, ws->settings);
        // The kind decides which divider matters for the start. Both view values are set again
        // because the OK of the previous case moved the start.
        ws->view.TimeStep = c.kind;
        ws->view.ViewDates.start = shown;
        open();
        tab(4);
        c.act(*this);
        click("cmdOK");
        ASSERT_FALSE(dialog->isVisible()) << ui.lastMessage().toStdString();
        EXPECT_EQ(ws->view.ViewDates.start, c.expected);
        dialog.reset();
        // Back to the dividers of a fresh account set for the next case.
        for (const char *key : {"MDivider", "WDivider", "DDivider", "TDivider"})
            db().exec("DELETE FROM 系统信息表 WHERE Type=?", {QString::fromLatin1(key)});
    }
}

// New dividers saved while the main window shows a period just inside the end of a year, of
// February in a leap year and of a month: the period start moves back across that end, worked out
// by hand (a moment before the new boundary belongs to the period before it).
TEST_F(OptionsScenario, TheCurrentPeriodStartFollowsTheNewDividersAcrossYearAndMonthEnds)
{
    struct Case
    {
        const char *what;
        int kind;
        QDateTime shown;
        std::function<void(OptionsScenario &)> act;
        QDateTime expected;
    };
    // Dividers a case does not set keep their fresh values: January, Monday, the 1st and midnight.
    // With a day from 08:30, 05:00 on 1 March still belongs to the day before, which is 29
    // February in 2004 and 28 February in 2003. With 00:01, midnight of 1 January 2004 is one
    // minute early, so the year still starts in 2003.
    const QList<Case> cases = {
        {"month from the 20th, early January", PeriodMonth, QDateTime(QDate(2004, 1, 5), QTime(10, 0)),
         [](OptionsScenario &t) { t.choose("cboRange_2", 19); }, QDateTime(QDate(2003, 12, 20), QTime(0, 0))},
        {"year from March, on 29 February", PeriodYear, QDateTime(QDate(2004, 2, 29), QTime(10, 0)),
         [](OptionsScenario &t) { t.choose("cboRange_0", 2); }, QDateTime(QDate(2003, 3, 1), QTime(0, 0))},
        {"day from 08:30, early 1 March of a leap year", PeriodDay, QDateTime(QDate(2004, 3, 1), QTime(5, 0)),
         [](OptionsScenario &t) { t.type("txtRange", "8:30"); }, QDateTime(QDate(2004, 2, 29), QTime(8, 30))},
        {"day from 08:30, early 1 March of another year", PeriodDay, QDateTime(QDate(2003, 3, 1), QTime(5, 0)),
         [](OptionsScenario &t) { t.type("txtRange", "8:30"); }, QDateTime(QDate(2003, 2, 28), QTime(8, 30))},
        {"day from 00:01, New Year's midnight", PeriodDay, QDateTime(QDate(2004, 1, 1), QTime(0, 0)),
         [](OptionsScenario &t) { t.type("txtRange", "0:01"); }, QDateTime(QDate(2003, 12, 31), QTime(0, 1))},
        {"year from January at 00:01, New Year's midnight", PeriodYear, QDateTime(QDate(2004, 1, 1), QTime(0, 0)),
         [](OptionsScenario &t) { t.type("txtRange", "0:01"); }, QDateTime(QDate(2003, 1, 1), QTime(0, 1))},
        {"month from the 28th at 23:59, its first day", PeriodMonth, QDateTime(QDate(2004, 3, 28), QTime(0, 0)),
         [](OptionsScenario &t) {
             // Day and time act together as one boundary: midnight on 28 March comes before 23:59
             // that day, so the month still runs from 28 February.
             t.choose("cboRange_2", 27);
             t.type("txtRange", "23:59");
         },
         QDateTime(QDate(2004, 2, 28), QTime(23, 59))},
        {"week from Monday at 08:30, early on a Monday", PeriodWeek, QDateTime(QDate(2004, 3, 1), QTime(5, 0)),
         [](OptionsScenario &t) { t.type("txtRange", "8:30"); }, QDateTime(QDate(2004, 2, 23), QTime(8, 30))},
        {"month from the 1st, the last second of a year", PeriodMonth, QDateTime(QDate(2003, 12, 31), QTime(23, 59, 59)),
         [](OptionsScenario &t) { t.choose("cboRange_2", 0); }, QDateTime(QDate(2003, 12, 1), QTime(0, 0))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoadAccountSettings(db(), ui, ws->settings);
        ws->view.TimeStep = c.kind;
        ws->view.ViewDates.start = c.shown;
        open();
        tab(4);
        c.act(*this);
        click("cmdOK");
        ASSERT_FALSE(dialog->isVisible()) << ui.lastMessage().toStdString();
        EXPECT_EQ(ws->view.ViewDates.start, c.expected);
        dialog.reset();
        // The rows must go before the next round loads its settings, or this case's dividers would
        // be added to the next one's.
        for (const char *key : {"MDivider", "WDivider", "DDivider", "TDivider"})
            db().exec("DELETE FROM 系统信息表 WHERE Type=?", {QString::fromLatin1(key)});
    }
}

TEST_F(OptionsScenario, AFailedNumberConversionFailsTheSaveAndKeepsTheDialogOpen)
{
    open();
    tab(4);
    click("chkTNStyle");
    ui.answer(MsgAnswer::Yes);
    click("cmdApply");
    // Preconditions for the rest: numbers are kept as text, and AutoFeed has a known stored value
    // to compare with after the failed save.
    ASSERT_TRUE(ws->settings.AlphaNo);
    ASSERT_EQ(stored("AutoFeed"), "-1");
    // Two numbers that would become one.
    db().exec("INSERT INTO 入库记录表 (ID, 入库单号) VALUES (1, 'A-0012'), (1, 'B-0012')");

    tab(1);
    // AutoFeed has nothing to do with numbers; it is changed only to show whether a failed
    // conversion holds back the other settings too.
    click("chkIME_3");
    tab(4);
    click("chkTNStyle");
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    click("cmdOK");
    EXPECT_TRUE(dialog->isVisible());
    // Asserted before first() and last(), which must not be called on an empty list. The question
    // and the final warning have at least one more message between them.
    ASSERT_GE(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages.first().text, kAskConvertNumbers);
    EXPECT_EQ(ui.lastMessage(), kConversionFailed);
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    // Nothing of the save was written; the box shows the stored style again.
    EXPECT_EQ(stored("AutoFeed"), "-1");
    EXPECT_TRUE(ws->settings.AutoFeed);
    EXPECT_TRUE(ws->settings.AlphaNo);
    EXPECT_EQ(stored("AlphaNo"), "True");
    EXPECT_TRUE(checked("chkTNStyle"));
    // Both documents must still carry their letters; converted, each would have been number 12.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 入库记录表 WHERE 入库单号 IN ('A-0012', 'B-0012')").toInt(), 2);

    // Declining the conversion saves the rest.
    click("chkTNStyle");
    ui.clear();
    ui.answer(MsgAnswer::No);
    click("cmdOK");
    EXPECT_FALSE(dialog->isVisible());
    // The tick removed before the failed save was still waiting in the open dialog, so this second
    // OK writes it without another click.
    EXPECT_EQ(stored("AutoFeed"), "0");
    EXPECT_EQ(stored("AlphaNo"), "True");
}

TEST_F(OptionsScenario, BrowseStartsInTheFolderOfTheStartAccountSetAndTakesTheChosenFile)
{
    // The start account set lies in a folder of its own, away from the open one.
    QDir(dir.path()).mkpath("share/sets");
    const QString folder = QDir(dir.filePath("share/sets")).absolutePath();
    // This local hides the fixture's stored() for the rest of the test; the saved path is read
    // with storeValue instead.
    const QString stored = folder + "/main.dat";
    const QString other = folder + "/other.KVD";
    QFile::copy(path, stored);
    QFile::copy(path, other);
    RegistrySettings(ws->core.AppRegKey).setSetting("AppMode", "1");
    // Written before the dialog opens, as the address box is expected to show it straight away.
    RegistrySettings(ws->core.AppRegKey).setSetting("DataPath", stored);
    open();
    EXPECT_EQ(text("txtDataAddress"), stored);

    QString startedIn;
    QString title;
    // Registered before the click, which returns only once the file dialog is closed. The handler
    // just records what it sees and rejects; the checks follow after the click.
    onModal<QFileDialog>([&](QFileDialog *d) {
        // Canonical paths on both sides, so a temporary folder reached through a symbolic link
        // still compares equal.
        startedIn = QDir(d->directory().absolutePath()).canonicalPath();
        title = d->windowTitle();
        d->reject();
    });
    click("cmdRemote");
    EXPECT_EQ(title, "指定帐套文件");
    EXPECT_EQ(startedIn, QDir(folder).canonicalPath());
    EXPECT_EQ(text("txtDataAddress"), stored);   // cancelled: unchanged

    onModal<QFileDialog>([&](QFileDialog *d) {
        chooseInDialog(*d, other);
        // QFileDialog declares accept() protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(d)->accept();
    });
    click("cmdRemote");
    // canonicalFilePath is empty for a file that does not exist, so an address that names no real
    // file fails here too.
    EXPECT_EQ(QFileInfo(text("txtDataAddress")).canonicalFilePath(), QFileInfo(other).canonicalFilePath());
    click("cmdOK");
    EXPECT_FALSE(dialog->isVisible()) << ui.lastMessage().toStdString();
    // Up to here only the box had changed; this shows that OK carried the chosen file into the
    // registry settings.
    EXPECT_EQ(QFileInfo(storeValue("DataPath")).canonicalFilePath(), QFileInfo(other).canonicalFilePath());
}

} // namespace
} // namespace kv::test
