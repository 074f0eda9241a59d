// A report of the goods of an account set printed into a PDF file and read back as text.
#include "ReportFixture.h"

#include "platform/print/PrinterState.h"
#include "platform/print/QPrinterDevice.h"
#include "support/FileSizeLimit.h"
#include "support/PdfText.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace kv::test {
namespace {

// Prints goods rows through the program's own PDF printer and reads the resulting file back as
// text, so the whole path from database to finished document is exercised. Tests insert rows first
// and then call printPdf, which leaves the outcome in printed, panels and landscape and hands back
// one string per page. The two tests that need an older file in place before printing open the
// device and call PrintReport themselves. All of them share one output path inside the fixture's
// temporary directory, and they also check which files remain there after success, refusal or
// failure.
class PrintReportPdf : public TempAccountSet
{
protected:
    void addGoods(int count, const QString &prefix = QStringLiteral("螺丝"))
    {
        // The code is padded to four digits because the report sorts it as text: G0009 stays
        // before G0010, so print order equals insertion order. The price is 2.5 times the number,
        // so row 3 prints 7.50 and row 80 prints 200.00.
        for (int i = 1; i <= count; ++i)
            database().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 内部单价) "
                                           "VALUES (?, ?, ?, ?, ?, ?)"),
                            {QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("五金"),
                             prefix + QString::number(i), QStringLiteral("M") + QString::number(i),
                             QStringLiteral("个"), 2.5 * i});
    }

    // Prints into a PDF through the program's PDF printer; returns the text of each page.
    QStringList printPdf(QVector<PrintColumn> &cols, bool autoWidths, const QString &closing = {})
    {
        PrinterState printers;
        // An empty list keeps the test independent of the printers installed on the machine; the
        // PDF printer can be selected all the same.
        printers.listPrinters = [] { return QStringList(); };
        ASSERT_OK(printers.selectPrinter(pdfPrinterName()));
        printers.current.outputFile = pdf;
        auto device = printers.openDevice(QStringLiteral("货品清单"));
        Recordset rs(database(), QStringLiteral("SELECT 货品编码, 名称, 型号, 单位, 内部单价 FROM 货品信息表 ORDER BY 货品编码"));
        ReportEnv env{database(), ui, *device, QStringLiteral("系统管理员"), wrapWidth};
        // cols, panels and landscape are passed as variables because the report writes its results
        // back into them; tests read them after the call.
        printed = PrintReport(env, cols, QStringLiteral("货品清单"), rs, QStringLiteral("2024年1月"), closing, {},
                              autoWidths, panels, landscape);
        // Set KV_KEEP_PDF to a file path to look at the output by eye. QFile::copy does not
        // overwrite, so that path must not exist yet.
        if (qEnvironmentVariableIsSet("KV_KEEP_PDF"))
            QFile::copy(pdf, QString::fromLocal8Bit(qgetenv("KV_KEEP_PDF")));
        // The device is still alive while the file is read, so PrintReport must have completed the
        // document itself before it returned.
        return pdfPages();
    }

    QStringList pdfPages() const { return pdfPageTexts(pdf); }

    // ASSERT_TRUE returns from the enclosing function without a value, which printPdf, returning a
    // QStringList, cannot do. Here a failure is recorded but leaves only this helper; printPdf
    // goes on.
    static void ASSERT_OK(bool ok) { ASSERT_TRUE(ok); }

    // Widths are in millimetres; alignment 0 sets the text at the left of the cell and 1 at the
    // right.
    static PrintColumn col(const QString &field, float width, short alignment = 0, const QString &format = {})
    {
        return reportColumn(field, width, alignment, format);
    }

    QString pdf = dir.filePath(QStringLiteral("报表.pdf"));
    short panels = 0;
    bool landscape = false;
    bool printed = false;
    // The widest an automatically measured column may become, in millimetres, before its text
    // wraps.
    int wrapWidth = 40;
};

