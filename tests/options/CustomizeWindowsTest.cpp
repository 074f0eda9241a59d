// 数据库定制 and 用户扩展信息 in the running program, driven as a user does: a field added to the
// stock-in records shows in the entry window and the record view; scripts saved on their tab; user
// tables created, browsed, edited only by the senior administrator, and dropped.
#include "core/NewAccountSet.h"
#include "core/SysValues.h"
#include "core/SystemPasswords.h"
#include "entry/frmInOut.h"
#include "entry/ui/EntryWindows.h"
#include "mainwin/MenuDriver.h"
#include "mainwin/ProgramFixture.h"
#include "options/frmCustomize.h"
#include "options/frmUsrTBLs.h"
#include "options/ui/CustomizeWindows.h"
#include "options/RepairTableFixture.h"
#include "support/PdfText.h"
#include "support/ui/DialogsDriver.h"
#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "support/ui/Typing.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace kv::test {
namespace {

template <typename W = QWidget>
W *child(QWidget *w, const QString &name)
{
    W *c = w->findChild<W *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

void clickButton(QWidget *w, const QString &name)
{
    auto *b = child<QAbstractButton>(w, name);
    ASSERT_TRUE(b->isEnabled()) << name.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// Chooses an entry of a drop-down list by its text, as picking it from the list does.
void choose(QComboBox *box, const QString &text)
{
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
}

QStringList listTexts(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

class CustomizeMenu : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        ASSERT_TRUE(makeAccountSet());
        ASSERT_NO_FATAL_FAILURE(startProgram([this](Workspace &ws) {
            registerCustomizeWindows(ws);
            registerEntryWindows(ws, [this](frmInOut &entry) {
                if (runEntry)
                    runEntry(entry);
            });
        }));
        ui.clear();
    }
    Database &db() { return workspace->core.CurrentDB.get(); }
    void customize(const std::function<void(frmCustomize &)> &work)
    {
        bool shown = false;
        whenModal<frmCustomize>([&](frmCustomize &d) {
            shown = true;
            work(d);
            QTest::mouseClick(child<QPushButton>(&d, QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        click(QStringLiteral("mnuFileCustomize"));
        // A failing QTRY macro only returns from the test; the wait is checked here instead.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    }
    std::function<void(frmInOut &)> runEntry;
};

TEST_F(CustomizeMenu, AFieldAddedToStockInsShowsInTheEntryWindowAndTheRecordView)
{
    ASSERT_TRUE(action(QStringLiteral("mnuFileCustomize"))->isEnabled());
    QStringList fieldsAfterApply;
    customize([&](frmCustomize &d) {
        choose(child<QComboBox>(&d, QStringLiteral("cboTables")), QStringLiteral("入库记录表"));
        auto *list = child<QListWidget>(&d, QStringLiteral("lstField"));
        EXPECT_FALSE(listTexts(list).contains(QStringLiteral("ID")));   // hidden
        EXPECT_TRUE(listTexts(list).contains(QStringLiteral("入库单号")));
        ui.answerInput(QStringLiteral("规格"));
        clickButton(&d, QStringLiteral("cmdAdd"));
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("规格"));
        auto *width = child<QLineEdit>(&d, QStringLiteral("txtValue"));
        EXPECT_EQ(width->text(), QStringLiteral("10"));
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("16"));
        choose(child<QComboBox>(&d, QStringLiteral("cboDefault")), QStringLiteral("型号"));
        clickButton(&d, QStringLiteral("chkOption_2"));
        ui.answer(MsgAnswer::Yes);
        clickButton(&d, QStringLiteral("cmdExcute"));
        fieldsAfterApply = listTexts(list);
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("规格"));
    });
    EXPECT_TRUE(fieldsAfterApply.contains(QStringLiteral("规格")));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActionEX0"), QString(), db(), ui), QStringLiteral("规格,型号,1"));
    EXPECT_EQ(workspace->settings.ActionEXDefs.value(0), QStringLiteral("规格,型号,1"));
    EXPECT_EQ(db().field(QStringLiteral("入库记录表"), QStringLiteral("规格"))->size, 16);
    // The record view reads the register query again and has the new column.
    EXPECT_GE(program->mainWindow()->Data(0)->model()->fieldIndex(QStringLiteral("规格")), 0);
    // The stock-in entry window offers an input for it.
    QStringList userFields;
    runEntry = [&](frmInOut &entry) { userFields = entry.userFieldNames(); };
    ASSERT_TRUE(clickMenuEntry(program->mainWindow(), action(QStringLiteral("mnuSubOperate_0"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return userFields == QStringList{QStringLiteral("规格")}; }));
    EXPECT_EQ(userFields, QStringList{QStringLiteral("规格")});
}

TEST_F(CustomizeMenu, ScriptsTabKeepsEditsAcrossKindsAndSavesThemTogether)
{
    customize([&](frmCustomize &d) {
        auto *tabs = child<QTabWidget>(&d, QStringLiteral("tbsCustomize"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        EXPECT_FALSE(child<QPushButton>(&d, QStringLiteral("cmdAdd"))->isVisible());
        auto *actions = child<QComboBox>(&d, QStringLiteral("cboActions"));
        EXPECT_EQ(actions->count(), 4);
        auto *procedure = child<QComboBox>(&d, QStringLiteral("cboProcedure"));
        auto *script = child<QPlainTextEdit>(&d, QStringLiteral("txtScript"));
        choose(actions, QStringLiteral("入库记录表"));
        choose(procedure, QStringLiteral("OnLoad"));
        QTest::keyClicks(script, QStringLiteral("x=1"));
        choose(actions, QStringLiteral("出库记录表"));
        EXPECT_EQ(script->toPlainText(), QString());
        QTest::keyClicks(script, QStringLiteral("  y:=2  "));
        choose(actions, QStringLiteral("入库记录表"));
        EXPECT_EQ(script->toPlainText(), QStringLiteral("x=1"));
        clickButton(&d, QStringLiteral("cmdExcute"));
    });
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript0"), QString(), db(), ui), QStringLiteral("OnLoad:=x=1"));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript1"), QString(), db(), ui), QStringLiteral("OnLoad:=y:=2"));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript3"), QStringLiteral("<none>"), db(), ui), QString());
}

// Another workstation saved the scripts of the stock-out records while this window was open. Apply
// here stores what was edited here and leaves the other kinds as they are stored now, not as they
// were when this window read them.
TEST_F(CustomizeMenu, ScriptsSavedElsewhereAreNotOverwrittenByAnotherKindsApply)
{
    ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript1"), QStringLiteral("OnLoad:=old"), db(), ui));
    customize([&](frmCustomize &d) {
        auto *tabs = child<QTabWidget>(&d, QStringLiteral("tbsCustomize"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        auto *actions = child<QComboBox>(&d, QStringLiteral("cboActions"));
        auto *procedure = child<QComboBox>(&d, QStringLiteral("cboProcedure"));
        auto *script = child<QPlainTextEdit>(&d, QStringLiteral("txtScript"));
        choose(actions, QStringLiteral("出库记录表"));
        choose(procedure, QStringLiteral("OnLoad"));
        EXPECT_EQ(script->toPlainText(), QStringLiteral("old"));
        choose(actions, QStringLiteral("入库记录表"));
        QTest::keyClicks(script, QStringLiteral("x=1"));
        // The other workstation.
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript1"), QStringLiteral("OnLoad:=new"), db(), ui));
        clickButton(&d, QStringLiteral("cmdExcute"));
        choose(actions, QStringLiteral("出库记录表"));
        EXPECT_EQ(script->toPlainText(), QStringLiteral("new"));
    });
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript0"), QString(), db(), ui), QStringLiteral("OnLoad:=x=1"));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript1"), QString(), db(), ui), QStringLiteral("OnLoad:=new"));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript3"), QStringLiteral("<none>"), db(), ui), QString());
}

TEST_F(CustomizeMenu, CloseAfterEditsSavesNothing)
{
    customize([&](frmCustomize &d) {
        choose(child<QComboBox>(&d, QStringLiteral("cboTables")), QStringLiteral("入库记录表"));
        ui.answerInput(QStringLiteral("规格"));
        clickButton(&d, QStringLiteral("cmdAdd"));
    });
    EXPECT_FALSE(db().field(QStringLiteral("入库记录表"), QStringLiteral("规格")).has_value());
    EXPECT_TRUE(ui.messages.isEmpty());
}

// A stock-in user field takes its default from a user column of the goods; that goods column is then
// renamed or deleted. The stock-in window still looks goods up by their code and fills the field from
// the renamed column, or leaves it empty once the column is gone.
struct GoodsColumnCase
{
    bool deleted;
    const char *definition;
    const char *filled;
};

void PrintTo(const GoodsColumnCase &c, std::ostream *os) { *os << (c.deleted ? "deleted" : "renamed"); }

class GoodsColumnOfAUserField : public CustomizeMenu, public ::testing::WithParamInterface<GoodsColumnCase>
{
};

TEST_P(GoodsColumnOfAUserField, FollowedByTheDefinitionAndTheEntryWindow)
{
    const GoodsColumnCase c = GetParam();
    const auto chooseGoods = [](frmCustomize &d) {
        auto *tables = child<QComboBox>(&d, QStringLiteral("cboTables"));
        const int at = std::max(tables->findText(QStringLiteral("货品信息表")), tables->findText(QStringLiteral("货品登记表")));
        ASSERT_GE(at, 0);
        tables->setCurrentIndex(at);
    };
    customize([&](frmCustomize &d) {
        ASSERT_NO_FATAL_FAILURE(chooseGoods(d));
        ui.answerInput(QStringLiteral("产地"));
        clickButton(&d, QStringLiteral("cmdAdd"));
        ui.answer(MsgAnswer::Yes);
        clickButton(&d, QStringLiteral("cmdExcute"));
        choose(child<QComboBox>(&d, QStringLiteral("cboTables")), QStringLiteral("入库记录表"));
        ui.answerInput(QStringLiteral("规格"));
        clickButton(&d, QStringLiteral("cmdAdd"));
        choose(child<QComboBox>(&d, QStringLiteral("cboDefault")), QStringLiteral("产地"));
        clickButton(&d, QStringLiteral("chkOption_2"));
        ui.answer(MsgAnswer::Yes);
        clickButton(&d, QStringLiteral("cmdExcute"));
    });
    ASSERT_EQ(workspace->settings.ActionEXDefs.value(0), QStringLiteral("规格,产地,1")) << ui.lastMessage().toStdString();
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 产地) "
                             "VALUES ('A01', '水果', '苹果', '红', '斤', '云南')"));

