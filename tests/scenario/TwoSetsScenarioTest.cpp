// Two account sets worked on in one run of the program: the head office's set with a stock check
// running and a branch's set opened from the file menu in between. What the window shows, allows
// and posts comes from the set open at the moment, and the user's rights from that set's own users.
#include "ScenarioFixture.h"

#include "core/NewAccountSet.h"
#include "core/ViewSql.h"
#include "core/SchemaSeed.h"
#include "core/SystemPasswords.h"
#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "support/GrantedRights.h"
#include "support/PdfText.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"
#include "users/frmLogin.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QTimer>

namespace kv::test {
namespace {

int addSysRow(Database &db, const QString &type, int no, const QVariant &value, const QVariant &demo)
{
    db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES (?, ?, ?, ?)"), {type, no, value, demo});
    return int(db.lastInsertRowId());
}

// Adds the user Lin (password lin7) with the rights given.
void addLin(Database &db, const RightsDigits &rights)
{
    const int lin = addSysRow(db, QStringLiteral("Operator"), 0, QStringLiteral("Lin"), QStringLiteral("lin7"));
    addSysRow(db, QStringLiteral("UPrivate"), lin, QVariant(), packRights(rights));
}

class TwoSetsScenario : public ScenarioFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(makeBranch([&](Database &db) {
            // The branch hands goods out to be taken away (提货) where the head office issues them (领料).
            sellFromTheSet(db);
            prepareBranch(db);
        }));
        ASSERT_NO_FATAL_FAILURE(ScenarioFixture::SetUp());
    }
    virtual void prepareBranch(Database &) {}

    bool on(const char *name) { return action(QString::fromLatin1(name))->isEnabled(); }
};

TEST_F(TwoSetsScenario, ABranchOpenedWhileTheHeadOfficeCountsWorksOnItsOwnStateAndTheCheckResumes)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    ASSERT_TRUE(program->view.StockEditMode);
    ASSERT_FALSE(on("mnuSubOperate_0")) << "no documents while the stock is counted";

    // The branch has no check running: its documents can be entered and its stock is not counted.
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(program->view.StockViewKind, 0);
    EXPECT_FALSE(program->view.StockEditMode);
    EXPECT_TRUE(action(QStringLiteral("mnuCheck_0"))->isChecked());
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_2"))->text(), QStringLiteral("新建盘库登记(&L)"));
    EXPECT_FALSE(action(QStringLiteral("mnuSubModify_3"))->isVisible());
    EXPECT_TRUE(on("mnuSubOperate_0"));
    EXPECT_TRUE(on("mnuSubOperate_1"));
    EXPECT_EQ(action(QStringLiteral("mnuSubTotal_1"))->text(), QStringLiteral("提货单位汇总(&T).."));
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_EQ(stock()->recordCount(), 0);
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存0项 估价:￥0.00元"))) << stockTotals().toStdString();

    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("7"), QStringLiteral("2")));
    EXPECT_EQ(documentNumbers.last(), documentNumbers.first()) << "the branch numbers its own documents";
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"B01"});
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("7"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥14.00元"))) << stockTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表")), QStringList{"B01|7"});

    // Back to the head office from the recent list: its check goes on where it was left.
    QAction *recent = action(QStringLiteral("mnuFileMRU_1"));
    ASSERT_NE(recent, nullptr);
    ASSERT_TRUE(recent->text().contains(QStringLiteral("storage.dat"))) << recent->text().toStdString();
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(program->view.StockViewKind, 6);
    EXPECT_TRUE(program->view.StockEditMode);
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_2"))->text(), QStringLiteral("结束盘库登记(&L)"));
    EXPECT_TRUE(action(QStringLiteral("mnuSubModify_3"))->isVisible());
    EXPECT_FALSE(on("mnuSubOperate_0"));
    EXPECT_EQ(action(QStringLiteral("mnuSubTotal_1"))->text(), QStringLiteral("领料单位汇总(&T).."));
    ASSERT_EQ(column(stock(), QStringLiteral("货品编码")), QStringList{"A01"});

    // The count is typed and the check ended: the loss is posted into the head office alone.
    ASSERT_TRUE(stock()->findFirst(QStringLiteral("货品编码='A01'")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("8")));
    ui.answer(MsgAnswer::Yes);
    ui.answerInput(QStringLiteral("9002"));   // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(program->view.StockViewKind, 2);
    EXPECT_TRUE(on("mnuSubOperate_0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表")), QStringList{"A01|8"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 价值 FROM 处理记录表")), QStringList{"9002|2|10"});
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("0"));
}

