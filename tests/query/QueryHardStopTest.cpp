// The query window's writes stopped hard, as a power cut or the task list leaves them: a program
// killed while it replaces a saved query, or halfway through a statement that changes rows. Started
// again, the user finds the account set as before the write, never between: the old query whole and
// listed once, every price as it was; and the same command then goes through, once.
#include "QueryFixture.h"

#include "query/frmDataGrid.h"
#include "query/frmQuery.h"
#include "query/QueryEngine.h"
#include "platform/DatabaseSupport.h"
#include "platform/ui/DataGrid.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>

namespace kv::test {
namespace {

const char *const kStopChildDb = "KV_QUERY_STOP_CHILD_DB";
const char *const kStopChildStep = "KV_QUERY_STOP_CHILD_STEP";

template<class T> T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }

void selectItem(QListWidget *list, const QString &text)
{
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

// What the child asks the window to do, as the user: replace 甲 by a query of other columns, or
// raise every purchase price by one with a typed statement.
void driveSave(frmQuery &w, ScriptedUserService &ui)
{
    useStatementMode(w, false);
    selectItem(child<QListWidget>(w, "lstTables"), QStringLiteral("货品信息表"));
    for (const char *f : {"货品信息表.货品编码", "货品信息表.单位"})
        selectItem(child<QListWidget>(w, "lstShowFields"), QString::fromUtf8(f));
    ui.answerInput(QStringLiteral("甲"));   // 输入查询定义名称:
    ui.answer(MsgAnswer::Yes);              // 同名表已经存在,删除吗?
    QTest::mouseClick(child<QPushButton>(w, "cmdSaveQDF"), Qt::LeftButton);
}

void driveUpdate(frmQuery &w, ScriptedUserService &ui)
{
    useStatementMode(w, true);
    auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
    criteria->setFocus();
    QTest::keyClick(criteria, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(criteria, Qt::Key_Delete);
    typeText(criteria, QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 入库单价 + 1"));
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    QTest::mouseClick(child<QPushButton>(w, "cmdRunQuery"), Qt::LeftButton);
}

// The senior administrator, who may change data by statement.
void actAsAdministrator(Workspace &ws)
{
    ws.users->CurrentUser = ws.users->newAccount();
    ws.users->CurrentUser->setID(13);
    ws.users->CurrentUser->Load(true, false, 0);
}

// Where the child is killed: the write's own rows told by the update hook, the kill at the commit
// of the save (every step done, nothing made lasting) or at the second row the statement changes.
struct StopPoint
{
    bool save = false;
    bool savedRow = false;
    int changedRows = 0;
};

void onRowChange(void *self, int, const char *, const char *table, sqlite3_int64)
{
    auto *stop = static_cast<StopPoint *>(self);
    const QString name = QString::fromUtf8(table);
    if (name == detail::kViewsTable)
        stop->savedRow = true;
    if (!stop->save && name == QStringLiteral("货品信息表") && ++stop->changedRows == 2) {
        std::printf("KILLED-MID-UPDATE\n");
        std::fflush(stdout);
        std::raise(SIGKILL);
    }
}

int onCommit(void *self)
{
    auto *stop = static_cast<StopPoint *>(self);
    if (stop->save && stop->savedRow) {
        std::printf("KILLED-AT-COMMIT\n");
        std::fflush(stdout);
        std::raise(SIGKILL);
    }
    return 0;
}

class QueryHardStop : public QueryFixture
{
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        ASSERT_TRUE(SaveUserQuery(db(), QStringLiteral("甲"),
                                  QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 WHERE 货品编码 < 'A3'"), ui));
    }
    // Runs the child on the closed account set until it is killed; its report.
    QByteArray runChild(const char *step)
    {
        ws.reset();
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kStopChildDb), path);
        env.insert(QString::fromLatin1(kStopChildStep), QString::fromLatin1(step));
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QueryHardStopChild.Run")});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        return process.readAllStandardOutput();
    }
    // Starts again as the user does: the account set opened anew in a new workspace.
    void reopen()
    {
        ws = std::make_unique<Workspace>(ui);
        OpenOptions options;
        options.password = kTestPassword;
        ws->core.CurrentDB.replace(Database::open(path, options));
    }
    QString prices()
    {
        return db().scalar(QStringLiteral("SELECT group_concat(入库单价, ',') FROM (SELECT 入库单价 FROM 货品信息表 ORDER BY 货品编码)"))
            .toString();
    }
    // The rows 甲 shows in the result window, code and second column.
    QStringList runFirstQuery(frmQuery &w)
    {
        selectItem(child<QListWidget>(w, "lstTables"), QStringLiteral("甲"));
        QStringList shown;
        whenModal<frmDataGrid>([&shown](frmDataGrid &g) {
            DataGrid *grid = g.grid();
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                shown << grid->model()->index(r, 0).data().toString() + QLatin1Char('|') + grid->model()->index(r, 1).data().toString();
            QTest::mouseClick(g.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        QTest::mouseClick(child<QPushButton>(w, "cmdRunQuery"), Qt::LeftButton);
        return shown;
    }
    bool journalLeft() const
    {
        return QFileInfo::exists(path + QStringLiteral("-journal")) || QFileInfo::exists(path + QStringLiteral("-wal"));
    }
};

} // namespace

TEST(QueryHardStopChild, Run)
{
    if (qEnvironmentVariableIsEmpty(kStopChildDb))
        GTEST_SKIP() << "runs only as the child of the hard-stop tests";
    ScriptedUserService ui;
    Workspace ws(ui);
    OpenOptions options;
    options.password = kTestPassword;
    ws.core.CurrentDB.replace(Database::open(qEnvironmentVariable(kStopChildDb), options));
    actAsAdministrator(ws);
    frmQuery w(ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    StopPoint stop;
    stop.save = qEnvironmentVariable(kStopChildStep) == QLatin1String("save");
    sqlite3 *handle = ws.core.CurrentDB.get().handle();
    sqlite3_update_hook(handle, onRowChange, &stop);
    sqlite3_commit_hook(handle, onCommit, &stop);
    if (stop.save)
        driveSave(w, ui);
    else
        driveUpdate(w, ui);
    // Reached only when the write never came to the point it is killed at.
    std::printf("NOT-STOPPED %s\n", qPrintable(ui.lastMessage()));
    std::fflush(stdout);
}

TEST_F(QueryHardStop, AQueryReplacedWhenThePowerFailsIsTheOldOneWholeAndIsReplacedOnceAgain)
{
    const QByteArray report = runChild("save");
    ASSERT_TRUE(report.contains("KILLED-AT-COMMIT")) << report.constData();
    EXPECT_TRUE(journalLeft()) << "the kill leaves the file as a power cut does";

    reopen();
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(child<QListWidget>(w, "lstTables")->findItems(QStringLiteral("甲"), Qt::MatchExactly).size(), 1);
    ui.clear();
    EXPECT_EQ(runFirstQuery(w), (QStringList{QStringLiteral("A1|电视"), QStringLiteral("A2|锤子")})) << ui.lastMessage().toStdString();
    QStringList userQueries = db().views();
    for (const QString &builtIn : BuiltInQueryNames())
        userQueries.removeAll(builtIn);
    EXPECT_EQ(userQueries, QStringList{QStringLiteral("甲")});

    // The same save, started again, goes through and 甲 shows the new columns.
    ui.clear();
    driveSave(w, ui);
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Question) << ui.lastMessage().toStdString();
    EXPECT_EQ(child<QListWidget>(w, "lstTables")->findItems(QStringLiteral("甲"), Qt::MatchExactly).size(), 1);
    ui.clear();
    EXPECT_EQ(runFirstQuery(w), (QStringList{QStringLiteral("A1|台"), QStringLiteral("A2|把"), QStringLiteral("A3|台"),
                                             QStringLiteral("A4|把")}))
        << ui.lastMessage().toStdString();
}

TEST_F(QueryHardStop, AStatementKilledHalfwayChangesNoPriceAndRunsOnceAgain)
{
    ASSERT_EQ(prices(), QStringLiteral("10.0,10.0,10.0,10.0"));
    const QByteArray report = runChild("update");
    ASSERT_TRUE(report.contains("KILLED-MID-UPDATE")) << report.constData();
    EXPECT_TRUE(journalLeft());

    reopen();
    EXPECT_EQ(prices(), QStringLiteral("10.0,10.0,10.0,10.0"));
    // No writer lock or marker of the killed run stands in the way: the statement runs, once.
    actAsAdministrator(*ws);
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ui.clear();
    driveUpdate(w, ui);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("查询已执行,受影响的记录数: 4"));
    EXPECT_EQ(prices(), QStringLiteral("11.0,11.0,11.0,11.0"));
}

} // namespace kv::test