    customize([&](frmCustomize &d) {
        ASSERT_NO_FATAL_FAILURE(chooseGoods(d));
        auto *list = child<QListWidget>(&d, QStringLiteral("lstField"));
        const auto lines = list->findItems(QStringLiteral("产地"), Qt::MatchExactly);
        ASSERT_EQ(lines.size(), 1);
        list->setCurrentItem(lines.first());
        if (c.deleted) {
            clickButton(&d, QStringLiteral("cmdDelete"));
        } else {
            ui.answerInput(QStringLiteral("产区"));
            clickButton(&d, QStringLiteral("cmdRename"));
        }
        ui.answer(MsgAnswer::Yes);
        clickButton(&d, QStringLiteral("cmdExcute"));
    });
    EXPECT_EQ(workspace->settings.ActionEXDefs.value(0), QString::fromUtf8(c.definition));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActionEX0"), QString(), db(), ui), QString::fromUtf8(c.definition));

    ui.clear();
    QString userValue = QStringLiteral("<not shown>");
    QString name;
    runEntry = [&](frmInOut &entry) {
        entry.show();
        activate(&entry);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&entry));
        QLineEdit *code = entry.txtGoodInf[4];
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("A01"));
        QTest::keyClick(code, Qt::Key_Return);
        name = entry.cmbGoodInf[1]->currentText();
        if (QLineEdit *box = entry.txtGoodInf.value(entry.txtGoodInf.lastKey()))
            userValue = box->text();
        QTest::mouseClick(entry.cmdCommand[3], Qt::LeftButton);
    };
    ASSERT_TRUE(clickMenuEntry(program->mainWindow(), action(QStringLiteral("mnuSubOperate_0"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return userValue != QStringLiteral("<not shown>"); }));
    runEntry = nullptr;
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(name, QStringLiteral("苹果"));
    EXPECT_EQ(userValue, QString::fromUtf8(c.filled));
}

