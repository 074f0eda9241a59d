// The plans and the shortage window with their options in combination: kit positions on or off,
// the only-short filter as the user last left it, and the right to keep goods data or not; each
// combination worked through end to end against figures worked out by hand.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "planning/frmShort.h"
#include "support/ui/DialogsDriver.h"
#include "core/RegistrySettings.h"
#include "platform/FieldDef.h"
#include "platform/ui/DataGrid.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace kv::test {

namespace {

class PlanningCombinations : public PlanningFixture
{
protected:
    static QStringList column(QAbstractItemView *grid, const QString &caption)
    {
        QStringList values;
        auto *model = grid->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                for (int r = 0; r < model->rowCount(); ++r)
                    values << model->index(r, c).data().toString();
        return values;
    }
};

struct Combination
{
    bool positions;   // 套件存放支持分散货位
    bool shortOnly;   // 只显示库存不足货品, as left last time
    bool right;       // 维护货品信息
};

TEST_F(PlanningCombinations, KitPositionsFilterAndRightTogether)
{
    const Combination cases[] = {{false, false, true}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Combination &c : cases) {
        SCOPED_TRACE(::testing::Message() << "positions " << c.positions << ", only short " << c.shortOnly << ", right "
                                          << c.right);
        for (const char *table : {"计划项目表", "计划差额表", "套件配置表", "当前库存表", "货品信息表"})
            db().exec(QStringLiteral("DELETE FROM \"%1\"").arg(QString::fromUtf8(table)));
        db().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type = 'Plans'"));
        const bool hasPositions = db().field(QStringLiteral("套件配置表"), QStringLiteral("Position")).has_value();
        if (c.positions && !hasPositions)
            db().addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
        else if (!c.positions && hasPositions)
            db().dropField(QStringLiteral("套件配置表"), QStringLiteral("Position"));
        ws->settings.MultiPos = c.positions;
        // Kit K of A (×1, kept at P1) and B (×2, kept at P2); A has 10 at L1, B 4 at L1 and 1 at P2.
        const KitOfTwo kit = kitShortOfB();
        stock(kit.b, QStringLiteral("P2"), 1);
        if (c.positions) {
            db().exec(QStringLiteral("UPDATE 套件配置表 SET Position = 'P1' WHERE GID = ?"), {kit.a});
            db().exec(QStringLiteral("UPDATE 套件配置表 SET Position = 'P2' WHERE GID = ?"), {kit.b});
        }
        // A plan of three K: A needs 3 of its 10 (7 over), B needs 6 of its 5 (1 short).
        const qint32 plan = CreatePlan(db(), QStringLiteral("三套"));
        AddPlanItem(db(), plan, kit.kit);
        db().exec(QStringLiteral("UPDATE 计划项目表 SET Amount = 3"));
        RegistrySettings().setSetting(QStringLiteral("ShortOnly"), c.shortOnly ? QStringLiteral("1") : QStringLiteral("0"));
        if (c.right) {
            ws->users->CurrentUser = ws->users->newAccount();
            ws->users->CurrentUser->setID(13);
            ws->users->CurrentUser->Load(true, false, 0);
        } else {
            ws->users->CurrentUser.reset();
            // Analysed by someone who holds the right.
            AnalyseOnStock(db(), c.positions, plan);
        }
        ui.clear();
        {
            auto w = std::make_unique<frmPlans>(*ws);
            activate(w.get());
            QTest::mouseClick(w->tbsStyle, Qt::LeftButton, {}, w->tbsStyle->tabRect(1).center());
            EXPECT_EQ(w->chkShort->isChecked(), c.shortOnly);
            EXPECT_EQ(w->cmdGenerate->isEnabled(), c.right);
            if (c.right) {
                QTest::mouseClick(w->cmdGenerate, Qt::LeftButton);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(w->mnuAnalyze));
                QTest::mouseClick(w->mnuAnalyze, Qt::LeftButton, {},
                                  w->mnuAnalyze->actionGeometry(w->mnuAnalyzeOnStock).center());
            }
            const QStringList codes = c.shortOnly ? QStringList{"B"} : QStringList{"A", "B"};
            EXPECT_EQ(column(w->DBGrid, QStringLiteral("货品编码")), codes);
            EXPECT_EQ(column(w->DBGrid, QStringLiteral("需求数量")), c.shortOnly ? QStringList{"6"} : QStringList({"3", "6"}));
            EXPECT_EQ(column(w->DBGrid, QStringLiteral("库存数量")), c.shortOnly ? QStringList{"5"} : QStringList({"10", "5"}));
            EXPECT_EQ(column(w->DBGrid, QStringLiteral("数量差额")), c.shortOnly ? QStringList{"-1"} : QStringList({"7", "-1"}));
            // Turning the filter over shows the other set of rows with the same figures.
            QTest::mouseClick(w->chkShort, Qt::LeftButton);
            EXPECT_EQ(column(w->DBGrid, QStringLiteral("货品编码")), !c.shortOnly ? QStringList{"B"} : QStringList({"A", "B"}));
        }
        // The shortage of the same three K, 计算 pressed by two Enter presses queued together: one
        // row per component in its plan, B short by 1.
        {
            frmShort w(*ws);
            activate(&w);
            w.txtCode->selectAll();
            QTest::keyClicks(w.txtCode, QStringLiteral("K"));
            w.txtQuantity->selectAll();
            QTest::keyClicks(w.txtQuantity, QStringLiteral("3"));
            QTest::keyClick(w.txtQuantity, Qt::Key_Return);
            QTest::keyClick(w.txtQuantity, Qt::Key_Return);
            EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:1"));
            EXPECT_EQ(column(w.DBGrid, QStringLiteral("货品编码")), QStringList{"B"});
            EXPECT_EQ(column(w.DBGrid, QStringLiteral("数量差额")), QStringList{"-1"});
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划差额表 WHERE ID <> ?"), {plan}).toInt(), 2);
        }
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划差额表 WHERE ID <> ?"), {plan}).toInt(), 0);
        for (const auto &m : ui.messages)
            ADD_FAILURE() << "message: " << m.text.toStdString();
    }
}

} // namespace

} // namespace kv::test
