// 系统选项 opened from the running program while its record view shows many documents: the change of
// the document-number style converts what the grid is showing and the grid shows the new numbers.
#include "core/NewAccountSet.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "options/OptionsChoices.h"
#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QtUserService.h"
#include "workspace/Workspace.h"
#include "support/ui/ScriptedProgramUi.h"

#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>

namespace kv::test {
namespace {

// Seeds an account set with 700 stock-in rows numbered 1 to 700, starts the whole program on it
// and switches the number style to letters and back through the real menu. After each switch the
// test looks at two places: the table, through the program's own connection, and the record view's
// data source. The second switch starts from what the first one left, so the two halves run in
// this order.
constexpr int kRows = 700;

using ProgramUi = ScriptedProgramUi;

class OptionsProgramScenario : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = makeAccountSet();
        ASSERT_TRUE(db);
        // The stock-in rows below carry 1 in ID, 经办人ID and Sup_ID, so a row with key 1 goes into
        // each of these three tables first.
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位) VALUES (1, 'G1', '类', '名', '型', '个')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, 'Li')"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, 'Hua')"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:01");
        Transaction transaction(*db);
        for (int i = 1; i <= kRows; ++i)
            db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                    "VALUES (1, ?, 1, 2, 2, ?, 'W1', 1, 1, 0)"),
                     {i, today});
        transaction.commit();
        db.reset();
        // The options windows are registered on the workspace before the program is built on it,
        // and the login answer is prepared before Main runs.
        workspace = std::make_unique<Workspace>(programUi);
        registerOptionsWindows(*workspace);
        program = std::make_unique<MainProgram>(*workspace, folder.path());
        commands = new MainCommands(*program, programUi);
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
    }
    // Opens 系统选项 from its menu, sets "单据编号允许字母" as wanted, agrees and presses 确定.
    void setStyle(bool letters)
    {
        bool shown = false;
        // The answer is set up before the click that opens the dialog. It reports through the
        // local flag, so the wait below also keeps that flag alive until the dialog has come up.
        answerNumberStyle(ui, letters, shown);
        WorkspaceProgramFixture::click(QStringLiteral("mnuOption"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    }
    Database &db() { return workspace->core.CurrentDB.get(); }
    DataSource *records() { return program->mainWindow()->Data(0); }

    ProgramUi programUi{ui};
};

TEST_F(OptionsProgramScenario, TheRecordViewShowsTheConvertedNumbersBothWays)
{
    ASSERT_TRUE(records()->isOpen());
    // A Qt model may count only the rows fetched so far, so the cursor goes to the end before the
    // count is read.
    records()->moveLast();
    ASSERT_EQ(records()->model()->rowCount(), kRows);
    records()->moveFirst();
    ui.clear();

    setStyle(true);
    EXPECT_TRUE(workspace->settings.AlphaNo) << ui.lastMessage().toStdString();
    // GLOB matches the whole value, so only numbers of exactly seven digits count: 12 must have
    // become 0000012.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 入库记录表 WHERE 入库单号 GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9]'")).toInt(),
              kRows);
    ASSERT_TRUE(records()->isOpen());
    records()->moveLast();
    EXPECT_EQ(records()->model()->rowCount(), kRows);
    QStringList numbers;
    // The loop ends on the count of numbers gathered, not on an end-of-records test.
    for (records()->moveFirst(); numbers.size() < kRows; records()->moveNext())
        numbers << records()->value(QStringLiteral("入库单号")).toString();
    // With equal widths, text order is number order, whatever order the view uses.
    numbers.sort();
    EXPECT_EQ(numbers.first(), QStringLiteral("0000001"));
    EXPECT_EQ(numbers.last(), QStringLiteral("0000700"));

    setStyle(false);
    EXPECT_FALSE(workspace->settings.AlphaNo) << ui.lastMessage().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT sum(入库单号) FROM 入库记录表")).toLongLong(), qint64(kRows) * (kRows + 1) / 2);
    // SQLite's sum also adds up digits held as text, so the total of 245350 alone would not prove
    // that the numbers are integers again.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 入库记录表 WHERE typeof(入库单号)<>'integer'")).toInt(), 0);
    ASSERT_TRUE(records()->isOpen());
    records()->moveLast();
    EXPECT_EQ(records()->model()->rowCount(), kRows);
    const QString last = records()->value(QStringLiteral("入库单号")).toString();
    EXPECT_FALSE(last.startsWith(QLatin1Char('0'))) << last.toStdString();
}

} // namespace
} // namespace kv::test