INSTANTIATE_TEST_SUITE_P(RenamedOrDeleted, GoodsColumnOfAUserField,
                         ::testing::Values(GoodsColumnCase{false, "规格,产区,1", "云南"}, GoodsColumnCase{true, "规格,,1", ""}));

// Without user tables no listed table can be dropped, the built-in ones of the end of the list included;
// the program's own bookkeeping tables are not offered at all.
TEST_F(CustomizeMenu, WithoutUserTablesNoListedTableCanBeDropped)
{
    QStringList listed;
    customize([&](frmCustomize &d) {
        auto *tables = child<QComboBox>(&d, QStringLiteral("cboTables"));
        auto *drop = child<QToolButton>(&d, QStringLiteral("cmdDrop"));
        for (int i = 0; i < tables->count(); ++i) {
            tables->setCurrentIndex(i);
            listed << tables->currentText();
            EXPECT_FALSE(drop->isEnabled()) << tables->currentText().toStdString();
        }
    });
    EXPECT_TRUE(listed.contains(QStringLiteral("计划差额表")));
    EXPECT_TRUE(listed.contains(QStringLiteral("盘库登记表")));
    for (const char *hidden : {"系统信息表", "项目信息表", "使用记录表", "盘库索引表", "盘库记录表"})
        EXPECT_FALSE(listed.contains(QString::fromUtf8(hidden))) << hidden;
}

