// A stock-in typed under the user's scripts with the quantity style (数量样式) and the formatting of
// numbers (数字自动格式化) chosen together in the options window: the quantity's and the price's
// change script works out the line's total from what the boxes show, formatted or not, and the
// line is booked with the figures worked out by hand.
#include "ScriptEntryFixture.h"
#include "ScriptLineTotal.h"

#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "support/ui/ComboClicks.h"

#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>

namespace kv::test {
namespace {


class ScriptEntryOptionsScenario : public ScriptEntryFixture
{
protected:
    void prepare(Database &db) override
    {
        runUserScripts(db, {DocKind::StockIn});
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"),
                                QStringLiteral("OnChange(Control):=") + kLineTotalOnChange.join(QStringLiteral("\r\n")), db, ui));
    }
    void registerMoreWindows(Workspace &ws) override
    {
        ScriptEntryFixture::registerMoreWindows(ws);
        registerOptionsWindows(ws);
    }

    // 系统选项: 数字自动格式化 on the input page clicked until it shows what is wanted, the quantity
    // style chosen on the page 其它, then 确定.
    void chooseOptions(const QString &decimals, bool formatted)
    {
        bool saved = false;
        whenModal<frmOptions>([&](frmOptions &o) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
            auto *tabs = o.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            const auto page = [&](int i) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                ASSERT_EQ(tabs->currentIndex(), i);
            };
            ASSERT_NO_FATAL_FAILURE(page(1));
            auto *box = o.findChild<QCheckBox *>(QStringLiteral("chkIME_4"));
            ASSERT_TRUE(box);
            if (box->isChecked() != formatted)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            ASSERT_EQ(box->isChecked(), formatted);
            ASSERT_NO_FATAL_FAILURE(page(4));
            clickComboEntry(o.findChild<QComboBox *>(QStringLiteral("cboDecimals")), decimals);
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            saved = !o.isVisible();
            if (o.isVisible())
                o.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(saved) << ui.lastMessage().toStdString();
    }
};

// | 数量样式 | formatted | typed: quantity, price | booked: quantity, price, total (by hand) |
// | 0.000    | yes       | 2.5, 4                 | 2.5, 4, 10                              |
// | 0        | no        | 3, 2.5                 | 3, 2.5, 7.5                             |
// | 0.00     | yes       | 1200, 1.5              | 1200, 1.5, 1800                         |
// | 0.0      | no        | 0.5, 1234.5            | 0.5, 1234.5, 617.25                     |
// | 0.0      | yes       | 1.25, 4                | 1.3, 4, 5.2 (as the box shows it)       |
TEST_F(ScriptEntryOptionsScenario, ScriptTotalsFollowTheQuantityStyleAndTheNumberFormattingTogether)
{
    struct Case
    {
        QString decimals;
        bool formatted;
        QString quantity, price;
        QString booked;
    };
    const QList<Case> cases{
        {QStringLiteral("0.000"), true, QStringLiteral("2.5"), QStringLiteral("4"), QStringLiteral("2.5|4|10")},
        {QStringLiteral("0"), false, QStringLiteral("3"), QStringLiteral("2.5"), QStringLiteral("3|2.5|7.5")},
        {QStringLiteral("0.00"), true, QStringLiteral("1200"), QStringLiteral("1.5"), QStringLiteral("1200|1.5|1800")},
        {QStringLiteral("0.0"), false, QStringLiteral("0.5"), QStringLiteral("1234.5"), QStringLiteral("0.5|1234.5|617.25")},
        {QStringLiteral("0.0"), true, QStringLiteral("1.25"), QStringLiteral("4"), QStringLiteral("1.3|4|5.2")},
    };
    ASSERT_EQ(workspace->settings.OperMode, 2);
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        SCOPED_TRACE(QStringLiteral("case %1: %2, formatted %3").arg(n).arg(c.decimals).arg(c.formatted).toStdString());
        ASSERT_NO_FATAL_FAILURE(chooseOptions(c.decimals, c.formatted));
        ASSERT_EQ(workspace->settings.AutoFormat, c.formatted);
        ui.clear();
        enter(0, {Typed{QStringLiteral("A01"), c.quantity, c.price, {}}});
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表 ORDER BY rowid DESC LIMIT 1")),
                  QStringList{c.booked});
    }
}

} // namespace
} // namespace kv::test
