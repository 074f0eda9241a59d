// Two workstations on one account set: the program with its windows open, and a second workstation
// on the same file (a connection of its own, with its own settings and posting state) that posts and
// cancels through the dispatcher between the first one's steps, as its entry and main windows do.
// What the first one shows may be out of date; what it writes must follow the account set as it is.
#include "ScenarioFixture.h"

#include "core/SystemPasswords.h"
#include "core/SchemaViews.h"
#include "core/WorkingSettings.h"
#include "platform/Recordset.h"
#include "platform/ScriptedUserService.h"
#include "posting/GoodInfLine.h"
#include "posting/PostDocument.h"
#include "posting/PostingServices.h"
#include "posting/PostingState.h"
#include "stockcheck/StockCheck.h"
#include "support/GrantedRights.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"
#include "users/frmLogin.h"

#include <QDir>

namespace kv::test {
namespace {

// The record view of the second workstation: the register view of one kind, standing on the row it
// was moved to.
class OtherViews : public PostingViews
{
public:
    OtherViews(Database &db, int kind) : m_db(db), m_kind(kind)
    {
        m_view = std::make_unique<Recordset>(m_db, QStringLiteral("SELECT * FROM ") + RegisterQueryName(kind));
    }
    Recordset *recordView() override { return m_view.get(); }
    int goodDir() const override { return m_kind; }
    int summaryMode() const override { return 0; }
    void requeryRecordView() override { m_view->requery(); }
    void requeryStockView() override {}
    void showViewTotals(int) override {}
    void setHeartbeat(bool) override {}

private:
    Database &m_db;
    int m_kind;
    std::unique_ptr<Recordset> m_view;
};

class OtherWorkstation
{
public:
    explicit OtherWorkstation(const QString &path)
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        db = Database::open(path, options);
        LoadAccountSettings(*db, ui, settings);
    }
    // Posts one line of kind (0 stock-in, 1 stock-out) for a goods of the fixture in 一号库.
    int post(int kind, const QString &number, const QString &code, const QString &quantity, const QString &price)
    {
        const bool screw = code == QLatin1String("A01");
        GoodInfLine line = GoodInfLine::empty(kind);
        line.sTexts = {QStringLiteral("五金"), screw ? QStringLiteral("螺栓") : QStringLiteral("螺母"), QStringLiteral("M8"),
                       QStringLiteral("一号库"), QStringLiteral("个"), QStringLiteral("张三"),
                       kind == 0 ? QStringLiteral("华东五金") : QStringLiteral("城西工地"), QString()};
        line.sValues = {number, quantity, price, QString::number(quantity.toDouble() * price.toDouble()), code};
        state.EntryMode = kind;
        QString last = GetSysValue(QStringLiteral("LastCode") + QString::number(kind), QStringLiteral("0"), *db, ui);
        PostingContext ctx{*db, settings, state, ui, {}};
        PostingHosts hosts;
        return PostDocument(ctx, hosts, line.sTexts, line.sValues, last).result;
    }
    // 撤消当前登记 on the record of kind whose row matches criterion.
    int cancel(int kind, const QString &criterion)
    {
        OtherViews views(*db, kind);
        if (!views.recordView()->findFirst(criterion))
            return -100;
        state.UndoInProgress = true;
        GoodInfLine line = GoodInfLine::empty(kind);
        QString last;
        PostingContext ctx{*db, settings, state, ui, {}};
        PostingHosts hosts;
        hosts.views = &views;
        const int r = PostDocument(ctx, hosts, line.sTexts, line.sValues, last).result;
        state.UndoInProgress = false;
        return r;
    }