TEST_F(CustomizeMenu, UserTableCreatedBrowsedEditedAndDropped)
{
    customize([&](frmCustomize &d) {
        auto *tables = child<QComboBox>(&d, QStringLiteral("cboTables"));
        EXPECT_FALSE(child<QToolButton>(&d, QStringLiteral("cmdDrop"))->isEnabled());
        ui.answerInput(QStringLiteral("维修记录"));
        clickButton(&d, QStringLiteral("cmdCreate"));
        EXPECT_EQ(tables->currentText(), QStringLiteral("维修记录"));
        EXPECT_TRUE(child<QToolButton>(&d, QStringLiteral("cmdDrop"))->isEnabled());
        EXPECT_EQ(listTexts(child<QListWidget>(&d, QStringLiteral("lstField"))), QStringList{QStringLiteral("ID")});
        EXPECT_FALSE(child<QPushButton>(&d, QStringLiteral("cmdDelete"))->isEnabled());   // ID is protected
        ui.answerInput(QStringLiteral("内容"));
        clickButton(&d, QStringLiteral("cmdAdd"));
        ui.answer(MsgAnswer::Yes);
        clickButton(&d, QStringLiteral("cmdExcute"));
        // A name already in use is refused with a message, nothing made.
        ui.answerInput(QStringLiteral("维修记录"));
        clickButton(&d, QStringLiteral("cmdCreate"));
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    });
    db().exec(QStringLiteral("INSERT INTO 维修记录(内容) VALUES('换轮胎')"));

    bool shown = false;
    whenModal<frmUsrTBLs>([&](frmUsrTBLs &w) {
        shown = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("用户数据表—[维修记录]"));
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lblInfo_1"))->text(), QStringLiteral("1/1"));
        auto *grid = child<DataGrid>(&w, QStringLiteral("DBGrid"));
        EXPECT_TRUE(grid->allowDelete());
        // Deleting asks first; No keeps the row.
        ui.answer(MsgAnswer::No);
        clickButton(&w, QStringLiteral("cmdDelete"));
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lblInfo_1"))->text(), QStringLiteral("1/1"));
        ui.answer(MsgAnswer::Yes);
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lblInfo_1"))->text(), QStringLiteral("0/0"));
        EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("cmdDelete"))->isEnabled());
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("cmdExit")), Qt::LeftButton);
    });
    ASSERT_TRUE(action(QStringLiteral("mnuInfoMan_4"))->isEnabled());
    click(QStringLiteral("mnuInfoMan_4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 维修记录")).toInt(), 0);

    ui.clear();
    customize([&](frmCustomize &d) {
        auto *tables = child<QComboBox>(&d, QStringLiteral("cboTables"));
        EXPECT_GE(tables->findText(QStringLiteral("维修登记")), 0);
        choose(tables, QStringLiteral("维修登记"));
        ui.answer(MsgAnswer::Yes);
        clickButton(&d, QStringLiteral("cmdDrop"));
        EXPECT_LT(tables->findText(QStringLiteral("维修登记")), 0);
    });
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.first().answer, MsgAnswer::Yes);
    EXPECT_TRUE(ui.messages.first().text.startsWith(QStringLiteral("您确实要删除数据表[维修登记]吗?")));
    EXPECT_FALSE(db().tableExists(QStringLiteral("维修记录")));
}

// The browser opened directly: only the senior administrator edits.
class UserTablesRights : public RepairTableFixture
{
protected:
    void SetUp() override
    {
        requiredText = true;
        ASSERT_NO_FATAL_FAILURE(RepairTableFixture::SetUp());
        db().exec(QStringLiteral("INSERT INTO 维修记录(内容, 金额) VALUES('换轮胎', 12.5), ('补漆', 3)"));
    }
    void loginAs(int id)
    {
        ws->users->CurrentUser = ws->users->newAccount();
        ws->users->CurrentUser->setID(id);
        ws->users->CurrentUser->Load(true, false, 0);
    }
};

