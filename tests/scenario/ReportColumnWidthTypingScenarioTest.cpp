// The width of a printed column typed in 高级配置 (options → the column-title page, report titles) as
// users type it: through the input method in its full-width mode, with a leading ideographic blank,
// or with no number at all.
#include "ScenarioFixture.h"

#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "reports/frmAdvantage.h"
#include "reports/ui/ReportsWindows.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"

#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace kv::test {
namespace {

class ReportColumnWidthTypingScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerReportsWindows(ws);
        registerOptionsWindows(ws);
    }
    // Opens the options on the column-title page with report titles chosen and runs act in 高级配置,
    // opened once for each act in turn; the options are then left with 取消.
    void inColumnSettings(const QList<std::function<void(frmAdvantage &)>> &acts)
    {
        bool optionsShown = false;
        int settingsShown = 0;
        whenModal<frmOptions>([&](frmOptions &o) {
            optionsShown = true;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
            auto *tabs = o.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
            ASSERT_EQ(tabs->currentIndex(), 2);
            auto *reportTitles = o.findChild<QRadioButton *>(QStringLiteral("optTitle_1"));
            ASSERT_TRUE(reportTitles);
            QTest::mouseClick(reportTitles, Qt::LeftButton, {}, QPoint(6, reportTitles->height() / 2));
            ASSERT_TRUE(reportTitles->isChecked());
            for (const auto &act : acts) {
                whenModal<frmAdvantage>([&](frmAdvantage &d) {
                    ++settingsShown;
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
                    act(d);
                    if (d.isVisible())
                        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
                });
                QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdTitle_8")), Qt::LeftButton);
            }
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(optionsShown);
        ASSERT_EQ(settingsShown, acts.size());
    }
    static void chooseFirstLine(frmAdvantage &d)
    {
        ASSERT_GT(d.lstField->count(), 0);
        QTest::mouseClick(d.lstField->viewport(), Qt::LeftButton, {}, d.lstField->visualItemRect(d.lstField->item(0)).center());
    }
};

TEST_F(ReportColumnWidthTypingScenario, AWidthTypedInFullWidthFormsIsTheSameWidth)
{
    const struct { const char *typed; const char *kept; } cases[] = {
        {"１２０", "120"},
        {"１２．５", "12.5"},
        {"\u3000３３", "33"},
        {"４５ｍｍ", "45"},
        {"66", "66"},
        {"宽", "0"},   // no number at all: 0, as a text without a leading number gives
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QString shown;
        inColumnSettings({
            [&](frmAdvantage &d) {
                chooseFirstLine(d);
                d.txtWidth->setFocus();
                QTest::keyClick(d.txtWidth, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(d.txtWidth, Qt::Key_Delete);
                typeText(d.txtWidth, QString::fromUtf8(c.typed));
                QTest::mouseClick(d.cmdOK, Qt::LeftButton);
                EXPECT_TRUE(d.Apply);
            },
            [&](frmAdvantage &d) {
                chooseFirstLine(d);
                shown = d.txtWidth->text();
            },
        });
        EXPECT_EQ(shown, QString::fromUtf8(c.kept));
    }
}

} // namespace
} // namespace kv::test