TEST_F(PrintReportPdf, PagesCarryHeadFootHeadingsAndEveryRow)
{
    addGoods(80);
    QVector<PrintColumn> cols{col(QStringLiteral("货品编码"), 30), col(QStringLiteral("名称"), 40),
                              col(QStringLiteral("型号"), 30), col(QStringLiteral("内部单价"), 40, 1, QStringLiteral("0.00"))};
    const QStringList pages = printPdf(cols, false, QStringLiteral("合计: 80 种货品"));
    ASSERT_TRUE(printed) << qPrintable(ui.lastMessage());
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        const QString &page = pages[i];
        EXPECT_TRUE(page.contains(QStringLiteral("货品清单"))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("2024年1月"))) << i;
        // pdftotext drops the blanks between Chinese and figures: 第 1 页 reads 第1页.
        EXPECT_TRUE(page.contains(QStringLiteral("第%1页").arg(i + 1))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("操作员:系统管理员"))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("内部单价"))) << i;
    }
    const QString all = pages.join(QLatin1Char('\n'));
    // The blank or line end after the number matters: without it 螺丝1 would also be found in 螺丝10,
    // and a missing row would go unnoticed.
    for (int i = 1; i <= 80; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("螺丝%1 ").arg(i)) || all.contains(QStringLiteral("螺丝%1\n").arg(i))) << i;
    EXPECT_TRUE(all.contains(QStringLiteral("200.00")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("合计: 80 种货品")));
    EXPECT_FALSE(QDir(dir.path()).entryList({QStringLiteral("*.part")}).size());
}

TEST_F(PrintReportPdf, ARowContinuesAcrossThePageBreak)
{
    addGoods(36, QStringLiteral("件"));
    // Seven lines of two characters near the foot of the first page: the lines that do not fit
    // go on at the top of the second.
    database().exec(QStringLiteral("UPDATE 货品信息表 SET 名称 = ? WHERE 货品编码 = 'G0030'"),
                    {QStringLiteral("开头甲乙丙丁戊己庚辛壬癸结尾")});
    // The columns take 112 of about 180 mm, so there is one panel and the cut row must go on to a
    // new page, not a neighbouring panel. With 29 rows of 7 mm above it, row 30 has about 30 mm
    // left, too little for seven lines of 6 mm.
    QVector<PrintColumn> cols{col(QStringLiteral("货品编码"), 100), col(QStringLiteral("名称"), 12)};
    const QStringList pages = printPdf(cols, false);
    ASSERT_TRUE(printed) << qPrintable(ui.lastMessage());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("开头")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("结尾")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("结尾")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("开头")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("货品编码")));   // the heading again
    EXPECT_TRUE(pages[1].contains(QStringLiteral("G0036")));
}

TEST_F(PrintReportPdf, ANarrowTableStandsInThreePanels)
{
    addGoods(90, QStringLiteral("件"));
    // 55 mm go three times into 180 mm. At 33 rows to a panel, three panels hold 99 rows, so all
    // 90 stay on one page and the third panel has rows and therefore a heading.
    QVector<PrintColumn> cols{col(QStringLiteral("货品编码"), 25), col(QStringLiteral("名称"), 30)};
    const QStringList pages = printPdf(cols, false);
    ASSERT_TRUE(printed) << qPrintable(ui.lastMessage());
    EXPECT_EQ(panels, 3);
    ASSERT_EQ(pages.size(), 1);
    // Three headings side by side on one line of the page.
    bool threeAcross = false;
    for (const QString &line : pages[0].split(QLatin1Char('\n')))
        if (line.count(QStringLiteral("货品编码")) == 3)
            threeAcross = true;
    EXPECT_TRUE(threeAcross) << qPrintable(pages[0]);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("件90")));
}

TEST_F(PrintReportPdf, ATableTooWideForPortraitPrintsInLandscape)
{
    addGoods(3);
    // 200 mm exceed the 180 mm of an upright A4 sheet with 15 mm margins but fit the 267 mm of a
    // turned one.
    QVector<PrintColumn> cols{col(QStringLiteral("货品编码"), 100), col(QStringLiteral("名称"), 100)};
    const QStringList pages = printPdf(cols, false);
    ASSERT_TRUE(printed) << qPrintable(ui.lastMessage());
    EXPECT_TRUE(landscape);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("螺丝3")));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // The output is complete only once the process has ended. If pdfinfo cannot be started, the
    // text stays empty and the match below fails.
    info.waitForFinished(60000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
    const auto m = size.match(text);
    ASSERT_TRUE(m.hasMatch()) << qPrintable(text);
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());   // the sheet lies on its side
}

