// The paper and orientation chosen in 打印设置 together with the report options of the account set
// (automatic widths, the margins): the stock report prints upright on the chosen paper, fitted to it
// through the margins, turns it only when its kept widths need that, and a sales receipt printed
// between two reports leaves the next one on the chosen paper.
#include "ReportProgramFixture.h"
#include "core/SysValues.h"
#include "platform/print/PaperSizes.h"
#include "reports/ui/PrintSetupDialog.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"
#include "support/ui/ComboClicks.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>

namespace kv::test {
namespace {

struct PaperCase
{
    const char *name;
    int paperCode;
    bool landscapeChosen;
    bool autoReport;
    const char *borders[4];   // top, bottom, left, right in portrait
    double paperWidth;        // mm, upright
    double paperHeight;
    const char *upright;      // pdfinfo's page size, upright
    const char *turned;       // and turned
    bool turnsByHand;         // kept widths of 170 mm wider than the upright page's printable width
};

class ReportPaperAndOptions : public ReportProgramFixture, public testing::WithParamInterface<PaperCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        const PaperCase &c = GetParam();
        auto db = marchAccountSet(1);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把', 0), (3, 'A02', '五金', '锤子', 'M', '把', 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (2, '城西商店')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, BID) "
                                "VALUES (1, 7, 1, 15, 15, '2024-03-10 09:00:00', '', 1, 2, 10, 0)"));
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '甲', 3), (3, '甲', 4)"));
        ASSERT_TRUE(SetSysValue(QStringLiteral("AutoReport"), c.autoReport ? QStringLiteral("True") : QStringLiteral("False"), *db, ui));
        ASSERT_TRUE(SetSysValue(QStringLiteral("WrapWidth"), QStringLiteral("40"), *db, ui));
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(SetSysValue(QStringLiteral("Border%1").arg(i), QString::fromUtf8(c.borders[i]), *db, ui));
        db.reset();
        startProgram([](Workspace &ws) { registerReportsWindows(ws); });
        printInto(QStringLiteral("report.pdf"));
        // The paper and orientation chosen in 打印设置, as the user chooses them.
        bool seen = false;
        whenModal<PrintSetupDialog>([&](PrintSetupDialog &d) {
            seen = true;
            auto *paper = d.findChild<QComboBox *>(QStringLiteral("cmbPaper"));
            clickComboEntry(paper, paper->itemText(paper->findData(c.paperCode)));
            QTest::mouseClick(d.findChild<QRadioButton *>(c.landscapeChosen ? "optLandscape" : "optPortrait"),
                              Qt::LeftButton);
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        click(QStringLiteral("mnuFilePageSetup"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000));
    }
    // 打印库存报表 answered Yes: the page size of what it printed.
    QString printStockReport()
    {
        QFile::remove(pdf);
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuPrintStore"));
        if (!QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QStringLiteral("not printed: ") + ui.lastMessage();
        return pageSize();
    }
    QString pageSize()
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput())
            .section(QStringLiteral("Page size:"), 1)
            .section(QLatin1Char('\n'), 0, 0)
            .simplified()
            .section(QLatin1Char(' '), 0, 2);
    }
    QList<double> keptWidths()
    {
        QList<double> out;
        QSqlQuery q = workspace->core.CurrentDB->exec(QStringLiteral(
            "SELECT 项目信息表.PrnWidth FROM 项目信息表 INNER JOIN 系统信息表 ON 系统信息表.ID = 项目信息表.ID "
            "WHERE 系统信息表.Type = 'Item' AND 系统信息表.Demo = 'Normal' AND 系统信息表.Value = 'StoreItem' "
            "AND 项目信息表.PrnVisible <> 0 ORDER BY 项目信息表.PrnOrder, 项目信息表.rowid"));
        while (q.next())
            out << q.value(0).toDouble();
        return out;
    }
    static double sum(const QList<double> &widths)
    {
        double s = 0;
        for (double w : widths)
            s += w;
        return s;
    }
};

// By hand: A3 upright 297 − 30 = 267 holds the fitted panels; Letter 215.9 − 50 = 165.9; A5 118 and
// A4 with 25 mm sides 160 are narrower than the kept 170 mm, so those turn (267 and 267 across);
// A4 with 5 mm sides 200 holds them upright. The report starts upright whatever orientation was chosen, so the printable width is the
// paper's upright width less the left and right margins. Fitted, one panel is that width over a whole
// number of panels; kept, the widths stay, and the paper turns when they are wider than that width,
// the top and bottom margins then being the sides.
TEST_P(ReportPaperAndOptions, TheStockReportFitsTheChosenPaperThroughTheMargins)
{
    const PaperCase &c = GetParam();
    const double left = QString::fromUtf8(c.borders[2]).toDouble();
    const double right = QString::fromUtf8(c.borders[3]).toDouble();
    const double W = c.paperWidth - left - right;
    const QList<double> before = keptWidths();
    ASSERT_FALSE(before.isEmpty());
    // A new set's stock report columns are kept 170 mm wide together.
    ASSERT_NEAR(sum(before), 170, 1e-9);
    const bool turns = c.turnsByHand;

    EXPECT_EQ(printStockReport(), QString::fromUtf8(turns ? c.turned : c.upright));
    const QList<double> after = keptWidths();
    if (c.autoReport) {
        const double panels = W / sum(after);
        EXPECT_GE(panels, 1 - 1e-6);
        EXPECT_NEAR(panels, std::round(panels), 1e-4) << "one panel is " << W << " mm over n: " << sum(after);
    } else {
        EXPECT_EQ(after, before);
    }
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("锤子")));

    // A receipt between two reports prints on its own sheet; the next report is on the chosen paper.
    QFile::remove(pdf);
    ui.clear();
    click(QStringLiteral("mnuSubPrnTiny"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("销售凭据")));
    EXPECT_EQ(printStockReport(), QString::fromUtf8(turns ? c.turned : c.upright));
    EXPECT_EQ(workspace->services().get<CurrentPrinter>()().current.paperSize, c.paperCode);
}

INSTANTIATE_TEST_SUITE_P(
    Papers, ReportPaperAndOptions,
    testing::Values(PaperCase{"A3TurnedFitted", 8, true, true, {"15", "15", "15", "15"}, 297, 420, "842 x 1191", "1191 x 842", false},
                    PaperCase{"LetterFittedWideMargins", 1, false, true, {"10", "10", "25", "25"}, 215.9, 279.4, "612 x 792", "792 x 612", false},
                    PaperCase{"A5TurnedKept", 11, true, false, {"15", "15", "15", "15"}, 148, 210, "420 x 595", "595 x 420", true},
                    PaperCase{"A4KeptWideMargins", 9, false, false, {"15", "15", "25", "25"}, 210, 297, "595 x 842", "842 x 595", true},
                    PaperCase{"A4KeptNarrowMargins", 9, true, false, {"15", "15", "5", "5"}, 210, 297, "595 x 842", "842 x 595", false}),
    [](const testing::TestParamInfo<PaperCase> &i) { return std::string(i.param.name); });

} // namespace
} // namespace kv::test