    std::unique_ptr<Database> db;
    WorkingSettings settings;
    PostingState state;
    ScriptedUserService ui;
};

class TwoWorkstationsScenario : public ScenarioFixture
{
protected:
    OtherWorkstation &other()
    {
        if (!m_other)
            m_other = std::make_unique<OtherWorkstation>(db().path());
        return *m_other;
    }
    void TearDown() override
    {
        m_other.reset();
        ScenarioFixture::TearDown();
    }
    QStringList stockRows(const QString &code)
    {
        return rows(QStringLiteral("SELECT s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID=s.ID "
                                   "WHERE g.货品编码='%1' ORDER BY s.货位").arg(code));
    }
    QStringList layerRows(const QString &code)
    {
        return rows(QStringLiteral("SELECT l.数量, l.单价 FROM 库存序列表 l JOIN 货品信息表 g ON g.ID=l.ID "
                                   "WHERE g.货品编码='%1' ORDER BY l.时标, l.rowid").arg(code));
    }

private:
    std::unique_ptr<OtherWorkstation> m_other;
};

// Both workstations enter stock-ins: a window proposes the number after the last one posted on
// either workstation when it opens, and lines posted under one number from both are all kept.
TEST_F(TwoWorkstationsScenario, TheNextNumberFollowsThePostingsOfBothWorkstations)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_EQ(documentNumbers.last(), QStringLiteral("0000001"));
    ASSERT_EQ(other().post(0, QStringLiteral("2"), QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2")), 0);
    ASSERT_EQ(other().post(0, QStringLiteral("3"), QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2")), 0);

    // This window opens after the other's postings and proposes 4; the other posts its own line
    // under 4 while the window is open.
    bool posted = false;
    entryAction = [&](frmInOut &w) {
        EXPECT_EQ(w.txtGoodInf[0]->text(), QStringLiteral("0000004"));
        EXPECT_EQ(other().post(0, QStringLiteral("4"), QStringLiteral("B01"), QStringLiteral("1"), QStringLiteral("2")), 0);
        w.txtGoodInf[4]->setFocus();
        QTest::keyClicks(w.txtGoodInf[4], QStringLiteral("A01"));
        QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
        for (const auto &[box, text] : {std::pair{1, QStringLiteral("2")}, std::pair{2, QStringLiteral("5")}}) {
            w.txtGoodInf[box]->setFocus();
            w.txtGoodInf[box]->selectAll();
            QTest::keyClicks(w.txtGoodInf[box], text);
            QTest::keyClick(w.txtGoodInf[box], Qt::Key_Tab);
        }
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        posted = !w.isVisible();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    EXPECT_TRUE(posted) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, ID, 数量 FROM 入库记录表 ORDER BY rowid")),
              (QStringList{QStringLiteral("1|1|10"), QStringLiteral("2|2|20"), QStringLiteral("3|2|5"),
                           QStringLiteral("4|2|1"), QStringLiteral("4|1|2")}));
    EXPECT_EQ(stockRows(QStringLiteral("A01")), QStringList{QStringLiteral("一号库|12")});
    EXPECT_EQ(stockRows(QStringLiteral("B01")), QStringList{QStringLiteral("一号库|26")});

    entryAction = [](frmInOut &w) { cancelEntry(w); };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    EXPECT_EQ(documentNumbers.last(), QStringLiteral("0000005"));
}

// The record grid stands on a stock-in that the other workstation cancels before this one does:
// the second cancel finds no record and changes nothing.
TEST_F(TwoWorkstationsScenario, CancellingARecordAlreadyCancelledElsewhereChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     Line{QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("6"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2"), {}}}));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=4")));
    ASSERT_EQ(other().cancel(0, QStringLiteral("数量=4")), 0) << other().ui.lastMessage().toStdString();
    const QStringList before = rows(QStringLiteral("SELECT 入库单号, ID, 数量 FROM 入库记录表 ORDER BY rowid"));
    ASSERT_EQ(before, (QStringList{QStringLiteral("1|1|10"), QStringLiteral("1|2|20")}));

    ASSERT_EQ(records()->value(QStringLiteral("数量")).toDouble(), 4);
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,无可用记录!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, ID, 数量 FROM 入库记录表 ORDER BY rowid")), before);
    EXPECT_EQ(stockRows(QStringLiteral("A01")), QStringList{QStringLiteral("一号库|10")});
    EXPECT_EQ(layerRows(QStringLiteral("A01")), QStringList{QStringLiteral("10|5")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{QStringLiteral("50")});
}

// The record grid stands on a stock-in that the other workstation cancels; the other workstation
// then posts a stock-in of its own. Cancelling from the grid, not yet refreshed, must not take away
// the other workstation's new record in place of the one already gone.
TEST_F(TwoWorkstationsScenario, CancellingARecordCancelledElsewhereLeavesTheOtherWorkstationsNewRecord)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2"), {}}}));
    ASSERT_EQ(window()->viewState().GoodDir, 0);
    ASSERT_EQ(records()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("B01"));

    ASSERT_EQ(other().cancel(0, QStringLiteral("货品编码='B01'")), 0) << other().ui.lastMessage().toStdString();
    ASSERT_EQ(other().post(0, QStringLiteral("0000002"), QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("5")), 0)
        << other().ui.lastMessage().toStdString();
    const QStringList recordsBefore = rows(QStringLiteral("SELECT 入库单号, ID, 数量 FROM 入库记录表 ORDER BY rowid"));
    ASSERT_EQ(recordsBefore, (QStringList{QStringLiteral("1|1|10"), QStringLiteral("2|1|3")}));

    // The grid still shows the B01 line.
    ASSERT_EQ(records()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("B01"));
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,无可用记录!"));

    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, ID, 数量 FROM 入库记录表 ORDER BY rowid")), recordsBefore);
    EXPECT_EQ(stockRows(QStringLiteral("A01")), QStringList{QStringLiteral("一号库|13")});
    EXPECT_EQ(layerRows(QStringLiteral("A01")), (QStringList{QStringLiteral("10|5"), QStringLiteral("3|5")}));
    EXPECT_TRUE(stockRows(QStringLiteral("B01")).isEmpty());
}

// The modification window is open on the B01 line when the other workstation cancels that line
// and posts one of its own. Posting the modified line must neither cancel the other workstation's
// record nor post the modified line on top of the record already gone.
TEST_F(TwoWorkstationsScenario, AModificationOfARecordCancelledElsewhereMeanwhileIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2"), {}}}));
    QStringList recordsBefore;
    bool stillOpen = false;
    entryAction = [&](frmInOut &w) {
        EXPECT_EQ(w.txtGoodInf[4]->text(), QStringLiteral("B01"));
        EXPECT_EQ(other().cancel(0, QStringLiteral("货品编码='B01'")), 0) << other().ui.lastMessage().toStdString();
        EXPECT_EQ(other().post(0, QStringLiteral("0000002"), QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("5")), 0)
            << other().ui.lastMessage().toStdString();
        recordsBefore = rows(QStringLiteral("SELECT 入库单号, ID, 数量 FROM 入库记录表 ORDER BY rowid"));
        w.txtGoodInf[1]->setFocus();
        w.txtGoodInf[1]->selectAll();
        QTest::keyClicks(w.txtGoodInf[1], QStringLiteral("25"));
        QTest::keyClick(w.txtGoodInf[1], Qt::Key_Tab);
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        stillOpen = w.isVisible();
    };
    ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
    entryAction = {};

    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(recordsBefore, (QStringList{QStringLiteral("1|1|10"), QStringLiteral("2|1|3")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, ID, 数量 FROM 入库记录表 ORDER BY rowid")), recordsBefore);
    EXPECT_EQ(stockRows(QStringLiteral("A01")), QStringList{QStringLiteral("一号库|13")});
    EXPECT_EQ(layerRows(QStringLiteral("A01")), (QStringList{QStringLiteral("10|5"), QStringLiteral("3|5")}));
    EXPECT_TRUE(stockRows(QStringLiteral("B01")).isEmpty());
    EXPECT_TRUE(layerRows(QStringLiteral("B01")).isEmpty());
}

// The stock-out window is filled in while the other workstation issues 5 of the same goods from the
// same position: 确定 then takes what is left, layers first in first out after the other's, or is
// refused with the quantity now left, and writes nothing.
TEST_F(TwoWorkstationsScenario, AStockOutAfterAnotherWorkstationsStockOutOfTheSameGoodsTakesWhatIsLeft)
{
    struct Case
    {
        QString quantity;
        bool posted;
        QStringList stock, layers, outRecords;
        QString stockValue;
    };
    const QList<Case> cases{
        {QStringLiteral("4"), true, {QStringLiteral("一号库|1")}, {QStringLiteral("1|7")},
         {QStringLiteral("5|25"), QStringLiteral("4|26")}, QStringLiteral("7")},
        {QStringLiteral("8"), false, {QStringLiteral("一号库|5")}, {QStringLiteral("1|5"), QStringLiteral("4|7")},
         {QStringLiteral("5|25")}, QStringLiteral("33")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity.toStdString());
        db().exec(QStringLiteral("DELETE FROM 出库记录表"));
        db().exec(QStringLiteral("DELETE FROM 入库记录表"));
        db().exec(QStringLiteral("DELETE FROM 当前库存表"));
        db().exec(QStringLiteral("DELETE FROM 库存序列表"));
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=0, 平均单价=0"));
        ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("6"), QStringLiteral("5"), {}},
                                         Line{QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("7"), {}}}));
        ASSERT_EQ(layerRows(QStringLiteral("A01")), (QStringList{QStringLiteral("6|5"), QStringLiteral("4|7")}));
        bool stillOpen = false;
        ui.clear();
        entryAction = [&](frmInOut &w) {
            w.txtGoodInf[4]->setFocus();
            QTest::keyClicks(w.txtGoodInf[4], QStringLiteral("A01"));
            QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
            for (const auto &[box, text] : {std::pair{1, c.quantity}, std::pair{2, QStringLiteral("9")}}) {
                w.txtGoodInf[box]->setFocus();
                w.txtGoodInf[box]->selectAll();
                QTest::keyClicks(w.txtGoodInf[box], text);
                QTest::keyClick(w.txtGoodInf[box], Qt::Key_Tab);
            }
            EXPECT_EQ(other().post(1, QStringLiteral("900"), QStringLiteral("A01"), QStringLiteral("5"), QStringLiteral("9")), 0)
                << other().ui.lastMessage().toStdString();
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            stillOpen = w.isVisible();
        };
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
        entryAction = {};

        EXPECT_EQ(stillOpen, !c.posted);
        if (!c.posted) {
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:5 个."));
        }
        EXPECT_EQ(stockRows(QStringLiteral("A01")), c.stock);
        EXPECT_EQ(layerRows(QStringLiteral("A01")), c.layers);
        EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 进货价 FROM 出库记录表 ORDER BY rowid")), c.outRecords);
        EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{c.stockValue});
    }
}

// The other workstation posts between two postings of this one: the views read again after this
// one's posting show the other's record and stock too, and the totals count them.
TEST_F(TwoWorkstationsScenario, ThePostingsOfAnotherWorkstationShowAfterTheNextPostingHere)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥50.00元"))) << recordTotals().toStdString();
    ASSERT_EQ(other().post(0, QStringLiteral("7"), QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2")), 0)
        << other().ui.lastMessage().toStdString();
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("5")));

