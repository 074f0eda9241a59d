// Backing out of the options, the customization window, the user-tables browser and the plans window
// the ways a user does (取消, Esc, the title bar's close box) after changing things in them: the
// account set, the stored settings and the program's working settings are compared before and after.
#include "ScenarioFixture.h"

#include "core/WorkingSettings.h"
#include "options/frmCustomize.h"
#include "options/frmOptions.h"
#include "options/frmUsrTBLs.h"
#include "options/ui/CustomizeWindows.h"
#include "options/ui/OptionsWindows.h"
#include "planning/frmPlans.h"
#include "planning/ui/PlanningWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace kv::test {
namespace {

// How a window is left without saving.
enum class Leave { Button, Escape, CloseBox };

// Gives the text that SCOPED_TRACE attaches to a failure, so that a failed check inside a loop
// tells which way of leaving was being tried.
const char *leaveName(Leave how)
{
    switch (how) {
    case Leave::Button: return "button";
    case Leave::Escape: return "Esc";
    case Leave::CloseBox: return "close box";
    }
    // Reached only with a value outside the enum. The switch has no default, so a compiler can
    // still warn when a new way of leaving is added without a name.
    return "";
}

// The helpers work as a pair of snapshots: accountSet() and workingSettings() are taken before a
// window is opened and compared once it is gone. The tests hand whenModal a handler first and then
// click the menu entry, because the handler does its work while the modal window is up, before
// clickEntry returns.
class OptplanBackingOut : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerPlanningWindows(ws);
        registerOptionsWindows(ws);
        registerCustomizeWindows(ws);
    }
    // A user table of repairs with two rows.
    void prepare(Database &db) override
    {
        // ID numbers itself, which is why the inserts below name just the other two columns.
        db.createTable(QStringLiteral("维修记录"), {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("内容"), 20),
                                                  FieldDef::of(QStringLiteral("金额"), FieldType::Currency)});
        db.exec(QStringLiteral("INSERT INTO 维修记录 (内容, 金额) VALUES ('换轮胎', 120.5)"));
        db.exec(QStringLiteral("INSERT INTO 维修记录 (内容, 金额) VALUES ('补漆', 80)"));
    }

    // Every table's rows and the schema, as texts.
    QStringList accountSet()
    {
        // The sql column holds the CREATE text, so an added field or a dropped trigger changes the
        // snapshot even if no row does. Sorting by type and name keeps two snapshots comparable
        // line by line.
        QStringList all = rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
        // Names starting with sqlite belong to the engine, such as its autoincrement counters, so
        // the rows of those tables are not compared.
        for (const QString &table : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                         "AND name NOT LIKE 'sqlite%' ORDER BY name"))) {
            // 使用记录表 records who used the set when; it is no setting.
            if (table == u"使用记录表")
                continue;
            // The heading ties the rows to their table. Without it, a last row moved to the start
            // of the next table would give the same list, and an empty table would leave no trace
            // in this part.
            all << QStringLiteral("== ") + table;
            // Sorting by rowid keeps the order of rows stable between snapshots. A quote inside a
            // table name is doubled, so a"b is written as "a""b" and stays one identifier.
            all << rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
        }
        return all;
    }
    static QString workingSettings(const WorkingSettings &s)
    {
        // Flattens the settings into one comma-separated text, so a single comparison covers them
        // and a failure prints both sides. A field that is not listed here is not compared, so a
        // new working setting has to be added. The ActionEXDefs entries are joined with | to keep
        // them apart from the commas between fields.
        return QStringList{QString::number(s.OperMode), QString::number(s.CostMode), QString::number(s.ManTimeLimit),
                           QString::number(s.OperTimeLimit), QString::number(s.AffirmNeeded), QString::number(s.AutoFeed),
                           QString::number(s.AutoFilt), QString::number(s.ShieldMode), QString::number(s.CancelStrict),
                           QString::number(s.WrapWidth), QString::number(s.Decimals), s.QuantityFormat,
                           QString::number(s.MDivider), QString::number(s.WDivider), QString::number(s.DDivider),
                           s.TDivider.toString(), QString::number(s.MultiPos), s.ActionEXDefs.join(QLatin1Char('|'))}
            .join(QLatin1Char(','));
    }
    // Clicks a check or radio box on its indicator, where a user aims.
    static void clickBox(QWidget *window, const QString &name)
    {
        auto *box = window->findChild<QAbstractButton *>(name);
        // ASSERT_TRUE returns from this helper alone. The calling test records the failure and
        // carries on with its next step.
        ASSERT_TRUE(box) << name.toStdString();
        // The point is 6 pixels from the left edge at half height, so (6, 10) for a box 20 high.
        // The centre, which is the default, can lie beyond the caption when the layout stretches
        // the box, and a click there does not toggle it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // The button is used for Leave::Button alone; the other two ways ignore it.
    static void leave(QDialog &d, Leave how, QPushButton *button)
    {
        switch (how) {
        case Leave::Button:
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        case Leave::Escape:
            // The key goes to the widget holding the focus, as from a real keyboard, so a child
            // that swallows Esc would keep the window open and be noticed. The dialog itself gets
            // the key when nothing has the focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Escape);
            break;
        case Leave::CloseBox:
            d.close();
            break;
        }
    }
};

