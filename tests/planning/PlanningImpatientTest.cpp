// The plans window under an impatient user: a command of the window pressed while another one's
// question is still open. Each command acts on what its own question named, once.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/GridTyping.h"
#include "platform/ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <functional>

namespace kv::test {

namespace {

class PlanningImpatient : public PlanningFixture
{
protected:
    // Plans 甲 (goods A and B) and 乙 (goods B), each with detail rows whose purchases were typed:
    // 甲 buys 3 of A, 乙 buys 7 of B.
    void twoPlans()
    {
        const qint32 a = goods(QStringLiteral("A"));
        const qint32 b = goods(QStringLiteral("B"));
        stock(a, QStringLiteral("L1"), 10);
        jia = CreatePlan(db(), QStringLiteral("甲"));
        yi = CreatePlan(db(), QStringLiteral("乙"));
        AddPlanItem(db(), jia, a);
        AddPlanItem(db(), jia, b);
        AddPlanItem(db(), yi, b);
        detail(jia, a, 3);
        detail(yi, b, 7);
    }
    void detail(qint32 plan, qint32 goodsId, double bought)
    {
        db().exec(QStringLiteral("INSERT INTO 计划差额表 (ID, GID, Amount, Stock, Plan) VALUES (?, ?, 1, 0, ?)"),
                  {plan, goodsId, bought});
    }
    // Every plan by name with its items' codes and its detail's purchases, as the tables hold them.
    QString tables()
    {
        QStringList plans;
        QSqlQuery q = db().exec(QStringLiteral("SELECT ID, Value FROM 系统信息表 WHERE Type = 'Plans' ORDER BY ID"));
        while (q.next()) {
            const qint32 id = q.value(0).toInt();
            QStringList items, bought;
            QSqlQuery i = db().exec(QStringLiteral("SELECT g.货品编码 FROM 计划项目表 p JOIN 货品信息表 g ON g.ID = p.GID "
                                                    "WHERE p.ID = ? ORDER BY g.货品编码"),
                                     {id});
            while (i.next())
                items << i.value(0).toString();
            QSqlQuery d = db().exec(QStringLiteral("SELECT g.货品编码, p.Plan FROM 计划差额表 p JOIN 货品信息表 g ON g.ID = p.GID "
                                                    "WHERE p.ID = ? ORDER BY g.货品编码"),
                                     {id});
            while (d.next())
                bought << d.value(0).toString() + QLatin1Char('=') + Currency::fromVariant(d.value(1)).toString();
            plans << q.value(1).toString() + QLatin1Char(':') + items.join(QLatin1Char(',')) + QLatin1Char('/')
                         + bought.join(QLatin1Char(','));
        }
        return plans.join(QLatin1Char(' '));
    }
    static void analyseOnStock(frmPlans *w)
    {
        QTest::mouseClick(w->cmdGenerate, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->mnuAnalyze));
        QTest::mouseClick(w->mnuAnalyze, Qt::LeftButton, {}, w->mnuAnalyze->actionGeometry(w->mnuAnalyzeOnStock).center());
    }
    qint32 jia = 0;
    qint32 yi = 0;
};

struct Doubled
{
    const char *name;
    int tab;                                       // 0 项目, 1 细目
    std::function<void(frmPlans *)> first;         // the command whose question is left open
    const char *question;                          // how that question begins
    std::function<void(frmPlans *)> meanwhile;     // what the user presses while it is open
    const char *tablesAfter;                       // the plans afterwards, worked out by hand
    const char *shownAfter;                        // the plan the list shows afterwards
};

TEST_F(PlanningImpatient, CommandPressedWhileAnotherOnesQuestionIsOpen)
{
    const auto click = [](QPushButton *frmPlans::*button) {
        return [button](frmPlans *w) { QTest::mouseClick(w->*button, Qt::LeftButton); };
    };
    const Doubled cases[] = {
        // 删除计划 twice: 甲 is dropped once; 乙, shown after it, was never asked about and stays.
        {"drop pressed twice", 0, click(&frmPlans::cmdDrop), "您确实要删除下列计划吗?", click(&frmPlans::cmdDrop),
         "乙:B/B=7", "乙"},
        // 清空 of 甲 asked, 甲 dropped meanwhile: 乙's items are not the ones the question named.
        {"clear asked, plan dropped meanwhile", 0, click(&frmPlans::cmdClear), "您确实要清除下列计划的所有项目吗?",
         click(&frmPlans::cmdDrop), "乙:B/B=7", "乙"},
        // 删除货品 twice on A: A goes once; B, current after it, stays.
        {"delete item pressed twice", 0, click(&frmPlans::cmdDelete), "确实要删除编码为A的计划项目吗?",
         click(&frmPlans::cmdDelete), "甲:B/A=3 乙:B/B=7", "甲"},
        // The analysis of 甲 asked, 甲 dropped meanwhile: 乙's purchases are not replaced unasked.
        {"analysis asked, plan dropped meanwhile", 1, analyseOnStock, "您确实要重新分析计划项目的构成细目吗?",
         click(&frmPlans::cmdDrop), "乙:B/B=7", "乙"},
        // 删除计划 of 甲 asked, a plan 丙 made meanwhile and shown: 甲 goes, 丙 stays shown.
        {"drop asked, plan made meanwhile", 0, click(&frmPlans::cmdDrop), "您确实要删除下列计划吗?",
         [](frmPlans *w) { QTest::mouseClick(w->cmdCreate, Qt::LeftButton); }, "乙:B/B=7 丙:/", "丙"},
    };
    for (const Doubled &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM 计划项目表"));
        db().exec(QStringLiteral("DELETE FROM 计划差额表"));
        db().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type = 'Plans'"));
        db().exec(QStringLiteral("DELETE FROM 货品信息表"));
        db().exec(QStringLiteral("DELETE FROM 当前库存表"));
        twoPlans();
        auto w = std::make_unique<frmPlans>(*ws);
        activate(w.get());
        ASSERT_EQ(w->cmbPlans->currentText(), QStringLiteral("甲"));
        if (c.tab == 1)
            QTest::mouseClick(w->tbsStyle, Qt::LeftButton, {}, w->tbsStyle->tabRect(1).center());
        ui.clear();
        bool pressed = false;
        ui.question = QString::fromUtf8(c.question);
        ui.meanwhile = [&] {
            if (std::exchange(pressed, true))
                return;
            ui.answer(MsgAnswer::Yes);   // the question of the second press
            ui.answerInput(QStringLiteral("丙"));
            c.meanwhile(w.get());
        };
        ui.answer(MsgAnswer::Yes);       // the first question, answered last
        c.first(w.get());
        ui.meanwhile = nullptr;
        EXPECT_TRUE(pressed) << "the question was not asked";
        EXPECT_EQ(tables(), QString::fromUtf8(c.tablesAfter));
        EXPECT_EQ(w->cmbPlans->currentText(), QString::fromUtf8(c.shownAfter));
        QStringList listed;
        for (int i = 0; i < w->cmbPlans->count(); ++i)
            listed << w->cmbPlans->itemText(i);
        QStringList expectedListed;
        for (const QString &plan : QString::fromUtf8(c.tablesAfter).split(QLatin1Char(' ')))
            expectedListed << plan.section(QLatin1Char(':'), 0, 0);
        // The list is in name order: 丙 (bing) before 甲 (jia) before 乙 (yi).
        std::sort(expectedListed.begin(), expectedListed.end(), [](const QString &a, const QString &b) {
            const QString order = QStringLiteral("丙甲乙");
            return order.indexOf(a) < order.indexOf(b);
        });
        EXPECT_EQ(listed, expectedListed) << "the list shows the plans that are left";
    }
}


// The window closed by its title bar's close box while a quantity is still being typed into its
// cell: the quantity is kept, as 关闭 keeps it.
TEST_F(PlanningImpatient, CloseBoxKeepsAQuantityStillInItsCell)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    auto w = std::make_unique<frmPlans>(*ws);
    activate(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    DataGrid *grid = w->DBGrid;
    const int amount = gridColumnCaptioned(grid, QStringLiteral("数量"));
    ASSERT_GE(amount, 0);
    grid->setFocus();
    grid->setCurrentCell(0, amount);
    QTest::keyClick(grid, Qt::Key_7);
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor) << "no cell editor opened";
    QTest::keyClicks(editor, QStringLiteral(".5"));
    w->close();
    EXPECT_FALSE(w->isVisible());
    w.reset();
    EXPECT_EQ(Currency::fromVariant(db().scalar(QStringLiteral("SELECT Amount FROM 计划项目表 WHERE GID = ?"), {a})).toString(),
              QStringLiteral("7.5"));
}

} // namespace

} // namespace kv::test
