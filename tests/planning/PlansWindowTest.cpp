// The plans window driven as a user does: create, add goods through the picker, analyse, filter,
// clear and drop.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "support/ui/DialogsDriver.h"
#include "core/frmDateRange.h"
#include "core/frmTrack.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "support/RefusedWrite.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace kv::test {

namespace {

class PlansWindow : public PlanningFixture
{
protected:
    std::unique_ptr<frmPlans> open()
    {
        auto w = std::make_unique<frmPlans>(*ws);
        activate(w.get());
        return w;
    }
    // Picks the goods of that code in the goods picker the next modal window is.
    void pickNext(const QString &code)
    {
        onModal<frmTrack>([code](frmTrack *d) {
            for (int r = 0; r < d->dbgTrack->model()->rowCount(); ++r)
                if (d->dbgTrack->model()->index(r, 0).data().toString() == code)
                    d->dbgTrack->setCurrentIndex(d->dbgTrack->model()->index(r, 0));
            d->OKButton->click();
        });
    }
    static QStringList column(frmPlans *w, const QString &caption)
    {
        QStringList values;
        auto *model = w->DBGrid->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                for (int r = 0; r < model->rowCount(); ++r)
                    values << model->index(r, c).data().toString();
        return values;
    }
    // Opens the first row's 数量 cell with F2 and types over it, leaving the cell open in its editor.
    static void typeIntoFirstQuantity(frmPlans *w, const QString &text, QWidget *&editor)
    {
        auto *model = w->DBGrid->model();
        int amount = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("数量"))
                amount = c;
        ASSERT_GE(amount, 0);
        w->DBGrid->setFocus();
        w->DBGrid->setCurrentIndex(model->index(0, amount));
        QTest::keyClick(w->DBGrid, Qt::Key_F2);
        editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != w->DBGrid) << "no cell editor opened";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }
    static void clickTab(frmPlans *w, int index)
    {
        QTest::mouseClick(w->tbsStyle, Qt::LeftButton, {}, w->tbsStyle->tabRect(index).center());
    }
    // Types into the cell of that caption as a user does: F2, the text, Enter.
    static void typeInto(frmPlans *w, int row, const QString &caption, const QString &text)
    {
        auto *model = w->DBGrid->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != caption)
                continue;
            w->DBGrid->setFocus();
            w->DBGrid->setCurrentIndex(model->index(row, c));
            QTest::keyClick(w->DBGrid, Qt::Key_F2);
            if (QWidget *editor = QApplication::focusWidget(); editor && editor != w->DBGrid) {
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(editor, text);
                QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents();   // the editor commits from the event loop
            }
        }
    }
    QString stored(const QString &sql) { return Currency::fromVariant(db().scalar(sql)).toString(); }
    void analyseOnStock(frmPlans *w)
    {
        QTest::mouseClick(w->cmdGenerate, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->mnuAnalyze));
        QTest::mouseClick(w->mnuAnalyze, Qt::LeftButton, {}, w->mnuAnalyze->actionGeometry(w->mnuAnalyzeOnStock).center());
    }
};

