// A stock-in whose script works each line's total out, entered, posted and printed as its standard
// bill on desktops set up for German and French, whose decimal mark is a comma: every figure the
// script writes, the account set keeps and the bill prints is the one a Chinese desktop gives.
#include "ScenarioFixture.h"

#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "support/DesktopLocale.h"
#include "support/PdfText.h"

namespace kv::test {
namespace {

// OnChange(Control): a change of the total itself is left alone; otherwise the total is the quantity
// times the price, to the cent.
const QStringList kOnChange{
    QStringLiteral("DIM;Numeric;Q;P;T"),
    QStringLiteral("DIM;String;S"),
    QStringLiteral("IF;#Control=总额"),
    QStringLiteral("EXIT"),
    QStringLiteral("ENDIF"),
    QStringLiteral("GETPARA;数量;Text;Q"),
    QStringLiteral("GETPARA;单价;Text;P"),
    QStringLiteral("SET;T;#Q*#P"),
    QStringLiteral("IF;#T>=100"),
    QStringLiteral("SET;T;#T*0.95"),
    QStringLiteral("ENDIF"),
    QStringLiteral("FORMAT;S;#T;0.00"),
    QStringLiteral("SETPARA;总额;Text;#S"),
};

class ScriptDesktopLanguageScenario : public ScenarioFixture, public ::testing::WithParamInterface<const char *>
{
protected:
    void prepare(Database &db) override
    {
        runUserScripts(db);
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"),
                                QStringLiteral("OnChange(Control):=") + kOnChange.join(QStringLiteral("\r\n")), db, ui));
    }
    void registerMoreWindows(Workspace &ws) override
    {
        useProgramScripts(ws);
        registerReportsWindows(ws);
        registerTemplateServices(ws);
    }
};

TEST_P(ScriptDesktopLanguageScenario, ScriptedTotalsAreKeptAndPrintedAsOnAChineseDesktop)
{
    DesktopLocale desktop(GetParam());
    if (!desktop.available())
        GTEST_SKIP() << GetParam() << " is not installed and could not be compiled";
    // A01: 2.5 × 12.34 = 30.85. B01: 120 × 4.95 = 594, at least 100, so 594 × 0.95 = 564.30.
    QStringList shownTotals;
    entryAction = [&](frmInOut &w) {
        typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("2.5"), QStringLiteral("12.34"));
        shownTotals << w.txtGoodInf[3]->text();
        QTest::mouseClick(w.cmdCommand[1], Qt::LeftButton);
        typeGoodsLine(w, QStringLiteral("B01"), QStringLiteral("120"), QStringLiteral("4.95"));
        shownTotals << w.txtGoodInf[3]->text();
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    EXPECT_EQ(shownTotals, (QStringList{"30.85", "564.30"}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量, 单价, 总额 FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"1|2.5|12.34|30.85", "1|120|4.95|564.3"}));

    // The bill: rows to two decimals, 122.50 pieces, 30.85 + 564.30 = 595.15 and its capital figures.
    const QStringList bill = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("bill.pdf"));
    ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
    for (const QString &text : {QStringLiteral("2.50"), QStringLiteral("12.34"), QStringLiteral("30.85"),
                                QStringLiteral("120.00"), QStringLiteral("4.95"), QStringLiteral("564.30"),
                                QStringLiteral("122.50"), QStringLiteral("595.15"),
                                QStringLiteral("伍佰玖拾伍元壹角伍分")})
        EXPECT_TRUE(bill.first().contains(text)) << text.toStdString() << "\n" << bill.first().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ScriptDesktopLanguageScenario,
                         ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8", "zh_CN.UTF-8"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param).section(u'.', 0, 0).toStdString();
                         });

} // namespace
} // namespace kv::test
