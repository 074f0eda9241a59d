// The report columns a new account set comes with: the period report of every record view prints on
// A4 as the set leaves the factory, with the widths it stores and with widths fitted to the paper,
// and the grouped layouts print the column they group by.
#include "ReportFixture.h"

#include "reports/ViewReports.h"
#include "platform/print/PrinterState.h"
#include "platform/print/QPrinterDevice.h"
#include "support/PdfText.h"

namespace kv::test {
namespace {

class NewSetReportColumns : public ReportFixture
{
protected:
    // One row whose every cell is as wide as a full value of its column: a date and time, a sum in
    // the millions, or a name of six Chinese characters.
    Recordset typicalRow(const QVector<PrintColumn> &columns)
    {
        QStringList cells;
        for (const PrintColumn &c : columns) {
            QString value = QStringLiteral("不锈钢螺栓");
            if (c.DataField == QStringLiteral("时间") || c.DataField == QStringLiteral("时标"))
                value = QStringLiteral("2024-03-07 10:00");
            else if (c.Alignment == 1)
                value = QStringLiteral("1,234,567.89");
            cells << QStringLiteral("'%1' AS \"%2\"").arg(value, c.DataField);
        }
        return Recordset(database(), QStringLiteral("SELECT ") + cells.join(QStringLiteral(", ")));
    }
};

TEST_F(NewSetReportColumns, EveryRecordViewPrintsItsPeriodReportOnA4)
{
    for (const char *item : {"InItem", "OutItem", "MoveItem", "DumpItem", "GainItem"}) {
        for (const char *layout : {"Normal", "Good", "Position"}) {
            for (const bool fitted : {false, true}) {
                SCOPED_TRACE(std::string(item) + " " + layout + (fitted ? " fitted" : " stored widths"));
                PrintColumnSet set = LoadPrintColumns(database(), QString::fromLatin1(layout), QString::fromLatin1(item));
                ASSERT_FALSE(set.columns.isEmpty());
                Recordset rs = typicalRow(set.columns);
                printer = RecordingDevice();
                panels = -1;
                landscape = false;
                ui.clear();
                // A new account set has no 多行列宽 yet.
                ReportEnv env{database(), ui, printer, QStringLiteral("张三"), 0};
                EXPECT_TRUE(PrintReport(env, set.columns, QStringLiteral("入库登记月报表"), rs, QStringLiteral("2024年3月"),
                                        {}, {}, fitted, panels, landscape))
                    << ui.lastMessage().toStdString();
                EXPECT_GE(panels, 1);
            }
        }
    }
}

TEST_F(NewSetReportColumns, GroupedLayoutsPrintWhatTheyGroupBy)
{
    for (const char *layout : {"KindGroup", "NameGroup", "TypeGroup"}) {
        SCOPED_TRACE(layout);
        QStringList fields;
        for (const PrintColumn &c : LoadPrintColumns(database(), QString::fromLatin1(layout), QStringLiteral("InItem")).columns)
            fields << c.DataField;
        EXPECT_EQ(fields.value(0), QStringLiteral("类别"));
    }
}

// Printed with the widths a new set stores, a quantity in the thousands, an amount in the ten
// thousands and a time of day stay on one line of their cells, and so does a unit's caption: a
// figure broken over two lines reads as another figure.
TEST_F(NewSetReportColumns, AmountsAndTimesPrintWholeWithTheStoredWidths)
{
    const QString pdf = dir.filePath(QStringLiteral("月报表.pdf"));
    for (const char *item : {"InItem", "OutItem", "DumpItem", "GainItem"}) {
        SCOPED_TRACE(item);
        PrintColumnSet set = LoadPrintColumns(database(), QStringLiteral("Normal"), QString::fromLatin1(item));
        QStringList cells;
        for (const PrintColumn &c : set.columns) {
            QString value = QStringLiteral("螺栓");
            if (c.DataField == QStringLiteral("时间"))
                value = QStringLiteral("2024-03-07 10:00");
            else if (c.DataFormat == QStringLiteral("#,##0.00"))
                value = QStringLiteral("12,345.67");
            else if (c.Alignment == 1)
                value = QStringLiteral("1234.50");
            cells << QStringLiteral("'%1' AS \"%2\"").arg(value, c.DataField);
        }
        Recordset rs(database(), QStringLiteral("SELECT ") + cells.join(QStringLiteral(", ")));
        PrinterState printers;
        printers.listPrinters = [] { return QStringList(); };
        ASSERT_TRUE(printers.selectPrinter(pdfPrinterName()));
        printers.current.outputFile = pdf;
        QFile::remove(pdf);
        auto device = printers.openDevice(QStringLiteral("入库登记月报表"));
        ReportEnv env{database(), ui, *device, QStringLiteral("张三"), 0};
        ASSERT_TRUE(PrintReport(env, set.columns, QStringLiteral("入库登记月报表"), rs, QStringLiteral("2024年3月"), {}, {},
                                false, panels, landscape))
            << ui.lastMessage().toStdString();
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("2024-03-07 10:00"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("12,345.67"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("1234.50"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("单位"))) << text.toStdString();
        EXPECT_EQ(pdfPageTexts(pdf).size(), 1) << text.toStdString();
    }
}

} // namespace
} // namespace kv::test