TEST_F(PlansWindow, WithoutPlansOnlyCreateIsUsable)
{
    auto w = open();
    EXPECT_EQ(w->cmbPlans->count(), 0);
    EXPECT_TRUE(w->cmdCreate->isEnabled());
    for (QPushButton *b : {w->cmdDrop, w->cmdAdd, w->cmdDelete, w->cmdRefresh, w->cmdClear})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(PlansWindow, CreatedPlanIsSelectedAmongPlansOfTheSameName)
{
    CreatePlan(db(), QStringLiteral("2003-12-01计划"));
    auto w = open();
    ui.answerInput(std::nullopt);   // Cancel creates nothing
    QTest::mouseClick(w->cmdCreate, Qt::LeftButton);
    EXPECT_EQ(w->cmbPlans->count(), 1);
    ui.answerInput(QStringLiteral("2003-12-01计划"));   // the proposal again
    QTest::mouseClick(w->cmdCreate, Qt::LeftButton);
    ASSERT_EQ(w->cmbPlans->count(), 2);
    EXPECT_EQ(ui.prompts.last(), QStringLiteral("请输入新建计划的名称:"));
    EXPECT_EQ(w->cmbPlans->currentIndex(), 1);
    EXPECT_EQ(w->lPlanID, w->cmbPlans->itemData(1).toInt());
}

// A plan name as long as the name column holds is listed whole, quotes and brackets included; one
// byte longer is refused with the database's reason and leaves no plan behind.
TEST_F(PlansWindow, PlanNamesUpToTheLongestTheAccountSetHolds)
{
    const QString longest = QStringLiteral("[\"甲'] ") + QString(124, QChar(0x8ba1));   // 7 + 248 = 255 bytes
    const QString beyond = longest + QLatin1Char('X');
    auto w = open();
    ui.answerInput(longest);
    QTest::mouseClick(w->cmdCreate, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    ASSERT_EQ(w->cmbPlans->count(), 1);
    EXPECT_EQ(w->cmbPlans->currentText(), longest);
    EXPECT_EQ(LoadPlanList(db()).at(0).name, longest);

    ui.answerInput(beyond);
    QTest::mouseClick(w->cmdCreate, Qt::LeftButton);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Plans'")).toInt(), 1);
    EXPECT_EQ(w->cmbPlans->count(), 1);
    EXPECT_EQ(w->cmbPlans->currentText(), longest);
}

TEST_F(PlansWindow, PlanFilledAnalysedFilteredClearedAndDropped)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 b = goods(QStringLiteral("B"));
    stock(a, QStringLiteral("L1"), 10);
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    auto w = open();
    EXPECT_EQ(w->lPlanID, plan);

    pickNext(QStringLiteral("A"));
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    pickNext(QStringLiteral("B"));
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(column(w.get(), QStringLiteral("货品编码")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    pickNext(QStringLiteral("A"));
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!配置表中已经存在指定货品!"));
    EXPECT_EQ(w->datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A"));
    EXPECT_EQ(column(w.get(), QStringLiteral("数量")).size(), 2);
    Q_UNUSED(b);

    clickTab(w.get(), 1);
    EXPECT_FALSE(w->cmdAdd->isVisible());
    EXPECT_TRUE(w->cmdGenerate->isVisible());
    ui.clear();
    analyseOnStock(w.get());
    EXPECT_TRUE(ui.messages.isEmpty());   // nothing to replace: no question
    EXPECT_EQ(column(w.get(), QStringLiteral("数量差额")), (QStringList{QStringLiteral("9"), QStringLiteral("-1")}));

    // With the filter on and a shortage hidden or not, replacing detail rows is always asked.
    QTest::mouseClick(w->chkShort, Qt::LeftButton);
    EXPECT_EQ(column(w.get(), QStringLiteral("货品编码")), QStringList{QStringLiteral("B")});
    ui.answer(MsgAnswer::No);
    analyseOnStock(w.get());
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("您确实要重新分析计划项目的构成细目吗?\n\n警告:已经存在的细目将被清除!"));

    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdClear, Qt::LeftButton);
    EXPECT_TRUE(column(w.get(), QStringLiteral("货品编码")).isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划项目表")).toInt(), 2);   // items stay

    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdDrop, Qt::LeftButton);
    EXPECT_EQ(w->cmbPlans->count(), 0);
    EXPECT_EQ(w->lPlanID, 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划项目表")).toInt(), 0);
}

// Every plan command that writes more than once, refused by the account set at each of its writes in
// turn: the user is told, the plan keeps its items and detail as they were, the window shows them, and
// the same command done again afterwards gives what it would have given the first time.
TEST_F(PlansWindow, ACommandRefusedAtAnyOfItsWritesLeavesThePlanAsItWas)
{
    struct Step
    {
        const char *command;   // analyse, clear-items, clear-detail, drop
        const char *table;
        RefusedWrite::Write write;
    };
    const Step steps[] = {
        {"analyse", "计划差额表", RefusedWrite::Write::Delete},
        {"analyse", "计划差额表", RefusedWrite::Write::Insert},
        {"analyse", "计划差额表", RefusedWrite::Write::Update},
        {"clear-items", "计划项目表", RefusedWrite::Write::Delete},
        {"clear-items", "计划差额表", RefusedWrite::Write::Delete},
        {"clear-detail", "计划差额表", RefusedWrite::Write::Delete},
        {"drop", "计划项目表", RefusedWrite::Write::Delete},
        {"drop", "计划差额表", RefusedWrite::Write::Delete},
        {"drop", "系统信息表", RefusedWrite::Write::Delete},
    };
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 b = goods(QStringLiteral("B"));
    stock(a, QStringLiteral("L1"), 10);
    const auto rows = [this](const QString &sql) {
        QStringList out;
        QSqlQuery q = db().exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
            out << cells.join(QLatin1Char('/'));
        }
        return out;
    };
    const auto snapshot = [&] {
        return rows(QStringLiteral("SELECT ID, Value FROM 系统信息表 WHERE Type='Plans' ORDER BY ID"))
            + rows(QStringLiteral("SELECT ID, GID, Amount FROM 计划项目表 ORDER BY rowid"))
            + rows(QStringLiteral("SELECT ID, GID, Amount, Stock, Plan FROM 计划差额表 ORDER BY rowid"));
    };
    for (const Step &step : steps) {
        const QString command = QString::fromUtf8(step.command);
        const char *verb = step.write == RefusedWrite::Write::Insert   ? "insert"
                           : step.write == RefusedWrite::Write::Update ? "update"
                                                                       : "delete";
        SCOPED_TRACE(std::string(step.command) + ", " + verb + " on " + step.table + " refused");
        db().exec(QStringLiteral("DELETE FROM 计划项目表"));
        db().exec(QStringLiteral("DELETE FROM 计划差额表"));
        db().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='Plans'"));
        const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
        CreatePlan(db(), QStringLiteral("Q"));
        AddPlanItem(db(), plan, a);
        AddPlanItem(db(), plan, b);
        db().exec(QStringLiteral("UPDATE 计划项目表 SET Amount = 2.5 WHERE GID = ?"), {b});
        // An earlier analysis, with a purchase the user entered.
        AnalyseOnStock(db(), false, plan);
        db().exec(QStringLiteral("UPDATE 计划差额表 SET Plan = 1.25 WHERE GID = ?"), {b});
        db().exec(QStringLiteral("UPDATE 计划差额表 SET Stock = 3 WHERE GID = ?"), {a});
        const QStringList before = snapshot();
        auto w = open();
        ASSERT_EQ(w->cmbPlans->currentText(), QStringLiteral("P"));
        if (command != u"clear-items" && command != u"drop")
            clickTab(w.get(), 1);
        const auto cells = [&w] {
            QStringList out;
            auto *model = w->DBGrid->model();
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    out << model->index(r, c).data().toString();
            return out;
        };
        const QStringList shown = cells();
        ASSERT_FALSE(shown.isEmpty());
        const auto act = [&] {
            ui.answer(MsgAnswer::Yes);
            if (command == u"analyse")
                analyseOnStock(w.get());
            else if (command == u"drop")
                QTest::mouseClick(w->cmdDrop, Qt::LeftButton);
            else
                QTest::mouseClick(w->cmdClear, Qt::LeftButton);
        };
        ui.clear();
        {
            RefusedWrite refusal(db(), QString::fromUtf8(step.table), step.write);
            act();
            ASSERT_FALSE(ui.messages.isEmpty());
            EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning) << ui.lastMessage().toStdString();
            EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("disk full"))) << ui.lastMessage().toStdString();
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(w->cmbPlans->count(), 2);
        EXPECT_EQ(w->cmbPlans->currentText(), QStringLiteral("P"));
        EXPECT_EQ(cells(), shown);
        QTest::mouseClick(w->cmdRefresh, Qt::LeftButton);
        EXPECT_EQ(cells(), shown);

        ui.clear();
        act();
        if (command == u"analyse") {
            EXPECT_EQ(rows(QStringLiteral("SELECT GID, Amount, Stock, Plan FROM 计划差额表 ORDER BY GID")),
                      (QStringList{QStringLiteral("%1/1/10/0").arg(a), QStringLiteral("%1/2.5/0/0").arg(b)}));
            EXPECT_EQ(column(w.get(), QStringLiteral("数量差额")), (QStringList{QStringLiteral("9"), QStringLiteral("-2.5")}));
        } else if (command == u"drop") {
            EXPECT_EQ(w->cmbPlans->count(), 1);
            EXPECT_EQ(rows(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='Plans'")), QStringList{QStringLiteral("Q")});
            EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM 计划项目表")).isEmpty());
            EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM 计划差额表")).isEmpty());
        } else {
            EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM 计划差额表")).isEmpty());
            EXPECT_EQ(rows(QStringLiteral("SELECT * FROM 计划项目表")).size(), command == u"clear-items" ? 0 : 2);
            EXPECT_TRUE(column(w.get(), QStringLiteral("货品编码")).isEmpty());
        }
    }
}

// Goods imported from a spreadsheet without name, kind or model are goods all the same: their item
// shows its code with the empty cells, and only an item whose goods record is gone is marked so.
TEST_F(PlansWindow, GoodsWithoutANameAreNotMarkedDeleted)
{
    const qint32 bare = goods(QStringLiteral("A"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 名称 = NULL, 类别 = NULL, 型号 = NULL WHERE ID = ?"), {bare});
    const qint32 gone = goods(QStringLiteral("G"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, gone);
    db().exec(QStringLiteral("DELETE FROM 货品信息表 WHERE ID = ?"), {gone});
    auto w = open();
    ASSERT_EQ(w->lPlanID, plan);
    pickNext(QStringLiteral("A"));
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    const QStringList codes = column(w.get(), QStringLiteral("货品编码"));
    const QStringList names = column(w.get(), QStringLiteral("名称"));
    ASSERT_EQ(codes.size(), 2);
    ASSERT_EQ(names.size(), 2);
    std::map<QString, QString> nameByCode;
    for (int r = 0; r < codes.size(); ++r)
        nameByCode[codes.at(r)] = names.at(r);
    EXPECT_EQ(nameByCode, (std::map<QString, QString>{{QString(), DeletedGoodsMark()}, {QStringLiteral("A"), QString()}}));
    EXPECT_TRUE(column(w.get(), QStringLiteral("ID")).contains(QString::number(bare)));
}

// Clearing on 项目 takes the detail along; dropping the last plan of the list selects the one before
// it, dropping another the one that moved into its place.
TEST_F(PlansWindow, ClearingItemsAndDroppingAmongSeveralPlans)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 first = CreatePlan(db(), QStringLiteral("一"));
    const qint32 second = CreatePlan(db(), QStringLiteral("二"));
    const qint32 third = CreatePlan(db(), QStringLiteral("三"));
    const auto plansInList = [](frmPlans *w) {
        QList<qint32> ids;
        for (int i = 0; i < w->cmbPlans->count(); ++i)
            ids << w->cmbPlans->itemData(i).toInt();
        return ids;
    };
    for (qint32 plan : {first, second, third}) {
        AddPlanItem(db(), plan, a);
        AnalyseOnStock(db(), false, plan);
    }
    auto w = open();
    const QList<qint32> order = plansInList(w.get());
    ASSERT_EQ(order.size(), 3);
    w->cmbPlans->setCurrentIndex(1);
    const qint32 middle = order[1];
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdClear, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("您确实要清除下列计划的所有项目吗?(同时清除细目)\n\n") + w->cmbPlans->currentText());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划项目表 WHERE ID = ?"), {middle}).toInt(), 0);
    EXPECT_EQ(PlanDetailCount(db(), middle), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划项目表")).toInt(), 2);
    EXPECT_FALSE(w->cmdDelete->isEnabled());

    w->cmbPlans->setCurrentIndex(2);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdDrop, Qt::LeftButton);
    EXPECT_EQ(plansInList(w.get()), (QList<qint32>{order[0], order[1]}));
    EXPECT_EQ(w->lPlanID, order[1]);

    w->cmbPlans->setCurrentIndex(0);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdDrop, Qt::LeftButton);
    EXPECT_EQ(plansInList(w.get()), QList<qint32>{order[1]});
    EXPECT_EQ(w->lPlanID, order[1]);
    EXPECT_EQ(PlanDetailCount(db(), order[0]), 0);
    EXPECT_EQ(PlanDetailCount(db(), order[2]), 0);
}

// Another workstation drops the plan this window shows. Adding goods to it or analysing it then
// writes nothing that no plan owns: the user is told, and the list no longer offers the plan.
TEST_F(PlansWindow, PlanDroppedElsewhereTakesNoItemsOrDetail)
{
    const qint32 a = goods(QStringLiteral("A"));
    goods(QStringLiteral("B"));
    const qint32 other = CreatePlan(db(), QStringLiteral("乙"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("甲"));
    AddPlanItem(db(), plan, a);
    const QString gone = QStringLiteral("对不起!指定计划不存在,可能已被删除!");
    const auto owned = [this](const QString &table, qint32 id) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(table), {id}).toInt();
    };
    for (const bool analyse : {false, true}) {
        SCOPED_TRACE(analyse ? "analysis" : "adding goods");
        auto w = open();
        w->cmbPlans->setCurrentIndex(w->cmbPlans->findData(plan));
        ASSERT_EQ(w->lPlanID, plan);
        if (analyse)
            clickTab(w.get(), 1);
        DropPlan(db(), plan);   // the other workstation
        ui.clear();
        if (analyse) {
            analyseOnStock(w.get());
        } else {
            pickNext(QStringLiteral("B"));
            QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        }
        EXPECT_EQ(owned(QStringLiteral("计划项目表"), plan), 0);
        EXPECT_EQ(owned(QStringLiteral("计划差额表"), plan), 0);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, gone);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
        EXPECT_EQ(w->cmbPlans->findData(plan), -1);
        EXPECT_EQ(w->lPlanID, other);
        // Put back for the next round, with its item.
        db().exec(QStringLiteral("INSERT INTO 系统信息表 (ID, Type, Value) VALUES (?, 'Plans', '甲')"), {plan});
        AddPlanItem(db(), plan, a);
    }
}