TEST_F(UserTablesRights, SeniorAdministratorEditsOthersOnlyRead)
{
    for (const int id : {13, 14}) {
        SCOPED_TRACE(id);
        if (id == 13)
            loginAs(13);
        else
            ws->users->CurrentUser.reset();
        frmUsrTBLs w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto *grid = child<DataGrid>(&w, QStringLiteral("DBGrid"));
        EXPECT_EQ(grid->allowDelete(), id == 13);
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("cmdDelete"))->isEnabled(), id == 13);
        EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("cmdFind"))->isEnabled());
        EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("cmdRefresh"))->isEnabled());
        // The amount column is right-aligned; the auto-number never takes an edit.
        EXPECT_EQ(grid->columns().at(2).alignment, 1);
        EXPECT_EQ(grid->columns().at(0).alignment, 0);
        // Typing into a text cell changes it only for the senior administrator.
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        EXPECT_EQ(grid->allowUpdate(), id == 13);
        QTest::keyClick(grid, Qt::Key_F2);
        if (auto *editor = grid->findChild<QLineEdit *>()) {
            QTest::keyClicks(editor, QStringLiteral("X"));
            QTest::keyClick(editor, Qt::Key_Return);
        }
        // The auto-number column takes no edit, not even from the senior administrator.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        EXPECT_FALSE(grid->allowUpdate());
        const QString first = ws->core.CurrentDB->scalar(QStringLiteral("SELECT 内容 FROM 维修记录 WHERE ID=1")).toString();
        EXPECT_EQ(first != QStringLiteral("换轮胎"), id == 13) << first.toStdString();
        ws->core.CurrentDB->exec(QStringLiteral("UPDATE 维修记录 SET 内容='换轮胎' WHERE ID=1"));
        ui.answer(MsgAnswer::Yes);
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(ws->core.CurrentDB->scalar(QStringLiteral("SELECT count(*) FROM 维修记录")).toInt(), id == 13 ? 1 : 2);
        ws->core.CurrentDB->exec(QStringLiteral("INSERT OR IGNORE INTO 维修记录(ID, 内容, 金额) VALUES(1, '换轮胎', 12.5)"));
        ui.clear();
    }
}

// Types a text into a cell of the grid as a user does: the cell made current, F2, the text, Enter.
void typeIntoCell(DataGrid *grid, int row, int column, const QString &text)
{
    grid->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, column)).center());
    ASSERT_EQ(grid->currentRow(), row);
    ASSERT_EQ(grid->currentColumn(), column);
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *editor = nullptr;   // the one open now: closed editors linger until deleted later
    for (QLineEdit *e : grid->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Enter hands the text over once the editor has seen the key, as the next events run.
    const QPointer<QLineEdit> open = editor;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }));
}

// The senior administrator adds rows on the grid's last line ("*"): the row is written when the line
// is left; a required column left empty is named and the line keeps what was typed; Esc drops it.
// Other users get no such line.
TEST_F(UserTablesRights, SeniorAdministratorAddsRowsOnTheLastLine)
{
    const auto count = [this] { return ws->core.CurrentDB->scalar(QStringLiteral("SELECT count(*) FROM 维修记录")).toInt(); };
    {
        ws->users->CurrentUser.reset();
        frmUsrTBLs w(*ws);
        auto *grid = child<DataGrid>(&w, QStringLiteral("DBGrid"));
        EXPECT_FALSE(grid->allowAddNew());
        EXPECT_EQ(grid->model()->rowCount(), 2);
    }
    loginAs(13);
    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *grid = child<DataGrid>(&w, QStringLiteral("DBGrid"));
    auto *counter = child<QLabel>(&w, QStringLiteral("lblInfo_1"));
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("*"));
    EXPECT_TRUE(grid->isNewRowLine(2));

    ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, 2, 1, QStringLiteral("换机油")));
    EXPECT_EQ(counter->text(), QStringLiteral("0/2"));
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("cmdDelete"))->isEnabled());
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, 2, 2, QStringLiteral("45.5")));
    EXPECT_EQ(count(), 2);   // nothing is written while the line is current
    QTest::keyClick(grid, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == 3; }));
    EXPECT_EQ(ws->core.CurrentDB->scalar(QStringLiteral("SELECT 内容 || '|' || 金额 FROM 维修记录 WHERE ID=3")).toString(),
              QStringLiteral("换机油|45.5"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == 4; }));
    EXPECT_EQ(grid->model()->index(2, 1).data().toString(), QStringLiteral("换机油"));
    EXPECT_EQ(grid->model()->index(3, 1).data().toString(), QString());
    EXPECT_EQ(counter->text(), QStringLiteral("3/3"));

    // The required text left empty: the row is not written, the column is named and made current,
    // and the line keeps the amount typed.
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, 3, 2, QStringLiteral("7")));
    QTest::keyClick(grid, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.messages.isEmpty(); }));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("对不起，列[内容]内容不允许为空！"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(grid->model()->index(3, 2).data().toString(), QStringLiteral("7"));

    // Esc drops what was typed; leaving the empty line then adds nothing.
    ui.clear();
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(grid->model()->index(3, 2).data().toString(), QString());
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::qWait(50);
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // An amount that is no number is refused by the table with its message; nothing is added.
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, 3, 1, QStringLiteral("补胎")));
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, 3, 2, QStringLiteral("十二")));
    QTest::keyClick(grid, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.messages.isEmpty(); }));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(grid->currentRow(), 3);
}

