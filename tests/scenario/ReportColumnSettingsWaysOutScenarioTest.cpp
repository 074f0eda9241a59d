// 高级配置 (options → the column-title page, report titles) left with a width typed and not taken: by
// the window's close box or Esc, as 取消. The page's 保存 and the options' 确定 that follow keep the
// stored report width; 确定 in 高级配置 stores the typed one.
#include "ScenarioFixture.h"

#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "reports/frmAdvantage.h"
#include "reports/ui/ReportsWindows.h"
#include "support/ui/Typing.h"

#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

namespace kv::test {
namespace {

struct WayOut
{
    const char *name;
    std::function<void(frmAdvantage &)> leave;
    bool taken;
};

class ReportColumnSettingsWaysOutScenario : public ScenarioFixture, public testing::WithParamInterface<WayOut>
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerReportsWindows(ws);
        registerOptionsWindows(ws);
    }
    // In the options, on the column-title page with report titles: act in 高级配置 with the line of that
    // caption chosen (the first line for none), then the page's 保存 and the options' 确定.
    void inColumnSettings(const QString &caption, const std::function<void(frmAdvantage &)> &act)
    {
        bool optionsShown = false, settingsShown = false;
        whenModal<frmOptions>([&](frmOptions &o) {
            optionsShown = true;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
            auto *tabs = o.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
            auto *reportTitles = o.findChild<QRadioButton *>(QStringLiteral("optTitle_1"));
            QTest::mouseClick(reportTitles, Qt::LeftButton, {}, QPoint(6, reportTitles->height() / 2));
            ASSERT_TRUE(reportTitles->isChecked());
            whenModal<frmAdvantage>([&](frmAdvantage &d) {
                settingsShown = true;
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
                ASSERT_GT(d.lstField->count(), 0);
                QListWidgetItem *line = d.lstField->item(0);
                if (!caption.isEmpty()) {
                    const QList<QListWidgetItem *> found = d.lstField->findItems(caption, Qt::MatchExactly);
                    ASSERT_EQ(found.size(), 1) << caption.toStdString();
                    line = found.first();
                }
                QTest::mouseClick(d.lstField->viewport(), Qt::LeftButton, {}, d.lstField->visualItemRect(line).center());
                ASSERT_TRUE(line->isSelected());
                act(d);
                if (d.isVisible())
                    QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
            });
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdTitle_8")), Qt::LeftButton);
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdTitle_6")), Qt::LeftButton);
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(optionsShown);
        ASSERT_TRUE(settingsShown);
    }
};

TEST_P(ReportColumnSettingsWaysOutScenario, AWidthTypedIsKeptOnlyWhenTaken)
{
    const WayOut &way = GetParam();
    QString caption, before, shownAgain;
    inColumnSettings(QString(), [&](frmAdvantage &d) {
        caption = d.lstField->currentItem()->text();
        before = d.txtWidth->text();
        retypeBox(d.txtWidth, QStringLiteral("77"));
        way.leave(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.Apply, way.taken);
    });
    ASSERT_FALSE(caption.isEmpty());
    ASSERT_NE(before, QStringLiteral("77"));
    // Opened again, the dialog shows what the options stored.
    inColumnSettings(caption, [&](frmAdvantage &d) {
        shownAgain = d.txtWidth->text();
    });
    EXPECT_EQ(shownAgain, way.taken ? QStringLiteral("77") : before);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ReportColumnSettingsWaysOutScenario,
    testing::Values(WayOut{"CloseBox", [](frmAdvantage &d) { d.close(); }, false},
                    WayOut{"Escape", [](frmAdvantage &d) { QTest::keyClick(d.txtWidth, Qt::Key_Escape); }, false},
                    WayOut{"Ok", [](frmAdvantage &d) { QTest::mouseClick(d.cmdOK, Qt::LeftButton); }, true},
                    WayOut{"Enter", [](frmAdvantage &d) { QTest::keyClick(d.txtWidth, Qt::Key_Return); }, true}),
    [](const testing::TestParamInfo<WayOut> &i) { return std::string(i.param.name); });

} // namespace
} // namespace kv::test