// A delivery posted at the head office, another at the branch; back at the head office its own
// delivery, shown again, is cancelled there and the branch keeps its own.
TEST_F(TwoSetsScenario, ARecordShownAgainAfterAnotherSetIsCancelledInItsOwnSet)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_TRUE(on("mnuCancel_0"));
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_FALSE(on("mnuCancel_0")) << "no record is shown";
    EXPECT_FALSE(on("mnuCancel_1"));
    EXPECT_FALSE(on("mnuCancel_2"));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("4"), QStringLiteral("2")));
    ASSERT_TRUE(on("mnuCancel_0"));

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
    ASSERT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"A01"});
    ASSERT_TRUE(records()->hasCurrentRow());
    EXPECT_TRUE(on("mnuCancel_0"));
    EXPECT_TRUE(on("mnuCancel_1"));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥50.00元"))) << recordTotals().toStdString();

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 当前库存表")), QStringList{"0"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库0次 总额:￥0.00元"))) << recordTotals().toStdString();

    OpenOptions options;
    options.password = AccountSetPassword();
    const auto other = Database::open(branch, options);
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")).toInt(), 1);
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT SUM(数量) FROM 当前库存表")).toDouble(), 4.0);
}

// The branch costs its issues last in, first out; the head office first in, first out. The same
// deliveries and issue in both sets, one after the other in one run, cost what each set's method
// says.
class CostMethodsOfTwoSets : public TwoSetsScenario
{
protected:
    void prepareBranch(Database &db) override
    {
        db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='CostMode'"));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('CostMode', 0, '1')"));
    }
    // Deliveries of 10 A01 at 5 and 10 at 6, then an issue of 12 (sold at 9 where the set sells);
    // the cost the issue's record keeps.
    QString deliverAndIssue()
    {
        post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                 {QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("6"), {}}});
        post(1, QStringLiteral("A01"), QStringLiteral("12"), workspace->settings.OperMode == 0 ? QString() : QStringLiteral("9"));
        const QStringList cost = rows(QStringLiteral("SELECT 进货价 FROM 出库记录表"));
        return cost.size() == 1 ? cost.first() : cost.join(u';');
    }
};

TEST_F(CostMethodsOfTwoSets, EachSetCostsItsIssuesByItsOwnMethod)
{
    // First in, first out: 10 at 5 and 2 at 6.
    EXPECT_EQ(deliverAndIssue(), QStringLiteral("62"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价 FROM 库存序列表 ORDER BY 时标, 单价")), QStringList{"8|6"});

    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    // Last in, first out: 10 at 6 and 2 at 5.
    EXPECT_EQ(deliverAndIssue(), QStringLiteral("70"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价 FROM 库存序列表 ORDER BY 时标, 单价")), QStringList{"8|5"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥40.00元"))) << stockTotals().toStdString();

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("3"), QString()));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价 FROM 库存序列表")), QStringList{"5|6"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{"30"});
}