    EXPECT_EQ(records()->recordCount(), 3);
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")).size(), 3);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥105.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("20"));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("13"));
    EXPECT_EQ(stock()->recordCount(), 2);
}

// The other workstation starts a stock check after this one opened the account set. Switching the
// stock view here follows the check it started; postings here go on, and the check keeps the stock
// it froze while the stock view of the goods moves.
TEST_F(TwoWorkstationsScenario, ACheckStartedElsewhereIsFollowedWhenTheStockViewIsSwitched)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2"), {}}}));
    const int checkBefore = workspace->settings.CheckID;
    PostingContext otherCtx{*other().db, other().settings, other().state, other().ui, {}};
    ASSERT_TRUE(StartStockCheck(otherCtx)) << other().ui.lastMessage().toStdString();
    ASSERT_NE(other().settings.CheckID, checkBefore);
    EXPECT_EQ(workspace->settings.CheckID, checkBefore);

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_2")));
    EXPECT_EQ(workspace->settings.CheckID, other().settings.CheckID);
    EXPECT_EQ(window()->viewState().StockViewKind, 2);
    EXPECT_EQ(stock()->recordCount(), 2);
    EXPECT_EQ(column(stock(), QStringLiteral("登记数量")), (QStringList{QStringLiteral("10"), QStringLiteral("20")}));

    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("9")));
    EXPECT_EQ(stockRows(QStringLiteral("A01")), QStringList{QStringLiteral("一号库|6")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 登记数量 FROM 盘库记录表 WHERE Date_ID=%1 ORDER BY Goods_ID").arg(other().settings.CheckID)),
              (QStringList{QStringLiteral("10"), QStringLiteral("20")}));
}