TEST_F(PlansWindow, MovementAnalysisAsksForTheRange)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 s = partner(QStringLiteral("S"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    stockIn(a, s, 4, 1, QStringLiteral("2003-11-30 23:59:30"));
    auto w = open();
    clickTab(w.get(), 1);
    onModal<frmDateRange>([](frmDateRange *d) {
        d->txtDateStart->setText(QStringLiteral("2003-11-01 00:00"));
        d->txtDateEnd->setText(QStringLiteral("2003-12-01 00:00"));
        d->OKButton->click();
    });
    QTest::mouseClick(w->cmdGenerate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->mnuAnalyze));
    QTest::mouseClick(w->mnuAnalyze, Qt::LeftButton, {}, w->mnuAnalyze->actionGeometry(w->mnuAnalyzeOnDynamic).center());
    EXPECT_EQ(column(w.get(), QStringLiteral("库存数量")), QStringList{QStringLiteral("4")});
}

// The difference of two amounts is an amount: quantities with decimals show their own digits, not
// what binary floating point makes of their difference.
TEST_F(PlansWindow, DifferenceShowsTheAmountsOwnDecimals)
{
    struct Case
    {
        double need, stock;
        const char *difference;
    };
    const Case cases[] = {{0.3, 0.1, "-0.2"}, {2.3, 1.1, "-1.2"}, {1.1, 0.9, "-0.2"}, {0.7, 0.8, "0.1"}};
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    QStringList expected;
    for (const Case &c : cases) {
        const qint32 g = goods(QStringLiteral("G%1").arg(expected.size()));
        db().exec(QStringLiteral("INSERT INTO 计划项目表 (ID, GID, Amount) VALUES (?, ?, ?)"), {plan, g, c.need});
        stock(g, QStringLiteral("L1"), c.stock);
        expected << QString::fromLatin1(c.difference);
    }
    auto w = open();
    clickTab(w.get(), 1);
    analyseOnStock(w.get());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(w.get(), QStringLiteral("数量差额")), expected);
}

