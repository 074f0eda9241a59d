// The query road in the running program: the filter commands of the main window open the filter
// window on its views, and 用户登录记录 shows the login records in a result window.
#include "core/NewAccountSet.h"
#include "core/SysValues.h"
#include "core/SystemPasswords.h"
#include "mainwin/Heartbeat.h"
#include "mainwin/MenuDriver.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/ui/DataGrid.h"
#include "query/frmDataGrid.h"
#include "FilterDriver.h"
#include "QueryRetyping.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "query/frmTotalMan.h"
#include "query/ui/QueryWindows.h"
#include "support/GrantedRights.h"
#include "support/ui/Typing.h"
#include "users/clsPrivate.h"
#include "users/frmLogin.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

namespace kv::test {
namespace {

class QueryMenu : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        db.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerQueryWindows(ws); }));
    }
    // Runs `act` on the first visible window of type W once it is up.
    template<class W> void whenShown(std::function<void(W &)> act)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *w = qobject_cast<W *>(top); w && w->isVisible()) {
                    poll->stop();
                    poll->deleteLater();
                    act(*w);
                    return;
                }
        });
        poll->start(20);
    }
};

TEST_F(QueryMenu, FilterCommandSetsTheRecordViewFilter)
{
    QAction *entry = action(QStringLiteral("mnuSubFilter_0"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    bool seen = false;
    whenShown<frmFilter>([&](frmFilter &w) {
        seen = true;
        filterBy(w, QStringLiteral("名称"), QStringLiteral("M6"));
    });
    click(QStringLiteral("mnuSubFilter_0"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(workspace->view.ViewFilter[0], QStringLiteral("[名称] = 'M6'"));
}

// The filter window belongs to the window it was opened from: it opens centred over it, for the
// main window's views and for a query result alike.
TEST_F(QueryMenu, TheFilterWindowOpensCentredOnItsOwner)
{
    // Over its owner, give or take the frame the platform draws around it; a window centred on the
    // screen instead lies some hundreds of pixels away.
    const int kNear = 40;
    QWidget *main = program->mainWindow();
    main->show();
    main->setGeometry(20, 20, 520, 420);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    struct Seen { QWidget *owner = nullptr; QPoint centre; };
    const auto watch = [this](Seen &seen) {
        whenShown<frmFilter>([&seen](frmFilter &w) {
            seen.owner = w.parentWidget();
            seen.centre = w.frameGeometry().center();
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
    };
    Seen fromMain;
    watch(fromMain);
    click(QStringLiteral("mnuSubFilter_0"));
    EXPECT_EQ(fromMain.owner, main);
    EXPECT_LE((fromMain.centre - main->frameGeometry().center()).manhattanLength(), kNear);

    // From a result window: its 过滤 button.
    Seen fromResult;
    QWidget *result = nullptr;
    whenShown<frmDataGrid>([&](frmDataGrid &g) {
        result = &g;
        g.setGeometry(300, 150, 460, 400);
        // On a busy machine the window is laid out from the event loop: the button is clicked once
        // it is there.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        QApplication::processEvents();
        watch(fromResult);
        QTest::mouseClick(g.findChild<QPushButton *>(QStringLiteral("cmdFilter")), Qt::LeftButton);
        EXPECT_EQ(fromResult.owner, &g);
        EXPECT_LE((fromResult.centre - g.frameGeometry().center()).manhattanLength(), kNear);
        QTest::mouseClick(g.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuShowLogons"));
    EXPECT_TRUE(result);
}

TEST_F(QueryMenu, FilterEntriesAreNamedAsTheViewsAreTitled)
{
    QStringList entries;
    whenShown<frmFilter>([&](frmFilter &w) {
        auto *tables = w.findChild<QComboBox *>(QStringLiteral("cboTables"));
        for (int i = 0; i < tables->count(); ++i)
            entries << tables->itemText(i);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuSubFilter_1"));
    QStringList titles;
    for (int i : {0, 1})
        titles << program->mainWindow()->findChild<QLabel *>(QStringLiteral("lblTitle_%1").arg(i))->text().remove(QStringLiteral("(过滤)"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(titles.at(0).isEmpty());
    EXPECT_EQ(entries, titles);
}

TEST_F(QueryMenu, LoginRecordsOpenInAResultWindow)
{
    QAction *entry = action(QStringLiteral("mnuShowLogons"));
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->isEnabled());
    QString title;
    whenShown<frmDataGrid>([&](frmDataGrid &w) {
        title = w.windowTitle();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuShowLogons"));
    EXPECT_EQ(title, QStringLiteral("用户登录记录"));
}

TEST_F(QueryMenu, QueryAndTotalsCommandsOpenTheirWindows)
{
    ASSERT_TRUE(action(QStringLiteral("mnuQuery"))->isEnabled());
    click(QStringLiteral("mnuQuery"));
    frmQuery *query = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<frmQuery *>(top); w && w->isVisible())
            query = w;
    ASSERT_TRUE(query) << "the query window stays open beside the main window";
    query->close();

    ASSERT_TRUE(action(QStringLiteral("mnuTotal"))->isEnabled());
    bool seen = false;
    whenShown<frmTotalMan>([&](frmTotalMan &w) {
        seen = true;
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuTotal"));
    EXPECT_TRUE(seen);
}

// 税费及利润统计 set to start at once works its totals out with its window up, in front of the main
// window: the entry chosen again at once, while the rows are read, opens no second window.
TEST_F(QueryMenu, TotalsStartedAtOnceOpenOneWindowInFrontOfTheMainWindow)
{
    ASSERT_TRUE(SetSysValue(QStringLiteral("TotalStart"), QStringLiteral("-1"), workspace->core.CurrentDB.get(), ui));
    QStringList shown;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&shown] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<frmTotalMan *>(top); w && w->isVisible()) {
                const QString totals = w->findChild<QLabel *>(QStringLiteral("lblTotalInf_1"))->text();
                if (totals.isEmpty())
                    continue;
                shown << totals;
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
            }
    });
    poll->start(20);
    // The user chooses the entry a second time as soon as the first has been chosen.
    const auto open = workspace->services().get<ShowTotals>();
    bool again = false;
    workspace->services().provide<ShowTotals>([&] {
        if (!again) {
            again = true;
            // Clicked through the windows as the system delivers clicks, so that a window behind a
            // modal one does not take them.
            QTimer::singleShot(0, program->mainWindow(), [this] {
                QMainWindow *main = program->mainWindow();
                QMenuBar *bar = main->menuBar();
                QAction *entry = action(QStringLiteral("mnuTotal"));
                const QList<QMenu *> path = menuPath(bar, entry);
                ASSERT_FALSE(path.isEmpty());
                QTest::mousePress(main->windowHandle(), Qt::LeftButton, {},
                                  bar->mapTo(main, bar->actionGeometry(path.first()->menuAction()).center()));
                if (!QTest::qWaitFor([&] { return path.first()->isVisible(); }, 1000))
                    return;
                for (int i = 1; i < path.size(); ++i) {
                    QMenu *parent = path.at(i - 1);
                    QTest::mouseClick(parent->windowHandle(), Qt::LeftButton, {},
                                      parent->actionGeometry(path.at(i)->menuAction()).center());
                    if (!QTest::qWaitFor([&] { return path.at(i)->isVisible(); }, 1000))
                        return;
                }
                QTest::mouseClick(path.last()->windowHandle(), Qt::LeftButton, {},
                                  path.last()->actionGeometry(entry).center());
            });
        }
        open();
    });
    ASSERT_TRUE(clickMenuEntry(program->mainWindow(), action(QStringLiteral("mnuTotal"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 30000));
    delete poll;
    EXPECT_TRUE(again);
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(shown.first().count(QStringLiteral("0.00")), 5) << shown.first().toStdString();
}

// 综合数据查询 opens its window at the top edge of the screen, centred across it; a second window
// opens in the same place, over the first.
TEST_F(QueryMenu, TheQueryWindowOpensAtTheTopEdgeOfTheScreen)
{
    QList<frmQuery *> opened;
    for (int n = 0; n < 2; ++n) {
        click(QStringLiteral("mnuQuery"));
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<frmQuery *>(top); w && w->isVisible() && !opened.contains(w))
                opened << w;
        ASSERT_EQ(opened.size(), n + 1);
        frmQuery *w = opened.last();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        const QRect area = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        EXPECT_EQ(frame.top(), area.top());
        EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
    }
    for (frmQuery *w : opened)
        w->close();
}

// A query window left open by one user is the command 综合数据查询 still at hand: when another
// user logs in (更换当前用户) without that right it closes; with the right it stays as it was.
TEST_F(QueryMenu, AQueryWindowLeftOpenFollowsTheRightsOfTheNextUser)
{
    struct Case
    {
        const char *name;
        QString queryRights;   // the digits of category 2 (综合数据查询 is its right 8)
        bool stays;
    } cases[] = {
        {"Lin", granted(2, {5}), false},
        {"Wu", granted(2, {8}), true},
    };
    Database &db = workspace->core.CurrentDB.get();
    for (const Case &c : cases) {
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, ?, 'pw1')"),
                {QString::fromLatin1(c.name)});
        const qint64 id = db.lastInsertRowId();
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Demo) VALUES ('UPrivate', ?, ?)"),
                {id, packRights({granted(0, {0}), granted(1, {}), c.queryRights, granted(3, {})})});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The administrator opens a query window and starts a condition.
        ui.clear();
        const QString admin = db.scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE ID=13")).toString();
        whenModal<frmLogin>([admin](frmLogin &d) {
            kv::test::retypeLine(d.txtUserName, admin);
            kv::test::retypeLine(d.txtPassword, QStringLiteral("Qorup"));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        click(QStringLiteral("mnuChangeUser"));
        ASSERT_EQ(workspace->currentUser()->ID(), kSeniorAdministratorID);
        click(QStringLiteral("mnuQuery"));
        QPointer<frmQuery> query;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<frmQuery *>(top); w && w->isVisible())
                query = w;
        ASSERT_TRUE(query);
        auto *criteria = query->findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"));
        typeText(criteria, QStringLiteral("名称 = 'M6'"));

        whenModal<frmLogin>([&c](frmLogin &d) {
            kv::test::retypeLine(d.txtUserName, QString::fromLatin1(c.name));
            kv::test::retypeLine(d.txtPassword, QStringLiteral("pw1"));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        click(QStringLiteral("mnuChangeUser"));
        ASSERT_EQ(ui.lastMessage(), QStringLiteral("更换当前用户操作成功!"));
        ASSERT_EQ(workspace->currentUser()->Name, QString::fromLatin1(c.name));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(action(QStringLiteral("mnuQuery"))->isEnabled(), c.stays);
        if (!c.stays) {
            EXPECT_TRUE(!query || !query->isVisible()) << "the window of a right the user does not hold stays open";
            continue;
        }
        ASSERT_TRUE(query);
        EXPECT_TRUE(query->isVisible());
        EXPECT_EQ(criteria->toPlainText(), QStringLiteral("名称 = 'M6'"));
        query->close();
    }
}

// Logs in as a new operator of the account set with the given rights (digit strings of the four
// categories).
class QueryRights : public QueryMenu
{
protected:
    void logInAs(const QString &name, const QStringList &rights)
    {
        Database &db = workspace->core.CurrentDB.get();
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, ?, 'pw1')"), {name});
        const qint64 id = db.lastInsertRowId();
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Demo) VALUES ('UPrivate', ?, ?)"),
                {id, packRights({rights.at(0), rights.at(1), rights.at(2), rights.at(3)})});
        changeUser(name, QStringLiteral("pw1"));
        ASSERT_EQ(workspace->currentUser()->Name, name);
    }
    // Runs `act`; a window of type W that comes up meanwhile is handed to `shown`. Whether one came:
    // the watch ends with the call, so a window that never comes leaves nothing waiting for the next.
    template<class W> bool comesUp(const std::function<void()> &act, const std::function<void(W &)> &shown)
    {
        bool seen = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *w = qobject_cast<W *>(top); w && w->isVisible() && !seen) {
                    seen = true;
                    shown(*w);
                    return;
                }
        });
        watch.start(20);
        act();
        return seen;
    }
};

// 用户登录记录 asks its right (用户登录记录, query right 0) where the command runs, not only in its
// menu entry: run the way a key, the toolbar or another window runs a command, it opens the login
// records for a user who holds the right and nothing for one who does not.
TEST_F(QueryRights, TheLoginRecordsAskTheirRightWhereverTheCommandComesFrom)
{
    const struct
    {
        const char *name;
        std::initializer_list<int> queryRights;
        bool shown;
    } cases[] = {{"Lin", {5}, false}, {"Wu", {0}, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            logInAs(QString::fromLatin1(c.name), {granted(0, {0}), granted(1, {}), granted(2, c.queryRights), granted(3, {})}));
        EXPECT_EQ(action(QStringLiteral("mnuShowLogons"))->isEnabled(), c.shown);
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        bool ran = false;
        const bool shown = comesUp<frmDataGrid>(
            [&] { ran = workspace->commands().run(QStringLiteral("mnuShowLogons")); },
            [](frmDataGrid &w) { QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton); });
        EXPECT_EQ(ran, c.shown);
        EXPECT_EQ(shown, c.shown);
        if (!c.shown) {
            EXPECT_TRUE(ui.messages.isEmpty()) << "nothing of the command runs, not even its question";
        }
    }
}

// The stock view is hidden from a user who may see none of its kinds (view rights 5 to 8): the filter
// window does not offer it either, so its goods and quantities are not listed there. 过滤入库登记
// offers the record view alone and 过滤库存记录 is off; a user who sees a stock kind is offered both views and lists the stock view's values.
TEST_F(QueryRights, TheFilterOffersOnlyTheViewsTheUserMaySee)
{
    Database &db = workspace->core.CurrentDB.get();
    db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('A01', '五金', '螺丝', '个')"));
    db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '', 7 FROM 货品信息表"));
    const struct
    {
        const char *name;
        std::initializer_list<int> viewRights;
        int entries;
    } cases[] = {{"Lin", {0}, 1}, {"Wu", {0, 5}, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            logInAs(QString::fromLatin1(c.name), {granted(0, c.viewRights), granted(1, {}), granted(2, {}), granted(3, {})}));
        QStringList entries, values;
        comesUp<frmFilter>([&] { click(QStringLiteral("mnuSubFilter_0")); }, [&](frmFilter &w) {
            auto *tables = w.findChild<QComboBox *>(QStringLiteral("cboTables"));
            for (int i = 0; i < tables->count(); ++i)
                entries << tables->itemText(i);
            // The last view offered (End in the list), its goods names listed.
            tables->setFocus();
            QTest::keyClick(tables, Qt::Key_End);
            auto *fields = w.findChild<QComboBox *>(QStringLiteral("cboField"));
            kv::test::pickInList(fields, QStringLiteral("名称"));
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdGetValues")), Qt::LeftButton);
            auto *box = w.findChild<QComboBox *>(QStringLiteral("cboValue"));
            for (int i = 0; i < box->count(); ++i)
                values << box->itemText(i);
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        EXPECT_EQ(entries.size(), c.entries) << entries.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(values.contains(QStringLiteral("螺丝")), c.entries == 2)
            << "the goods of the stock view are listed only to a user who may see it";

        EXPECT_EQ(action(QStringLiteral("mnuSubFilter_1"))->isEnabled(), c.entries == 2);
        const bool opened = comesUp<frmFilter>(
            [&] {
                if (action(QStringLiteral("mnuSubFilter_1"))->isEnabled())
                    click(QStringLiteral("mnuSubFilter_1"));
            },
            [](frmFilter &w) { QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton); });
        EXPECT_EQ(opened, c.entries == 2);
    }
}

// The heartbeat keeps running while a query asks to run and while its rows are on the screen. When the
// computer's clock has gone back, its warning comes up over them, and a user who answers 取消 and
// confirms the exit leaves the program: the account set and the query window close underneath the
// query that is still running. The query ends quietly; nothing is reported after the exit.
class QueryClockWarning : public QueryMenu
{
protected:
    // The user service of the program: runs a step of the test when a given message comes up, as
    // the heartbeat does when it falls due while that message is shown.
    struct Service : ScriptedUserService
    {
        QString when;
        std::function<void()> then;
        MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                          const QString &title) override
        {
            if (then && text == when)
                std::exchange(then, {})();
            return ScriptedUserService::message(text, icon, buttons, defaultAnswer, title);
        }
    };
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('A01', '五金', '螺丝', '个')"));
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Wu', 'pw1')"));
        const qint64 id = db->lastInsertRowId();
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Demo) VALUES ('UPrivate', ?, ?)"),
                 {id, packRights({granted(0, {0}), granted(1, {}), granted(2, {8}), granted(3, {})})});
    }
    // Starts the program, logs in as Wu (not the senior administrator, who may only accept the clock)
    // and opens a query window on 货品信息表.
    void startAsWu()
    {
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerQueryWindows(ws); }, &service));
        whenModal<frmLogin>([](frmLogin &d) {
            kv::test::retypeLine(d.txtUserName, QStringLiteral("Wu"));
            kv::test::retypeLine(d.txtPassword, QStringLiteral("pw1"));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        click(QStringLiteral("mnuChangeUser"));
        ASSERT_EQ(workspace->currentUser()->Name, QStringLiteral("Wu"));
        clock = QDateTime::currentDateTime();
        program->now = [this] { return clock; };
        click(QStringLiteral("mnuQuery"));
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<frmQuery *>(top); w && w->isVisible())
                query = w;
        ASSERT_TRUE(query);
        auto *tables = query->findChild<QListWidget *>(QStringLiteral("lstTables"));
        const auto items = tables->findItems(QStringLiteral("货品信息表"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(tables->viewport(), Qt::LeftButton, {}, tables->visualItemRect(items.first()).center());
    }
    // The clock went back a day; the next tick finds it, and the user leaves from its warning.
    void tickAndLeave()
    {
        clock = clock.addDays(-1);
        service.clear();
        service.answer(MsgAnswer::Cancel);   // the warning: leave the program
        service.answer(MsgAnswer::Yes);      // 您确实想退出本系统吗?
        program->Timer1_Timer();
        messagesAtExit = service.messages.size();
    }

    Service service;
    QDateTime clock;
    QPointer<frmQuery> query;
    qsizetype messagesAtExit = -1;
};

TEST_F(QueryClockWarning, LeavingFromTheWarningOverARunningQueryEndsTheQueryQuietly)
{
    enum class While { Asked, RowsShown };
    const struct
    {
        const char *name;
        While when;
    } cases[] = {{"while 执行查询吗? is asked", While::Asked}, {"while the rows are shown", While::RowsShown}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        program.reset();
        workspace.reset();
        query.clear();
        messagesAtExit = -1;
        ASSERT_NO_FATAL_FAILURE(startAsWu());
        int rows = -1;
        if (c.when == While::Asked) {
            // The question is answered as the exit leaves it: closed, which is No.
            service.when = QStringLiteral("执行查询吗?");
            service.then = [this] {
                tickAndLeave();
                service.answer(MsgAnswer::No);
            };
        } else {
            whenShown<frmDataGrid>([&](frmDataGrid &result) {
                rows = result.grid()->model()->rowCount();
                tickAndLeave();
            });
            service.answer(MsgAnswer::Yes);   // 执行查询吗?
        }
        QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (c.when == While::RowsShown) {
            EXPECT_EQ(rows, 1);
        }
        ASSERT_EQ(messagesAtExit, 2);
        EXPECT_EQ(service.messages.at(0).text, Heartbeat::userWarning());
        EXPECT_EQ(service.messages.at(1).text, QStringLiteral("您确实想退出本系统吗?"));
        EXPECT_EQ(service.messages.size(), c.when == While::Asked ? messagesAtExit + 1 : messagesAtExit)
            << service.lastMessage().toStdString();
        EXPECT_FALSE(workspace->core.CurrentDB.isOpen());
        EXPECT_TRUE(!query || !query->isVisible());
    }
}

} // namespace
} // namespace kv::test