// A row left with a required column empty is refused by that column: the message names it and it
// becomes current, also when a column before it that is not required but takes no empty text was
// simply left empty.
TEST_F(UserTablesRights, TheRequiredColumnLeftEmptyIsTheOneNamed)
{
    FieldDef note = FieldDef::text(QStringLiteral("备注"), 20);
    note.allowZeroLength = false;
    FieldDef times = FieldDef::of(QStringLiteral("次数"), FieldType::Long);
    times.required = true;
    db().createTable(QStringLiteral("保养记录"), {FieldDef::longAuto(QStringLiteral("ID")), note,
                                                FieldDef::text(QStringLiteral("项目"), 20), times});
    db().exec(QStringLiteral("INSERT INTO 保养记录(备注, 项目, 次数) VALUES('首保', '检查', 1)"));
    loginAs(13);
    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    choose(child<QComboBox>(&w, QStringLiteral("cboUsrTBLs")), QStringLiteral("保养记录"));
    auto *grid = child<DataGrid>(&w, QStringLiteral("DBGrid"));
    ASSERT_EQ(grid->model()->rowCount(), 2);
    ASSERT_TRUE(grid->isNewRowLine(1));
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, 1, 2, QStringLiteral("换油")));
    QTest::keyClick(grid, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.messages.isEmpty(); }));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("对不起，列[次数]内容不允许为空！"));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 保养记录")).toInt(), 1);

    // With the count typed the row is written, its remark left empty.
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, 1, 3, QStringLiteral("2")));
    QTest::keyClick(grid, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return db().scalar(QStringLiteral("SELECT count(*) FROM 保养记录")).toInt() == 2; }));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT 备注 FROM 保养记录 WHERE 项目 = '换油'")).isNull());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(UserTablesRights, FindInTheCurrentColumnAndPrintAsksFirst)
{
    ws->users->CurrentUser.reset();   // finding and printing need no right
    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *grid = child<DataGrid>(&w, QStringLiteral("DBGrid"));
    grid->setCurrentIndex(grid->model()->index(0, 1));
    ui.answerInput(QStringLiteral("补漆"));
    clickButton(&w, QStringLiteral("cmdFind"));
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lblInfo_1"))->text(), QStringLiteral("2/2"));
    // No to the question prints nothing and says nothing more.
    ui.clear();
    ui.answer(MsgAnswer::No);
    clickButton(&w, QStringLiteral("cmdPrint"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("您确实要打印报表吗?"));
}

// A search started with a row still typed on the new-row line writes that row and then stands on
// the row found, not on the one just written.
TEST_F(UserTablesRights, FindFromTheNewLineStandsOnTheRowFound)
{
    loginAs(13);
    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *grid = child<DataGrid>(&w, QStringLiteral("DBGrid"));
    const int line = grid->model()->rowCount() - 1;
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, line, 2, QStringLiteral("45.5")));
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, line, 1, QStringLiteral("换机油")));
    ui.answerInput(QStringLiteral("换轮胎"));
    clickButton(&w, QStringLiteral("cmdFind"));
    QTest::qWait(50);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 维修记录 WHERE 内容 = '换机油' AND 金额 = 45.5")).toInt(), 1);
    ASSERT_GE(grid->currentRow(), 0);
    EXPECT_EQ(grid->model()->index(grid->currentRow(), 1).data().toString(), QStringLiteral("换轮胎"));
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lblInfo_1"))->text(), QStringLiteral("1/3"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// Yes to the question prints the table as the reader of the page wants it: the table's name over
// today's date, every field in the table's order, each row, and the count after the last row.
TEST_F(UserTablesRights, PrintedTableCarriesItsNameDateRowsAndCount)
{
    PrinterState printers;
    ASSERT_TRUE(printers.selectPrinter(pdfPrinterName()));
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    printers.current.outputFile = pdf;
    ws->services().provide<CurrentPrinter>([&printers]() -> PrinterState & { return printers; });
    ws->now = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 30)); };
    db().exec(QStringLiteral("INSERT INTO 维修记录(内容, 金额) VALUES('换机油', 1000000)"));

    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ui.answer(MsgAnswer::Yes);
    QTest::keyClick(child<DataGrid>(&w, QStringLiteral("DBGrid")), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();

    const QStringList lines = pdfLines(pdf);
    ASSERT_FALSE(lines.isEmpty()) << "nothing was printed";
    const auto lineWith = [&lines](const QString &text) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).contains(text))
                return i;
        return -1;
    };
    const int title = lineWith(QStringLiteral("维修记录"));
    const int date = lineWith(QStringLiteral("2026-03-05"));
    const int heading = lineWith(QStringLiteral("ID 内容 金额"));
    const int last = lineWith(QStringLiteral("3 换机油 1000000"));
    const int total = lineWith(QStringLiteral("Total:3"));
    EXPECT_GE(title, 0);
    EXPECT_GT(date, title);
    EXPECT_GT(heading, date);
    EXPECT_GT(lineWith(QStringLiteral("1 换轮胎 12.5")), heading);
    EXPECT_GT(lineWith(QStringLiteral("2 补漆 3")), heading);
    EXPECT_GT(last, heading);
    EXPECT_GT(total, last);
}