// At the branch, which sells, a sale is corrected through 修改当前登记 after the head office was
// left: the window shows the branch's sale with its price, and the corrected price is posted there.
TEST_F(TwoSetsScenario, ASaleAtTheBranchIsCorrectedWithItsOwnPrice)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("10"), QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("4"), QStringLiteral("3")));
    ASSERT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥12.00元"))) << recordTotals().toStdString();

    QString shown;
    entryAction = [&](frmInOut &w) {
        shown = w.txtGoodInf[4]->text() + QLatin1Char('|') + w.txtGoodInf[1]->text() + QLatin1Char('|')
                + w.txtGoodInf[2]->text() + QLatin1Char('|') + w.txtGoodInf[3]->text();
        w.txtGoodInf[2]->setFocus();
        w.txtGoodInf[2]->selectAll();
        QTest::keyClicks(w.txtGoodInf[2], QStringLiteral("3.5"));
        QTest::keyClick(w.txtGoodInf[2], Qt::Key_Tab);
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        if (w.isVisible())
            ADD_FAILURE() << "the correction was not posted: " << ui.lastMessage().toStdString();
    };
    ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
    EXPECT_EQ(shown, QStringLiteral("B01|4.00|￥3.00|￥12.00"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价 FROM 出库记录表")), QStringList{"4|3.5|14|8"});
    EXPECT_EQ(records()->recordCount(), 1);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥14.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表")), QStringList{"B01|6"});
}

// Lin may see and enter only stock-outs at the head office, but stock-ins at the branch.
class UserInTwoSets : public TwoSetsScenario
{
protected:
    void prepareBranch(Database &db) override
    {
        addLin(db, {granted(0, {0, 5}), granted(1, {0}), granted(2, {}), granted(3, {})});
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TwoSetsScenario::SetUp());
        {
            // The head office's own users, added while the program runs, as the administration window
            // would.
            addLin(db(), {granted(0, {1, 5}), granted(1, {1}), granted(2, {}), granted(3, {})});
        }
    }
    void switchTo(const QString &name, const QString &password)
    {
        whenModal<frmLogin>([name, password](frmLogin &d) {
            d.txtUserName->setText(name);
            d.txtPassword->setText(password);
            d.cmdOK->click();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuChangeUser")));
    }
};

TEST_F(UserInTwoSets, TheUserKeptOverAnOpeningGetsTheRightsOfTheSetOpened)
{
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Lin"), QStringLiteral("lin7")));
    ASSERT_EQ(workspace->currentUser()->Name, QStringLiteral("Lin"));
    EXPECT_EQ(program->view.GoodDir, 1);
    EXPECT_FALSE(on("mnuDir_0"));
    EXPECT_FALSE(on("mnuSubOperate_0"));
    EXPECT_TRUE(on("mnuSubOperate_1"));
    EXPECT_FALSE(on("mnuPrvMan"));

    // At the branch Lin is taken over without a login and works with the branch's rights.
    ui.clear();
    // A login asked for is counted and cancelled.
    int logins = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&logins] {
        if (auto *d = qobject_cast<frmLogin *>(QApplication::activeModalWidget()); d && d->isVisible()) {
            ++logins;
            d->cmdCancel->click();
        }
    });
    watch.start();
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    EXPECT_EQ(logins, 0);
    ASSERT_TRUE(workspace->currentUser());
    EXPECT_EQ(workspace->currentUser()->Name, QStringLiteral("Lin"));
    EXPECT_EQ(program->view.GoodDir, 0);
    EXPECT_TRUE(action(QStringLiteral("mnuDir_0"))->isChecked());
    EXPECT_TRUE(on("mnuDir_0"));
    EXPECT_FALSE(on("mnuDir_1"));
    EXPECT_TRUE(on("mnuSubOperate_0"));
    EXPECT_FALSE(on("mnuSubOperate_1"));
    EXPECT_FALSE(on("mnuPrvMan"));
    EXPECT_EQ(window()->statusPanel(2)->text(), QStringLiteral("操作:Lin"));
    const int linAtBranch = db().scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='Operator' AND Value='Lin'")).toInt();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表 WHERE 用户ID=?"), {linAtBranch}).toInt(), 1);

    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("5")));
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"A01"});

    // Back at the head office the stock-outs are Lin's again.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(program->view.GoodDir, 1);
    EXPECT_FALSE(on("mnuDir_0"));
    EXPECT_FALSE(on("mnuSubOperate_0"));
    EXPECT_TRUE(on("mnuSubOperate_1"));
}

// Lin starts a new account set: the new set knows only its senior administrator, so the login is
// asked for once, and the window then follows the administrator's rights in the new, empty set.
TEST_F(UserInTwoSets, ANewSetStartedByAUserWithoutItAsksForOneLoginAndFollowsThatUser)
{
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Lin"), QStringLiteral("lin7")));
    ASSERT_FALSE(on("mnuPrvMan"));
    ASSERT_TRUE(on("mnuFileNew"));

    int logins = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&logins] {
        if (auto *d = qobject_cast<frmLogin *>(QApplication::activeModalWidget()); d && d->isVisible()) {
            ++logins;
            d->txtUserName->setText(kSeniorAdminName);
            d->txtPassword->setText(QStringLiteral("Qorup"));
            d->cmdOK->click();
        }
    });
    watch.start();
    const QString made = QDir(folder.path()).filePath(QStringLiteral("new.KVD"));
    answerFileDialog(made);
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileNew")));
    watch.stop();
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("new.KVD"));
    EXPECT_EQ(logins, 1);
    for (const auto &m : ui.messages)
        ADD_FAILURE() << "shown: " << m.text.toStdString();
    ASSERT_TRUE(workspace->currentUser());
    EXPECT_EQ(workspace->currentUser()->ID(), 13);
    EXPECT_EQ(window()->statusPanel(2)->text(), QStringLiteral("操作:") + kSeniorAdminName);
    for (const char *c : {"mnuDir_0", "mnuDir_1", "mnuSubOperate_0", "mnuSubOperate_1", "mnuPrvMan"})
        EXPECT_TRUE(on(c)) << c;
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表 WHERE 用户ID=13")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toInt(), 0);
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_EQ(stock()->recordCount(), 0);
}

