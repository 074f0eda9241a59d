// A stock-out typed under the user's scripts by someone quicker than the scripts: the quantity's
// change script works out the line's total, and 确定 is pressed before it has finished. The line
// still passes the OnUpdate script's check, which refuses more than 20 pieces a line.
#include "ScenarioFixture.h"
#include "ScriptLineTotal.h"

#include "script/ui/ScriptWidgets.h"
#include "users/clsPrivate.h"

#include <QMouseEvent>

namespace kv::test {
namespace {

const QStringList kOnUpdate{
    QStringLiteral("DIM;Long;Q"),
    QStringLiteral("GETPARA;数量;Text;Q"),
    QStringLiteral("IF;#Q>20"),
    QStringLiteral("MSGBOX;\"一次最多出库20件!\""),
    QStringLiteral("SET;Cancel;1"),
    QStringLiteral("ENDIF"),
};

class ScriptBusyScenario : public ScenarioFixture
{
protected:
    void prepare(Database &db) override
    {
        runUserScripts(db, {DocKind::StockOut});
        const QString stored = QStringLiteral("OnChange(Control):=") + kLineTotalOnChange.join(QStringLiteral("\r\n")) + QChar(0)
                               + QStringLiteral("OnUpdate(Cancel):=") + kOnUpdate.join(QStringLiteral("\r\n"));
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript1"), stored, db, ui));
    }
    void registerMoreWindows(Workspace &ws) override
    {
        useProgramScripts(ws);
    }

    // A click on the button that waits among the window's messages, as one does that the user made
    // while the program was busy.
    static void clickWaiting(QPushButton *button)
    {
        const QPoint at = button->rect().center();
        const QPoint global = button->mapToGlobal(at);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    }
};

TEST_F(ScriptBusyScenario, OkPressedWhileTheQuantitysScriptRunsStillMeetsTheLinesCheck)
{
    ASSERT_EQ(workspace->settings.OperMode, 2);
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("100"), QStringLiteral("5"), QStringLiteral("500"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    ASSERT_EQ(rows(QStringLiteral("SELECT 数量 FROM 入库记录表")), QStringList{"100"});

    // 30 typed at 8.00: the 3 and then the 0, and 确定 pressed at once, while the script that the 0
    // started still works out the total.
    ui.clear();
    QString total, quantity;
    bool open = false;
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("A01"), {}, QStringLiteral("8"));
        QLineEdit *box = w.txtGoodInf[1];
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_3);
        ASSERT_EQ(w.txtGoodInf[3]->text(), QStringLiteral("24"));
        clickWaiting(w.cmdCommand[2]);
        QTest::keyClick(box, Qt::Key_0);
        QCoreApplication::processEvents();
        quantity = box->text();
        total = w.txtGoodInf[3]->text();
        open = w.isVisible();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    entryAction = {};

    // Refused, as it is when 确定 is pressed after the script: nothing is issued and the window
    // stays on the line, its total worked out.
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 出库记录表")), QStringList{});
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("一次最多出库20件!"));
    EXPECT_TRUE(open);
    EXPECT_EQ(quantity, QStringLiteral("30"));
    EXPECT_EQ(total, QStringLiteral("240"));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("100"));
}

} // namespace
} // namespace kv::test