// The range is taken to the minute: seconds typed into either box are dropped, so a record within
// the start minute counts and one within the minute after the end does not.
TEST_F(PlansWindow, MovementRangeDropsTypedSeconds)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 s = partner(QStringLiteral("S"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    stockIn(a, s, 4, 1, QStringLiteral("2003-11-01 10:00:10"));
    stockOut(a, s, 1, 1, QStringLiteral("2003-11-30 23:59:30"));
    auto w = open();
    clickTab(w.get(), 1);
    onModal<frmDateRange>([](frmDateRange *d) {
        d->txtDateStart->selectAll();
        QTest::keyClicks(d->txtDateStart, QStringLiteral("2003-11-01 10:00:45"));
        d->txtDateEnd->selectAll();
        QTest::keyClicks(d->txtDateEnd, QStringLiteral("2003-11-30 23:59:59"));
        QTest::mouseClick(d->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(w->cmdGenerate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->mnuAnalyze));
    QTest::mouseClick(w->mnuAnalyze, Qt::LeftButton, {}, w->mnuAnalyze->actionGeometry(w->mnuAnalyzeOnDynamic).center());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(w.get(), QStringLiteral("库存数量")), QStringList{QStringLiteral("4")});
}

// A range typed with its end first, February 2004 with its leap day: the movement between the two
// times, 4 in and 1 out, and not 0 for a range that holds nothing.
TEST_F(PlansWindow, MovementRangeTypedEndFirstCountsTheTimeBetween)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 s = partner(QStringLiteral("S"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    stockIn(a, s, 2, 1, QStringLiteral("2004-01-31 23:59:59"));
    stockIn(a, s, 4, 1, QStringLiteral("2004-02-01 00:00:00"));
    stockOut(a, s, 1, 1, QStringLiteral("2004-02-29 23:59:00"));
    stockIn(a, s, 8, 1, QStringLiteral("2004-02-29 23:59:30"));
    auto w = open();
    clickTab(w.get(), 1);
    onModal<frmDateRange>([](frmDateRange *d) {
        d->txtDateStart->selectAll();
        QTest::keyClicks(d->txtDateStart, QStringLiteral("2004-02-29 23:59"));
        d->txtDateEnd->selectAll();
        QTest::keyClicks(d->txtDateEnd, QStringLiteral("2004-02-01 00:00"));
        QTest::mouseClick(d->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(w->cmdGenerate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->mnuAnalyze));
    QTest::mouseClick(w->mnuAnalyze, Qt::LeftButton, {}, w->mnuAnalyze->actionGeometry(w->mnuAnalyzeOnDynamic).center());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(w.get(), QStringLiteral("库存数量")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(column(w.get(), QStringLiteral("数量差额")), QStringList{QStringLiteral("2")});
}

TEST_F(PlansWindow, QuantitiesAreTypedIntoTheGridAndItemsDeleted)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 b = goods(QStringLiteral("B"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    AddPlanItem(db(), plan, b);
    auto w = open();
    typeInto(w.get(), 0, QStringLiteral("数量"), QStringLiteral("7.5"));
    EXPECT_EQ(Currency::fromVariant(db().scalar(QStringLiteral("SELECT Amount FROM 计划项目表 WHERE GID = ?"), {a})).toString(),
              QStringLiteral("7.5"));
    typeInto(w.get(), 0, QStringLiteral("货品编码"), QStringLiteral("Z"));   // codes are never edited here
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 货品编码 FROM 货品信息表 WHERE ID = ?"), {a}).toString(), QStringLiteral("A"));

    // Deleting the last row moves to the new last row; the goods record stays.
    w->datData->moveLast();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("确实要删除编码为B的计划项目吗?"));
    EXPECT_EQ(column(w.get(), QStringLiteral("货品编码")), QStringList{QStringLiteral("A")});
    EXPECT_EQ(w->datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toInt(), 2);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    EXPECT_FALSE(w->cmdDelete->isEnabled());
}

// The 细目 tab clicked while a quantity is still being typed into its cell: the quantity is written
// before the view changes.
TEST_F(PlansWindow, ChangingTheViewKeepsAQuantityStillInItsCell)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    auto w = open();
    QWidget *editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(typeIntoFirstQuantity(w.get(), QStringLiteral("7.5"), editor));
    clickTab(w.get(), 1);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Currency::fromVariant(db().scalar(QStringLiteral("SELECT Amount FROM 计划项目表 WHERE GID = ?"), {a})).toString(),
              QStringLiteral("7.5"));
}

// 刷新 (Alt+R) and 关闭 (Alt+X) by their keys while a quantity is still being typed into its cell: a
// button's key presses it without taking the focus from the cell, and the quantity is written
// before the rows are read again or the window goes.
TEST_F(PlansWindow, CommandKeysKeepAQuantityStillInItsCell)
{
    for (const Qt::Key key : {Qt::Key_R, Qt::Key_X}) {
        SCOPED_TRACE(key == Qt::Key_R ? "refresh" : "close");
        db().exec(QStringLiteral("DELETE FROM 计划项目表"));
        db().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type = 'Plans'"));
        const qint32 a = goods(key == Qt::Key_R ? QStringLiteral("A") : QStringLiteral("B"));
        const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
        AddPlanItem(db(), plan, a);
        auto w = open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QWidget *editor = nullptr;
        ASSERT_NO_FATAL_FAILURE(typeIntoFirstQuantity(w.get(), QStringLiteral("7.5"), editor));
        // Another workstation adds an item meanwhile: the refresh shows it.
        AddPlanItem(db(), plan, goods(key == Qt::Key_R ? QStringLiteral("A2") : QStringLiteral("B2")));
        QTest::keyClick(editor, key, Qt::AltModifier);
        if (key == Qt::Key_R)
            EXPECT_TRUE(QTest::qWaitFor([&] { return w->DBGrid->model()->rowCount() == 2; }, 5000));
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
        w.reset();
        EXPECT_EQ(Currency::fromVariant(db().scalar(QStringLiteral("SELECT Amount FROM 计划项目表 WHERE GID = ?"), {a})).toString(),
                  QStringLiteral("7.5"));
    }
}

// The detail's quantities are the user's to set: zero and negative values go in as typed, and the
// difference follows the typed figures at the next refresh.
TEST_F(PlansWindow, DetailCellsTakeZeroAndNegativeQuantitiesAsTyped)
{
    const qint32 a = goods(QStringLiteral("A"));
    stock(a, QStringLiteral("L1"), 10);
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    auto w = open();
    typeInto(w.get(), 0, QStringLiteral("数量"), QStringLiteral("-2"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Amount FROM 计划项目表")), QStringLiteral("-2"));
    clickTab(w.get(), 1);
    analyseOnStock(w.get());
    EXPECT_EQ(column(w.get(), QStringLiteral("数量差额")), QStringList{QStringLiteral("12")});
    typeInto(w.get(), 0, QStringLiteral("计划采购"), QStringLiteral("-3"));
    typeInto(w.get(), 0, QStringLiteral("需求数量"), QStringLiteral("0"));
    typeInto(w.get(), 0, QStringLiteral("库存数量"), QStringLiteral("-1.5"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Plan FROM 计划差额表")), QStringLiteral("-3"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Amount FROM 计划差额表")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Stock FROM 计划差额表")), QStringLiteral("-1.5"));
    QTest::mouseClick(w->cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(column(w.get(), QStringLiteral("数量差额")), QStringList{QStringLiteral("-1.5")});
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A quantity typed into a cell is stored to the ten-thousandth, halves going to the even neighbour,
// and shown as stored.
TEST_F(PlansWindow, TypedQuantitiesAreKeptToTheTenThousandth)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    auto w = open();
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("1.23455"), QStringLiteral("1.2346")}, {QStringLiteral("1.23465"), QStringLiteral("1.2346")},
        {QStringLiteral("0.00005"), QStringLiteral("0")},      {QStringLiteral("0.00015"), QStringLiteral("0.0002")},
        {QStringLiteral("-2.00005"), QStringLiteral("-2")},    {QStringLiteral("123456789.0001"), QStringLiteral("123456789.0001")},
        {QStringLiteral("1000000"), QStringLiteral("1000000")}, {QStringLiteral("3"), QStringLiteral("3")},
    };
    for (const auto &[typed, kept] : cases) {
        SCOPED_TRACE(typed.toStdString());
        typeInto(w.get(), 0, QStringLiteral("数量"), typed);
        EXPECT_EQ(stored(QStringLiteral("SELECT Amount FROM 计划项目表")), kept);
        QTest::mouseClick(w->cmdRefresh, Qt::LeftButton);
        EXPECT_EQ(column(w.get(), QStringLiteral("数量")), QStringList{kept});
        // The cell opened again offers the same figure to edit.
        w->DBGrid->setFocus();
        w->DBGrid->setCurrentIndex(w->DBGrid->model()->index(0, 5));
        QTest::keyClick(w->DBGrid, Qt::Key_F2);
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(line) << "no cell editor opened";
        EXPECT_EQ(line->text(), kept);
        QTest::keyClick(line, Qt::Key_Escape);
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A need past the largest amount (922337203685477.5807), from a goods wanted directly and as a kit's
// component or from one kit item alone, is refused as an overflow in the user's words: the detail
// analysed before stays, never a need cut to the largest amount.
TEST_F(PlansWindow, NeedBeyondTheAmountsRangeKeepsThePreviousDetail)
{
    const qint32 kit = goods(QStringLiteral("K"), true);
    const qint32 a = goods(QStringLiteral("A"));
    component(kit, a, 2);
    stock(a, QStringLiteral("L1"), 10);
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    AddPlanItem(db(), plan, kit);
    auto w = open();
    clickTab(w.get(), 1);
    analyseOnStock(w.get());
    ASSERT_EQ(column(w.get(), QStringLiteral("需求数量")), QStringList{QStringLiteral("3")});

    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("600000000000000"), QStringLiteral("200000000000000")},   // 6e14 + 2 x 2e14
        {QStringLiteral("1"), QStringLiteral("500000000000000")},   // two per kit: 1e15
    };
    for (const auto &[amountA, amountKit] : cases) {
        SCOPED_TRACE((amountA + QLatin1Char('/') + amountKit).toStdString());
        clickTab(w.get(), 0);
        typeInto(w.get(), 0, QStringLiteral("数量"), amountA);
        typeInto(w.get(), 1, QStringLiteral("数量"), amountKit);
        ASSERT_EQ(column(w.get(), QStringLiteral("数量")), (QStringList{amountA, amountKit}));
        clickTab(w.get(), 1);
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // the detail there is replaced
        analyseOnStock(w.get());
        ASSERT_EQ(ui.messages.size(), 2);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("溢出"));
        EXPECT_EQ(column(w.get(), QStringLiteral("需求数量")), QStringList{QStringLiteral("3")});
        EXPECT_EQ(stored(QStringLiteral("SELECT Amount FROM 计划差额表")), QStringLiteral("3"));
    }
}

// A large stock typed against a large negative need makes a difference past the largest amount: that
// row shows it as it is, and the other rows of the detail are still shown, filtered or not.
TEST_F(PlansWindow, DifferencePastTheLargestAmountKeepsTheDetailShown)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 b = goods(QStringLiteral("B"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    AddPlanItem(db(), plan, b);
    auto w = open();
    clickTab(w.get(), 1);
    analyseOnStock(w.get());
    ASSERT_EQ(column(w.get(), QStringLiteral("数量差额")), (QStringList{QStringLiteral("-1"), QStringLiteral("-1")}));
    typeInto(w.get(), 0, QStringLiteral("需求数量"), QStringLiteral("-900000000000000"));
    typeInto(w.get(), 0, QStringLiteral("库存数量"), QStringLiteral("900000000000000"));
    QTest::mouseClick(w->cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(column(w.get(), QStringLiteral("货品编码")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(column(w.get(), QStringLiteral("数量差额")), (QStringList{QStringLiteral("1.8E+15"), QStringLiteral("-1")}));
    QTest::mouseClick(w->chkShort, Qt::LeftButton);
    EXPECT_EQ(column(w.get(), QStringLiteral("货品编码")), QStringList{QStringLiteral("B")});
    QTest::mouseClick(w->chkShort, Qt::LeftButton);
    EXPECT_EQ(column(w.get(), QStringLiteral("库存数量")), (QStringList{QStringLiteral("900000000000000"), QStringLiteral("0")}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// Without the right to keep goods data the views are for reading: a typed quantity does not reach
// the plan.
TEST_F(PlansWindow, UserWithoutTheRightCannotTypeQuantities)
{
    ws->users->CurrentUser.reset();
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    AnalyseOnStock(db(), false, plan);
    auto w = open();
    typeInto(w.get(), 0, QStringLiteral("数量"), QStringLiteral("5"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Amount FROM 计划项目表")), QStringLiteral("1"));
    clickTab(w.get(), 1);
    EXPECT_FALSE(w->cmdGenerate->isEnabled());
    typeInto(w.get(), 0, QStringLiteral("计划采购"), QStringLiteral("5"));
    typeInto(w.get(), 0, QStringLiteral("需求数量"), QStringLiteral("5"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Amount FROM 计划差额表")), QStringLiteral("1"));
    EXPECT_NE(stored(QStringLiteral("SELECT Plan FROM 计划差额表")), QStringLiteral("5"));
}

TEST_F(PlansWindow, UserWithoutTheRightOnlyBrowses)
{
    ws->users->CurrentUser.reset();
    CreatePlan(db(), QStringLiteral("P"));
    auto w = open();
    EXPECT_FALSE(w->bCanEdit);
    for (QPushButton *b : {w->cmdCreate, w->cmdDrop, w->cmdAdd, w->cmdClear})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w->cmdRefresh->isEnabled());
}

} // namespace

} // namespace kv::test