// Lin sees stock-ins and the stock; the group 库管 adds the layers view and the stock-in entry. The
// administrator takes both from the group at another workstation while Lin works: Lin's window keeps
// what it had until Lin refreshes the views, which reloads Lin's rights.
class GroupRightsElsewhere : public TwoWorkstationsScenario
{
protected:
    int addSysRow(Database &db, const QString &type, int no, const QVariant &value, const QVariant &demo)
    {
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES (?, ?, ?, ?)"), {type, no, value, demo});
        return int(db.lastInsertRowId());
    }
    void prepare(Database &db) override
    {
        const int lin = addSysRow(db, QStringLiteral("Operator"), 0, QStringLiteral("Lin"), QStringLiteral("lin7"));
        addSysRow(db, QStringLiteral("UPrivate"), lin, QVariant(),
                  packRights({granted(0, {0, 5}), granted(1, {}), granted(2, {}), granted(3, {})}));
        group = addSysRow(db, QStringLiteral("Group"), 0, QStringLiteral("库管"), QStringLiteral("仓库管理"));
        addSysRow(db, QStringLiteral("GPrivate"), group, QVariant(),
                  packRights({granted(0, {6}), granted(1, {0}), granted(2, {}), granted(3, {})}));
        addSysRow(db, QStringLiteral("GRelation"), lin, QString::number(group), QVariant());
    }
    bool on(const char *name) { return action(QString::fromLatin1(name))->isEnabled(); }
    int group = 0;
};

