// Text as users paste it into their records (a cell copied from a spreadsheet keeps its line breaks
// as line feeds; names outside the basic plane; full-width forms), printed by the report printer
// into a PDF file and read back as its reader sees it.
#include "ReportFixture.h"

#include "platform/print/PrinterState.h"
#include "support/PdfText.h"

namespace kv::test {
namespace {

class ReportPastedTextPdf : public ReportFixture
{
protected:
    // Prints the rows of 报表测试 into a PDF through the program's PDF printer; returns its lines.
    QStringList printPdf(QVector<PrintColumn> &cols, const QString &closing = {}, const QString &group = {})
    {
        PrinterState printers;
        printers.listPrinters = [] { return QStringList(); };
        EXPECT_TRUE(printers.selectPrinter(pdfPrinterName()));
        printers.current.outputFile = pdf;
        auto device = printers.openDevice(QStringLiteral("报表"));
        Recordset rs = records();
        ReportEnv env{database(), ui, *device, QStringLiteral("张三"), wrapWidth};
        printed = PrintReport(env, cols, QStringLiteral("库存报表"), rs, QStringLiteral("2024年1月"), closing, group,
                              false, panels, landscape);
        return pdfLines(pdf);
    }
    static bool hasLineWith(const QStringList &lines, const QString &text)
    {
        for (const QString &l : lines)
            if (l.contains(text))
                return true;
        return false;
    }

    QString pdf = dir.filePath(QStringLiteral("粘贴.pdf"));
    bool printed = false;
};

// A cell whose text holds line breaks of any of the usual forms prints one line per line of the text,
// each whole, and the text of one line never runs into the next.
TEST_F(ReportPastedTextPdf, EveryFormOfLineBreakInACellStartsANewPrintedLine)
{
    const struct { const char *name; QString note; } cases[] = {
        {"CR LF", QStringLiteral("上行甲\r\n下行乙")},
        {"LF", QStringLiteral("上行甲\n下行乙")},
        {"CR", QStringLiteral("上行甲\r下行乙")},
    };
    int no = 0;
    for (const auto &c : cases)
        addRow(++no, QString::fromLatin1(c.name), c.note);
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 30), col(QStringLiteral("说明"), 60)};
    const QStringList lines = printPdf(cols);
    ASSERT_TRUE(printed) << ui.lastMessage().toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(hasLineWith(lines, QString::fromLatin1(c.name) + QStringLiteral(" 上行甲"))) << lines.join('\n').toStdString();
    }
    int below = 0;
    for (const QString &l : lines) {
        EXPECT_FALSE(l.contains(QStringLiteral("甲下"))) << l.toStdString();
        EXPECT_FALSE(l.contains(QStringLiteral("甲 下"))) << l.toStdString();
        if (l == QStringLiteral("下行乙"))
            ++below;
    }
    EXPECT_EQ(below, 3) << lines.join('\n').toStdString();
}

// Full-width forms, quotes, wildcards and the separators of the exported files come out whole, each
// on its own row, also where the column is too narrow for the name and breaks it into lines. (No
// face of this machine draws the characters beyond the basic plane; their lines are checked on
// the recording printer.)
TEST_F(ReportPastedTextPdf, NamesAsTypedComeOutWhole)
{
    const QStringList names{QStringLiteral("ＡＢＣ１２３　全角"), QStringLiteral("引号'\"‘’“”"),
                            QStringLiteral("百分%下划_反斜\\"), QStringLiteral("逗,分;竖|号")};
    int no = 0;
    for (const QString &n : names)
        addRow(++no, n, n);
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 80), col(QStringLiteral("说明"), 16)};
    const QStringList lines = printPdf(cols);
    ASSERT_TRUE(printed) << ui.lastMessage().toStdString();
    const QString all = lines.join(QLatin1Char('\n'));
    for (const QString &n : names)
        EXPECT_TRUE(all.contains(n.simplified())) << n.toStdString() << "\n" << all.toStdString();
    // The narrow column breaks between whole characters: every line read back is part of a name.
    EXPECT_FALSE(all.contains(QChar(0xFFFD))) << all.toStdString();
}

} // namespace
} // namespace kv::test