TEST_F(PrintReportPdf, AutomaticWidthsHoldTheWidestValueOnOneLine)
{
    addGoods(3);
    database().exec(QStringLiteral("UPDATE 货品信息表 SET 型号 = ? WHERE 货品编码 = 'G0002'"),
                    {QStringLiteral("型号很长的一件货品ABC-123")});
    // The long 型号 value is about 50 mm wide: nine Chinese characters of 4 mm and seven narrow ones
    // of 2 mm. The default limit of 40 would wrap it.
    wrapWidth = 200;
    // Widths of 0 are mere placeholders, since automatic widths are measured from the data and
    // written back into cols.
    QVector<PrintColumn> cols{col(QStringLiteral("货品编码"), 0), col(QStringLiteral("名称"), 0),
                              col(QStringLiteral("型号"), 0), col(QStringLiteral("内部单价"), 0, 1, QStringLiteral("0.00"))};
    const QStringList pages = printPdf(cols, true);
    ASSERT_TRUE(printed) << qPrintable(ui.lastMessage());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("型号很长的一件货品ABC-123")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("7.50")));
    for (const PrintColumn &c : cols)
        EXPECT_FALSE(c.WordWrap);
}

TEST_F(PrintReportPdf, ARefusedReportLeavesNoFile)
{
    addGoods(3);
    // 300 mm fit neither the upright nor the turned sheet, so the report is refused before a page
    // is drawn.
    QVector<PrintColumn> cols{col(QStringLiteral("货品编码"), 150), col(QStringLiteral("名称"), 150)};
    const QStringList pages = printPdf(cols, false);
    EXPECT_FALSE(printed);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("发生错误: 对不起!您选的列数太多或某些字段太长了,无法自动生成报表。"));
    EXPECT_TRUE(pages.isEmpty());
    // The trailing star also catches a temporary file whose name extends the PDF's.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}).isEmpty());
}

TEST_F(PrintReportPdf, AFailureAfterThePagesBeganLeavesNoHalfWrittenFile)
{
    addGoods(80);
    // The recordset lacks 单位: the failure comes when the first row is read, after the head of
    // the first page was drawn into the file.
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 60), col(QStringLiteral("单位"), 20)};
    // The older file has known contents, so the check at the end can tell a file left alone from
    // one replaced or removed.
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older report");
    old.close();
    Recordset rs(database(), QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 ORDER BY 货品编码"));
    PrinterState printers;
    printers.listPrinters = [] { return QStringList(); };
    printers.selectPrinter(pdfPrinterName());
    printers.current.outputFile = pdf;
    auto device = printers.openDevice(QStringLiteral("货品清单"));
    ReportEnv env{database(), ui, *device, QStringLiteral("系统管理员"), 40};
    printed = PrintReport(env, cols, QStringLiteral("货品清单"), rs, {}, {}, {}, false, panels, landscape);
    EXPECT_FALSE(printed);
    // Only the prefix is compared; the rest of the text depends on the error raised for the absent
    // field.
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("发生错误: ")));
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("an older report"));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}).isEmpty());
}

// A disk that fills up while the pages are written: the report is not printed, the user is told
// which file could not be written, and the older file of that name stays as it was.
TEST_F(PrintReportPdf, AReportTheDiskCannotHoldWholeKeepsTheOlderFile)
{
    // Two panels of 33 rows make 66 rows a page, so 300 rows need five pages and outgrow the limit
    // set below.
    addGoods(300);
    QVector<PrintColumn> cols{col(QStringLiteral("货品编码"), 30), col(QStringLiteral("名称"), 40)};
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older report");
    old.close();
    Recordset rs(database(), QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 ORDER BY 货品编码"));
    PrinterState printers;
    printers.listPrinters = [] { return QStringList(); };
    printers.selectPrinter(pdfPrinterName());
    printers.current.outputFile = pdf;
    auto device = printers.openDevice(QStringLiteral("货品清单"));
    ReportEnv env{database(), ui, *device, QStringLiteral("系统管理员"), 40};
    {
        // The limit surrounds the printing alone; the database rows and the older file are written
        // before it, and the checks run after its block.
        FileSizeLimit full(20000);   // the first pages fit
        ASSERT_TRUE(full.ok());
        printed = PrintReport(env, cols, QStringLiteral("货品清单"), rs, {}, {}, {}, false, panels, landscape);
    }
    EXPECT_FALSE(printed);
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("文件写入错误: ") + pdf)) << ui.lastMessage().toStdString();
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("an older report"));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}).isEmpty());
}

} // namespace
} // namespace kv::test