TEST_F(GroupRightsElsewhere, AGroupsRightsTakenElsewhereReachTheUserAtTheNextRefresh)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    whenModal<frmLogin>([](frmLogin &d) {
        d.txtUserName->setText(QStringLiteral("Lin"));
        d.txtPassword->setText(QStringLiteral("lin7"));
        d.cmdOK->click();
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuChangeUser")));
    ASSERT_EQ(workspace->currentUser()->Name, QStringLiteral("Lin"));
    ASSERT_EQ(window()->viewState().GoodDir, 0);
    ASSERT_FALSE(records()->isEmpty());
    ASSERT_TRUE(on("mnuCancel_0"));
    ASSERT_TRUE(on("mnuCheck_1"));

    other().db->exec(QStringLiteral("UPDATE 系统信息表 SET Demo=? WHERE Type='GPrivate' AND No=?"),
                     {packRights({granted(0, {}), granted(1, {}), granted(2, {}), granted(3, {})}), group});
    // Moving in the views asks the rights Lin was loaded with.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_TRUE(on("mnuCancel_0"));
    EXPECT_TRUE(on("mnuCheck_1"));

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuViewRefresh")));
    EXPECT_FALSE(on("mnuCancel_0"));
    EXPECT_FALSE(on("mnuCancel_1"));
    EXPECT_FALSE(on("mnuCancel_2"));
    EXPECT_FALSE(on("mnuCheck_1"));
    EXPECT_TRUE(on("mnuCheck_0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 入库记录表")), QStringList{QStringLiteral("10")});
}

} // namespace
} // namespace kv::test
