// The report options changed together in the options window (自动调整报表列宽, 多行列宽, the four
// margins, 数量样式), then the stock report printed: the paper's orientation, the widths the report
// keeps and the quantities printed are the ones worked out from those options together.
#include "ScenarioFixture.h"

#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"
#include "support/ui/ComboClicks.h"
#include "support/ui/Typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>

namespace kv::test {
namespace {

struct ReportOptions
{
    bool autoReport;
    const char *wrapWidth;
    const char *borders[4];   // top, bottom, left, right in portrait
    const char *decimals;     // the 数量样式 entry
};

class ReportOptionsTogetherScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerReportsWindows(ws);
        registerOptionsWindows(ws);
    }
    // The options window opened from its menu, its report options set as the user sets them on
    // its page, and closed with 确定.
    void setReportOptions(const ReportOptions &o)
    {
        bool shown = false;
        whenModal<frmOptions>([&](frmOptions &w) {
            shown = true;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(4).center());
            ASSERT_EQ(tabs->currentIndex(), 4);
            auto *autoReport = w.findChild<QCheckBox *>(QStringLiteral("chkAutoReport"));
            auto *wrapWidth = w.findChild<QLineEdit *>(QStringLiteral("txtWrapWidth"));
            auto *decimals = w.findChild<QComboBox *>(QStringLiteral("cboDecimals"));
            ASSERT_TRUE(autoReport && wrapWidth && decimals);
            if (autoReport->isChecked() != o.autoReport)
                QTest::mouseClick(autoReport, Qt::LeftButton, {}, QPoint(6, autoReport->height() / 2));
            ASSERT_EQ(autoReport->isChecked(), o.autoReport);
            retypeBox(wrapWidth, QString::fromUtf8(o.wrapWidth));
            for (int i = 0; i < 4; ++i) {
                auto *border = w.findChild<QLineEdit *>(QStringLiteral("txtBorder_%1").arg(i));
                ASSERT_TRUE(border);
                retypeBox(border, QString::fromUtf8(o.borders[i]));
            }
            clickComboEntry(decimals, QString::fromUtf8(o.decimals));
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(shown);
    }
    // 打印库存报表 answered Yes, onto a new PDF file.
    QString printStockReport(const QString &name)
    {
        const QString pdf = printInto(name);
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        if (!clickEntry(QStringLiteral("mnuPrintStore")) || !QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QString();
        return pdf;
    }
    // The printed columns of the stock report, in print order, with their kept widths.
    QList<QPair<QString, double>> printedColumns()
    {
        QList<QPair<QString, double>> out;
        QSqlQuery q = db().exec(QStringLiteral(
            "SELECT 项目信息表.主题, 项目信息表.PrnWidth FROM 项目信息表 INNER JOIN 系统信息表 ON 系统信息表.ID = 项目信息表.ID "
            "WHERE 系统信息表.Type = 'Item' AND 系统信息表.Demo = 'Normal' AND 系统信息表.Value = 'StoreItem' "
            "AND 项目信息表.PrnVisible <> 0 ORDER BY 项目信息表.PrnOrder, 项目信息表.rowid"));
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toDouble()});
        return out;
    }
    static QString pageSize(const QString &pdf)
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
    void stockIn()
    {
        post(0, {Line{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.1"), {}},
                 Line{QStringLiteral("B01"), QStringLiteral("7"), QStringLiteral("2.35"), {}}});
    }
};

// Automatic widths with the narrowest 多行列宽 the window keeps (10 mm) and margins of 20 mm left and
// 30 mm right: every column is wider than 10 mm with its heading, so each is held to 10 mm and
// wraps; the c columns then take S = 10c, the page W = 210 − 20 − 30 = 160 mm holds n = 160 \ 10c
// panels, and each column is widened by (160 − 10c·n) / (n·c), so that one panel is exactly 160 / n
// wide. The quantities print with the three decimals chosen.
TEST_F(ReportOptionsTogetherScenario, AutomaticWidthsTheNarrowestWrapAndWideMarginsFillThePanel)
{
    stockIn();
    setReportOptions({true, "10", {"15", "15", "20", "30"}, "0.000"});
    EXPECT_TRUE(workspace->settings.AutoReport);
    EXPECT_EQ(workspace->settings.WrapWidth, 10);
    const QString pdf = printStockReport(QStringLiteral("auto.pdf"));
    ASSERT_FALSE(pdf.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(pageSize(pdf), QStringLiteral("595 x 842")) << "portrait A4";
    const QList<QPair<QString, double>> columns = printedColumns();
    ASSERT_FALSE(columns.isEmpty());
    const int c = int(columns.size());
    const int n = 160 / (10 * c);
    ASSERT_GE(n, 1) << c << " columns";
    const double each = 10 + (160.0 - 10.0 * c * n) / (n * c);
    for (const auto &[name, width] : columns)
        EXPECT_NEAR(width, each, 1e-4) << name.toStdString();
    const QString printed = pdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("10.000"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("7.000"))) << printed.toStdString();
}

// The kept widths without automatic widths, on a page the margins make too narrow for them: the
// report turns to landscape, where the top and bottom margins (15 mm) are the sides, and prints with
// the kept widths, which stay as they were. Automatic widths switched on, printed, and off again in
// the window: the next print keeps the widths the automatic print left, untouched.
TEST_F(ReportOptionsTogetherScenario, KeptWidthsOnANarrowPageTurnItAndTheOptionIsReadAtEachPrint)
{
    stockIn();
    const QList<QPair<QString, double>> kept = printedColumns();
    ASSERT_FALSE(kept.isEmpty());
    double S = 0;
    for (const auto &column : kept)
        S += column.second;
    // Left and right margins that leave less than the kept widths in portrait, but whose landscape
    // page (297 − 15 − 15 = 267 mm) still holds them.
    ASSERT_LT(S, 267);
    const int side = int(std::ceil((210 - S) / 2)) + 1;
    ASSERT_GT(side, 0);
    setReportOptions({false, "40", {"15", "15", QString::number(side).toUtf8().constData(),
                                    QString::number(side).toUtf8().constData()}, "0.00"});
    EXPECT_FALSE(workspace->settings.AutoReport);
    QString pdf = printStockReport(QStringLiteral("kept.pdf"));
    ASSERT_FALSE(pdf.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(pageSize(pdf), QStringLiteral("842 x 595")) << "landscape A4";
    EXPECT_EQ(printedColumns(), kept);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("10.00")));

    setReportOptions({true, "40", {"15", "15", "15", "15"}, "0.00"});
    pdf = printStockReport(QStringLiteral("fitted.pdf"));
    ASSERT_FALSE(pdf.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(pageSize(pdf), QStringLiteral("595 x 842"));
    const QList<QPair<QString, double>> fitted = printedColumns();
    ASSERT_EQ(fitted.size(), kept.size());
    double fittedSum = 0;
    for (const auto &column : fitted)
        fittedSum += column.second;
    const double panels = 180 / fittedSum;
    EXPECT_NEAR(panels, std::round(panels), 1e-3) << "one panel is 180 mm / n wide: " << fittedSum;
    EXPECT_NE(fitted, kept);

    setReportOptions({false, "40", {"15", "15", "15", "15"}, "0.00"});
    pdf = printStockReport(QStringLiteral("again.pdf"));
    ASSERT_FALSE(pdf.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(printedColumns(), fitted);
}

} // namespace
} // namespace kv::test