// Amounts of a user table read and edit in plain digits: a million is 1000000 and a ten-thousandth
// 0.0001, in the cell and in its editor, and an amount typed in comes back as typed.
TEST_F(UserTablesRights, AmountsShowAndEditInPlainDigits)
{
    loginAs(13);
    db().exec(QStringLiteral("UPDATE 维修记录 SET 金额 = 1000000 WHERE ID = 1"));
    db().exec(QStringLiteral("UPDATE 维修记录 SET 金额 = 0.0001 WHERE ID = 2"));
    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *grid = child<DataGrid>(&w, QStringLiteral("DBGrid"));
    const auto cell = [grid](int row) { return grid->model()->index(row, 2).data().toString(); };
    EXPECT_EQ(cell(0), QStringLiteral("1000000"));
    EXPECT_EQ(cell(1), QStringLiteral("0.0001"));
    grid->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 2)).center());
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : grid->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("1000000"));
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, 1, 2, QStringLiteral("1500000")));
    QTest::keyClick(grid, Qt::Key_Up);
    clickButton(&w, QStringLiteral("cmdRefresh"));
    EXPECT_EQ(cell(1), QStringLiteral("1500000"));
    EXPECT_EQ(Currency::fromVariant(db().scalar(QStringLiteral("SELECT 金额 FROM 维修记录 WHERE ID = 2"))).toString(),
              QStringLiteral("1500000"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(UserTablesRights, WithoutUserTablesOnlyExitWorks)
{
    ws->core.CurrentDB->dropTable(QStringLiteral("维修记录"));
    loginAs(13);
    frmUsrTBLs w(*ws);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("用户数据表—用户尚未定义扩展表"));
    for (const char *name : {"cboUsrTBLs", "DBGrid", "cmdPrint", "cmdDelete", "cmdFind", "cmdRefresh"})
        EXPECT_FALSE(child<QWidget>(&w, QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("cmdExit"))->isEnabled());
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Chinese typed straight into a cell through the input method, without F2 first, starts the edit
// with that text, as a letter typed there does: over a stored value, and on the line for a new row.
TEST_F(UserTablesRights, ChineseTypedStraightIntoACellStartsItsEdit)
{
    loginAs(13);
    frmUsrTBLs w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *grid = child<DataGrid>(&w, QStringLiteral("DBGrid"));
    const auto typeStraightInto = [grid](int row, const QString &text) {
        grid->setFocus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        ASSERT_EQ(grid->currentColumn(), 1);
        // The input method commits to the control that has the focus, the cell's editor once it is open.
        for (const QChar c : text)
            typeText(QApplication::focusWidget(), QString(c));
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    const auto content = [this](int id) {
        return db().scalar(QStringLiteral("SELECT 内容 FROM 维修记录 WHERE ID = ?"), {id}).toString();
    };
    ASSERT_NO_FATAL_FAILURE(typeStraightInto(0, QStringLiteral("补胎")));
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return content(1) == QStringLiteral("补胎"); })) << content(1).toStdString();

    ASSERT_NO_FATAL_FAILURE(typeStraightInto(2, QStringLiteral("换机油")));
    QTest::keyClick(grid, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return content(3) == QStringLiteral("换机油"); })) << content(3).toStdString();
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A row typed on the line for a new row and not yet left is part of what the user typed, as a value
// in a cell of a stored row is: reading the rows again (F5 or in another order by a header click),
// showing another table or closing the window writes it as leaving the line does. A row the table refuses is named by its column and kept
// on its line, the window staying where it was.
TEST_F(UserTablesRights, RowTypedOnTheNewLineIsWrittenWhenTheWindowMovesOn)
{
    db().createTable(QStringLiteral("保养记录"), {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("项目"), 20)});
    const auto count = [this] { return ws->core.CurrentDB->scalar(QStringLiteral("SELECT count(*) FROM 维修记录")).toInt(); };
    enum class Then { Refresh, SortByAmount, OtherTable, Exit, CloseBox };
    const struct
    {
        const char *name;
        Then then;
    } ways[] = {{"F5", Then::Refresh},         {"金额 header", Then::SortByAmount}, {"another table", Then::OtherTable},
                {"退出", Then::Exit},          {"close box", Then::CloseBox}};
    loginAs(13);
    for (const auto &way : ways) {
        for (const bool complete : {true, false}) {
            SCOPED_TRACE(std::string(way.name) + (complete ? ", complete row" : ", required column empty"));
            ui.clear();
            const int before = count();
            frmUsrTBLs w(*ws);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            auto *box = child<QComboBox>(&w, QStringLiteral("cboUsrTBLs"));
            choose(box, QStringLiteral("维修记录"));
            auto *grid = child<DataGrid>(&w, QStringLiteral("DBGrid"));
            const int line = grid->model()->rowCount() - 1;
            ASSERT_TRUE(grid->isNewRowLine(line));
            if (complete) {
                ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, line, 1, QStringLiteral("换机油")));
            }
            ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, line, 2, QStringLiteral("45.5")));
            ASSERT_EQ(count(), before);   // still on the line: nothing written yet
            switch (way.then) {
            case Then::Refresh:
                QTest::keyClick(grid, Qt::Key_F5);
                break;
            case Then::SortByAmount: {
                QHeaderView *header = grid->horizontalHeader();
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                  QPoint(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2));
                QTest::qWait(QApplication::doubleClickInterval() + 50);
                break;
            }
            case Then::OtherTable:
                QTest::mouseClick(box, Qt::LeftButton);
                choose(box, QStringLiteral("保养记录"));
                break;
            case Then::Exit:
                clickButton(&w, QStringLiteral("cmdExit"));
                break;
            case Then::CloseBox:
                w.close();
                break;
            }
            QApplication::processEvents();
            if (complete) {
                EXPECT_EQ(count(), before + 1);
                EXPECT_EQ(db().scalar(QStringLiteral("SELECT 内容 || '|' || 金额 FROM 维修记录 ORDER BY ID DESC LIMIT 1")).toString(),
                          QStringLiteral("换机油|45.5"));
                EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                if (way.then == Then::SortByAmount) {
                    // The click still orders the rows, the new one among them.
                    QList<double> amounts;
                    for (int r = 0; r + 1 < grid->model()->rowCount(); ++r)
                        amounts << grid->model()->index(r, 2).data().toDouble();
                    EXPECT_EQ(amounts.size(), before + 1);
                    EXPECT_TRUE(std::is_sorted(amounts.cbegin(), amounts.cend()));
                    EXPECT_EQ(amounts.first(), 3);
                }
                continue;
            }
            EXPECT_EQ(count(), before);
            ASSERT_FALSE(ui.messages.isEmpty());
            EXPECT_EQ(ui.messages.last().text, QStringLiteral("对不起，列[内容]内容不允许为空！"));
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(box->currentText(), QStringLiteral("维修记录"));
            EXPECT_EQ(w.windowTitle(), QStringLiteral("用户数据表—[维修记录]"));
            const int stillLine = grid->model()->rowCount() - 1;
            EXPECT_TRUE(grid->isNewRowLine(stillLine));
            EXPECT_EQ(grid->currentRow(), stillLine);
            EXPECT_EQ(grid->currentColumn(), 1);
            EXPECT_EQ(grid->model()->index(stillLine, 2).data().toString(), QStringLiteral("45.5"));
            // Esc on the line takes the row back; the window then closes with nothing written.
            QTest::keyClick(grid, Qt::Key_Escape);
            ui.clear();
            clickButton(&w, QStringLiteral("cmdExit"));
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(count(), before);
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        }
    }
}

} // namespace
} // namespace kv::test