// The branch's accounting months begin on the 26th, the head office's on the 1st; the branch took
// goods in on 28 November, in its month from 26 November to 26 December.
class BranchMonthsFromThe26th : public TwoSetsScenario
{
protected:
    void prepareBranch(Database &db) override
    {
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('DDivider', 0, '26')"));
        db.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                               "VALUES (1, 1, 4, 5, 20, '2003-11-28 10:00:00', '一号库', 1, 1, 0)"));
    }
    void registerMoreWindows(Workspace &ws) override
    {
        ws.now = [] { return QDateTime(QDate(2003, 12, 10), QTime(10, 0)); };
    }
};

// A set opened from the file menu shows a month of its own: the head office's December (from the
// 1st) became the branch's month from 26 November, with the branch's receipt of 28 November; the
// head office's December is no period of the branch, and it left that receipt out.
TEST_F(BranchMonthsFromThe26th, TheBranchOpenedShowsItsOwnMonth)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_1")));
    ASSERT_EQ(program->view.ViewDates.start, QDateTime(QDate(2003, 12, 1), QTime(0, 0)));

    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    ASSERT_EQ(workspace->settings.DDivider, 26);
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2003, 11, 26), QTime(0, 0)));
    EXPECT_EQ(program->view.ViewDates.end, QDateTime(QDate(2003, 12, 26), QTime(0, 0)));
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"A01"});
}

// The head office keeps three hundred goods in stock, several pages of a stock report with the
// widths fitted by the report printer.
class ReportWhileTheSetChanges : public TwoSetsScenario
{
protected:
    void prepare(Database &db) override
    {
        ASSERT_TRUE(SetSysValue(QStringLiteral("AutoReport"), QStringLiteral("True"), db, ui));
        for (int i = 1; i <= 300; ++i) {
            db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES (?, '五金', ?, 'M8', '个')"),
                    {QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("垫圈%1").arg(i)});
            db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '一号库', 3)"), {db.lastInsertRowId()});
        }
    }
    void registerMoreWindows(Workspace &ws) override { registerReportsWindows(ws); }
    QStringList storeWidths()
    {
        return rows(QStringLiteral("SELECT 项目信息表.主题, 项目信息表.PrnWidth FROM 项目信息表 INNER JOIN 系统信息表 ON "
                                   "系统信息表.ID = 项目信息表.ID WHERE 系统信息表.Type = 'Item' AND 系统信息表.Demo = 'Normal' "
                                   "AND 系统信息表.Value = 'StoreItem' ORDER BY 项目信息表.rowid"));
    }
};

// While the stock report prints its pages the user picks the branch from the recent list: the pick
// waits with a beep, as the close box does, so the report is printed to its end from the head
// office's rows and its fitted widths are stored there, never in the branch's column set of the same
// keys; picked again afterwards, the branch opens and the next report works on it.
TEST_F(ReportWhileTheSetChanges, TheWidthsFittedStayOutOfTheSetOpenedDuringThePrint)
{
    ASSERT_NO_FATAL_FAILURE(openSet(branch));
    const QStringList branchWidths = storeWidths();
    ASSERT_FALSE(branchWidths.isEmpty());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
    ASSERT_TRUE(action(QStringLiteral("mnuFileMRU_1"))->text().contains(QStringLiteral("branch.KVD")));
    const QString pdf = printInto(QStringLiteral("stock.pdf"));

    bool opened = false;
    QTimer whilePrinting;
    QObject::connect(&whilePrinting, &QTimer::timeout, [&] {
        if (opened || !ui.statusText.startsWith(QStringLiteral("正在打印第2页")))
            return;
        opened = true;
        whilePrinting.stop();
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    });
    whilePrinting.start(0);
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'库存数量细目表'吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
    ASSERT_TRUE(opened) << "the report ended before its second page";
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
    EXPECT_EQ(ui.beeps, 1);
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("垫圈300")));
    EXPECT_NE(storeWidths(), branchWidths);

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileMRU_1")));
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("branch.KVD"));
    EXPECT_EQ(storeWidths(), branchWidths);

    // The branch has no stock to print.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!没有可供打印的数据!"));
    EXPECT_EQ(storeWidths(), branchWidths);
}

} // namespace
} // namespace kv::test
