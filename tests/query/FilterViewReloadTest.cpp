// The data filter in the running program, with the program's own user service: the record view
// shows only the rows the filter leaves once the filter window has set it.
#include "core/NewAccountSet.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QtUserService.h"
#include "FilterDriver.h"
#include "query/frmFilter.h"
#include "query/ui/QueryWindows.h"
#include "workspace/Workspace.h"
#include "support/ui/ScriptedProgramUi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace kv::test {
namespace {

using ProgramUi = ScriptedProgramUi;

// Starts the whole program on a small account set and sets its filter through the menu, as a user
// would. SetUp stores two goods and seven stock-in records, registers the query windows with the
// workspace, and only then creates the program and logs in. The test clicks the filter's menu
// entry, lets a prepared handler work the modal window, and then reads the condition from the
// shared workspace and the rows from the main window's data source.
class FilterViewReload : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = makeAccountSet();
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位) VALUES "
                                "(1, 'G1', '类', 'M6', '型', '个'), (2, 'G2', '类', 'X9', '型', '个')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, 'Li')"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, 'Hua')"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:01");
        // Records 1 to 3 belong to good 1, named M6, and records 4 to 7 to good 2, named X9. The
        // test therefore expects 7 rows unfiltered and 3 once the name is filtered to M6.
        for (int i = 1; i <= 7; ++i)
            db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                    "VALUES (?, ?, 1, 2, 2, ?, 'W1', 1, 1, 0)"),
                     {i <= 3 ? 1 : 2, i, today});
        db.reset();
        workspace = std::make_unique<Workspace>(programUi);
        registerQueryWindows(*workspace);
        program = std::make_unique<MainProgram>(*workspace, folder.path());
        commands = new MainCommands(*program, programUi);
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
    }
    int recordRows()
    {
        // A model that fetches in portions counts only the rows fetched so far, so the view goes
        // to its last record before the count is taken. This also moves the current record.
        DataSource *data = program->mainWindow()->Data(0);
        data->moveLast();
        return data->model()->rowCount();
    }

    ProgramUi programUi{ui};
};

TEST_F(FilterViewReload, TheRecordViewShowsOnlyTheFilteredRows)
{
    ASSERT_EQ(recordRows(), 7);
    bool seen = false;
    // The handler has to be in place before the click, because the modal window holds the click
    // until it closes. The flag stays false if the window never came or the filter could not be
    // set.
    whenModal<frmFilter>([&seen](frmFilter &w) { seen = filterBy(w, QStringLiteral("名称"), QStringLiteral("M6")); });
    click(QStringLiteral("mnuSubFilter_0"));
    ASSERT_TRUE(seen);
    ASSERT_EQ(workspace->view.ViewFilter[0], QStringLiteral("[名称] = 'M6'"));
    EXPECT_EQ(recordRows(), 3);
    // recordRows() left the view on its last record, so this is the name in the last of the three
    // rows.
    EXPECT_EQ(program->mainWindow()->Data(0)->value(QStringLiteral("名称")).toString(), QStringLiteral("M6"));
}

} // namespace
} // namespace kv::test