TEST_F(OptplanBackingOut, OptionsLeftWithoutSavingChangeNothing)
{
    // Neither the file nor its folder 分店 exists at the start, and the end of each pass checks that
    // both are still absent.
    const QString missing = folder.filePath(QStringLiteral("分店/storage.dat"));
    for (Leave how : {Leave::Button, Leave::Escape, Leave::CloseBox}) {
        SCOPED_TRACE(leaveName(how));
        // Taken anew in each pass, so a pass is measured against its own start and a failure
        // points to the way of leaving that caused it.
        const QStringList before = accountSet();
        const QString settingsBefore = workingSettings(workspace->settings);
        const QString appMode = setting(QStringLiteral("AppMode")), dataPath = setting(QStringLiteral("DataPath"));
        const QString exportPath = setting(QStringLiteral("ExportPath"));
        // Stays false if the window never opens. Without the check on it after the menu click, the
        // comparisons would pass with nothing having been tried.
        bool shown = false;
        whenModal<frmOptions>([&](frmOptions &o) {
            shown = true;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
            auto *cost = o.findChild<QComboBox *>(QStringLiteral("cboCost"));
            cost->setCurrentIndex(1);
            auto *limit = o.findChild<QLineEdit *>(QStringLiteral("txtTimeLimit_0"));
            limit->setFocus();
            // With the old text selected, the typed 45 replaces it and is not added to it.
            limit->selectAll();
            QTest::keyClicks(limit, QStringLiteral("45"));
            clickBox(&o, QStringLiteral("optDataPath_1"));
            // Confirms that the click took effect, since a click that missed would let the test
            // pass without a change to discard.
            EXPECT_TRUE(o.findChild<QAbstractButton *>(QStringLiteral("optDataPath_1"))->isChecked());
            auto *path = o.findChild<QLineEdit *>(QStringLiteral("txtDataAddress"));
            path->setText(missing);
            // The browse dialog cancelled leaves the typed path.
            whenModal<QFileDialog>([](QFileDialog &d) { static_cast<QDialog &>(d).reject(); });
            // The click opens the browse dialog, so the handler that rejects it has to be set
            // beforehand.
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdRemote")), Qt::LeftButton);
            EXPECT_EQ(path->text(), missing);
            auto *tabs = o.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            // A page is brought to the front before its boxes are clicked, because simulated
            // clicks are meant for visible widgets.
            tabs->setCurrentIndex(1);
            clickBox(&o, QStringLiteral("optShieldMode_0"));
            clickBox(&o, QStringLiteral("chkIME_3"));
            // The column titles: every shown column taken away, not saved with the page's own button.
            tabs->setCurrentIndex(2);
            // This local hides the outer flag of the same name for the rest of the handler; the
            // flag has already been set by then.
            auto *shown = o.findChild<QListWidget *>(QStringLiteral("lstSelected"));
            // Makes sure there are titles to take away, otherwise the zero count after the click
            // would prove nothing.
            ASSERT_GT(shown->count(), 0);
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdTitle_0")), Qt::LeftButton);
            EXPECT_EQ(shown->count(), 0);
            // A processing mode's attribute changed, not saved with the page's own button.
            tabs->setCurrentIndex(3);
            clickBox(&o, QStringLiteral("chkAvPrice"));
            tabs->setCurrentIndex(4);
            o.findChild<QComboBox *>(QStringLiteral("cboDecimals"))->setCurrentIndex(3);
            clickBox(&o, QStringLiteral("chkMultiPos"));
            // The box now differs from the working setting, which shows both that the click was
            // taken and that a tick alone does not reach the program's settings while the window
            // is open.
            EXPECT_NE(o.findChild<QAbstractButton *>(QStringLiteral("chkMultiPos"))->isChecked(), workspace->settings.MultiPos);
            // The choice made on the second page is still held after three changes of page, so it
            // is among the changes being abandoned here.
            EXPECT_TRUE(o.findChild<QAbstractButton *>(QStringLiteral("optShieldMode_0"))->isChecked());
            auto *wrap = o.findChild<QLineEdit *>(QStringLiteral("txtWrapWidth"));
            wrap->setFocus();
            wrap->selectAll();
            QTest::keyClicks(wrap, QStringLiteral("40"));
            leave(o, how, o.findChild<QPushButton *>(QStringLiteral("cmdCancel")));
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(shown);
        EXPECT_EQ(accountSet(), before);
        EXPECT_EQ(workingSettings(workspace->settings), settingsBefore);
        EXPECT_EQ(setting(QStringLiteral("AppMode")), appMode);
        EXPECT_EQ(setting(QStringLiteral("DataPath")), dataPath);
        EXPECT_EQ(setting(QStringLiteral("ExportPath")), exportPath);
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(missing).absolutePath()));
        // Leaving in these ways is expected to raise no message at all, neither an error nor a
        // question about saving.
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
}

// The start account set named in a folder that is not there yet: the save makes the folder for the
// new set's file, and a save that then fails takes both away again.
TEST_F(OptplanBackingOut, FailedSaveLeavesNoFolderMadeForTheStartSet)
{
    // Makes the save fail partway with a known text. This trigger refuses a change to an existing
    // AutoFeed row and the next one refuses a new row, so the save fails whichever of the two it
    // uses.
    db().exec(QStringLiteral("CREATE TRIGGER refuse_feed BEFORE UPDATE ON 系统信息表 WHEN NEW.Type='AutoFeed' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    db().exec(QStringLiteral("CREATE TRIGGER refuse_feed_new BEFORE INSERT ON 系统信息表 WHEN NEW.Type='AutoFeed' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QString branch = folder.filePath(QStringLiteral("分店"));
    // Two folder levels are absent, 分店 and 二号 inside it, so the clean-up has to remove more than
    // the file's own folder.
    const QString target = branch + QStringLiteral("/二号/storage.dat");
    bool stayed = false;
    whenModal<frmOptions>([&](frmOptions &o) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
        clickBox(&o, QStringLiteral("optDataPath_1"));
        ASSERT_TRUE(o.findChild<QRadioButton *>(QStringLiteral("optDataPath_1"))->isChecked());
        o.findChild<QLineEdit *>(QStringLiteral("txtDataAddress"))->setText(target);
        // The reply is set before the click on OK because the question is asked while that click
        // is being handled.
        ui.answer(MsgAnswer::Yes);   // 您指定的路径无数据库文件,是否创建?
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        // Read between OK and Cancel, as Cancel closes the window. True means the failed save left
        // the window open for another try.
        stayed = o.isVisible();
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
    EXPECT_TRUE(stayed);
    // The text given to RAISE in the triggers comes through as the message, which shows that the
    // save failed for the intended reason.
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("refused"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(branch));
    // The clean-up must stop at the folder that was there before the save.
    EXPECT_TRUE(QFileInfo::exists(folder.path()));
    EXPECT_EQ(setting(QStringLiteral("AppMode")), QString());
    EXPECT_EQ(setting(QStringLiteral("DataPath")), QString());
}

// Apply, Apply and OK make three saves from one window, so a save that inserted where it should
// update would leave several rows for one type.
TEST_F(OptplanBackingOut, OptionsSavedTwiceStoreEachSettingOnce)
{
    whenModal<frmOptions>([&](frmOptions &o) {
        o.findChild<QComboBox *>(QStringLiteral("cboCost"))->setCurrentIndex(1);
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdApply")), Qt::LeftButton);
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdApply")), Qt::LeftButton);
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
    // Lists the types stored more than once, and none is expected. The four types named in the
    // query are exempt, so repeated rows of those do not fail the test.
    EXPECT_EQ(rows(QStringLiteral("SELECT Type, COUNT(*) FROM 系统信息表 WHERE Type NOT IN ('Plans', 'Item', 'DumpMode', 'DataKind') "
                                  "GROUP BY Type HAVING COUNT(*) > 1")),
              QStringList());
    // Comparing with a one-element list checks the count as well as the value; a second CostMode
    // row would make the list longer.
    EXPECT_EQ(rows(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type = 'CostMode'")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(workspace->settings.CostMode, 1);
}

TEST_F(OptplanBackingOut, CustomizationLeftWithoutApplyChangesNothing)
{
    for (Leave how : {Leave::Button, Leave::Escape, Leave::CloseBox}) {
        SCOPED_TRACE(leaveName(how));
        const QStringList before = accountSet();
        const QString settingsBefore = workingSettings(workspace->settings);
        bool shown = false;
        whenModal<frmCustomize>([&](frmCustomize &c) {
            shown = true;
            auto *tables = c.findChild<QComboBox *>(QStringLiteral("cboTables"));
            tables->setCurrentIndex(tables->findText(QStringLiteral("入库记录表")));
            // The name for the new field is set before the click, which asks for it.
            ui.answerInput(QStringLiteral("Color"));
            QTest::mouseClick(c.findChild<QPushButton *>(QStringLiteral("cmdAdd")), Qt::LeftButton);
            auto *fields = c.findChild<QListWidget *>(QStringLiteral("lstField"));
            // The window lists the new field and selects it, although the table itself must not
            // have it yet. The schema text in accountSet() would show an added column afterwards.
            EXPECT_EQ(fields->currentItem() ? fields->currentItem()->text() : QString(), QStringLiteral("Color"));
            c.findChild<QTabWidget *>(QStringLiteral("tbsCustomize"))->setCurrentIndex(1);
            auto *script = c.findChild<QPlainTextEdit *>(QStringLiteral("txtScript"));
            script->setFocus();
            // The focus remains in the script editor, so in the Esc pass the key arrives there
            // first and has to travel on to the window.
            QTest::keyClicks(script, QStringLiteral("x = 1"));
            leave(c, how, c.findChild<QPushButton *>(QStringLiteral("cmdClose")));
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileCustomize")));
        ASSERT_TRUE(shown);
        EXPECT_EQ(accountSet(), before);
        EXPECT_EQ(workingSettings(workspace->settings), settingsBefore);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
}

TEST_F(OptplanBackingOut, UserTableRowEditCancelledKeepsTheRow)
{
    for (Leave how : {Leave::Button, Leave::Escape, Leave::CloseBox}) {
        SCOPED_TRACE(leaveName(how));
        const QStringList before = accountSet();
        bool shown = false;
        whenModal<frmUsrTBLs>([&](frmUsrTBLs &w) {
            shown = true;
            auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
            const int column = gridColumnCaptioned(grid, QStringLiteral("金额"));
            // A negative column means the caption was not found. Stopping here avoids typing into
            // a wrong cell.
            ASSERT_GE(column, 0);
            grid->setFocus();
            grid->setCurrentCell(0, column);
            // Typing on the current cell opens its editor, a line edit placed in the grid's
            // viewport, which the next line looks up. The rest of the number is typed into that
            // editor.
            QTest::keyClick(grid, '9');
            auto *editor = grid->viewport()->findChild<QLineEdit *>();
            ASSERT_TRUE(editor);
            QTest::keyClicks(editor, QStringLiteral("99"));
            // Esc takes back what the cell holds; the window is then left its way.
            QTest::keyClick(editor, Qt::Key_Escape);
            // Lets events queued by the Esc run, so the editor's closing is dealt with before the
            // window is left.
            QCoreApplication::processEvents();
            leave(w, how, w.findChild<QPushButton *>(QStringLiteral("cmdExit")));
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_4")));
        ASSERT_TRUE(shown);
        EXPECT_EQ(accountSet(), before);
    }
}

// A quantity typed into the plan's grid and then taken back with Esc is not written, whether the
// window is then left with Esc or its close box; one still in its cell when the close box is used
// is written, as leaving the row writes it.
TEST_F(OptplanBackingOut, PlansWindowLeftWithAQuantityInItsCell)
{
    // One way of leaving with a half-made edit: takenBack says whether Esc is pressed in the cell
    // first, and stored is the Amount expected in the table afterwards.
    struct Case
    {
        const char *name;
        bool takenBack;
        Leave how;
        const char *stored;
    };
    const Case cases[] = {{"taken back, Esc", true, Leave::Escape, "1"},
                          {"taken back, close box", true, Leave::CloseBox, "1"},
                          {"in its cell, close box", false, Leave::CloseBox, "12"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts existing amounts back to 1 so that each pass starts alike. In a pass that still has
        // to create the plan, the 1 expected afterwards is the amount of the newly added item.
        db().exec(QStringLiteral("UPDATE 计划项目表 SET Amount = 1"));
        bool shown = false;
        whenModal<frmPlans>([&](frmPlans &w) {
            shown = true;
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            // A plan made in an earlier pass is still in the account set, so it is created just
            // once. The count of Plans rows at the end of each pass relies on this.
            if (w.cmbPlans->count() == 0) {
                ui.answerInput(QStringLiteral("下月采购"));
                QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
                pickNext(QStringLiteral("A01"));
                QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
            }
            const int column = gridColumnCaptioned(w.DBGrid, QStringLiteral("数量"));
            w.DBGrid->setFocus();
            w.DBGrid->setCurrentCell(0, column);
            // The 1 opens the editor and the 2 typed into it below makes 12, which is the amount
            // the third case expects to find stored.
            QTest::keyClick(w.DBGrid, '1');
            auto *editor = w.DBGrid->viewport()->findChild<QLineEdit *>();
            ASSERT_TRUE(editor);
            QTest::keyClicks(editor, QStringLiteral("2"));
            if (c.takenBack) {
                QTest::keyClick(editor, Qt::Key_Escape);
                QCoreApplication::processEvents();
            }
            // When the edit has been taken back, this is a second Esc, sent to the grid and meant
            // for the window. The cases use no button, so anything other than Escape means the
            // close box.
            if (c.how == Leave::Escape)
                QTest::keyClick(w.DBGrid, Qt::Key_Escape);
            else
                w.close();
            EXPECT_FALSE(w.isVisible());
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));
        ASSERT_TRUE(shown);
        // A single value is expected, so this also checks that the plan holds one item and that no
        // pass added another.
        EXPECT_EQ(rows(QStringLiteral("SELECT Amount FROM 计划项目表")), QStringList{QString::fromLatin1(c.stored)});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Plans'")), QStringList{QStringLiteral("1")});
    }
}

} // namespace
} // namespace kv::test
