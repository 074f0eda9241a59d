// The cost method and the cancel control chosen together in 系统选项, then a delivery cancelled
// after part of it was issued: the control chosen decides whether the cancel goes through, and the
// stock, the value and the layers left agree with the figures worked out by hand.
#include "ScenarioFixture.h"

#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "support/ui/RowClicks.h"
#include "support/ui/WhenModal.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace kv::test {
namespace {

struct OptionsCase
{
    const char *method;
    int control;        // 0 严格控制, 1 模糊控制
    bool cancelled;
    const char *issueCost;
};

class PostingCostAndCancelOptionsScenario : public ScenarioFixture, public testing::WithParamInterface<OptionsCase>
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerOptionsWindows(ws);
        ws.now = [this] { return clock; };
    }
    // The morning's documents four minutes apart: each has a time of its own, and the last is still
    // young enough for its user to cancel it.
    void later() { clock = clock.addSecs(240); }
    QDateTime clock = QDateTime(QDate(2024, 3, 4), QTime(9, 0, 0));
    // 系统选项: the cost method picked from its list with the keyboard, the cancel control clicked.
    void chooseOptions(const QString &method, int control)
    {
        bool saved = false;
        whenModal<frmOptions>([&](frmOptions &o) {
            auto *cost = o.findChild<QComboBox *>(QStringLiteral("cboCost"));
            ASSERT_TRUE(cost);
            cost->setFocus();
            QTest::keyClick(cost, Qt::Key_Home);
            if (method != cost->currentText())
                QTest::keyClick(cost, Qt::Key_Down);
            ASSERT_EQ(cost->currentText(), method);
            // The cancel control is on the second page, 输入控制.
            auto *pages = o.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            ASSERT_TRUE(pages);
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
            ASSERT_EQ(pages->currentIndex(), 1);
            auto *radio = o.findChild<QRadioButton *>(QStringLiteral("optCancel_%1").arg(control));
            ASSERT_TRUE(radio);
            // On its round mark: the button is wider than its text, and its middle is not part of it.
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            ASSERT_TRUE(radio->isChecked());
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            saved = !o.isVisible();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(saved) << ui.lastMessage().toStdString();
    }
};

// Two deliveries of 10 bolts at 5, then 4 issued. Last in first out takes the 4 from the second
// delivery's layer (cost 20), which keeps 6. Cancelling the second delivery then:
// - strict control looks for its own layer of 10 and finds 6: refused, nothing changes;
// - fuzzy control takes the 10 from the newest layers at 5: the 6, then 4 of the first delivery's
//   layer; 6 bolts at 5 are left, worth 30.
// First in first out takes the 4 from the first delivery, the second's layer is whole, and its
// cancel goes through under either control with the same figures.
const OptionsCase kCases[] = {
    {"后进先出法", 0, false, "20"},
    {"后进先出法", 1, true, "20"},
    {"先进先出法", 0, true, "20"},
    {"先进先出法", 1, true, "20"},
};

TEST_P(PostingCostAndCancelOptionsScenario, ADeliveryPartlyIssuedIsCancelledAsTheTwoOptionsSay)
{
    const OptionsCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(chooseOptions(QString::fromUtf8(c.method), c.control));
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    later();
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    later();
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QString()));
    later();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 进货价 FROM 出库记录表")), QStringList{QString::fromUtf8(c.issueCost)});
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{"80"});

    // The second delivery, the last row of 入库记录, clicked and cancelled.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_EQ(records()->recordCount(), 2);
    const QStringList numbers = column(records(), QStringLiteral("入库单号"));
    const QString second = rows(QStringLiteral("SELECT MAX(入库单号) FROM 入库记录表")).value(0);
    const int row = int(numbers.indexOf(second));
    ASSERT_GE(row, 0) << numbers.join(',').toStdString();
    clickRow(window()->DBGrid(0), row);
    ASSERT_EQ(records()->currentRow(), row);
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    const QStringList layers =
        rows(QStringLiteral("SELECT l.数量, l.单价, l.总额 FROM 库存序列表 l JOIN 货品信息表 g ON g.ID=l.ID "
                            "WHERE g.货品编码='A01' ORDER BY l.时标, l.rowid"));
    if (c.cancelled) {
        EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_EQ(records()->recordCount(), 1);
        EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("6"));
        EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码='A01'")),
                  QStringList{"30|5"});
        EXPECT_EQ(layers, QStringList{"6|5|30"});
    } else {
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,取消操作无法完成!原因可能是后续的操作次数太多."));
        EXPECT_EQ(records()->recordCount(), 2);
        EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("16"));
        EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码='A01'")),
                  QStringList{"80|5"});
        EXPECT_EQ(layers, (QStringList{"10|5|50", "6|5|30"}));
    }
}

INSTANTIATE_TEST_SUITE_P(CostMethodAndControl, PostingCostAndCancelOptionsScenario, testing::ValuesIn(kCases));

} // namespace
} // namespace kv::test
